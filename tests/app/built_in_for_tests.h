#pragma once
#include "app/download.h"

#include <cstdint>
#include <string>

// The app tests' download limits: the version text within 3 s in all; the program file
// within 20 s, at no less than 4 KiB/s over any 2 s.
constexpr DownloadLimits kTestVersionTextLimits{.totalMs = 3000};
constexpr DownloadLimits kTestProgramLimits{
    .totalMs = 20000, .floorBytesPerSecond = 4096, .floorWindowMs = 2000};

// Points the app tests' update server host (built_in_for_tests.cpp) elsewhere.
void SetUpdateServerHostForTests(const std::string& host);

// An Ed25519 key pair made by the test program.
struct TestKeyPair {
    unsigned char publicKey[32];
    unsigned char secretKey[64];
    std::string PublicHex() const;
    static TestKeyPair Make();
};
// The key pair whose public key the app tests have built in, made once per run.
const TestKeyPair& BuiltInTestKey();
// Sets the built-in public key (hexadecimal; empty for a build without a key).
void SetUpdatePublicKeyForTests(const std::string& publicKeyHex);

// `program` followed by a signature trailer for `version`, made with `key`, written here
// independently of the signing script.
std::string SignedForTests(const std::string& program, std::int64_t version,
                           const TestKeyPair& key = BuiltInTestKey());
