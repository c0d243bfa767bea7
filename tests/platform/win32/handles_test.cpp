// What opens as a file at all on Windows: only a file on a disk. A folder, a device and a
// pipe are refused at once by every way the host layer opens a file.
#include "platform/files.h"
#include "platform/held_file.h"
#include "platform/process.h"
#include "platform/random_access.h"
#include "platform/win.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>

namespace {

namespace ts = testing_support;

TEST(WindowsHandles, OnlyFilesOnADiskOpen) {
    ts::TempDir dir;
    const std::string folder = dir.program("Ordner");
    ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
    // A pipe that would answer: its server end waits for a client.
    char pipeName[64];
    snprintf(pipeName, sizeof pipeName, "\\\\.\\pipe\\zelvanto-test-%lu", ::GetCurrentProcessId());
    HANDLE server =
        ::CreateNamedPipeA(pipeName, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 4, 4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    for (const std::string& path : {folder, std::string("NUL"), std::string(pipeName)}) {
        SCOPED_TRACE(path);
        for (win::DWORD access :
             {win::DWORD(GENERIC_READ), win::DWORD(GENERIC_READ | GENERIC_WRITE)})
            EXPECT_EQ(win::CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL),
                      INVALID_HANDLE_VALUE);
        EXPECT_FALSE(host::ReadStream(path));
        EXPECT_FALSE(host::OpenRandomFile(path));
        EXPECT_FALSE(host::OpenHeldFile(path));
        EXPECT_EQ(host::ReadFirstLine(path), "");
        EXPECT_FALSE(host::IsProgramForThisMachine(path));
        EXPECT_FALSE(win::CopyFileA(path.c_str(), (dir.program("copy")).c_str(), 0));
    }
    ::CloseHandle(server);
    EXPECT_EQ(host::FileSize(folder), -1);
}

} // namespace
