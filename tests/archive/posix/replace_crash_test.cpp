// A replacement killed at each of its steps: the file then holds exactly the old bytes or
// exactly the new ones, and no pending file stays beside it. The process is killed with
// SIGKILL at the moment a progress report or a host step announces.
#include "archive/engine.h"
#include "platform/step_hook.h"
#include "support/test_support.h"
#include "support/zip_bytes.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

struct KillCase {
    const char* label;
    int atReport;                   // killed at this progress report of the entry (1-based), or
    std::string_view step;          // at this host step
    bool newBytes;                  // what the file holds afterwards
    std::uint32_t handOffLimit = 0; // written on the caller's thread, or by the second one
};

TEST(ReplaceCrash, TheFileIsTheOldOrTheNewOneWhereverItIsKilled) {
    const std::size_t chunk = archive::kChunkSize;
    std::string data(3 * chunk, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = char('a' + (i * 7 + i / 13) % 26);
    std::string old = data;
    old[chunk + 10] = '#'; // the same first chunk, a difference in the second
    const KillCase cases[] = {
        {"while comparing, before the difference", 1, {}, false},
        {"while writing, after the difference", 2, {}, false},
        {"complete, before it takes the name", 0, host::steps::kFileWritten, false},
        {"just after it took the name", 0, host::steps::kFilePlaced, true},
        {"read whole, not yet handed over", 2, {}, false, archive::kHandOffLimit},
        {"handed over, complete, before it takes the name", 0, host::steps::kFileWritten, false,
         archive::kHandOffLimit},
        {"handed over, just after it took the name", 0, host::steps::kFilePlaced, true,
         archive::kHandOffLimit},
    };
    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir tmp;
        fs::create_directories(tmp.host("out"));
        WriteFile(tmp.host("out/datei.txt"), old);
        WriteFile(tmp.host("a.zip"), zip_bytes::Build({{.name = "datei.txt", .data = data}}));
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int reports = 0;
            archive::ExtractOptions options;
            options.handOffLimit = c.handOffLimit;
            options.chunkProgress = [&](const std::string& name, float) {
                if (!name.empty() && ++reports == c.atReport) raise(SIGKILL);
                return 0;
            };
            host::SetStepHook([&](std::string_view step, const std::string&) {
                if (step == c.step) raise(SIGKILL);
            });
            archive::Extract(tmp.program("a.zip"), tmp.program("out"), options);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child was not killed";
        EXPECT_EQ(ReadFile(tmp.host("out/datei.txt")) == data, c.newBytes);
        EXPECT_EQ(ReadFile(tmp.host("out/datei.txt")) == old, !c.newBytes);
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(tmp.host("out")))
            names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"datei.txt"});
    }
}

} // namespace
