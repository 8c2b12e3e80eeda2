#pragma once
// A file's lines as they are read, through the one regular-file reader and bounded as a
// whole-file read is, for readers that walk a file once: the drawing reader, the previews.
#include "platform/sys/files.h"
#include "schematic/core/line_stream.h"

#include <optional>
#include <string>

class TFileLines {
public:
    TFileLines() = default;
    // The stream reads through the file held here.
    TFileLines(const TFileLines&) = delete;
    TFileLines& operator=(const TFileLines&) = delete;

    // False, with Error() set, for anything but a readable regular file of at most cap bytes.
    bool Open(const std::string& path, int64_t cap = sys::kReadCap);
    // The lines; only after Open succeeded.
    TLineStream& Lines() { return *lines_; }
    // The lines ended on a failed read, or the file grew past the cap while it was read.
    bool Failed() const;
    // Why Open or the reading failed.
    std::string Error() const;

private:
    sys::TReadFile file_;
    int64_t cap_ = 0;
    std::string error_;
    std::optional<TLineStream> lines_;
};
