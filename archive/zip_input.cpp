// minizip's file functions over host::ReadAt, with two buffers per open archive.
#include "archive/zip_input.h"

#include "archive/archive.h"
#include "archive/local_walk.h"
#include "archive/zip_position.h"

#include "platform/random_access.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Enough for a run of central-directory records, small enough that refilling it for
// one local header (30 bytes and a name) costs little.
constexpr std::uint32_t kBufferSize = 16384;

// Debian's minizip looks for the end record at every offset of the file but the first,
// so it cannot open an archive that holds nothing but that record (one with no
// entries, as the writer makes for an empty pack). Such a file is shown to it behind one
// zero byte, which minizip takes for bytes before the archive, as in a self-extractor.
constexpr unsigned char kEndRecordSignature[4] = {'P', 'K', 5, 6};

struct Slot {
    std::uint64_t start = 0; // in the file itself
    std::uint32_t length = 0;
    std::uint64_t used = 0; // when it last served a read
    unsigned char bytes[kBufferSize];
};

// Where the central directory begins in the file, and where the end records say it begins
// (counted from the archive's first byte), from the last end record in the file's tail.
struct DirectoryPlace {
    std::uint64_t inFile = 0, recorded = 0;
};

} // namespace

struct ArchiveInput {
    host::Handle file;
    std::uint64_t lead = 0; // the zero byte shown before an archive that starts with its end record
    std::uint64_t size = 0; // as shown to minizip, the lead included
    std::uint64_t position = 0;
    std::uint64_t clock = 0;
    bool failed = false;
    // The end records' account of the central directory, once sought (FindDirectory):
    // extraction asks for it twice, and the file is only ever read.
    bool directorySought = false;
    std::optional<DirectoryPlace> directory;
    // Reads walk the central directory and jump to local headers in turn: each keeps a
    // buffer of its own, the one used least recently being refilled.
    Slot slots[2];

    // The slot holding `real` (an offset in the file), refilled around it when none
    // does; null on a read error or at the end of the file.
    Slot* SlotAt(std::uint64_t real) {
        for (Slot& s : slots) {
            if (real >= s.start && real < s.start + s.length) {
                s.used = ++clock;
                return &s;
            }
        }
        Slot& s = slots[0].used <= slots[1].used ? slots[0] : slots[1];
        std::int64_t n = host::ReadAt(file.get(), real, s.bytes, kBufferSize);
        if (n < 0) failed = true;
        if (n <= 0) return nullptr;
        s.start = real;
        s.length = std::uint32_t(n);
        s.used = ++clock;
        return &s;
    }
};

namespace {

voidpf ZCALLBACK Open(voidpf, const void* filename, int mode) {
    if (!filename || (mode & ZLIB_FILEFUNC_MODE_WRITE)) return nullptr;
    host::Handle file = host::OpenRandomFile(static_cast<const char*>(filename));
    std::int64_t size = -1;
    if (!file || !win::GetFileSizeEx(file.get(), &size)) return nullptr;
    auto* in = new (std::nothrow) ArchiveInput;
    if (!in) return nullptr;
    in->file = std::move(file);
    unsigned char start[sizeof kEndRecordSignature];
    if (host::ReadAt(in->file.get(), 0, start, sizeof start) == std::int64_t(sizeof start) &&
        std::memcmp(start, kEndRecordSignature, sizeof start) == 0)
        in->lead = 1;
    in->size = std::uint64_t(size) + in->lead;
    return in;
}

uLong ZCALLBACK Read(voidpf, voidpf stream, void* out, uLong size) {
    auto* in = static_cast<ArchiveInput*>(stream);
    auto* dest = static_cast<unsigned char*>(out);
    uLong done = 0;
    while (done < size) {
        if (in->position < in->lead) {
            dest[done++] = 0;
            ++in->position;
            continue;
        }
        std::uint64_t real = in->position - in->lead; // position in the file itself
        // Past the end nothing is read: minizip may ask there byte by byte, for a record
        // that claims more than the file holds, and each ask would cost a system call.
        if (real >= in->size - in->lead) break;
        Slot* slot = in->SlotAt(real);
        if (!slot) break;
        auto n = uLong(std::min<std::uint64_t>(slot->start + slot->length - real, size - done));
        std::memcpy(dest + done, slot->bytes + (real - slot->start), n);
        done += n;
        in->position += n;
    }
    return done;
}

uLong ZCALLBACK Write(voidpf, voidpf, const void*, uLong) {
    return 0;
}

ZPOS64_T ZCALLBACK Tell(voidpf, voidpf stream) {
    return static_cast<ArchiveInput*>(stream)->position;
}

long ZCALLBACK Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* in = static_cast<ArchiveInput*>(stream);
    return SeekZipPosition(in->position, in->size, offset, origin) ? 0 : -1;
}

int ZCALLBACK Close(voidpf, voidpf stream) {
    delete static_cast<ArchiveInput*>(stream);
    return 0;
}

int ZCALLBACK Error(voidpf, voidpf stream) {
    return static_cast<ArchiveInput*>(stream)->failed ? 1 : 0;
}

