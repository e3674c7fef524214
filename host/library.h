// Loading libkelvani.so at run time, as any host of the library does.
#pragma once

#include <list>
#include <string>

#include "kelvani/kelvani.h"

namespace kelvani::host {

// The entry points of the loaded library.
struct Library {
    // The file entry with the command's options: kelvani_solve_file.
    int (*solve_file)(char** file_name, char** folder, const kelvani_options* options) = nullptr;
    int (*last_passes)() = nullptr;
    const char* (*version)() = nullptr;
    // The elapsed (wall-clock) seconds of the latest solve's search.
    double (*last_solve_seconds)() = nullptr;
    // The library's list of recorded times: after a solve, the search's processor seconds (summed over
    // its threads) stand first.
    const std::list<double>* timestamps = nullptr;
    // A problem file read once by the library's own reader, solved as the file entry solves it (its
    // files written when asked), and the kinds by name.
    int (*read_problem_file)(const char*, const kelvani_options*, kelvani_problem_file*, char*, int) = nullptr;
    void (*free_problem_file)(kelvani_problem_file*) = nullptr;
    int (*solve_problem_file)(const kelvani_problem_file*, const kelvani_options*, int, kelvani_result*) = nullptr;
    int (*is_region_kind)(const char*) = nullptr;
    // A kind's weights for alpha and n points; its refusal says why a kind and alpha give no region.
    int (*region_weights)(const char*, double, int, double*, char*, int) = nullptr;
    // The in-memory solve and the exact region, for the pictures.
    int (*solve_in_memory)(const kelvani_problem*, const kelvani_options*, kelvani_result*) = nullptr;
    void (*free_result)(kelvani_result*) = nullptr;
    int (*region)(int, int, const double*, const char*, double, const double*, int, kelvani_region_result*) = nullptr;
    void (*free_region)(kelvani_region_result*) = nullptr;
};

// The library to load: `given` when not empty, else the environment's KELVANI_LIBRARY when set, else
// libkelvani.so in the folder of this executable (the build tree), else the installed library
// (../lib/libkelvani.so.1 from the executable's folder).
std::string LibraryPath(const std::string& given);

// Loads the library at `path` for the rest of the process and finds its entry points. Throws
// kelvani::Error saying what is missing.
Library LoadLibrary(const std::string& path);

}  // namespace kelvani::host
