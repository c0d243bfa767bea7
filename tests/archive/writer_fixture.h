#pragma once
// The writer tests' fixture and helpers: writer_test.cpp (both hosts) and
// posix/writer_test.cpp (the peers' view and the Linux host) share them.
#include "archive/engine.h"
#include "platform/text.h"
#include "support/engine_fixture.h"
#include "support/test_support.h"
#include "zip_records.h"

#include <gtest/gtest.h>
#include <minizip/zip.h> // APPEND_STATUS_*

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace writer_test {

namespace ts = testing_support;
namespace zr = zip_records;
namespace fs = std::filesystem;
using archive::WriteOutcome;
using archive::WriterOptions;
using archive::ZipWriter;
using Outcomes = std::vector<WriteOutcome>;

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

// What a progress sink reported; each sink made here records into this recorder.
struct Recorder {
    std::vector<Report> reports;
    std::vector<int> answers; // answer to report i; 0 beyond the list
    std::function<void()> onReport;

    archive::ProgressSink Sink() {
        return [this](const std::string& name, float percent) {
            std::size_t index = reports.size();
            reports.push_back({name, percent});
            if (onReport && !name.empty()) onReport();
            return index < answers.size() ? answers[index] : 0;
        };
    }
};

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
    void SetUp() override { SetZone("UTC0"); }

    // Writes a file in the temporary folder and returns its host path.
    std::string Make(const std::string& relative, const std::string& bytes) {
        std::string host = dir.host(relative);
        fs::create_directories(fs::path(host).parent_path());
        ts::WriteFile(host, bytes);
        return host;
    }

    // Packs the files with `password` (empty: none) into a new archive, the progress going
    // to `progress`; the outcome of each add goes to `results`, the finish's to `finished`.
    std::string Pack(const std::string& name, const std::vector<std::string>& hostFiles,
                     const std::string& password, Outcomes* results = nullptr,
                     const archive::ProgressSink& progress = {}) {
        std::string host = dir.host(name);
        ZipWriter writer;
        EXPECT_EQ(writer.Create(Program(host), {.password = password, .progress = progress}),
                  WriteOutcome::Ok);
        for (const auto& f : hostFiles) {
            WriteOutcome r = writer.AddFile(Program(f), 0);
            if (results) results->push_back(r);
        }
        finished = writer.Finish();
        return host;
    }

    ts::TempDir dir;
    Recorder calls;
    WriteOutcome finished = WriteOutcome::NotOpen;
};

// A fault that brings a writer's step to one outcome. `run` prepares the fault with the
// writer given and returns the outcome of the step it faults; the step keeps `code` (the
// integer of the process-wide functions), and a following Finish gives `finish`.
class FaultTest;
struct Fault {
    const char* label;
    WriteOutcome expected;
    int code;
    WriteOutcome finish;
    std::function<WriteOutcome(FaultTest& t, ZipWriter& writer)> run;
};

inline void PrintTo(const Fault& f, std::ostream* os) {
    *os << f.label;
}

class FaultTest : public Writer, public ::testing::WithParamInterface<Fault> {
  public:
    using Writer::calls;
    using Writer::dir;
    using Writer::Make;
    // The program path of `relative` in the temporary folder.
    std::string Path(const std::string& relative) const { return Program(dir.host(relative)); }

  protected:
    void Check() {
        const Fault& f = GetParam();
        ZipWriter writer;
        EXPECT_EQ(f.run(*this, writer), f.expected);
        EXPECT_EQ(writer.code(), f.code);
        EXPECT_EQ(writer.Finish(), f.finish);
    }
};

} // namespace writer_test
