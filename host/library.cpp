// Loading the library with dlopen and finding its exported entries by name; its path comes from
// --library, else KELVANI_LIBRARY, else libkelvani.so beside this executable (read from /proc/self/exe).

#include "host/library.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "kelvani/legacy/error.h"

namespace kelvani::host {
namespace {

// Looks up one exported name and returns its address as the caller's pointer type. The cast checks
// nothing: a field of Library whose type differs from the library's declaration still loads, and
// goes wrong only when it is used.
template <typename Symbol>
Symbol Find(void* handle, const std::string& path, const char* name) {
    void* address = dlsym(handle, name);
    if (address == nullptr) throw Error("the library '" + path + "' has no symbol '" + name + "'; is it a Kelvani library?");
    return reinterpret_cast<Symbol>(address);
}

}  // namespace

// Only the file beside the program is tested for existence. A path from the option or the
// environment is returned as it stands, so a wrong one shows up when LoadLibrary opens it.
std::string LibraryPath(const std::string& given) {
    if (!given.empty()) return given;
    // A variable that is set but empty counts as unset.
    if (const char* from_environment = std::getenv("KELVANI_LIBRARY"); from_environment != nullptr && *from_environment != '\0') {
        return from_environment;
    }
    // The overloads taking an error code do not throw, so a failure here becomes a message that
    // points to --library.
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) throw Error("cannot find the folder of this program (" + error.message() + "); give the library with --library");
    // Beside the program in the build tree; in the installed tree, in the library folder.
    const std::filesystem::path beside = executable.parent_path() / "libkelvani.so";
    // If this test itself fails it yields false, and the installed path is tried instead.
    if (std::filesystem::exists(beside, error)) return beside.string();
    // The normalisation is purely textual: /opt/k/bin joined with ../lib/x becomes /opt/k/lib/x,
    // without following symbolic links.
    return (executable.parent_path() / KELVANI_INSTALLED_LIBRARY).lexically_normal().string();
}

Library LoadLibrary(const std::string& path) {
    // RTLD_NOW resolves the library's undefined functions here, so a missing dependency fails at
    // loading and not in the middle of a solve. RTLD_LOCAL keeps its symbols from resolving
    // references in libraries loaded later. A path without a slash is searched for in the system's
    // library folders, not in the current one.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) throw Error("cannot load the library: " + std::string(dlerror()));
    // The handle is not kept or closed, so these pointers stay valid in any copy of the struct.
    // Find throws on the first missing name, hence a Library that is returned has no null entry.
    Library library;
    library.solve_file = Find<decltype(library.solve_file)>(handle, path, "kelvani_solve_file");
    library.last_passes = Find<decltype(library.last_passes)>(handle, path, "kelvani_last_passes");
    library.version = Find<decltype(library.version)>(handle, path, "kelvani_version");
    library.last_solve_seconds = Find<decltype(library.last_solve_seconds)>(handle, path, "kelvani_last_solve_seconds");
    // This symbol is a variable, not a function: the address is that of the library's own list, so
    // reading through it shows its current contents. Host and library must agree on the layout of
    // std::list.
    library.timestamps = Find<decltype(library.timestamps)>(handle, path, "timestamps");
    library.read_problem_file = Find<decltype(library.read_problem_file)>(handle, path, "kelvani_read_problem_file");
    library.free_problem_file = Find<decltype(library.free_problem_file)>(handle, path, "kelvani_problem_file_free");
    library.solve_problem_file = Find<decltype(library.solve_problem_file)>(handle, path, "kelvani_solve_problem_file");
    library.is_region_kind = Find<decltype(library.is_region_kind)>(handle, path, "kelvani_is_region_kind");
    library.region_weights = Find<decltype(library.region_weights)>(handle, path, "kelvani_region_weights");
    library.solve_in_memory = Find<decltype(library.solve_in_memory)>(handle, path, "kelvani_solve");
    library.free_result = Find<decltype(library.free_result)>(handle, path, "kelvani_result_free");
    library.region = Find<decltype(library.region)>(handle, path, "kelvani_region");
    library.free_region = Find<decltype(library.free_region)>(handle, path, "kelvani_region_free");
    return library;
}

}  // namespace kelvani::host
