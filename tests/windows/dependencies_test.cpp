// The cross-built dependencies, linked statically, doing their work under Windows.
#include <libdeflate.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <png.h>
#include <sodium.h>
#include <zlib.h>

#include <windows.h>

#include <cstdio> // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Byte i is (i*7 + i/251) mod 256: i=1 gives 7, and i=251 gives 1757+1 = 1758, whose low byte is
// 222; the i/251 term shifts the sequence every 251 bytes, so the data is not a plain 256-byte
// cycle.
std::string Pattern(std::size_t size) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return data;
}

TEST(Dependencies, ZlibCompressesAndRestores) {
    const std::string data = Pattern(100000);
    // compressBound is the worst case; compress2 then sets packedSize to the bytes written, which
    // is the input length uncompress needs.
    uLongf packedSize = compressBound(data.size());
    std::vector<Bytef> packed(packedSize);
    ASSERT_EQ(compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(data.data()),
                        data.size(), 9),
              Z_OK);
    std::string restored(data.size(), '\0');
    // Going in, this is the buffer's capacity, exactly the original size; coming out, it is the
    // decoded length, so a longer result fails with Z_BUF_ERROR instead of passing.
    uLongf restoredSize = restored.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(restored.data()), &restoredSize, packed.data(),
                         packedSize),
              Z_OK);
    EXPECT_EQ(restored, data);
}

TEST(Dependencies, LibdeflateDeflatesWhatZlibInflates) {
    const std::string data = Pattern(100000);
    // libdeflate_zlib_compress writes the zlib wrapper (header and Adler-32), which is what lets
    // zlib's uncompress read its output.
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(9);
    ASSERT_NE(compressor, nullptr);
    std::vector<unsigned char> packed(libdeflate_zlib_compress_bound(compressor, data.size()));
    const std::size_t packedSize = libdeflate_zlib_compress(compressor, data.data(), data.size(),
                                                            packed.data(), packed.size());
    libdeflate_free_compressor(compressor);
    // Zero is libdeflate's result when the output does not fit.
    ASSERT_GT(packedSize, 0u);
    std::string restored(data.size(), '\0');
    uLongf restoredSize = restored.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(restored.data()), &restoredSize, packed.data(),
                         packedSize),
              Z_OK);
    EXPECT_EQ(restored, data);
}

// minizip writes and reads an archive through Windows' file calls, with an OEM entry name.
TEST(Dependencies, MinizipWritesAndReadsAnArchive) {
    char folder[MAX_PATH];
    // GetTempPathA returns the length, 0 on failure, and the path ends with a backslash, so the
    // file name is appended directly.
    ASSERT_GT(GetTempPathA(MAX_PATH, folder), 0u);
    const std::string path =
        std::string(folder) + "zelvanto-minizip-" + std::to_string(GetCurrentProcessId()) + ".zip";
    const std::string name = "Gr\x81\xE1"
                             "e.txt"; // Grüße.txt in code page 850
    const std::string data = Pattern(70000);

    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(zipOpenNewFileInZip64(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                    Z_DEFLATED, 9, 0),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);

    unzFile unz = unzOpen64(path.c_str());
    ASSERT_NE(unz, nullptr);
    // 1 compares names case-sensitively, so the entry is found only by its exact bytes.
    ASSERT_EQ(unzLocateFile(unz, name.c_str(), 1), UNZ_OK);
    ASSERT_EQ(unzOpenCurrentFile(unz), UNZ_OK);
    // One byte beyond the written size lets an entry longer than expected show up as got >
    // data.size().
    std::string read(data.size() + 1, '\0');
    const int got = unzReadCurrentFile(unz, read.data(), static_cast<unsigned>(read.size()));
    EXPECT_EQ(unzCloseCurrentFile(unz), UNZ_OK); // checks the CRC
    unzClose(unz);
    // The file is deleted before the read's results are asserted, so a failing assertion does not
    // leave it in the temp folder.
    DeleteFileA(path.c_str());
    ASSERT_EQ(got, static_cast<int>(data.size()));
    read.resize(got);
    EXPECT_EQ(read, data);
}

