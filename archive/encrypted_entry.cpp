/*
 * Writes one archive entry by deflating the caller's data with zlib, encrypting each compressed
 * block with the entry's ZipCrypto, and passing the bytes to minizip's raw entry interface. Open
 * has to succeed before Write or Close are called. Write keeps the CRC-32 and length of the
 * uncompressed input, and Close hands both to minizip, since a raw entry leaves them to its
 * caller.
 */
#include "archive/encrypted_entry.h"

EncryptedEntry::~EncryptedEntry() {
    if (deflating_) deflateEnd(&stream_);
}

int EncryptedEntry::Open(zipFile zip, const char* name, std::uint32_t nameFlags,
                         const zip_fileinfo& info, const std::string& extra,
                         std::uint32_t headerCrc, bool zip64) {
    // The negative window size gives raw deflate with no zlib header or trailer, which is the form
    // a zip entry stores.
    int err =
        deflateInit2(&stream_, kLevel, Z_DEFLATED, -kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY);
    if (err != Z_OK) return err;
    deflating_ = true;
    const uInt extraSize = static_cast<uInt>(extra.size());
    const void* extraBytes = extra.empty() ? nullptr : extra.data();
    // The raw flag 1 keeps minizip from compressing again, and flag bit 0 (nameFlags | 1) marks
    // the entry as encrypted.
    err = zipOpenNewFileInZip4_64(zip, name, &info, extraBytes, extraSize, extraBytes, extraSize,
                                  nullptr, Z_DEFLATED, kLevel, 1, kWindowBits, kMemLevel,
                                  Z_DEFAULT_STRATEGY, nullptr, 0, 0, nameFlags | 1, zip64 ? 1 : 0);
    if (err != ZIP_OK) return err;
    zip_ = zip; // from here on the entry must be closed, whatever follows
    unsigned char header[ZipCrypto::kHeaderSize];
    crypto_.MakeHeader(headerCrc, header);
    return zipWriteInFileInZip(zip_, header, sizeof header);
}

int EncryptedEntry::Write(const unsigned char* data, std::uint32_t size) {
    // The CRC and size cover the plain input, not the encrypted output.
    crc_ = crc32(crc_, data, size);
    written_ += size;
    stream_.next_in = const_cast<Bytef*>(data);
    stream_.avail_in = size;
    int err = Deflate(Z_NO_FLUSH);
    // After a failed write deflate may not have taken all of `data`; the rest is dropped
    // with the entry, and the stream must not point into the caller's buffer afterwards.
    stream_.next_in = nullptr;
    stream_.avail_in = 0;
    return err;
}

int EncryptedEntry::Close() {
    int err = Deflate(Z_FINISH);
    // The entry is closed even when the final deflate failed, so minizip is never left with an
    // open entry.
    int closeErr = zipCloseFileInZipRaw64(zip_, written_, crc_);
    return err != ZIP_OK ? err : closeErr;
}

int EncryptedEntry::Deflate(int flush) {
    unsigned char out[16384];
    for (;;) {
        stream_.next_out = out;
        stream_.avail_out = sizeof out;
        int z = deflate(&stream_, flush);
        if (z == Z_STREAM_ERROR) return z;
        auto produced = static_cast<unsigned>(sizeof out - stream_.avail_out);
        if (produced > 0) {
            crypto_.Encrypt(out, produced);
            int err = zipWriteInFileInZip(zip_, out, produced);
            if (err != ZIP_OK) return err;
        }
        // With Z_FINISH the loop runs until the stream ends. Otherwise it stops once all input is
        // taken and the output buffer was not filled, because a full buffer can mean deflate still
        // holds output.
        if (flush == Z_FINISH ? z == Z_STREAM_END : stream_.avail_in == 0 && stream_.avail_out != 0)
            return ZIP_OK;
    }
}
