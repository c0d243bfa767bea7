// The signature trailer of program files, byte by byte: what IsSignedFor accepts.
#include "app/signature.h"
#include "built_in_for_tests.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

// Each case writes its bytes to one file and asks IsSignedFor for a version and a hex key. Only
// the untouched trailer, the same key in capitals and trailers made for the asked version pass.
TEST(Signature, OnlyAnUntouchedTrailerForTheVersionAndKeyPasses) {
    const TestKeyPair& key = BuiltInTestKey();
    // The bytes need not form a real program, since the check looks at the trailer appended after
    // them; the "program byte changed" case still fails.
    const std::string program = "\x7f"
                                "ELF any bytes at all: the trailer does not look at them";
    const std::string good = SignedForTests(program, 4);
    // XOR with 0x20 changes exactly one byte, so each such case shows that this single byte
    // matters to the check.
    auto changed = [&](std::size_t at) {
        std::string bytes = good;
        bytes[at] ^= 0x20;
        return bytes;
    };
    // The trailer begins right after the program's bytes, so offsets from here land inside it: +0
    // in the magic, +8 and +15 in the version, +50 in the signature, +80 in the length, as the
    // case names say.
    const std::size_t trailer = program.size();
    const struct {
        const char* name;
        std::string bytes;
        std::int64_t version;
        std::string key;
        bool passes;
    } cases[] = {
        {"untouched", good, 4, key.PublicHex(), true},
        {"key in capitals", good, 4,
         [&] {
             // The key in upper-case hex digits must still pass, so letter case of the key text
             // plays no part.
             std::string hex = key.PublicHex();
             for (char& c : hex)
                 c = char(std::toupper(static_cast<unsigned char>(c)));
             return hex;
         }(),
         true},
        {"negative version", SignedForTests(program, -7), -7, key.PublicHex(), true},
        {"empty program", SignedForTests("", 4), 4, key.PublicHex(), true},
        {"other version asked", good, 5, key.PublicHex(), false},
        {"other key", good, 4, TestKeyPair::Make().PublicHex(), false},
        {"no key", good, 4, "", false},
        {"key one digit short", good, 4, key.PublicHex().substr(1), false},
        {"key not hexadecimal", good, 4, "x" + key.PublicHex().substr(1), false},
        {"unsigned", program, 4, key.PublicHex(), false},
        {"trailer alone, cut", good.substr(trailer + 1), 4, key.PublicHex(), false},
        {"last byte cut", good.substr(0, good.size() - 1), 4, key.PublicHex(), false},
        {"byte appended", good + "x", 4, key.PublicHex(), false},
        {"program byte changed", changed(3), 4, key.PublicHex(), false},
        {"magic changed", changed(trailer), 4, key.PublicHex(), false},
        {"version changed", changed(trailer + 8), 4, key.PublicHex(), false},
        {"version's high byte changed", changed(trailer + 15), 4, key.PublicHex(), false},
        {"signature changed", changed(trailer + 50), 4, key.PublicHex(), false},
        {"length changed", changed(trailer + 80), 4, key.PublicHex(), false},
        {"shorter than a trailer", good.substr(good.size() - 83), 4, key.PublicHex(), false},
        {"empty file", "", 4, key.PublicHex(), false},
    };
    // Every case reuses one file name; WriteFile replaces the previous case's bytes.
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir.host("Zelvanto.exe"), c.bytes);
        EXPECT_EQ(IsSignedFor(dir.program("Zelvanto.exe"), c.version, c.key), c.passes);
    }
    // A file that does not exist and a folder path both give false.
    EXPECT_FALSE(IsSignedFor(dir.program("missing.exe"), 4, key.PublicHex()));
    EXPECT_FALSE(IsSignedFor(dir.program(), 4, key.PublicHex()));
}

// A file longer than a signed program may be is refused by its size, before anything of
// it is read into memory, even with a well-formed trailer at its end. The files are sparse.
TEST(Signature, FilesBeyondTheLimitAreRefusedByTheirSize) {
    // A trailer signed for an empty program is the trailer alone, so appending it gives a
    // well-formed end at exactly the wanted size.
    const std::string trailer = SignedForTests("", 4);
    TempDir dir;
    // kMaxSignedFileSize + 1 is the smallest size that must be refused; the larger sizes show the
    // limit holds far beyond it.
    for (std::uint64_t size : {kMaxSignedFileSize + 1, std::uint64_t(600) * 1000 * 1000,
                               std::uint64_t(1000) * 1000 * 1000}) {
        SCOPED_TRACE(size);
        const std::string path = dir.host("big.exe");
        WriteFile(path, "");
        // Growing the file with resize_file leaves a sparse run of zeros, and size minus the
        // trailer's length leaves just room for the trailer.
        std::filesystem::resize_file(path, size - trailer.size());
        {
            std::ofstream out(path, std::ios::binary | std::ios::app);
            out << trailer;
        }
        // Confirms the file has the full size, so the refusal comes from its size and not from a
        // short file.
        ASSERT_EQ(std::filesystem::file_size(path), size);
        EXPECT_FALSE(IsSignedFor(dir.program("big.exe"), 4, BuiltInTestKey().PublicHex()));
    }
}

} // namespace
