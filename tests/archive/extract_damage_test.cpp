// Damage costs only the damaged entry: it is refused and counted, a file of its name
// keeps its bytes, and every entry before and after it comes out whole.
#include "archive/archive.h"
#include "archive/entry_data.h"
#include "support/engine_fixture.h"
#include "support/zip_bytes.h"
#include "zip_records.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using testing_support::EngineTest;
using testing_support::ReadFile;
using testing_support::WriteFile;
using zip_bytes::Entry;

enum class Where { Nowhere, First, Middle, Last };

struct Damage {
    const char* label;
    Where where = Where::Nowhere;          // stored data bytes turned into others
    std::optional<std::uint32_t> crcXor{}; // stored CRC changed
    std::uint32_t storedSizeChange = 0;    // added to the stored size (mod 2^32)
};

const Damage kDamages[] = {
    {"FirstBytes", Where::First},
    {"Middle", Where::Middle},
    {"LastBytes", Where::Last},
    {"WrongCrc", Where::Nowhere, 0x00000001},
    {"StoredSizeLarger", Where::Nowhere, std::nullopt, 3},
    {"StoredSizeSmaller", Where::Nowhere, std::nullopt, std::uint32_t(-3)},
};

std::string Text(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string out;
    while (out.size() < size)
        out += "Zeile " + std::to_string(random() % 100000) +
               " der Gr\xC3\xB6\xC3\x9F"
               "e\n";
    out.resize(size);
    return out;
}

std::string Random(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string out(size, '\0');
    for (char& c : out)
        c = char(random());
    return out;
}

using DamageParam = std::tuple<Damage, int /*method*/, bool /*encrypted*/, bool /*whole*/>;

class DamagedEntry : public EngineTest, public ::testing::WithParamInterface<DamageParam> {};

TEST_P(DamagedEntry, CostsOnlyItself) {
    const auto& [damage, method, encrypted, whole] = GetParam();
    const std::string password = encrypted ? "Kennwort" : "";
    // The damaged entry spans several reads and chunks; its neighbours differ in kind.
    std::vector<Entry> entries = {{.name = "a_ok.txt", .data = Text(150000, 1)},
                                  {.name = "b_bad.txt", .data = Text(300000, 2)},
                                  {.name = "c_ok.bin", .data = Random(200000, 3)},
                                  {.name = "d_ok.txt", .data = "d"}};
    for (Entry& e : entries) {
        e.method = std::uint16_t(method);
        e.password = password;
    }
    Entry& bad = entries[1];
    if (damage.crcXor) bad.crc = zip_bytes::Crc(bad.data) ^ *damage.crcXor;
    bad.compressedSizeExtra = damage.storedSizeChange;
    std::string bytes = zip_bytes::Build(entries);

    if (damage.where != Where::Nowhere) {
        WriteFile(tmp.host("plain.zip"), bytes);
        zip_records::Archive records = zip_records::Read(tmp.host("plain.zip"));
        ASSERT_TRUE(records.ok) << records.error;
        const zip_records::Entry& r = records.entries[1];
        std::size_t header = encrypted ? 12 : 0; // the damage goes into the data itself
        std::size_t start = r.localOffset + 30 + r.localName.size() + r.localExtra.size() + header;
        std::size_t size = r.data.size() - header;
        std::size_t at = damage.where == Where::First    ? start
                         : damage.where == Where::Middle ? start + size / 2
                                                         : start + size - 4;
        for (std::size_t i = at; i < at + 4; ++i)
            bytes[i] = char(bytes[i] ^ 0x55);
    }

    fs::create_directories(tmp.host("out"));
    WriteFile(tmp.host("out/b_bad.txt"), "old bytes, to be kept");
    const archive::ExtractReport report =
        archive::Extract(PutArchive(bytes), Program("out"),
                         {.password = password,
                          // Inflated whole and written by the second thread, or streamed and
                          // written as it is inflated.
                          .wholeEntryLimit = whole ? archive::kWholeEntryLimit : 0,
                          .handOffLimit = whole ? archive::kHandOffLimit : 0});
    EXPECT_EQ(report.extracted, 3);
    // An encrypted entry whose data does not fit may as well have had a wrong password.
    EXPECT_EQ(report.damagedData + report.wrongPassword, 1);
    if (!encrypted) {
        EXPECT_EQ(report.damagedData, 1);
    }
    EXPECT_EQ(ReadFile(tmp.host("out/b_bad.txt")), "old bytes, to be kept");
    for (const Entry& e : entries) {
        if (&e != &bad) {
            EXPECT_EQ(ReadFile(tmp.host("out/" + e.name)), e.data) << e.name;
        }
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.host("out")), fs::directory_iterator()),
              4); // nothing left behind
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedEntry,
                         ::testing::Combine(::testing::ValuesIn(kDamages), ::testing::Values(0, 8),
                                            ::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).label) +
                                    (std::get<1>(info.param) == 0 ? "Stored" : "Deflated") +
                                    (std::get<2>(info.param) ? "Encrypted" : "") +
                                    (std::get<3>(info.param) ? "Whole" : "Streamed");
                         });

} // namespace
