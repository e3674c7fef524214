#include "host/problem_files.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <system_error>

#include "kelvani/legacy/error.h"

namespace kelvani::host {
namespace {

namespace fs = std::filesystem;

constexpr char kStandardInput[] = "-";
constexpr char kShownStandardInput[] = "<stdin>";

// A fresh folder only this process can enter, under the system's temporary folder.
fs::path MakePrivateFolder() {
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    if (error) throw Error("cannot find the temporary folder for standard input: " + error.message());
    std::string pattern = (temporary / "kelvani-stdin-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw Error("cannot make a temporary folder for standard input: " + std::string(std::strerror(errno)));
    }
    return pattern;
}

// Copies standard input whole into `path`.
void CopyStandardInput(const fs::path& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    char block[1 << 16];
    while (std::cin.read(block, sizeof block) || std::cin.gcount() > 0) out.write(block, std::cin.gcount());
    if (std::cin.bad()) throw Error("cannot read standard input");
    out.close();
    if (!out) throw Error("cannot copy standard input into '" + path.string() + "'");
}

}  // namespace

ProblemFiles::ProblemFiles(const std::vector<std::string>& given, const std::string& out) {
    const fs::path out_folder = fs::absolute(out);
    std::set<std::string> taken;
    for (const std::string& name : given) {
        ProblemFile file;
        file.given = name;
        file.shown = name;
        std::string folder_name;
        if (name == kStandardInput) {
            stdin_folder_ = MakePrivateFolder();
            file.path = stdin_folder_ / "stdin";
            CopyStandardInput(file.path);
            file.shown = kShownStandardInput;
            folder_name = "stdin";
        } else {
            file.path = fs::absolute(name);
            folder_name = file.path.stem().string();
            if (folder_name.empty()) folder_name = "problem";
        }
        std::string unique = folder_name;
        for (int k = 2; !taken.insert(unique).second; ++k) unique = folder_name + "-" + std::to_string(k);
        file.folder = given.size() == 1 ? out_folder : out_folder / unique;
        files_.push_back(std::move(file));
    }
}

ProblemFiles::~ProblemFiles() {
    if (stdin_folder_.empty()) return;
    std::error_code ignored;
    fs::remove_all(stdin_folder_, ignored);
}

std::string ProblemFiles::Shown(std::string message) const {
    if (stdin_folder_.empty()) return message;
    const std::string copy = (stdin_folder_ / "stdin").string();
    for (std::size_t at = message.find(copy); at != std::string::npos; at = message.find(copy, at)) {
        message.replace(at, copy.size(), kShownStandardInput);
        at += std::strlen(kShownStandardInput);
    }
    return message;
}

}  // namespace kelvani::host
