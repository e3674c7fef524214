// fork, chdir and execv, with standard output through a pipe read to its end; wait4 gives the status
// and the rusage. Everything the child needs is made before the fork.

#include "bench/child_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace kelvani::bench {

ChildRun RunChild(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder) {
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int output[2];
    ChildRun run;
    if (pipe(output) != 0) return run;
    const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(input, STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        close(output[1]);
        if (chdir(folder.c_str()) != 0) _exit(126);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(output[1]);
    close(input);
    char block[4096];
    for (ssize_t got; (got = read(output[0], block, sizeof block)) != 0;) {
        if (got > 0) run.out.append(block, static_cast<std::size_t>(got));
    }
    close(output[0]);
    int status = 0;
    rusage usage{};
    if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.peak_megabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
        run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}

}  // namespace kelvani::bench
