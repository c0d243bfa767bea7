// Windows' own code-page conversions, under the German locale the tests run with, against
// what the program expects of them and against the tables the Linux host emulates them with.
#include "platform/codepage_tables.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WindowsCodePages, TheSystemIsAGermanOne) {
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(GetOEMCP(), 850u);
}

struct NameCase {
    const char* ansi; // code page 1252
    const char* oem;  // code page 850
};

// Entry names as the archive stores them (OEM) and as the program holds them (ANSI).
const NameCase kNames[] = {
    {"\xFC", "\x81"},                 // ü
    {"\xE4\xF6\xDF", "\x84\x94\xE1"}, // äöß
    {"\xC4\xD6\xDC", "\x8E\x99\x9A"}, // ÄÖÜ
    {"Bilder\\\xDC"
     "bersicht.txt",
     "Bilder\\\x9A"
     "bersicht.txt"}, // Bilder\Übersicht.txt
    {"plain.txt", "plain.txt"},
};

TEST(WindowsCodePages, NamesConvertBothWays) {
    for (const NameCase& c : kNames) {
        char buffer[64] = {};
        ASSERT_TRUE(CharToOemA(c.ansi, buffer));
        EXPECT_EQ(std::string(buffer), c.oem) << c.ansi;
        ASSERT_TRUE(OemToCharA(c.oem, buffer));
        EXPECT_EQ(std::string(buffer), c.ansi) << c.ansi;
    }
}

// Every upper-half byte, one by one, through Windows and through the tables.
TEST(WindowsCodePages, TheHostTablesAgreeWithWindows) {
    for (int b = 0x80; b <= 0xFF; ++b) {
        const char in = static_cast<char>(b);
        const int i = b - 0x80;
        wchar_t wide = 0;
        ASSERT_EQ(MultiByteToWideChar(1252, 0, &in, 1, &wide, 1), 1);
        EXPECT_EQ(static_cast<char16_t>(wide), cp::kCp1252ToUnicode[i])
            << "1252: 0x" << std::hex << b;
        ASSERT_EQ(MultiByteToWideChar(850, 0, &in, 1, &wide, 1), 1);
        EXPECT_EQ(static_cast<char16_t>(wide), cp::kCp850ToUnicode[i])
            << "850: 0x" << std::hex << b;
    }
}

} // namespace
