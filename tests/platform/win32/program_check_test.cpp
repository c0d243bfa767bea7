// Telling a Windows program of this machine from other files: a PE32 i386 executable made
// by the test, changed one header field at a time and cut short, an ELF program, and the
// running test program itself.
#include "platform/process.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

namespace ts = testing_support;

void Put16(std::string& s, size_t at, std::uint16_t v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char(v >> 8);
}
void Put32(std::string& s, size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = char((v >> (8 * i)) & 0xFF);
}

constexpr size_t kPe = 0x80;                   // where the PE header starts
constexpr size_t kCoff = kPe + 4;              // the file header
constexpr size_t kOptional = kCoff + 20;       // the PE32 optional header, 0xE0 bytes
constexpr size_t kSections = kOptional + 0xE0; // two section headers of 40 bytes
constexpr size_t kSize = 0x600;                // headers, .text at 0x200, .data at 0x400

// A small but complete PE32 i386 executable: headers, two sections of raw data.
std::string SmallProgram() {
    std::string pe(kSize, '\0');
    pe[0] = 'M';
    pe[1] = 'Z';
    Put32(pe, 0x3C, kPe);
    pe.replace(kPe, 4, std::string("PE\0\0", 4));
    Put16(pe, kCoff, 0x14c);           // i386
    Put16(pe, kCoff + 2, 2);           // sections
    Put16(pe, kCoff + 16, 0xE0);       // optional header size
    Put16(pe, kCoff + 18, 0x0102);     // executable image, 32-bit machine
    Put16(pe, kOptional, 0x10b);       // PE32
    Put32(pe, kOptional + 16, 0x1000); // entry point
    Put32(pe, kOptional + 28, 0x400000);
    Put32(pe, kOptional + 32, 0x1000); // section alignment
    Put32(pe, kOptional + 36, 0x200);  // file alignment
    Put16(pe, kOptional + 48, 4);      // subsystem version
    Put32(pe, kOptional + 56, 0x3000); // image size
    Put32(pe, kOptional + 60, 0x200);  // header size
    Put16(pe, kOptional + 68, 3);      // console
    Put32(pe, kOptional + 92, 16);     // data directories
    const char* names[] = {".text", ".data"};
    for (size_t i = 0; i < 2; ++i) {
        size_t at = kSections + 40 * i;
        pe.replace(at, 5, names[i]);
        Put32(pe, at + 8, 0x10);                             // virtual size
        Put32(pe, at + 12, std::uint32_t(0x1000 * (i + 1))); // virtual address
        Put32(pe, at + 16, 0x200);                           // raw size
        Put32(pe, at + 20, std::uint32_t(0x200 * (i + 1)));  // raw offset
        Put32(pe, at + 36, i == 0 ? 0x60000020u : 0xC0000040u);
    }
    pe[0x200] = char(0xC3); // ret
    return pe;
}

std::string With16(size_t at, std::uint16_t v) {
    std::string pe = SmallProgram();
    Put16(pe, at, v);
    return pe;
}

std::string With32(size_t at, std::uint32_t v) {
    std::string pe = SmallProgram();
    Put32(pe, at, v);
    return pe;
}

TEST(WindowsProgramCheck, OnlyCompletePe32I386ExecutablesPass) {
    ts::TempDir dir;
    const std::string program = SmallProgram();
    std::string elf = "\x7f"
                      "ELF\x01\x01\x01";
    elf.resize(kSize, '\0');
    const struct {
        const char* name;
        std::string bytes;
        bool passes;
    } cases[] = {
        {"program", program, true},
        {"all but the last byte", program.substr(0, kSize - 1), false},
        {"second section missing", program.substr(0, 0x400), false},
        {"headers only", program.substr(0, 0x200), false},
        {"DOS header only", program.substr(0, 64), false},
        {"empty", "", false},
        {"no MZ", With16(0, 0x5A4E), false},
        {"PE header beyond the end", With32(0x3C, 0xFFFFFFF0u), false},
        {"no PE signature", With16(kPe, 0x454E), false},
        {"x64", With16(kCoff, 0x8664), false},
        {"ARM", With16(kCoff, 0x1c0), false},
        {"PE32+", With16(kOptional, 0x20b), false},
        {"a DLL", With16(kCoff + 18, 0x2102), false},
        {"not an executable image", With16(kCoff + 18, 0x0100), false},
        {"no sections", With16(kCoff + 2, 0), false},
        {"optional header too short", With16(kCoff + 16, 0x40), false},
        {"section beyond the end", With32(kSections + 40 + 20, 0x600), false},
        {"ELF", elf, false},
        {"script", "@echo off\r\nexit 0\r\n", false},
    };
    for (const auto& c : cases) {
        const std::string path = dir.program(std::string(c.name) + ".exe");
        ts::WriteFile(path, c.bytes);
        EXPECT_EQ(host::IsProgramForThisMachine(path), c.passes) << c.name;
    }
    EXPECT_FALSE(host::IsProgramForThisMachine(dir.program("missing.exe")));
    EXPECT_FALSE(host::IsProgramForThisMachine(dir.program()));
}

TEST(WindowsProgramCheck, TheRunningProgramPassesAndItsCutCopyDoesNot) {
    const std::string self = host::ProgramFile();
    ASSERT_FALSE(self.empty());
    EXPECT_TRUE(host::IsProgramForThisMachine(self)) << self;
    ts::TempDir dir;
    const std::string bytes = ts::ReadFile(self);
    ASSERT_GT(bytes.size(), 4096u);
    const std::string cut = dir.program("cut.exe");
    ts::WriteFile(cut, bytes.substr(0, bytes.size() / 2));
    EXPECT_FALSE(host::IsProgramForThisMachine(cut));
}

} // namespace
