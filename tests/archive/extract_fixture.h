#pragma once
// The extraction tests' fixture and helpers: extract_test.cpp (both hosts) and
// posix/extract_host_test.cpp (the Linux host) share them.
#include "archive/engine.h"
#include "support/engine_fixture.h"
#include "support/zip_bytes.h"

#include <ctime>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace extract_test {

inline zip_bytes::Entry File(const std::string& name, const std::string& data) {
    return zip_bytes::Entry{.name = name, .data = data};
}

inline time_t ModificationTime(const std::string& hostPath) {
    struct stat st {};
    EXPECT_EQ(stat(hostPath.c_str(), &st), 0) << hostPath;
    return st.st_mtime;
}

// Archives made from entries and extracted into "out" of the test's folder.
class ExtractTest : public testing_support::EngineTest {
  protected:
    std::string Dest() const { return Program("out"); }
    std::string DestHost(const std::string& rel = "") const {
        return rel.empty() ? tmp.host("out") : tmp.host("out/" + rel);
    }
    archive::ExtractReport Extract(const std::vector<zip_bytes::Entry>& entries,
                                   const archive::ExtractOptions& options = {}) {
        return archive::Extract(PutArchive(zip_bytes::Build(entries)), Dest(), options);
    }
};

} // namespace extract_test
