/*
 * Implements the traditional zip stream cipher: three 32-bit keys start from fixed values and are
 * advanced by each password byte, then by each plaintext byte. A keystream byte drawn from key2_
 * is XORed with the data. Encrypt and Decrypt both feed the plaintext back into the keys, so one
 * object must handle an entry's bytes in order, header first. Each new entry or password attempt
 * needs a new object. The free functions choose which byte forms of a typed password are used.
 */
#include "archive/zip_crypto.h"

#include "platform/clock.h"
#include "platform/text.h"

#include <algorithm>
#include <zlib.h>

namespace {
// One step of the CRC-32 that the cipher's key schedule uses.
std::uint32_t Crc32Step(std::uint32_t crc, unsigned char byte) {
    static const auto* table = get_crc_table();
    return static_cast<std::uint32_t>(table[(crc ^ byte) & 0xFF]) ^ (crc >> 8);
}
} // namespace

ZipCrypto::ZipCrypto(const std::string& password) {
    for (char c : password)
        Update(static_cast<unsigned char>(c));
}

unsigned char ZipCrypto::Stream() const {
    // Only key2_'s low 16 bits feed the keystream byte, and OR-ing in 2 keeps temp at 2 or more.
    std::uint32_t temp = (key2_ & 0xFFFFu) | 2u;
    return static_cast<unsigned char>((temp * (temp ^ 1u)) >> 8);
}

void ZipCrypto::Update(unsigned char plain) {
    key0_ = Crc32Step(key0_, plain);
    key1_ = (key1_ + (key0_ & 0xFFu)) * 134775813u + 1u;
    key2_ = Crc32Step(key2_, static_cast<unsigned char>(key1_ >> 24));
}

void ZipCrypto::Encrypt(unsigned char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        unsigned char plain = data[i];
        data[i] = plain ^ Stream();
        // The plaintext, not the ciphertext, advances the keys, so Decrypt stays in step with
        // Encrypt.
        Update(plain);
    }
}

void ZipCrypto::Decrypt(unsigned char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        unsigned char plain = data[i] ^ Stream();
        data[i] = plain;
        Update(plain);
    }
}

void ZipCrypto::MakeHeader(std::uint32_t crc, unsigned char header[kHeaderSize]) {
    // Ten random bytes come first, and then the CRC's two high bytes. Encrypting all 12 bytes
    // advances the keys past the header, ready for the entry's data.
    host::RandomBytes(header, kHeaderSize - 2);
    header[kHeaderSize - 2] = static_cast<unsigned char>(crc >> 16);
    header[kHeaderSize - 1] = static_cast<unsigned char>(crc >> 24);
    Encrypt(header, kHeaderSize);
}

bool ZipCrypto::CheckHeader(unsigned char header[kHeaderSize], std::uint8_t checkByte) {
    // Decrypting advances the keys, so after a false result this object cannot try again.
    Decrypt(header, kHeaderSize);
    return header[kHeaderSize - 1] == checkByte;
}

std::string PackingPasswordBytes(const std::string& password) {
    std::string cp1252;
    // When the conversion fails, the UTF-8 bytes are used unchanged.
    return text::Utf8ToCp1252(password, cp1252) ? cp1252 : password;
}

std::vector<std::string> PasswordForms(const std::string& password) {
    std::vector<std::string> forms{password};
    std::string form;
    // An ASCII-only password converts to the same bytes in both code pages, so the find keeps
    // forms at one entry.
    for (auto convert : {text::Utf8ToCp1252, text::Utf8ToCp850})
        if (convert(password, form) && std::find(forms.begin(), forms.end(), form) == forms.end())
            forms.push_back(form);
    return forms;
}
