// The output folders of the problems of one `kelvani solve` (one per problem when there are several,
// a suffix where a name repeats) and standard input's copy.

#include "host/problem_files.h"

#include <cstring>
#include <set>
#include <system_error>

#include "kelvani/legacy/error.h"

namespace kelvani::host {
namespace {

namespace fs = std::filesystem;

constexpr char kStandardInput[] = "-";
constexpr char kShownStandardInput[] = "<stdin>";
constexpr char kStandardInputCopy[] = "problem-stdin.txt";

// Copies standard input into `path` within `bounds`, making its folder when missing.
void CopyIntoFolder(const fs::path& path, const CopyBounds& bounds) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error) throw Error("cannot create the output folder '" + path.parent_path().string() + "': " + error.message());
    CopyStandardInput(path, bounds);
}

}  // namespace

ProblemFiles::ProblemFiles(const std::vector<std::string>& given, const std::string& out, const CopyBounds& stdin_bounds) {
    // Written without "." or ".." parts and without a separator at its end.
    fs::path out_folder = fs::absolute(out).lexically_normal();
    if (out_folder.filename().empty() && out_folder.has_parent_path()) out_folder = out_folder.parent_path();
    std::set<std::string> taken;
    for (const std::string& name : given) {
        ProblemFile file;
        file.given = name;
        file.shown = name;
        const bool from_stdin = name == kStandardInput;
        std::string folder_name = from_stdin ? "stdin" : fs::absolute(name).stem().string();
        if (folder_name.empty()) folder_name = "problem";
        std::string unique = folder_name;
        for (int k = 2; !taken.insert(unique).second; ++k) unique = folder_name + "-" + std::to_string(k);
        file.folder = given.size() == 1 ? out_folder : out_folder / unique;
        if (from_stdin) {
            file.path = file.folder / kStandardInputCopy;
            CopyIntoFolder(file.path, stdin_bounds);
            file.shown = kShownStandardInput;
            stdin_copy_ = file.path.string();
        } else {
            file.path = fs::absolute(name);
        }
        files_.push_back(std::move(file));
    }
}

std::string ProblemFiles::Shown(std::string message) const {
    // An empty search text matches at every position, so without this return the loop would insert
    // forever.
    if (stdin_copy_.empty()) return message;
    for (std::size_t at = message.find(stdin_copy_); at != std::string::npos; at = message.find(stdin_copy_, at)) {
        message.replace(at, stdin_copy_.size(), kShownStandardInput);
        // Continues after the inserted text, so the replacement is never searched again.
        at += std::strlen(kShownStandardInput);
    }
    return message;
}

}  // namespace kelvani::host
