#pragma once
// Texts and paths at the host boundary, and the code pages the program meets in archives.
//
// Inside the program every text is UTF-8 (the program's ANSI code page is 65001) and every
// path is in Windows form ("\" separators). The program's own rules (".zip", the extension
// test, "\" handling, the wildcard) work byte-wise on that form. Linux paths are the same
// UTF-8 with "/"; Windows paths are UTF-16, converted at the host layer.
//
// Two more code pages remain, for what archives and earlier versions hold: cp850 (the OEM
// code page, in which entry names are stored) and cp1252 (the ANSI code page of the earlier
// versions, in whose bytes their passwords were written).
#include <string>
#include <string_view>

namespace text {

// Whether `utf8` is well-formed UTF-8: no stray or missing continuation byte, no overlong
// form, no surrogate, nothing above U+10FFFF.
bool IsUtf8(std::string_view utf8);

// Any bytes as UTF-8 that can be shown: well-formed sequences stay, every other byte
// becomes U+FFFD. For naming, in a message, something the program could not take.
std::string ShownUtf8(std::string_view bytes);

// cp1252 -> UTF-8. Total: every byte has a form (the five unassigned bytes become the
// C1 control characters of the same number), so Cp1252ToUtf8 followed by Utf8ToCp1252
// gives back the original bytes.
std::string Cp1252ToUtf8(std::string_view cp1252);

// UTF-8 -> cp1252. Returns false, leaving `out` unspecified, when the input is not valid
// UTF-8 or holds a character that cp1252 has no byte for.
bool Utf8ToCp1252(std::string_view utf8, std::string& out);

// cp850 -> UTF-8. Total: every byte has a character.
std::string Cp850ToUtf8(std::string_view cp850);

// UTF-8 -> cp850. Returns false, leaving `out` unspecified, when the input is not valid
// UTF-8 or holds a character that cp850 has no byte for. Never a look-alike.
bool Utf8ToCp850(std::string_view utf8, std::string& out);

// UTF-8 <-> UTF-16 (the Windows host's own form). Each returns false, leaving `out`
// unspecified, on malformed input (an unpaired surrogate in UTF-16 included).
bool Utf8ToUtf16(std::string_view utf8, std::u16string& out);
bool Utf16ToUtf8(std::u16string_view utf16, std::string& out);

// Program path -> host path. Linux: "\" becomes "/" (\home\anna\a.jpg -> /home/anna/a.jpg).
std::string ToHostPath(std::string_view programPath);

// Program path -> the form the user sees in the text fields and messages: the host's
// separators ("/" on Linux).
std::string ShownPath(std::string_view programPath);

// Host path -> program path. Linux: "/" becomes "\"; refused (false) when a name holds
// "\" or is not valid UTF-8, since the program could not name it without confusing it
// with another. Every other name, in every script, is taken.
bool ToProgramPath(std::string_view hostPath, std::string& out);

} // namespace text
