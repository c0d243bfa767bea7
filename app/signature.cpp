// Checking the signature trailer of a program file with libsodium.
#include "app/signature.h"

#include "platform/random_access.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The eight bytes fill the array exactly, with no terminating zero, and are compared with memcmp.
constexpr char kMagic[8] = {'Z', 'V', 'S', 'I', 'G', 'N', 'E', 'D'};
// Offsets inside the 84-byte trailer: the version is bytes 8-15, the signature bytes 16-79 and the
// length bytes 80-83.
constexpr std::size_t kVersionAt = 8, kSignatureAt = 16, kLengthAt = 80;
static_assert(kLengthAt + 4 == kSignatureTrailerSize);
static_assert(kLengthAt - kSignatureAt == crypto_sign_BYTES);
// Reads go in steps of at most 1 MiB (2^20 bytes), each counted as a 32-bit size.
constexpr std::uint32_t kReadStep = 1u << 20;

// Builds the value from the last byte down, so bytes 54 00 00 00 give 0x54 = 84.
std::uint64_t LittleEndian(const unsigned char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// Exactly `size` bytes from offset `at`, or false.
bool ReadExactly(win::HANDLE file, std::uint64_t at, unsigned char* bytes, std::uint64_t size) {
    // A short read at any step fails the whole read.
    for (std::uint64_t done = 0; done < size;) {
        std::uint32_t step = std::uint32_t(std::min<std::uint64_t>(size - done, kReadStep));
        if (host::ReadAt(file, at + done, bytes + done, step) != step) return false;
        done += step;
    }
    return true;
}

// True only for exactly 64 hex digits and nothing else. hexEnd must reach the text's end, so a
// stray character makes it false.
bool ParseKey(const std::string& publicKeyHex, unsigned char (&key)[crypto_sign_PUBLICKEYBYTES]) {
    std::size_t keySize = 0;
    const char* hexEnd = nullptr;
    return sodium_init() >= 0 && publicKeyHex.size() == 2 * sizeof key &&
           sodium_hex2bin(key, sizeof key, publicKeyHex.data(), publicKeyHex.size(), nullptr,
                          &keySize, &hexEnd) == 0 &&
           keySize == sizeof key && hexEnd == publicKeyHex.data() + publicKeyHex.size();
}

} // namespace

bool IsSignedFor(win::HANDLE file, std::int64_t version, const std::string& publicKeyHex) {
    unsigned char key[crypto_sign_PUBLICKEYBYTES];
    if (!ParseKey(publicKeyHex, key)) return false;

    std::int64_t fileSize = -1;
    // The size is checked before anything is read. A file shorter than 84 bytes cannot hold a
    // trailer.
    if (!win::GetFileSizeEx(file, &fileSize) || fileSize < std::int64_t(kSignatureTrailerSize) ||
        std::uint64_t(fileSize) > kMaxSignedFileSize)
        return false;
    const std::uint64_t size = std::uint64_t(fileSize);
    const std::uint64_t trailerAt = size - kSignatureTrailerSize;
    unsigned char trailer[kSignatureTrailerSize];
    // The magic is checked first, then the stored length, then the version.
    if (!ReadExactly(file, trailerAt, trailer, sizeof trailer) ||
        std::memcmp(trailer, kMagic, sizeof kMagic) != 0 ||
        LittleEndian(trailer + kLengthAt, 4) != kSignatureTrailerSize ||
        static_cast<std::int64_t>(LittleEndian(trailer + kVersionAt, 8)) != version)
        return false;

    // What the signature covers: the program, the magic and the version.
    const std::uint64_t signedSize = trailerAt + kSignatureAt;
    // The nothrow form gives null instead of throwing, so memory that cannot be had refuses the
    // file. signedSize stays at most 256 MiB.
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[signedSize]);
    if (!bytes || !ReadExactly(file, 0, bytes.get(), signedSize)) return false;
    // The magic and version signed are the ones looked at, and the file still ends where
    // its size said.
    unsigned char beyond;
    if (std::memcmp(bytes.get() + trailerAt, trailer, kSignatureAt) != 0 ||
        host::ReadAt(file, size, &beyond, 1) != 0)
        return false;
    // The signature stored in the trailer is checked over every byte before it.
    return crypto_sign_verify_detached(trailer + kSignatureAt, bytes.get(), signedSize, key) == 0;
}

// A file that cannot be opened is treated as unsigned.
bool IsSignedFor(const std::string& file, std::int64_t version, const std::string& publicKeyHex) {
    host::Handle opened = host::OpenRandomFile(file);
    return opened && IsSignedFor(opened.get(), version, publicKeyHex);
}