TEST(Dependencies, LibpngWritesAndReadsAPicture) {
    const std::vector<png_byte> pixels = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 8, 7, 6};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 2;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer, only size is set, to the bytes needed; the second call writes into a
    // vector of that size.
    ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
    std::vector<png_byte> file(size);
    ASSERT_TRUE(
        png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, nullptr));

    png_image back{};
    back.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&back, file.data(), size));
    // Set after begin_read, so finish_read converts to RGBA and PNG_IMAGE_SIZE counts 2 × 2 × 4 =
    // 16 bytes.
    back.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> read(PNG_IMAGE_SIZE(back));
    ASSERT_TRUE(png_image_finish_read(&back, nullptr, read.data(), 0, nullptr));
    EXPECT_EQ(back.width, 2u);
    EXPECT_EQ(read, pixels);
}

TEST(Dependencies, LibjpegWritesAndReadsAPicture) {
    constexpr int kSide = 16;
    std::vector<JSAMPLE> gray(kSide * kSide, 128);

    jpeg_compress_struct out{};
    jpeg_error_mgr errors{};
    // The same error manager also serves the decompressor; libjpeg's standard handler exits the
    // process on a fatal error.
    out.err = jpeg_std_error(&errors);
    jpeg_create_compress(&out);
    unsigned char* file = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer and reports it through file and size; it is released
    // with free() once decoded.
    jpeg_mem_dest(&out, &file, &size);
    out.image_width = kSide;
    out.image_height = kSide;
    out.input_components = 1;
    out.in_color_space = JCS_GRAYSCALE;
    // jpeg_set_defaults reads in_color_space, so the image fields must be set before it.
    jpeg_set_defaults(&out);
    jpeg_start_compress(&out, TRUE);
    for (int y = 0; y < kSide; ++y) {
        JSAMPROW row = gray.data() + y * kSide;
        jpeg_write_scanlines(&out, &row, 1);
    }
    jpeg_finish_compress(&out);
    jpeg_destroy_compress(&out);
    ASSERT_GT(size, 0u);

    jpeg_decompress_struct in{};
    in.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&in);
    jpeg_mem_src(&in, file, size);
    ASSERT_EQ(jpeg_read_header(&in, TRUE), JPEG_HEADER_OK);
    jpeg_start_decompress(&in);
    ASSERT_EQ(in.output_width, static_cast<JDIMENSION>(kSide));
    std::vector<JSAMPLE> read(kSide * kSide);
    while (in.output_scanline < in.output_height) {
        JSAMPROW row = read.data() + in.output_scanline * kSide;
        jpeg_read_scanlines(&in, &row, 1);
    }
    jpeg_finish_decompress(&in);
    jpeg_destroy_decompress(&in);
    free(file);
    for (JSAMPLE value : read)
        EXPECT_NEAR(value, 128, 2);
}

TEST(Dependencies, LibsodiumSignsAndVerifies) {
    // sodium_init returns 1 when already initialized and -1 on failure, so only a negative result
    // fails.
    ASSERT_GE(sodium_init(), 0);
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    ASSERT_EQ(crypto_sign_keypair(publicKey, secretKey), 0);
    std::string message = Pattern(1000);
    unsigned char signature[crypto_sign_BYTES];
    const auto* bytes = reinterpret_cast<const unsigned char*>(message.data());
    ASSERT_EQ(crypto_sign_detached(signature, nullptr, bytes, message.size(), secretKey), 0);
    EXPECT_EQ(crypto_sign_verify_detached(signature, bytes, message.size(), publicKey), 0);
    // Flipping one bit of the signed message must make verification fail.
    message[500] ^= 1;
    EXPECT_NE(crypto_sign_verify_detached(signature, bytes, message.size(), publicKey), 0);
}

} // namespace
