#pragma once
// A fixture for engine tests: a temporary folder, with the program-path forms the engine
// takes, and a log of progress reports. The tests own their writers, readers and
// extractions (archive/engine.h), so there is nothing process-wide to reset.
#include "archive/engine.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace archive {

// Outcomes by name in the failure messages.
inline void PrintTo(WriteOutcome outcome, std::ostream* os) {
    switch (outcome) {
#define ZELVANTO_OUTCOME(name)                                                                     \
    case WriteOutcome::name:                                                                       \
        *os << #name;                                                                              \
        return;
        ZELVANTO_OUTCOME(Ok)
        ZELVANTO_OUTCOME(NotOpen)
        ZELVANTO_OUTCOME(CannotCreate)
        ZELVANTO_OUTCOME(CannotRead)
        ZELVANTO_OUTCOME(DoesNotFit)
        ZELVANTO_OUTCOME(RepeatedName)
        ZELVANTO_OUTCOME(Changed)
        ZELVANTO_OUTCOME(NoMemory)
        ZELVANTO_OUTCOME(Aborted)
        ZELVANTO_OUTCOME(WriteFailed)
        ZELVANTO_OUTCOME(CannotPlace)
#undef ZELVANTO_OUTCOME
    }
    *os << static_cast<int>(outcome);
}

inline void PrintTo(ReadOutcome outcome, std::ostream* os) {
    static const char* const names[] = {"Ok", "NotOpen", "End", "Damaged"};
    *os << names[static_cast<int>(outcome)];
}

} // namespace archive

namespace testing_support {

// Records what a progress sink receives; each sink made here writes into this log.
struct ProgressLog {
    std::vector<std::pair<std::string, float>> calls;

    archive::ProgressSink Sink() {
        return [this](const std::string& name, float percent) {
            calls.emplace_back(name, percent);
            return 0;
        };
    }
};

class EngineTest : public ::testing::Test {
  protected:
    // Program path of `relative` ("/" separated) inside the temporary folder.
    std::string Program(const std::string& relative) const { return tmp.program(relative); }
    // Writes `bytes` as an archive in the temporary folder; returns its program path.
    std::string PutArchive(const std::string& bytes, const std::string& name = "test.zip") {
        WriteFile(tmp.host(name), bytes);
        return Program(name);
    }

    TempDir tmp;
};

} // namespace testing_support
