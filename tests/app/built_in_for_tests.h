#pragma once
#include "app/download.h"

#include <string>

// The app tests' download limits: the version text within 3 s in all; the program file
// within 20 s, at no less than 4 KiB/s over any 2 s.
constexpr DownloadLimits kTestVersionTextLimits{.totalMs = 3000};
constexpr DownloadLimits kTestProgramLimits{
    .totalMs = 20000, .floorBytesPerSecond = 4096, .floorWindowMs = 2000};

// Points the app tests' update server host (built_in_for_tests.cpp) elsewhere.
void SetUpdateServerHostForTests(const std::string& host);
