// Held files on Windows are the share modes themselves: a holder has read and write access
// and lets others read, so a second holder is refused while a plain reader gets in, and a
// holder with read access alone still keeps writers out.
#include "platform/held_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

namespace ts = testing_support;

// An ordinary reader, as another program opens a file it only reads.
bool PlainReaderGetsIn(const std::string& path) {
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(h);
    return true;
}

// A writer that lets everyone else in.
bool PlainWriterGetsIn(const std::string& path) {
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(h);
    return true;
}

TEST(WindowsHeldFile, ASecondHolderIsRefusedAPlainReaderIsNot) {
    ts::TempDir dir;
    const std::string path = dir.program("settings.ini");
    host::HeldFile first = host::CreateHeldFile(path);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first.writable);
    ASSERT_TRUE(host::RewriteHeldFile(first, "a=1\r\n"));

    EXPECT_TRUE(PlainReaderGetsIn(path));
    EXPECT_FALSE(PlainWriterGetsIn(path));
    EXPECT_FALSE(host::OpenHeldFile(path)); // not even for reading: the first one writes
    EXPECT_FALSE(host::CreateHeldFile(path));
    std::string contents;
    ASSERT_TRUE(host::ReadHeldFile(first, contents));
    EXPECT_EQ(contents, "a=1\r\n"); // the refused creation emptied nothing

    first.handle.reset();
    host::HeldFile again = host::OpenHeldFile(path);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again.writable);
}

TEST(WindowsHeldFile, AReadingHolderKeepsWritersOut) {
    ts::TempDir dir;
    const std::string path = dir.program("settings.ini");
    ts::WriteFile(path, "a=1");
    // Another program reads it without letting writers in: this program can only read.
    HANDLE reader = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    host::HeldFile held = host::OpenHeldFile(path);
    ASSERT_TRUE(held);
    EXPECT_FALSE(held.writable);
    EXPECT_FALSE(host::RewriteHeldFile(held, "b=2"));
    ::CloseHandle(reader);
    EXPECT_TRUE(PlainReaderGetsIn(path));
    EXPECT_FALSE(PlainWriterGetsIn(path));
    EXPECT_FALSE(host::CreateHeldFile(path));
    EXPECT_EQ(ts::ReadFile(path), "a=1");
}

TEST(WindowsHeldFile, RewritingCutsAndReadOnlyFilesAreReadOnly) {
    ts::TempDir dir;
    const std::string path = dir.program("settings.ini");
    {
        host::HeldFile held = host::CreateHeldFile(path);
        ASSERT_TRUE(held);
        const std::string texts[] = {"a long first text\r\n", "short", "",
                                     std::string(200000, 'x')};
        for (const std::string& text : texts) {
            ASSERT_TRUE(host::RewriteHeldFile(held, text));
            std::string back;
            ASSERT_TRUE(host::ReadHeldFile(held, back));
            EXPECT_EQ(back, text);
        }
    }
    ASSERT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    host::HeldFile held = host::OpenHeldFile(path);
    ASSERT_TRUE(held);
    EXPECT_FALSE(held.writable);
    held.handle.reset();
    EXPECT_FALSE(host::CreateHeldFile(path));
    EXPECT_EQ(ts::ReadFile(path).size(), 200000u);
    ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    // A hidden file is held like any other (no CREATE_ALWAYS refusal).
    ASSERT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
    EXPECT_TRUE(host::CreateHeldFile(path));
    ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

} // namespace
