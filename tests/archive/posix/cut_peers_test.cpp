// Archives by other zip tools, cut off at several places: exactly the entries that are whole
// in what is left come out, byte for byte, as bsdtar also gives them.
#include "archive/engine.h"
#include "support/engine_fixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::EngineTest;
using testing_support::ReadFile;
using testing_support::WriteFile;

// The layout of a whole archive, as Python's zipfile finds it through its central
// directory: per entry in file order "walkable folder start end name" (the name's stored
// bytes: UTF-8 from every tool here), then "directory start". An entry is walkable unless only a
// search could find its end: stored, with a data descriptor, and no stored size in its local
// header.
constexpr const char* kLayout = R"(import struct, sys, zipfile
data = open(sys.argv[1], 'rb').read()
z = zipfile.ZipFile(sys.argv[1])
infos = sorted(z.infolist(), key=lambda i: i.header_offset)
ends = [i.header_offset for i in infos[1:]] + [z.start_dir]
for i, end in zip(infos, ends):
    flags, method = struct.unpack('<HH', data[i.header_offset + 6:i.header_offset + 10])
    stored = struct.unpack('<I', data[i.header_offset + 18:i.header_offset + 22])[0]
    walkable = not (flags & 8 and method == 0 and stored == 0 and i.compress_size > 0)
    name = i.orig_filename.encode('utf-8' if i.flag_bits & 0x800 else 'cp437')
    line = '%d %d %d %d ' % (walkable, i.is_dir(), i.header_offset, end)
    sys.stdout.buffer.write(line.encode() + name + b'\n')
sys.stdout.buffer.write(b'directory %d\n' % z.start_dir)
)";

// Python's zipfile writing to a pipe: every entry gets a data descriptor.
constexpr const char* kPythonStream = R"(import os, sys, zipfile
with zipfile.ZipFile(sys.stdout.buffer, 'w', zipfile.ZIP_DEFLATED) as z:
    for root, dirs, files in os.walk('src'):
        dirs.sort()
        for f in sorted(files):
            z.write(os.path.join(root, f))
)";

struct Layout {
    bool walkable, folder;
    std::uint64_t start, end;
    std::string name;
};

struct PeerCase {
    const char* label;
    const char* command; // run in the temporary folder; writes a.zip from the folder src
    const char* password;
    // The password as bsdtar is given it, when it must be other bytes than the typed ones:
    // a shell word.
    const char* peerPassword = nullptr;
};

void PrintTo(const PeerCase& c, std::ostream* os) {
    *os << c.label;
}

