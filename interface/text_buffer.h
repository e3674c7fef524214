// A problem file's text held in memory as a stream buffer: formatted extraction reads it as it reads
// a file, asking its place costs nothing, and the reader may look at the characters ahead directly.
#pragma once

#include <ios>
#include <streambuf>
#include <string>
#include <utility>

namespace kelvani {

class TextBuffer : public std::streambuf {
public:
    explicit TextBuffer(std::string text) : text_(std::move(text)) {
        char* begin = text_.data();
        setg(begin, begin, begin + text_.size());
    }

    // The characters not yet read.
    const char* next() const { return gptr(); }
    const char* end() const { return egptr(); }
    // Takes `count` characters as read.
    void Advance(std::streamsize count) { gbump(static_cast<int>(count)); }

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir way, std::ios_base::openmode which) override {
        if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
        const off_type base = way == std::ios_base::beg ? 0 : way == std::ios_base::cur ? gptr() - eback() : egptr() - eback();
        return seekpos(pos_type(base + offset), which);
    }

    pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
        const off_type at = position;
        if (!(which & std::ios_base::in) || at < 0 || at > egptr() - eback()) return pos_type(off_type(-1));
        setg(eback(), eback() + at, egptr());
        return position;
    }

private:
    std::string text_;
};

}  // namespace kelvani
