// The signing script (a Linux program, scripts/sign-program) and the program's check.
#include "app/signature.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

// The signing script and the check agree: a key pair and a file made by the script.
TEST(Signature, TheSigningScriptsFilesPass) {
    TempDir dir;
    const char* source = std::getenv("ZELVANTO_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string script = "'" + std::string(source) + "/scripts/sign-program' ";
    const std::string at = "'" + dir.host() + "/";
    WriteFile(dir.host("program"), "any program bytes");
    ASSERT_EQ(testing_support::Run(script + "keygen " + at + "key' " + at + "key.pub'"), 0);
    ASSERT_EQ(testing_support::Run(script + "sign --key " + at + "key' --version 12 " + at +
                                   "program' " + at + "signed'"),
              0);
    std::string publicHex = testing_support::ReadFile(dir.host("key.pub"));
    publicHex.resize(64);
    EXPECT_TRUE(IsSignedFor(dir.program("signed"), 12, publicHex));
    EXPECT_FALSE(IsSignedFor(dir.program("signed"), 11, publicHex));
    // A signed file is not signed again.
    EXPECT_NE(testing_support::Run(script + "sign --key " + at + "key' --version 12 " + at +
                                   "signed' " + at + "twice' 2>/dev/null"),
              0);
}

} // namespace
