// A headless Chromium driven over its DevTools protocol on a pipe (--remote-debugging-pipe): the
// browser reads commands from its descriptor 3 and writes answers and events to descriptor 4, each
// message a JSON text ended by a NUL byte. One page, opened at a fixed size, can be scripted, clicked,
// dragged, scrolled and photographed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/png_image.h"
#include "support/temp_folder.h"

namespace kelvani::testing {

class HeadlessChromium {
public:
    using json = nlohmann::json;

    // The browser on the PATH ("chromium", else "chromium-browser"), or an empty text.
    static std::string Find() {
        const char* path = std::getenv("PATH");
        std::istringstream folders(path ? path : "");
        std::vector<std::string> dirs;
        for (std::string dir; std::getline(folders, dir, ':');) dirs.push_back(dir);
        for (const char* name : {"chromium", "chromium-browser"}) {
            for (const std::string& dir : dirs) {
                const std::filesystem::path candidate = std::filesystem::path(dir) / name;
                if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
            }
        }
        return "";
    }

    // Starts the browser with a fresh profile in `profile`; its output goes to `log`.
    HeadlessChromium(const std::string& binary, const std::filesystem::path& profile, std::filesystem::path log)
        : log_(std::move(log)) {
        std::vector<std::string> args = {binary,
                                         "--headless",
                                         "--disable-gpu",
                                         "--no-first-run",
                                         "--disable-background-networking",
                                         "--disable-component-update",
                                         "--disable-sync",
                                         "--user-data-dir=" + profile.string(),
                                         "--remote-debugging-pipe"};
        // The browser's sandbox cannot run as root.
        if (geteuid() == 0) args.push_back("--no-sandbox");
        args.push_back("about:blank");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) throw std::runtime_error("socketpair failed");
        const std::string log_name = log_.string();
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            // Own process group, so that the browser's helper processes can be stopped with it.
            setpgid(0, 0);
            const int pipe_end = fcntl(ends[1], F_DUPFD, 10);
            const int output = open(log_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(pipe_end, 3);
            dup2(pipe_end, 4);
            dup2(output, 1);
            dup2(output, 2);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(ends[1]);
        socket_ = ends[0];
    }

    ~HeadlessChromium() {
        try {
            Call("Browser.close", json::object(), false, std::chrono::seconds(5));
        } catch (const std::exception&) {
            // The browser is stopped below in any case.
        }
        close(socket_);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (waitpid(pid_, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(-pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(-pid_, SIGKILL);  // helper processes that outlived the browser, if any
    }

    HeadlessChromium(const HeadlessChromium&) = delete;
    HeadlessChromium& operator=(const HeadlessChromium&) = delete;

    // Opens `url` in a new page of width x height CSS pixels and waits until it has loaded;
    // `before_load` runs in the page before any of its own scripts.
    void Open(const std::string& url, int width, int height, const std::string& before_load = "") {
        const json target = Call("Target.createTarget", {{"url", "about:blank"}}, false);
        session_ = Call("Target.attachToTarget", {{"targetId", target["targetId"]}, {"flatten", true}}, false)["sessionId"];
        Call("Emulation.setDeviceMetricsOverride",
             {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", false}});
        Call("Page.enable", json::object());
        if (!before_load.empty()) Call("Page.addScriptToEvaluateOnNewDocument", {{"source", before_load}});
        Call("Page.navigate", {{"url", url}});
        WaitForEvent("Page.loadEventFired");
    }

    // The value of a script expression in the page; a promise is waited for.
    json Evaluate(const std::string& expression) {
        const json answer =
            Call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}});
        if (answer.contains("exceptionDetails")) {
            throw std::runtime_error("the page's script failed: " + answer["exceptionDetails"].dump());
        }
        return answer["result"].value("value", json());
    }

    Image Screenshot() {
        return DecodePng(DecodeBase64(Call("Page.captureScreenshot", {{"format", "png"}})["data"]));
    }

    // Presses the left button at `from`, moves to `to` in `steps` moves, and lets go.
    void Drag(double from_x, double from_y, double to_x, double to_y, int steps) {
        Mouse("mousePressed", from_x, from_y, 1);
        for (int i = 1; i <= steps; ++i) {
            Mouse("mouseMoved", from_x + (to_x - from_x) * i / steps, from_y + (to_y - from_y) * i / steps, 1);
        }
        Mouse("mouseReleased", to_x, to_y, 0);
    }

    void Click(double x, double y) {
        Mouse("mousePressed", x, y, 1);
        Mouse("mouseReleased", x, y, 0);
    }

    void Wheel(double x, double y, double delta_y) {
        Call("Input.dispatchMouseEvent",
             {{"type", "mouseWheel"}, {"x", x}, {"y", y}, {"deltaX", 0}, {"deltaY", delta_y}});
    }

private:
    void Mouse(const char* type, double x, double y, int buttons) {
        Call("Input.dispatchMouseEvent",
             {{"type", type}, {"x", x}, {"y", y}, {"button", "left"}, {"buttons", buttons}, {"clickCount", 1}});
    }

    // Sends a command, to the page or else to the browser, and returns its result.
    json Call(const std::string& method, const json& params, bool in_page = true,
              std::chrono::seconds timeout = std::chrono::seconds(20)) {
        const int id = next_id_++;
        json message = {{"id", id}, {"method", method}, {"params", params}};
        if (in_page) message["sessionId"] = session_;
        const std::string text = message.dump() + '\0';
        for (std::size_t sent = 0; sent < text.size();) {
            const ssize_t n = send(socket_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) throw std::runtime_error("the browser stopped listening; " + LogTail());
            sent += static_cast<std::size_t>(n);
        }
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            json answer = Receive(deadline, method);
            if (!answer.contains("id")) {
                events_.push_back(std::move(answer));
                continue;
            }
            if (answer["id"] != id) continue;
            if (answer.contains("error")) throw std::runtime_error(method + " failed: " + answer["error"].dump());
            return answer["result"];
        }
    }

    void WaitForEvent(const std::string& method) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            while (!events_.empty()) {
                const json event = std::move(events_.front());
                events_.pop_front();
                if (event.value("method", "") == method) return;
            }
            events_.push_back(Receive(deadline, method));
        }
    }

    json Receive(std::chrono::steady_clock::time_point deadline, const std::string& waiting_for) {
        for (;;) {
            const std::size_t end = buffer_.find('\0');
            if (end != std::string::npos) {
                json message = json::parse(buffer_.substr(0, end));
                buffer_.erase(0, end + 1);
                return message;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd ready{socket_, POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
                throw std::runtime_error("no answer from the browser to " + waiting_for + "; " + LogTail());
            }
            char chunk[1 << 16];
            const ssize_t n = recv(socket_, chunk, sizeof chunk, 0);
            if (n <= 0) throw std::runtime_error("the browser went away during " + waiting_for + "; " + LogTail());
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    std::string LogTail() const {
        const std::string log = TempFolder::Read(log_);
        return "its log ends: " + log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
    }

    std::filesystem::path log_;
    pid_t pid_ = -1;
    int socket_ = -1;
    std::string session_;
    int next_id_ = 1;
    std::string buffer_;
    std::deque<json> events_;
};

}  // namespace kelvani::testing
