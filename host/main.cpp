// The kelvani command: solves problem files through the loadable library and shows their regions.
#include <string>

#include <CLI/CLI.hpp>

#include "host/commands.h"

int main(int argc, char** argv) {
    CLI::App app{
        "Kelvani minimises c.x subject to a.x >= b for every a in the weighted-mean trimmed region of a data "
        "cloud.",
        "kelvani"};
    app.set_version_flag("--version", std::string("kelvani ") + KELVANI_VERSION);
    app.require_subcommand(1);
    app.footer("`kelvani SUBCOMMAND --help` lists a subcommand's options; the manual page kelvani(1) also tells the "
               "problem file, the files a solve writes, the environment and the exit status.");
    kelvani::host::AddSolveCommand(app);
    kelvani::host::AddViewCommand(app);
    kelvani::host::AddRegionCommand(app);
    CLI11_PARSE(app, argc, argv);
    return 0;
}
