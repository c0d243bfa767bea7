#pragma once
// The writer tests' fixture and helpers: writer_test.cpp (both hosts) and
// posix/writer_test.cpp (the peers' view and the Linux host) share them.
#include "archive/archive.h"
#include "platform/text.h"
#include "support/test_support.h"
#include "zip_records.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace writer_test {

namespace ts = testing_support;
namespace zr = zip_records;
namespace fs = std::filesystem;

inline constexpr std::uint64_t kFourGiB = 0x100000000ull;

// Text-like bytes that deflate compresses, different for each seed.
inline std::string TextBytes(std::size_t size, unsigned seed = 1) {
    static const char* words[] = {"Bericht ",   "Daten ", "Zelvanto ", "packen ",  "und ",
                                  "entpacken ", "2008 ",  "\r\n",      "Umsatz: ", "\xE4\xF6\xFC "};
    std::mt19937 random(seed);
    std::string out;
    while (out.size() < size)
        out += words[random() % 10];
    out.resize(size);
    return out;
}

inline std::string RandomBytes(std::size_t size, unsigned seed = 7) {
    std::mt19937 random(seed);
    std::string out(size, '\0');
    for (char& c : out)
        c = static_cast<char>(random());
    return out;
}

inline std::string Program(const std::string& hostPath) {
    std::string out;
    EXPECT_TRUE(text::ToProgramPath(hostPath, out)) << hostPath;
    return out;
}

// The names in a folder (not below it).
inline std::set<std::string> FolderListing(const std::string& hostFolder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(hostFolder))
        names.insert(e.path().filename().string());
    return names;
}

// --- Progress recording -----------------------------------------------------------------

struct Report {
    std::string name;
    float percent;
};

struct Recorder {
    std::vector<Report> reports;
    std::vector<int> answers; // answer to report i; 0 beyond the list
    std::function<void()> onReport;
};
inline Recorder* recorder = nullptr;

inline int Record(const std::string& name, float percent) {
    std::size_t index = recorder->reports.size();
    recorder->reports.push_back({name, percent});
    if (recorder->onReport && !name.empty()) recorder->onReport();
    return index < recorder->answers.size() ? recorder->answers[index] : 0;
}

// The local time zone, as the TZ variable gives it (Linux; Windows keeps the system's).
inline void SetZone(const char* zone) {
#ifdef _WIN32
    (void)zone;
#else
    setenv("TZ", zone, 1);
    tzset();
#endif
}

class Writer : public ::testing::Test {
  protected:
    void SetUp() override {
        ArchiveInit();
        ArchiveSetPassword("");
        ArchiveSetCompressProgress(nullptr);
        SetZone("UTC0");
        recorder = &calls;
    }
    void TearDown() override {
        ArchiveClose();
        ArchiveSetPassword("");
        ArchiveSetCompressProgress(nullptr);
        recorder = nullptr;
    }

    // Writes a file in the temporary folder and returns its host path.
    std::string Make(const std::string& relative, const std::string& bytes) {
        std::string host = dir.host(relative);
        fs::create_directories(fs::path(host).parent_path());
        ts::WriteFile(host, bytes);
        return host;
    }

    // Packs the files with `password` (empty: none) into a new archive.
    std::string Pack(const std::string& archive, const std::vector<std::string>& hostFiles,
                     const std::string& password, std::vector<int>* results = nullptr) {
        std::string host = dir.host(archive);
        ArchiveSetPassword(password);
        EXPECT_NE(0, ArchiveCreate(Program(host), APPEND_STATUS_CREATE));
        for (const auto& f : hostFiles) {
            int r = ArchiveAddFile(Program(f), 0);
            if (results) results->push_back(r);
        }
        ArchiveClose();
        return host;
    }

    ts::TempDir dir;
    Recorder calls;
};

} // namespace writer_test
