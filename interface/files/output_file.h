// One output file of the file entry (the report or a 3-D file), written in place under its fixed name
// in the current folder: written through, cut to what was written, closed, every failure kept to be
// named.
//
// It is opened without following a symbolic link in its place (a link planted as "slp-WMTR.dat" would
// otherwise overwrite the file it points to) and without waiting, and only a regular file is written:
// a FIFO or a device of that name is refused as well.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace kelvani {

class OutputFile {
public:
    // Opens `name` for writing, replacing what it held; `what` names the file in messages, e.g. "the
    // report 'slp-WMTR.dat'".
    OutputFile(const char* name, std::string what);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Appends `size` bytes; after a failure nothing more is written.
    void Write(const char* bytes, std::size_t size);
    void Write(const std::string& text) { Write(text.data(), text.size()); }

    // Whether a failure has already decided that the file cannot be written completely.
    bool failed() const { return fd_ < 0 || error_ != 0 || not_regular_; }

    // Closes the file: why it could not be written completely, or nothing when every byte was
    // written, e.g. "cannot write the report 'slp-WMTR.dat' completely into the current folder: No
    // space left on device".
    std::optional<std::string> Close();

private:
    std::string what_;
    int fd_ = -1;
    std::size_t written_ = 0;
    int error_ = 0;            // errno of the first failure
    bool link_ = false;        // a symbolic link stands in the file's place
    bool not_regular_ = false; // a FIFO, a device or a socket does
};

}  // namespace kelvani
