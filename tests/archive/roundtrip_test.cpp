// What the engine packs, the engine unpacks: with and without a password, with the
// unpack workflow's order of calls (first entry's flag, then extraction).
#include "archive/engine.h"
#include "platform/text.h"
#include "platform/win.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

namespace {

using testing_support::EngineTest;
using testing_support::ReadFile;
using testing_support::WriteFile;

class RoundTrip : public EngineTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RoundTrip, PackedFilesComeBackWithTheirBytesAndAttributes) {
    const std::string password = GetParam();
    std::string big;
    for (int i = 0; big.size() < 250000; ++i)
        big += "Zeile " + std::to_string(i) + "\r\n";
    WriteFile(tmp.host(text::ToHostPath("gro\u00df.txt")), big);
    WriteFile(tmp.host("leer.txt"), "");
    WriteFile(tmp.host("nur-lesen.txt"), "schreibgesch\xC3\xBCtzt");
    ASSERT_TRUE(
        win::SetFileAttributesA(Program("nur-lesen.txt").c_str(),
                                win::FILE_ATTRIBUTE_READONLY | win::FILE_ATTRIBUTE_ARCHIVE));

    archive::ZipWriter writer;
    ASSERT_EQ(writer.Create(Program("packed.zip"), {.password = password}),
              archive::WriteOutcome::Ok);
    for (const char* name : {"gro\u00df.txt", "leer.txt", "nur-lesen.txt"})
        ASSERT_EQ(writer.AddFile(Program(name), 0), archive::WriteOutcome::Ok) << name;
    ASSERT_EQ(writer.Finish(""), archive::WriteOutcome::Ok);

    archive::ZipReader reader;
    ASSERT_EQ(reader.Open(Program("packed.zip")), archive::ReadOutcome::Ok);
    ASSERT_EQ(reader.First(), archive::ReadOutcome::Ok);
    ArchiveEntryInfo first;
    ASSERT_EQ(reader.Entry(first), archive::ReadOutcome::Ok);
    EXPECT_EQ(first.generalPurposeFlag & 1u, password.empty() ? 0u : 1u);
    EXPECT_EQ(first.name, "gro\u00df.txt");

    EXPECT_EQ(
        archive::Extract(Program("packed.zip"), Program("out"), {.password = password}).extracted,
        3);
    EXPECT_EQ(ReadFile(tmp.host("out/" + text::ToHostPath("gro\u00df.txt"))), big);
    EXPECT_EQ(ReadFile(tmp.host("out/leer.txt")), "");
    EXPECT_EQ(ReadFile(tmp.host("out/nur-lesen.txt")), "schreibgesch\xC3\xBCtzt");
    EXPECT_EQ(win::GetFileAttributesA(Program("out\\nur-lesen.txt").c_str()) &
                  win::FILE_ATTRIBUTE_READONLY,
              win::FILE_ATTRIBUTE_READONLY);
}

INSTANTIATE_TEST_SUITE_P(Passwords, RoundTrip, ::testing::Values("", "Geheim 1"),
                         [](const auto& info) {
                             return std::string(*info.param ? "WithPassword" : "WithoutPassword");
                         });

} // namespace

// A password is written in cp1252 bytes when cp1252 has its characters (what the earlier
// versions wrote), else in UTF-8; the password as typed opens an archive written in its
// UTF-8, cp1252 or cp850 bytes. Each archive here is written with the bytes given (a text
// that is not UTF-8 is taken as bytes), as the earlier version or another tool wrote it.
TEST_F(EngineTest, APasswordOpensTheArchivesOfEachOfItsForms) {
    struct Case {
        const char* label;
        std::string written; // the password given to the writer
        std::string typed;   // the password given to the extraction
        bool opens;
    } cases[] = {
        {"earlier version, cp1252",
         "Gr\xFC\xDF"
         "e",
         "Gr\u00fc\u00dfe", true},
        {"cp850",
         "Gr\x81\xE1"
         "e",
         "Gr\u00fc\u00dfe", true},
        {"typed now, cp1252 has it", "Gr\u00fc\u00dfe",
         "Gr\xFC\xDF"
         "e",
         true},
        {"beyond cp1252, UTF-8", "\u0141\u00f3d\u017a \u65e5", "\u0141\u00f3d\u017a \u65e5", true},
        {"wrong",
         "Gr\xFC\xDF"
         "e",
         "Gr\u00fcsse", false},
    };
    std::string bytes;
    for (int i = 0; bytes.size() < 70000; ++i)
        bytes += "Zeile " + std::to_string(i) + "\r\n";
    WriteFile(tmp.host("daten.txt"), bytes);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        archive::ZipWriter writer;
        ASSERT_EQ(writer.Create(Program("pw.zip"), {.password = c.written}),
                  archive::WriteOutcome::Ok);
        ASSERT_EQ(writer.AddFile(Program("daten.txt"), 0), archive::WriteOutcome::Ok);
        ASSERT_EQ(writer.Finish(""), archive::WriteOutcome::Ok);
        const std::string out = std::string("out-") + (c.opens ? "1" : "0") + c.label[0];
        archive::ExtractReport report =
            archive::Extract(Program("pw.zip"), Program(out), {.password = c.typed});
        EXPECT_EQ(report.extracted, c.opens ? 1 : 0);
        EXPECT_EQ(report.wrongPassword, c.opens ? 0 : 1);
        if (c.opens) {
            EXPECT_EQ(ReadFile(tmp.host(out + "/daten.txt")), bytes);
        }
    }
}
