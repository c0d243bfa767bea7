// The zip cipher against an entry another tool encrypted.
#include "archive/zip_crypto.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Made with Info-ZIP's `zip -0 -P geheim v.zip gruss.txt` (stored, so that the encrypted
// bytes are the text itself): the 12-byte header and the 23 bytes of the entry, as found
// after its local header. The entry has a data descriptor (flag bit 3), so the header's
// check byte is the high byte of its DOS time 0xABFA.
const std::string kPassword = "geheim";
const std::string kPlain = "Hallo Welt, hallo Wine!";
constexpr std::uint8_t kCheckByte = 0xAB;
const std::vector<unsigned char> kPeerBytes = {0x55, 0xF9, 0x3C, 0x6C, 0x1A, 0x87, 0xE2, 0xC4, 0x57,
                                               0x10, 0xEF, 0x6E, 0xE7, 0xC2, 0x84, 0x02, 0xCE, 0x6A,
                                               0x0A, 0x06, 0x36, 0xB0, 0xFF, 0xC7, 0x9E, 0x60, 0x49,
                                               0xC0, 0x76, 0x17, 0x9F, 0x25, 0xD8, 0xE4, 0x2E};

TEST(ZipCrypto, DecryptsWhatAPeerEncrypted) {
    std::vector<unsigned char> bytes = kPeerBytes;
    ZipCrypto cipher(kPassword);
    ASSERT_TRUE(cipher.CheckHeader(bytes.data(), kCheckByte));
    cipher.Decrypt(bytes.data() + ZipCrypto::kHeaderSize, kPlain.size());
    EXPECT_EQ(std::string(bytes.begin() + ZipCrypto::kHeaderSize, bytes.end()), kPlain);

    // The same plain header and text encrypt to the peer's bytes again.
    std::vector<unsigned char> again = bytes;
    ZipCrypto encrypter(kPassword);
    encrypter.Encrypt(again.data(), again.size());
    EXPECT_EQ(again, kPeerBytes);
}

TEST(ZipCrypto, AWrongPasswordFailsTheCheckByte) {
    std::vector<unsigned char> bytes = kPeerBytes;
    EXPECT_FALSE(ZipCrypto("Geheim").CheckHeader(bytes.data(), kCheckByte));
}

TEST(ZipCrypto, MadeHeadersCarryTheCrc) {
    const std::uint32_t crc = 0x5ACBBA33u;
    unsigned char header[ZipCrypto::kHeaderSize];
    ZipCrypto(kPassword).MakeHeader(crc, header);
    EXPECT_TRUE(ZipCrypto(kPassword).CheckHeader(header, static_cast<std::uint8_t>(crc >> 24)));
    EXPECT_EQ(header[ZipCrypto::kHeaderSize - 2], static_cast<unsigned char>(crc >> 16));
}

} // namespace
