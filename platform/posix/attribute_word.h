#pragma once
// For the POSIX host itself only: the attribute word of a file (see attributes.cpp).
#include "platform/win.h"

#include <string>
#include <sys/stat.h>

namespace win {

// The extended attribute that keeps the whole word.
constexpr char kDosAttrib[] = "user.DOSATTRIB";

// The word of the file at `hostPath`, whose stat is `st`.
DWORD AttributesOf(const std::string& hostPath, const struct stat& st);

} // namespace win