// Remembers the input that Open made, for OpenArchiveForReading to hand out.
struct Opening {
    ArchiveInput* input = nullptr;
};

voidpf ZCALLBACK OpenNoted(voidpf opaque, const void* filename, int mode) {
    voidpf in = Open(opaque, filename, mode);
    static_cast<Opening*>(opaque)->input = static_cast<ArchiveInput*>(in);
    return in;
}

} // namespace

unzFile OpenArchiveForReading(const std::string& path, ArchiveInput** input) {
    Opening opening;
    zlib_filefunc64_def functions{OpenNoted, Read, Write, Tell, Seek, Close, Error, &opening};
    unzFile archive = unzOpen2_64(path.c_str(), &functions);
    if (input) *input = archive ? opening.input : nullptr;
    return archive;
}

ArchiveInput* OpenArchiveInput(const std::string& path) {
    return static_cast<ArchiveInput*>(Open(nullptr, path.c_str(), ZLIB_FILEFUNC_MODE_READ));
}

void CloseArchiveInput(ArchiveInput* input) {
    delete input;
}

std::uint64_t ArchiveInputSize(ArchiveInput* input) {
    return input ? input->size : 0;
}

std::int64_t ReadArchive(ArchiveInput* input, std::uint64_t offset, void* out, std::uint32_t size) {
    if (!input) return -1;
    if (offset < input->lead) return -1; // entries' data never lies in the shown lead
    std::uint64_t real = offset - input->lead;
    for (const Slot& s : input->slots) {
        if (real >= s.start && real + size <= s.start + s.length) {
            std::memcpy(out, s.bytes + (real - s.start), size);
            return size;
        }
    }
    return host::ReadAt(input->file.get(), real, out, size);
}

namespace {

std::uint64_t Little(const unsigned char* p, int width) {
    std::uint64_t v = 0;
    for (int i = width; i-- > 0;)
        v = (v << 8) | p[i];
    return v;
}

} // namespace

std::uint64_t OffsetInArchive(ArchiveInput* input, std::uint64_t fileOffset) {
    return fileOffset + (input ? input->lead : 0);
}

namespace {

std::optional<DirectoryPlace> SeekDirectory(ArchiveInput* input) {
    // The end record (22 bytes and a comment of up to 65535) lies in the file's tail.
    constexpr std::uint64_t kEndRecord = 22, kTail = kEndRecord + 65535;
    const std::uint64_t size = input->size - input->lead;
    const std::uint64_t from = size > kTail ? size - kTail : 0;
    std::vector<unsigned char> tail(std::size_t(size - from));
    if (tail.size() < kEndRecord ||
        host::ReadAt(input->file.get(), from, tail.data(), std::uint32_t(tail.size())) !=
            std::int64_t(tail.size()))
        return std::nullopt;
    for (std::size_t at = tail.size() - kEndRecord + 1; at-- > 0;) {
        if (std::memcmp(&tail[at], kEndRecordSignature, 4) != 0) continue;
        const std::uint64_t end = from + at;
        std::uint64_t directory = Little(&tail[at + 12], 4);
        const std::uint64_t recorded = Little(&tail[at + 16], 4);
        // A Zip64 end record and its locator stand between the directory and the end
        // record whenever the locator is there, whatever the end record's fields hold.
        unsigned char locator[4] = {};
        const bool zip64 = end >= 20 &&
                           host::ReadAt(input->file.get(), end - 20, locator, 4) == 4 &&
                           Little(locator, 4) == 0x07064b50u;
        if (directory == 0xFFFFFFFFu || zip64) {
            // The Zip64 end record (56 bytes) comes before its 20-byte locator.
            unsigned char record[56];
            if (end < 20 + sizeof record ||
                host::ReadAt(input->file.get(), end - 20 - sizeof record, record, sizeof record) !=
                    std::int64_t(sizeof record) ||
                Little(record, 4) != 0x06064b50u)
                return std::nullopt;
            directory = Little(record + 40, 8);
            if (directory > end - 20 - sizeof record) return std::nullopt;
            return DirectoryPlace{end - 20 - sizeof record - directory, Little(record + 48, 8)};
        }
        if (directory > end) return std::nullopt;
        return DirectoryPlace{end - directory, recorded};
    }
    return std::nullopt;
}

std::optional<DirectoryPlace> FindDirectory(ArchiveInput* input) {
    if (!input) return std::nullopt;
    if (!input->directorySought) {
        input->directory = SeekDirectory(input);
        input->directorySought = true;
    }
    return input->directory;
}

} // namespace

std::optional<std::uint64_t> CentralDirectoryStart(ArchiveInput* input) {
    std::optional<DirectoryPlace> place = FindDirectory(input);
    if (!place) return std::nullopt;
    return place->inFile + input->lead;
}

bool EndRecordsAreNotTheFilesOwn(ArchiveInput* input) {
    if (!input || input->lead != 0 || !BeginsWithLocalHeader(input)) return false;
    std::optional<DirectoryPlace> place = FindDirectory(input);
    return !place || place->inFile != place->recorded;
}
