#pragma once
// The traditional PKWARE zip encryption ("ZipCrypto"), from the PKWARE application note.
// Debian's minizip cannot do it (its decryption is compiled out and its encryption reads
// zlib's CRC table through a wrongly sized pointer), so the engine keeps its own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The bytes a typed password (UTF-8) is encrypted with: its cp1252 bytes when cp1252 has
// every character (what the earlier versions wrote, and what most peers try first),
// else its UTF-8 bytes. A text that is not UTF-8 is taken as the bytes it is.
std::string PackingPasswordBytes(const std::string& password);

// The byte forms an archive's password may have been written in, in the order they are
// tried: UTF-8 as typed, then cp1252, then cp850 (the OEM code page, which some Windows
// tools use), each form once and only where it exists.
std::vector<std::string> PasswordForms(const std::string& password);

class ZipCrypto {
  public:
    static constexpr std::size_t kHeaderSize = 12;

    explicit ZipCrypto(const std::string& password);

    void Encrypt(unsigned char* data, std::size_t size);
    void Decrypt(unsigned char* data, std::size_t size);

    // Makes the encrypted 12-byte header for an entry whose CRC-32 is `crc`: random bytes,
    // then the CRC's bits 16-23 and 24-31.
    void MakeHeader(std::uint32_t crc, unsigned char header[kHeaderSize]);

    // Decrypts the 12-byte header in place and tells whether its last byte is the check
    // byte: the CRC's high byte, or the high byte of the DOS time when the entry has a
    // data descriptor (flag bit 3). A wrong password passes this test 1 time in 256.
    bool CheckHeader(unsigned char header[kHeaderSize], std::uint8_t checkByte);

  private:
    unsigned char Stream() const;
    void Update(unsigned char plain);

    std::uint32_t key0_ = 0x12345678u;
    std::uint32_t key1_ = 0x23456789u;
    std::uint32_t key2_ = 0x34567890u;
};
