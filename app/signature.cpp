// Checking the signature trailer of a program file with libsodium.
#include "app/signature.h"

#include "platform/files.h"

#include <sodium.h>

#include <cstring>
#include <vector>

namespace {

constexpr char kMagic[8] = {'Z', 'V', 'S', 'I', 'G', 'N', 'E', 'D'};
constexpr std::size_t kVersionAt = 8, kSignatureAt = 16, kLengthAt = 80;
static_assert(kLengthAt + 4 == kSignatureTrailerSize);
static_assert(kLengthAt - kSignatureAt == crypto_sign_BYTES);

std::uint64_t LittleEndian(const unsigned char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// The whole file, or false when it cannot be read or is longer than the limit.
bool ReadWhole(const std::string& file, std::vector<unsigned char>& bytes) {
    host::ReadStream in(file);
    if (!in) return false;
    bool ok = true;
    for (;;) {
        std::size_t at = bytes.size();
        bytes.resize(at + 65536);
        std::uint32_t n = in.Read(bytes.data() + at, 65536);
        bytes.resize(at + n);
        if (bytes.size() > kMaxSignedFileSize) ok = false;
        if (n == 0 || !ok) break;
    }
    ok = ok && in.AtEnd();
    return ok;
}

} // namespace

bool IsSignedFor(const std::string& file, std::int64_t version, const std::string& publicKeyHex) {
    unsigned char key[crypto_sign_PUBLICKEYBYTES];
    std::size_t keySize = 0;
    const char* hexEnd = nullptr;
    if (sodium_init() < 0 || publicKeyHex.size() != 2 * sizeof key ||
        sodium_hex2bin(key, sizeof key, publicKeyHex.data(), publicKeyHex.size(), nullptr, &keySize,
                       &hexEnd) != 0 ||
        keySize != sizeof key || hexEnd != publicKeyHex.data() + publicKeyHex.size())
        return false;

    std::vector<unsigned char> bytes;
    if (!ReadWhole(file, bytes) || bytes.size() < kSignatureTrailerSize) return false;
    const unsigned char* trailer = bytes.data() + bytes.size() - kSignatureTrailerSize;
    if (std::memcmp(trailer, kMagic, sizeof kMagic) != 0 ||
        LittleEndian(trailer + kLengthAt, 4) != kSignatureTrailerSize ||
        static_cast<std::int64_t>(LittleEndian(trailer + kVersionAt, 8)) != version)
        return false;
    std::size_t signedSize = bytes.size() - kSignatureTrailerSize + kSignatureAt;
    return crypto_sign_verify_detached(trailer + kSignatureAt, bytes.data(), signedSize, key) == 0;
}
