// The names people give their files (tests/data/everyday_names.txt), packed by the engine
// and read by every peer, and packed by every peer and read by the engine: each name comes
// back exactly, with and without a password. Peers run in a UTF-8 locale, which unzip needs
// to write UTF-8 names.
#include "archive/engine.h"
#include "support/test_support.h"

#include "platform/text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

namespace ts = testing_support;
namespace fs = std::filesystem;

std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string Program(const std::string& hostPath) {
    std::string out;
    EXPECT_TRUE(text::ToProgramPath(hostPath, out)) << hostPath;
    return out;
}

// Every file below `hostFolder`: its path relative to the folder ("/" between folders)
// and its bytes.
std::map<std::string, std::string> Tree(const std::string& hostFolder) {
    std::map<std::string, std::string> files;
    if (!fs::exists(hostFolder)) return files;
    for (const auto& e : fs::recursive_directory_iterator(hostFolder))
        if (e.is_regular_file())
            files[fs::relative(e.path(), hostFolder).string()] = ts::ReadFile(e.path().string());
    return files;
}

// What differs between two trees, one line a name: "-" only expected, "+" only found, "~"
// other bytes. Empty when they agree.
std::string Difference(const std::map<std::string, std::string>& found,
                       const std::map<std::string, std::string>& expected) {
    std::string out;
    for (const auto& [name, bytes] : expected) {
        auto it = found.find(name);
        if (it == found.end())
            out += "- " + name + "\n";
        else if (it->second != bytes)
            out += "~ " + name + "\n";
    }
    for (const auto& [name, bytes] : found)
        if (!expected.count(name)) out += "+ " + name + "\n";
    return out;
}

class EverydayNames : public ::testing::Test {
  protected:
    void SetUp() override {
        ts::SetEnv("LC_ALL", "C.UTF-8");
        for (const auto& n : ts::EverydayNames()) {
            fs::create_directories(fs::path(dir.host("src/" + n.name)).parent_path());
            ts::WriteFile(dir.host("src/" + n.name), "Inhalt von " + n.name + "\n");
            expected[n.name] = "Inhalt von " + n.name + "\n";
        }
        ASSERT_GE(expected.size(), 12u);
    }

    // The table packed by the engine, each file under its name from the table.
    std::string PackWithEngine(const std::string& archiveName, const std::string& password) {
        const std::string archive = dir.host(archiveName);
        archive::ZipWriter writer;
        EXPECT_EQ(writer.Create(Program(archive), {.password = password}),
                  archive::WriteOutcome::Ok);
        for (const auto& [name, bytes] : expected)
            EXPECT_EQ(writer.AddFileAs(Program(dir.host("src/" + name)), Program(name)),
                      archive::WriteOutcome::Ok)
                << name;
        EXPECT_EQ(writer.Finish(), archive::WriteOutcome::Ok);
        return archive;
    }

    ts::TempDir dir;
    std::map<std::string, std::string> expected;
};

