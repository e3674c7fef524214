// A host of the file entry, as hosts have always called it: `kelvani_file_entry_host FOLDER/ FILE`
// loads nothing itself (it links libkelvani.so), calls SolveSLP_WMTR from the current folder, where the
// report and the 3-D files land, and exits with its return code.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kelvani/kelvani.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kelvani_file_entry_host FOLDER/ FILE\n");
        return 64;
    }
    std::string name = argv[2];
    std::vector<char> folder(std::strlen(argv[1]) + name.size() + 1, '\0');
    std::memcpy(folder.data(), argv[1], std::strlen(argv[1]));
    char* file_name = name.data();
    char* folder_text = folder.data();
    return SolveSLP_WMTR(&file_name, &folder_text);
}