// Every regular file below `root`, relative with "/", and its bytes.
std::map<std::string, std::string> Files(const std::string& root) {
    std::map<std::string, std::string> out;
    if (!fs::exists(root)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            out[fs::relative(e.path(), root).generic_string()] = ReadFile(e.path().string());
    return out;
}

class CutPeers : public EngineTest, public ::testing::WithParamInterface<PeerCase> {
  protected:
    // Files of sizes around the chunk and the read sizes, text and random, an empty one,
    // folders, names with umlauts, ß and the euro sign (UTF-8 here).
    void MakeSource() {
        const std::vector<std::pair<std::string, std::size_t>> files = {
            {"src/a.txt", 150000},
            {"src/b.bin", 102400},
            {"src/leer/empty.txt", 0},
            {"src/c.bin", 102401},
            {"src/Gr\303\266\303\237e/\303\204rger \342\202\254.txt", 262145},
            {"src/d.txt", 1},
            {"src/e.bin", 300000},
            {"src/z.txt", 5000},
        };
        std::mt19937 random(7);
        for (const auto& [name, size] : files) {
            fs::create_directories(fs::path(tmp.host(name)).parent_path());
            std::string data;
            const bool text = name.find(".txt") != std::string::npos;
            while (data.size() < size)
                data += text ? "Zeile " + std::to_string(random() % 1000) + "\n"
                             : std::string(1, char(random()));
            data.resize(size);
            WriteFile(tmp.host(name), data);
        }
    }

    std::vector<Layout> ReadLayout(std::uint64_t& directory) {
        EXPECT_EQ(
            testing_support::Run("cd '" + tmp.host() + "' && python3 layout.py a.zip > layout.txt"),
            0);
        std::istringstream in(ReadFile(tmp.host("layout.txt")));
        std::vector<Layout> entries;
        std::string word;
        while (in >> word) {
            if (word == "directory") {
                in >> directory;
                break;
            }
            Layout l{};
            l.walkable = word == "1";
            int folder = 0;
            in >> folder >> l.start >> l.end;
            l.folder = folder == 1;
            in.get();
            std::getline(in, l.name);
            entries.push_back(l);
        }
        return entries;
    }
};

TEST_P(CutPeers, GiveExactlyTheirWholeEntriesAsBsdtarDoes) {
    const PeerCase& c = GetParam();
    MakeSource();
    WriteFile(tmp.host("layout.py"), kLayout);
    WriteFile(tmp.host("stream.py"), kPythonStream);
    ASSERT_EQ(testing_support::Run("cd '" + tmp.host() + "' && " + c.command), 0) << c.command;
    const std::string archive = ReadFile(tmp.host("a.zip"));
    std::uint64_t directory = 0;
    const std::vector<Layout> entries = ReadLayout(directory);
    ASSERT_GE(entries.size(), 8u);

    // Inside a header, inside the data, right after an entry: of the second, of one in the
    // middle and of the last; and inside the central directory.
    std::vector<std::pair<std::string, std::uint64_t>> cuts;
    for (std::size_t i : {std::size_t(1), entries.size() / 2, entries.size() - 1}) {
        const Layout& e = entries[i];
        const std::string n = std::to_string(i);
        cuts.push_back({"header" + n, e.start + 10});
        cuts.push_back({"data" + n, e.start + (e.end - e.start) * 3 / 4});
        cuts.push_back({"after" + n, e.end});
    }
    cuts.push_back({"directory", directory + 20});

    for (const auto& [label, size] : cuts) {
        SCOPED_TRACE(label);
        WriteFile(tmp.host(label + ".zip"), archive.substr(0, size));
        // What should come out: the files whole before the cut, up to the first entry only
        // a search could step over.
        std::map<std::string, std::string> expected;
        int missing = 0;
        for (const Layout& e : entries) {
            if (e.end > size || !e.walkable) {
                missing = e.start + 3 <= size ? 1 : 0;
                break;
            }
            if (!e.folder) expected[e.name] = ReadFile(tmp.host(e.name));
        }
        archive::ExtractReport report =
            archive::Extract(Program(label + ".zip"), Program(label), {.password = c.password});
        EXPECT_EQ(report.opened, 1);
        EXPECT_EQ(report.incomplete, 1);
        EXPECT_EQ(report.extracted, int(expected.size()));
        EXPECT_EQ(report.missing, missing);
        EXPECT_EQ(report.unsafeName + report.wrongPassword + report.damagedData +
                      report.unsupported + report.cannotCreate,
                  0);
        const std::map<std::string, std::string> ours = Files(tmp.host(label));
        for (const auto& [name, bytes] : expected) {
            auto found = ours.find(name);
            EXPECT_TRUE(found != ours.end() && found->second == bytes) << name;
        }
        EXPECT_EQ(ours.size(), expected.size());

        // bsdtar reads the same cut archive as a stream: every file it gives whole we give
        // too, and at most one more. Reading ahead past the last whole entry, it fails and
        // leaves that file damaged when the cut falls right after it. Beyond an entry that
        // only a search finds the end of, it gives more.
        const std::string bsd = tmp.host(label + "-bsdtar");
        fs::create_directories(bsd);
        testing_support::Run("cd '" + bsd + "' && bsdtar -xf ../" + label + ".zip" +
                             (c.peerPassword ? std::string(" --passphrase ") + c.peerPassword
                              : *c.password  ? std::string(" --passphrase '") + c.password + "'"
                                             : "") +
                             " 2>/dev/null");
        // (An empty file it starts for a cut entry tells nothing.)
        std::set<std::string> bsdWhole;
        for (const auto& [name, bytes] : Files(bsd))
            if (!bytes.empty() && fs::exists(tmp.host(name)) && ReadFile(tmp.host(name)) == bytes)
                bsdWhole.insert(name);
        bool searched = false;
        for (const Layout& e : entries)
            searched |= !e.walkable && e.end <= size;
        if (!searched) {
            for (const std::string& name : bsdWhole)
                EXPECT_TRUE(ours.count(name)) << name << " whole from bsdtar only";
            std::size_t oursFull = 0;
            for (const auto& [name, bytes] : ours)
                oursFull += bytes.empty() ? 0 : 1;
            EXPECT_LE(oursFull, bsdWhole.size() + 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CutPeers,
    ::testing::Values(
        PeerCase{"Zip", "zip -qr a.zip src", ""}, PeerCase{"ZipStored", "zip -qr0 a.zip src", ""},
        PeerCase{"ZipPassword", "zip -qr -P 'Geheim 1' a.zip src", "Geheim 1"},
        PeerCase{"ZipPipe", "zip -qr - src | cat > a.zip", ""},
        PeerCase{"ZipPipePassword", "zip -qr -P pw - src | cat > a.zip", "pw"},
        // A password typed with umlauts, written as cp1252 bytes (as earlier builds of ours
        // did): the walk finds where each encrypted entry ends with that form of it.
        PeerCase{"ZipPipeCp1252Password",
                 "zip -qr -P \"$(printf 'Gr\\374\\337e')\" - src | cat > a.zip", "Grüße",
                 "\"$(printf 'Gr\\374\\337e')\""},
        PeerCase{"SevenZip", "7zz a -tzip -bso0 -bsp0 a.zip src", ""},
        PeerCase{"SevenZipZipCrypto", "7zz a -tzip -mem=ZipCrypto -pGeheim -bso0 -bsp0 a.zip src",
                 "Geheim"},
        PeerCase{"Bsdtar", "bsdtar --format zip -cf a.zip src", ""},
        PeerCase{"BsdtarStored",
                 "bsdtar --format zip --options zip:compression=store -cf a.zip src", ""},
        PeerCase{"Python",
                 "python3 -c \"import shutil; shutil.make_archive('a', 'zip', '.', 'src')\"", ""},
        PeerCase{"PythonPipe", "python3 stream.py | cat > a.zip", ""}),
    [](const auto& info) { return info.param.label; });

// Standard input through a pipe: one entry named "-", with Zip64 fields in its local header
// and 64-bit sizes in its data descriptor.
TEST_F(EngineTest, ZipOfStandardInputThroughAPipe) {
    std::string data;
    for (int i = 0; i < 40000; ++i)
        data += "Zeile " + std::to_string(i) + "\n";
    WriteFile(tmp.host("in.txt"), data);
    ASSERT_EQ(
        testing_support::Run("cd '" + tmp.host() + "' && cat in.txt | zip -q - - | cat > a.zip"),
        0);
    const std::string archive = ReadFile(tmp.host("a.zip"));
    // Inside the central directory, inside the data (after a header of 30 bytes, the name
    // and a Zip64 field of 20), at half the archive.
    for (std::size_t cut : {archive.size() - 30, std::size_t(60), archive.size() / 2}) {
        const std::string name = "cut" + std::to_string(cut);
        WriteFile(tmp.host(name + ".zip"), archive.substr(0, cut));
        archive::ExtractReport report = archive::Extract(Program(name + ".zip"), Program(name), {});
        const bool whole = cut == archive.size() - 30; // inside the central directory
        EXPECT_EQ(report.incomplete, 1);
        EXPECT_EQ(report.extracted, whole ? 1 : 0) << cut;
        EXPECT_EQ(report.missing, whole ? 0 : 1) << cut;
        if (whole) {
            EXPECT_TRUE(ReadFile(tmp.host(name + "/-")) == data);
        }
    }
}

} // namespace
