#pragma once
// Upper halves (bytes 0x80-0xFF) of the two code pages the program meets: 1252 (the ANSI
// code page of a German system, in which earlier versions wrote passwords) and 850 (its
// OEM code page, in which entry names are stored).
namespace cp {
extern const char16_t kCp1252ToUnicode[128];
extern const char16_t kCp850ToUnicode[128];
} // namespace cp
