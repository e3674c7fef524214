// libFuzzer target: arbitrary bytes as a problem file, through the full solve of the exported entry,
// and read again by the exported record's reader (InputAg::Receive, which reads on after a fault as
// formatted extraction does). Every input must end in a report; a crash, a leak, a sanitizer report
// or a hang is a fault.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kelvani/kelvani.h"
#include "kelvani/legacy/input_ag.h"

namespace {

// The process's own temporary folder, made once and removed when the process ends. Kept in static
// storage of its own, which the exit handler can still read after the static objects are gone.
char work_folder[4096];

void RemoveWorkFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(work_folder, ignored);
}

std::string WorkFolder() {
    if (work_folder[0] == '\0') {
        const std::string pattern = (std::filesystem::temp_directory_path() / "kelvani-fuzz-XXXXXX").string();
        if (pattern.size() >= sizeof work_folder) std::abort();
        pattern.copy(work_folder, pattern.size());
        if (mkdtemp(work_folder) == nullptr) std::abort();
        std::atexit(RemoveWorkFolder);
    }
    return work_folder;
}

// The entry writes its report into the current folder: the work folder for the length of one call,
// after which the fuzzer's own folder (where its corpus paths are relative to) is current again.
class InWorkFolder {
public:
    explicit InWorkFolder(const std::string& folder) : previous_(open(".", O_RDONLY | O_DIRECTORY)) {
        if (previous_ < 0 || chdir(folder.c_str()) != 0) std::abort();
    }
    ~InWorkFolder() {
        if (fchdir(previous_) != 0) std::abort();
        close(previous_);
    }
    InWorkFolder(const InWorkFolder&) = delete;
    InWorkFolder& operator=(const InWorkFolder&) = delete;

private:
    int previous_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string folder = WorkFolder() + "/";
    const InWorkFolder inside(folder);
    std::ofstream(folder + "p.txt", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));

    std::string name = "p.txt";
    std::vector<char> buffer(folder.begin(), folder.end());
    buffer.resize(folder.size() + name.size() + 1, '\0');
    char* first = name.data();
    char* second = buffer.data();
    const int code = SolveSLP_WMTR(&first, &second);
    // Every input ends in one of the documented outcomes.
    if (code < KELVANI_SOLVED || code > KELVANI_REPORT_UNWRITABLE) std::abort();

    std::vector<char> again(folder.begin(), folder.end());
    again.resize(folder.size() + name.size() + 1, '\0');
    InputAg record;
    record.Receive(name.data(), again.data());
    return 0;
}
