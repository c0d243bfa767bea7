#pragma once
// Program files signed for the update. The update server offers the program followed by
// a trailer (all numbers little-endian):
//
//   offset  size  field
//   0       8     magic, the ASCII text "ZVSIGNED"
//   8       8     version: the version number the file is, signed 64-bit
//   16      64    signature: Ed25519 over every byte before it (the program, the magic
//                 and the version)
//   80      4     length: the trailer's own length, 84
//
// The signature binds the version to the program, so an older signed release cannot be
// offered as a newer one. Program loaders ignore bytes after the program's image, so a
// signed file runs as it is; the installed copy keeps its trailer (see README).
#include "platform/win.h"

#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::size_t kSignatureTrailerSize = 84;
// A longer file is neither downloaded nor read into memory to be checked; programs are a
// few megabytes.
constexpr std::uint64_t kMaxSignedFileSize = 256u << 20;

// True when the file open as `file` ends with a trailer whose version is `version` and
// whose signature verifies with `publicKeyHex` (64 hexadecimal digits, the Ed25519 public
// key). False for anything else: an empty or malformed key, no trailer, another version,
// a signature made with another key, any byte changed, a file over kMaxSignedFileSize.
// The size is looked at before anything is read, the trailer before the rest; a file that
// passes those is read once into a buffer of exactly its size (memory that cannot be had
// refuses it), since the signature covers every byte.
bool IsSignedFor(win::HANDLE file, std::int64_t version, const std::string& publicKeyHex);
// The same for the file of that name.
bool IsSignedFor(const std::string& file, std::int64_t version, const std::string& publicKeyHex);
