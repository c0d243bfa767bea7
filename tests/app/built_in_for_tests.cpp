// The app tests' own built-in values: the version of the program as shipped, an update
// server host the tests point at their local server, a public key whose key pair the
// tests make themselves, and download limits of the program's shape but a few seconds
// long, so that a hostile server costs little time.
#include "built_in_for_tests.h"
#include "app/built_in.h"
#include "app/program.h"

#include <sodium.h>

#include <cstdlib>

namespace {
std::string& Host() {
    static std::string host = "127.0.0.1:9";
    return host;
}
std::string& PublicKey() {
    static std::string key = BuiltInTestKey().PublicHex();
    return key;
}
} // namespace

const int ProgramVersion = 3;
std::string UpdateServerHost() {
    return Host();
}
void SetUpdateServerHostForTests(const std::string& host) {
    Host() = host;
}

std::string UpdatePublicKey() {
    return PublicKey();
}
void SetUpdatePublicKeyForTests(const std::string& publicKeyHex) {
    PublicKey() = publicKeyHex;
}

DownloadLimits VersionTextDownloadLimits() {
    return kTestVersionTextLimits;
}

DownloadLimits ProgramDownloadLimits() {
    return kTestProgramLimits;
}

std::string TestKeyPair::PublicHex() const {
    char hex[2 * sizeof publicKey + 1];
    sodium_bin2hex(hex, sizeof hex, publicKey, sizeof publicKey);
    return hex;
}

TestKeyPair TestKeyPair::Make() {
    if (sodium_init() < 0) std::abort();
    TestKeyPair pair;
    crypto_sign_keypair(pair.publicKey, pair.secretKey);
    return pair;
}

const TestKeyPair& BuiltInTestKey() {
    static const TestKeyPair pair = TestKeyPair::Make();
    return pair;
}

std::string SignedForTests(const std::string& program, std::int64_t version,
                           const TestKeyPair& key) {
    std::string signedPart = program + "ZVSIGNED";
    for (int i = 0; i < 8; ++i)
        signedPart.push_back(char(std::uint64_t(version) >> (8 * i) & 0xFF));
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr,
                         reinterpret_cast<const unsigned char*>(signedPart.data()),
                         signedPart.size(), key.secretKey);
    return signedPart + std::string(reinterpret_cast<const char*>(signature), sizeof signature) +
           std::string("\x54\0\0\0", 4);
}
