#pragma once
// For the Windows host itself only: <windows.h> after the shared headers. Its macros
// (GENERIC_READ, INVALID_HANDLE_VALUE, ...) have the names of the win:: constants, so once
// this is included the code names the system's macros, never win::X constants; every
// Windows function is called as ::Function to tell it from the win:: declaration of the
// same name. The system's DWORD is an unsigned long, win::DWORD a std::uint32_t: values
// pass through locals of the right type, never through a cast pointer.
#include "platform/files.h"
#include "platform/win.h"

#include <string>
#include <string_view>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// A macro for ReplaceFileA that would rename host::ReplaceFile.
#undef ReplaceFile

namespace host {

// The attribute word the system is given for a word the program hands in: only the low
// bits the system lets one set, read-only also for a Unix mode (high 16 bits) without write
// bits, NORMAL alone or not at all.
::DWORD SystemAttributeWord(win::DWORD attributes);

// UTF-8 -> UTF-16. False, leaving `out` unspecified, when `utf8` is not UTF-8: nothing is
// ever replaced, so a text that cannot be converted names no other file.
bool ToWide(std::string_view utf8, std::wstring& out);
// UTF-16 -> UTF-8. False when `wide` holds a lone surrogate (which NTFS names may).
bool FromWide(std::wstring_view wide, std::string& out);
// UTF-16 -> UTF-8 that can be shown: a lone surrogate becomes U+FFFD. For naming, in a
// message, what the program could not take, and for texts shown in the window.
std::string ShownFromWide(std::wstring_view wide);
// The form of a program path the "W" calls take. An absolute path (a drive path or a
// \\server\share path; a relative one is made absolute first) that is too long for the
// plain form (MAX_PATH, less room for the 8.3 name a folder must have) becomes the
// extended form \\?\C:\... or \\?\UNC\server\share\..., normalized as that form requires:
// "/" becomes "\", "." and ".." parts are resolved and a part's trailing dots and blanks go,
// as the plain form does. A path that is not UTF-8 gives the empty text, which names
// nothing, so the call fails.
std::wstring WidePath(std::string_view path);

// Opens `path` (a program path) with CreateFileW when it is a file
// on a disk; INVALID_HANDLE_VALUE for anything else (a folder, a pipe, a device such as
// "NUL" or "COM1") or when it cannot be opened.
::HANDLE OpenDiskFile(const char* path, ::DWORD access, ::DWORD share, ::DWORD disposition,
                      ::DWORD flagsAndAttributes);

struct HeldProgram;
// True when the held program's name still names the held file (held_program.cpp); unlike
// StillNamed it runs no test hook.
bool NameNamesHeld(const HeldProgram& program);

} // namespace host
