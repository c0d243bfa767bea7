// Paths and the environment on Linux: program paths become UTF-8 paths with "/", and the
// Windows folder variables have Linux equivalents.
#include "platform/process.h"
#include "platform/text.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(PathConversion, ProgramAndHostFormsCorrespond) {
    struct Case {
        const char* program;
        const char* host;
    } cases[] = {
        {"\\home\\anna\\Bilder\\Urlaub.jpg", "/home/anna/Bilder/Urlaub.jpg"},
        {"\\home\\j\u00fcrgen\\M\u00e4rz \u20ac.txt", "/home/j\u00fcrgen/M\u00e4rz \u20ac.txt"},
        {"\\home\\\u0141ukasz\\\u65e5\u672c \U0001F600.txt",
         "/home/\u0141ukasz/\u65e5\u672c \U0001F600.txt"},
        {"relativ\\Ordner\\", "relativ/Ordner/"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::ToHostPath(c.program), c.host);
        std::string back;
        ASSERT_TRUE(text::ToProgramPath(c.host, back)) << c.host;
        EXPECT_EQ(back, c.program);
    }
}

// A host name the program cannot name must not become another name.
TEST(PathConversion, HostNamesWithoutProgramFormAreRefused) {
    std::string out;
    EXPECT_FALSE(text::ToProgramPath("/tmp/a\\b", out));
    EXPECT_FALSE(text::ToProgramPath("/tmp/\xC3", out));
    EXPECT_FALSE(text::ToProgramPath("/tmp/\xFF", out));
}

TEST(Environment, NamesAreLookedUpIgnoringCase) {
    setenv("ZelvantoTestVariable", "Wert", 1);
    EXPECT_EQ(host::GetEnv("ZELVANTOTESTVARIABLE"), "Wert");
    EXPECT_EQ(host::GetEnv("zelvantotestvariable"), "Wert");
    EXPECT_EQ(host::GetEnv("ZelvantoTestVariabl"), "");
    unsetenv("ZelvantoTestVariable");
    EXPECT_EQ(host::GetEnv("ZelvantoTestVariable"), "");
}

TEST(Environment, WindowsFoldersHaveLinuxEquivalents) {
    // Only the three folder names get a stand-in; the real value wins where it exists.
    setenv("HOME", "/home/anna", 1);
    unsetenv("XDG_CONFIG_HOME");
    for (const char* n : {"APPDATA", "appdata", "HOMEDRIVE", "homedrive", "HOMEPATH", "homepath"})
        unsetenv(n);
    EXPECT_EQ(host::GetEnv("appdata"), "\\home\\anna\\.config");
    EXPECT_EQ(host::GetEnv("Homedrive"), "");
    EXPECT_EQ(host::GetEnv("Homepath"), "\\home\\anna");
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(host::GetEnv("AppData"), "\\cfg");
    setenv("appdata", "/real", 1);
    EXPECT_EQ(host::GetEnv("APPDATA"), "\\real");
}

} // namespace