TEST_F(EverydayNames, EveryPeerReadsExactlyTheNamesTheEngineWrote) {
    // "Łódź" has no cp1252 form, so its UTF-8 bytes are the password, which every peer
    // takes as typed in a UTF-8 locale.
    for (const std::string password : {"", "\u0141\u00f3d\u017a"}) {
        SCOPED_TRACE(password);
        const std::string archive =
            PackWithEngine(password.empty() ? "engine.zip" : "engine-pw.zip", password);
        const std::string pw = Quote(password), a = Quote(archive);
        const struct {
            const char* label;
            std::string command; // extracts into the folder given last
        } peers[] = {
            {"unzip", "unzip -q" + (password.empty() ? "" : " -P " + pw) + " " + a + " -d "},
            {"7zz", "7zz x -y" + (password.empty() ? "" : " -p" + pw) + " " + a + " -o"},
            {"bsdtar",
             "bsdtar -x" + (password.empty() ? "" : " --passphrase " + pw) + " -f " + a + " -C "},
            {"python", "python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                       "z.setpassword(sys.argv[2].encode() or None); z.extractall(sys.argv[3])' " +
                           a + " " + pw + " "},
        };
        for (const auto& peer : peers) {
            SCOPED_TRACE(peer.label);
            const std::string out =
                dir.host(std::string("out-") + peer.label + (password.empty() ? "" : "-pw"));
            fs::create_directories(out);
            EXPECT_EQ(0, ts::Run(peer.command + Quote(out) + " >/dev/null 2>&1")) << peer.command;
            std::map<std::string, std::string> want = expected;
            if (std::string(peer.label) == "bsdtar") {
                // bsdtar composes a decomposed accent (NFC) when it writes the file; the
                // entry holds the name as it was (the other peers and the engine show it).
                const std::string decomposed = "Cafe\u0301 Cre\u0300me.txt";
                ASSERT_TRUE(want.count(decomposed));
                want["Caf\u00e9 Cr\u00e8me.txt"] = want[decomposed];
                want.erase(decomposed);
            }
            EXPECT_EQ(Difference(Tree(out), want), "");
        }
        // And the engine itself.
        const std::string out = dir.host(password.empty() ? "out-engine" : "out-engine-pw");
        archive::ExtractReport report =
            archive::Extract(Program(archive), Program(out), {.password = password});
        EXPECT_EQ(report.extracted, int(expected.size()));
        EXPECT_EQ(Difference(Tree(out), expected), "");
    }
}

TEST_F(EverydayNames, TheEngineReadsExactlyTheNamesEveryPeerWrote) {
    const std::string src = Quote(dir.host("src"));
    const struct {
        const char* label;
        std::string command; // run in the source folder; the archive is given last
        std::string password;
    } peers[] = {
        {"zip", "zip -qr", ""},
        {"zip with password", "zip -qr -P '\u0141\u00f3d\u017a'", "\u0141\u00f3d\u017a"},
        {"7zz", "7zz a -tzip -bd", ""},
        // 7-Zip refuses to write the traditional encryption with a password beyond ASCII.
        {"7zz with password", "7zz a -tzip -bd -mem=ZipCrypto '-pgeheim 7'", "geheim 7"},
        {"bsdtar", "bsdtar --format zip -cf", ""},
        {"bsdtar with password",
         "bsdtar --format zip --options zip:encryption=zipcrypt --passphrase "
         "'\u0141\u00f3d\u017a' -cf",
         "\u0141\u00f3d\u017a"},
        {"python",
         "python3 -c 'import os, sys, zipfile\n"
         "with zipfile.ZipFile(sys.argv[1], \"w\", zipfile.ZIP_DEFLATED) as z:\n"
         "    for top, _, names in os.walk(\".\"):\n"
         "        for n in names: z.write(os.path.join(top, n)[2:])'",
         ""},
    };
    int i = 0;
    for (const auto& peer : peers) {
        SCOPED_TRACE(peer.label);
        const std::string archive = dir.host("peer" + std::to_string(++i) + ".zip");
        // Each packs the folder it runs in ("."); the Python script walks it itself.
        const bool python = std::string(peer.label) == "python";
        const std::string command =
            "cd " + src + " && " + peer.command + " " + Quote(archive) + (python ? "" : " .");
        ASSERT_EQ(0, ts::Run(command + " >/dev/null 2>&1")) << command;
        const std::string out = dir.host("out" + std::to_string(i));
        archive::ExtractReport report =
            archive::Extract(Program(archive), Program(out), {.password = peer.password});
        EXPECT_EQ(report.extracted, int(expected.size()));
        EXPECT_EQ(report.unsafeName, 0);
        EXPECT_EQ(report.wrongPassword, 0);
        EXPECT_EQ(Difference(Tree(out), expected), "");
    }
}

} // namespace
