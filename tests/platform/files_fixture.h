#pragma once
// What the file-layer tests of both hosts share (files_test.cpp, posix/files_test.cpp,
// win32/times_test.cpp): FILETIME ticks, and files made in a test folder.
#include "platform/text.h"
#include "platform/win.h"
#include "support/test_support.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace files_test {

constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kUnixEpoch = 116444736000000000; // 1970-01-01 in FILETIME ticks

inline std::int64_t Ticks(const win::FILETIME& ft) {
    return static_cast<std::int64_t>((std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}
inline win::FILETIME FromTicks(std::int64_t t) {
    return win::FILETIME{static_cast<win::DWORD>(t & 0xFFFFFFFF),
                         static_cast<win::DWORD>(std::uint64_t(t) >> 32)};
}

// The program path of a host path.
inline std::string Program(const std::string& host) {
    std::string out;
    EXPECT_TRUE(text::ToProgramPath(host, out));
    return out;
}

// Writes `bytes` as `name` in `dir`; returns its host path.
inline std::string Make(const testing_support::TempDir& dir, const std::string& name,
                        const std::string& bytes) {
    std::string host = dir.host(name);
    testing_support::WriteFile(host, bytes);
    return host;
}

} // namespace files_test
