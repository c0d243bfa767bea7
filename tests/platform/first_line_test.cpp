// The first line of a text file: the version text the update reads.
#include "platform/files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

// A line ends at CR, at LF or at a zero byte, whichever comes first. Leading spaces are kept, an
// empty file or a leading CRLF gives "", and 3000 characters come back whole.
TEST(FirstLine, EndsAtCrLfOrZeroByte) {
    TempDir dir;
    const std::pair<std::string, std::string> cases[] = {
        {"4\r\n5\r\n", "4"},
        {"4\n5", "4"},
        {"  7\r", "  7"},
        {std::string("ab\0cd", 5), "ab"},
        {"", ""},
        {"\r\n4", ""},
        {"4", "4"},
        {std::string(3000, 'x') + "\n", std::string(3000, 'x')},
    };
    for (const auto& [bytes, line] : cases) {
        WriteFile(dir.host("update.txt"), bytes);
        EXPECT_EQ(host::ReadFirstLine(dir.program("update.txt")), line) << bytes;
    }
    // A missing file and a folder both give "" rather than an error.
    EXPECT_EQ(host::ReadFirstLine(dir.program("missing.txt")), "");
    EXPECT_EQ(host::ReadFirstLine(dir.program()), "");
}

} // namespace
