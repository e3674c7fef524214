// Running the built kelvani command as a user runs it: through the shell, in the current folder.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace kelvani::testing {

inline const std::string kKelvaniProgram = KELVANI_BINARY_DIR "/kelvani";

struct CliRun {
    int exit_code;
    std::string out;
    std::string err;
};

// Runs `kelvani <arguments>` with `environment` assignments in front, standard input from `input` (a
// shell redirection's target).
inline CliRun Kelvani(const std::string& arguments, const std::string& environment = "",
                      const std::string& input = "/dev/null") {
    const int status = std::system(
        (environment + " " + kKelvaniProgram + " " + arguments + " >cli.out 2>cli.err <'" + input + "'").c_str());
    CliRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, TempFolder::Read("cli.out"), TempFolder::Read("cli.err")};
    std::filesystem::remove("cli.out");
    std::filesystem::remove("cli.err");
    return run;
}

}  // namespace kelvani::testing
