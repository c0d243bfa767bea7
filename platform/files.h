#pragma once
// Whole-file services by name, and the sequential read stream of the copy loops. Paths are
// program paths (UTF-8, "\").
#include "platform/handle.h"

#include <cstdint>
#include <string>

namespace host {

// A file read from its first byte to its end, in the copy loops' way. Only a regular file
// opens: a folder, a FIFO or a device gives a closed stream at once.
class ReadStream {
  public:
    explicit ReadStream(const std::string& path);
    explicit operator bool() const { return static_cast<bool>(file_); }
    // Reads up to `size` bytes, fewer only at the end of the file or after a read error;
    // returns how many.
    std::uint32_t Read(void* buffer, std::uint32_t size);
    // True once a read came short (the end, or an error: either way no more data comes) or
    // the position has reached the file's current size.
    bool AtEnd() const;

  private:
    Handle file_;
    bool ended_ = false;
};

// Size of a file in bytes as a 64-bit count; -1 for a folder or when it cannot be had.
std::int64_t FileSize(const std::string& path);
// Cuts the file to `size` bytes; false when it cannot. A read-only file refuses, as it
// refuses every other write.
bool TruncateFile(const std::string& path, std::int64_t size);

// Moves file `from` to `to` in one step, replacing an existing `to`: a reader sees either
// the old file or the new one, never a mix. Refuses, like the Windows rename with
// replacement, when `to` is a folder or read-only (even for root); `from` is then kept.
bool ReplaceFile(const std::string& from, const std::string& to);

// The first line of a text file: its bytes up to, not including, the first CR, LF or zero
// byte; the empty text when the file is missing, cannot be read, is empty or is not a
// regular file (a FIFO is never waited on).
std::string ReadFirstLine(const std::string& path);

} // namespace host
