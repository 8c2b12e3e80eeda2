/*
 * Opens a regular file through sys::TReadFile, refusing it when its size already exceeds cap, then
 * streams its lines with both the byte and line bounds set to cap. Failed and Error read the
 * stream's end, so growth past cap while reading gives the same message as an oversized file.
 */
#include "schematic/core/file_lines.h"

namespace {
std::string LargerThan(int64_t cap) { return "File is larger than " + std::to_string(cap) + " bytes"; }
} // namespace

bool TFileLines::Open(const std::string& path, int64_t cap)
{
    // Cleared first, so a failed reopen never reports the previous file's stream.
    lines_.reset();
    error_.clear();
    cap_ = cap;
    if (!file_.Open(path)) {
        error_ = file_.Error();
        return false;
    }
    if (file_.Size() > cap) {
        file_.Close();
        error_ = LargerThan(cap);
        return false;
    }
    TLineStream::TLimits lim;
    lim.MaxBytes = static_cast<uint64_t>(cap);
    lim.MaxLine = static_cast<std::size_t>(cap);
    lines_.emplace([this](char* buf, std::size_t n) { return file_.Read(buf, n); }, lim);
    return true;
}

bool TFileLines::Failed() const
{
    return lines_ && (lines_->End() == TLineStream::TEnd::Error || lines_->End() == TLineStream::TEnd::Bytes);
}

std::string TFileLines::Error() const
{
    if (lines_ && lines_->End() == TLineStream::TEnd::Bytes)
        return LargerThan(cap_);
    if (lines_ && lines_->End() == TLineStream::TEnd::Error)
        return file_.Error();
    return error_;
}
