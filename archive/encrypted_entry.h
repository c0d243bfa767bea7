#pragma once
// One encrypted entry of the archive being written: raw deflate by zlib, the traditional
// PKWARE cipher, then minizip's raw entry interface (Debian's minizip writes encrypted
// entries that no tool can read, so it only gets the finished bytes).
#include "archive/zip_crypto.h"

#include <cstdint>
#include <string>
#include <zip.h>
#include <zlib.h>

// The deflate parameters of every entry: level 9, a 32 KiB window, memory level 8.
constexpr int kLevel = 9;
constexpr int kWindowBits = 15;
constexpr int kMemLevel = 8;

// The 12-byte header goes out when the entry is opened, so an entry that gets no data is
// still complete.
class EncryptedEntry {
  public:
    explicit EncryptedEntry(const std::string& password) : crypto_(password) {}
    ~EncryptedEntry();
    EncryptedEntry(const EncryptedEntry&) = delete;
    EncryptedEntry& operator=(const EncryptedEntry&) = delete;

    // Opens the entry, with `nameFlags` among its flags (bit 11 for a UTF-8 name), `extra`
    // as its extra field in both headers (and Zip64 fields when `zip64`), and writes the
    // encryption header made with `headerCrc`; nothing is written when minizip refuses.
    int Open(zipFile zip, const char* name, std::uint32_t nameFlags, const zip_fileinfo& info,
             const std::string& extra, std::uint32_t headerCrc, bool zip64);
    int Write(const unsigned char* data, std::uint32_t size);
    // Ends the deflate stream and closes the entry with the CRC and size of the bytes
    // actually written. Returns the first failure of the final writes.
    int Close();

    bool IsOpen() const { return zip_ != nullptr; }
    std::uint32_t Crc() const { return static_cast<std::uint32_t>(crc_); }

  private:
    int Deflate(int flush);

    ZipCrypto crypto_;
    z_stream stream_{};
    bool deflating_ = false;
    zipFile zip_ = nullptr;
    uLong crc_ = crc32(0L, Z_NULL, 0);
    std::uint64_t written_ = 0;
};
