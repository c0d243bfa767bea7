// Extraction on arbitrary bytes, once without a password into a prepared destination that
// already holds files and a link to a folder outside, and once with a password into a
// destination that does not exist yet, keeping the entries' folders for inputs of even
// length and flattening them for odd ones. Findings:
//  - anything outside the destination appears, changes or goes (the archive included);
//  - a file in the destination is new or changed, yet its bytes are not the whole data of
//    an entry (its CRC-32 and size match no entry of the central directory; for an archive
//    whose end is missing, whose entries are walked from their local headers: its CRC-32
//    and size are not both among the input's bytes), or a file that was there is gone, or
//    a link appears;
//  - more files counted than the archive has entries (or, walked, local header signatures),
//    or a progress report outside 0-100.
#include "fuzz_support.h"

#include "archive/engine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <unzip.h>
#include <utility>
#include <zlib.h>

namespace {

namespace fs = std::filesystem;
using fuzzing::Finding;

const std::string& Root() {
    return fuzzing::ScratchFolder();
}
const std::string kArchive = "archive.zip";
const std::string kPrepared = "a/b/dest"; // "..\..\" of an entry still lands in the scratch
const std::string kFresh = "a/b/fresh";

// The prepared destination: files that entries of the seeds name, a read-only one, and a
// link to a folder outside through which nothing may be written.
void Prepare() {
    const std::string dest = Root() + "/" + kPrepared;
    fuzzing::RemoveTree(dest);
    fuzzing::RemoveTree(Root() + "/" + kFresh);
    fs::create_directories(dest + "/docs");
    fuzzing::WriteBytes(dest + "/a.txt", "old a", 5);
    fuzzing::WriteBytes(dest + "/docs/b.txt", "old b", 5);
    fuzzing::WriteBytes(dest + "/readonly.txt", "old r", 5);
    fs::permissions(dest + "/readonly.txt", fs::perms::owner_read | fs::perms::group_read);
    fs::create_symlink("../../../outside", dest + "/link");
}

// What the archive says of its entries: every (CRC-32, size) pair of the central directory,
// walked as extraction walks it. An archive that begins with a local header may instead be
// walked from its local headers (its end records missing, or not its own): a walked
// entry's CRC-32 and size then stand in the input (in its local header or data descriptor,
// the size perhaps in a Zip64 field), and there are no more entries than local header
// signatures.
struct Entries {
    std::set<std::pair<std::uint32_t, std::uint64_t>> central;
    std::uint64_t centralCount = 0;
    std::string input;
    bool walkable = false;
    std::uint64_t signatures = 0;

    bool Holds(std::uint32_t crc, std::uint64_t size) const {
        if (central.count({crc, size})) return true;
        if (!walkable) return false;
        auto among = [&](std::uint64_t value, int width) {
            std::string bytes;
            for (int i = 0; i < width; ++i)
                bytes += char((value >> (8 * i)) & 0xFF);
            return input.find(bytes) != std::string::npos;
        };
        return among(crc, 4) && (among(size, 8) || (size <= 0xFFFFFFFFu && among(size, 4)));
    }
    std::uint64_t count() const {
        return walkable ? std::max(centralCount, signatures) : centralCount;
    }
};

Entries EntryData(const std::string& host, const std::uint8_t* data, std::size_t size) {
    Entries entries;
    entries.input.assign(reinterpret_cast<const char*>(data), size);
    entries.walkable = entries.input.rfind("PK\x03\x04", 0) == 0;
    for (std::size_t at = 0; (at = entries.input.find("PK\x03\x04", at)) != std::string::npos; ++at)
        ++entries.signatures;
    unzFile zip = unzOpen64(host.c_str());
    if (!zip) return entries;
    for (int step = unzGoToFirstFile(zip); step == UNZ_OK; step = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            continue;
        ++entries.centralCount;
        entries.central.insert({std::uint32_t(info.crc), info.uncompressed_size});
    }
    unzClose(zip);
    return entries;
}

int CheckPercent(const std::string&, float percent) {
    if (!std::isfinite(percent) || percent < 0.0f || percent > 100.0f)
        Finding("a progress report of " + std::to_string(percent));
    return 0;
}

void CheckDestination(const fuzzing::Tree& before, const fuzzing::Tree& after,
                      const Entries& entries) {
    for (const auto& [path, node] : before) {
        auto found = after.find(path);
        if (found == after.end() || found->second.kind != node.kind)
            Finding("what was at " + path + " is gone");
        if (node.kind == fuzzing::Node::Link && found->second.content != node.content)
            Finding("the link " + path + " was changed");
    }
    for (const auto& [path, node] : after) {
        auto found = before.find(path);
        if (found != before.end() && found->second == node) continue;
        if (node.kind == fuzzing::Node::Folder) continue;
        if (node.kind != fuzzing::Node::File) Finding("something not a file appeared: " + path);
        const std::string& bytes = node.content;
        auto crc = std::uint32_t(
            crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
        if (!entries.Holds(crc, bytes.size()))
            Finding("the file " + path + " is not the whole data of any entry");
    }
}

void Extract(const std::string& folder, const std::string& password, int keepPaths, bool handOff,
             const Entries& entries) {
    const std::uint64_t entryCount = entries.count();
    const std::string dest = Root() + "/" + folder;
    const fuzzing::Tree outside = fuzzing::Picture(Root(), {kPrepared, kFresh});
    const fuzzing::Tree inside = fuzzing::Picture(dest);

    archive::ExtractOptions options;
    options.keepPaths = keepPaths;
    options.password = password;
    options.handOffLimit = handOff ? archive::kHandOffLimit : 0; // a second thread, or none
    options.chunkProgress = CheckPercent;
    options.entryProgress = CheckPercent;
    int extracted = archive::Extract(fuzzing::ProgramPath(Root() + "/" + kArchive),
                                     fuzzing::ProgramPath(dest), options)
                        .extracted;

    std::string changed =
        fuzzing::Differences(outside, fuzzing::Picture(Root(), {kPrepared, kFresh}));
    if (!changed.empty()) Finding("outside the destination:\n" + changed);
    CheckDestination(inside, fuzzing::Picture(dest), entries);
    if (extracted < 0 || std::uint64_t(extracted) > entryCount)
        Finding(std::to_string(extracted) + " files counted from " + std::to_string(entryCount) +
                " entries");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fs::create_directories(Root() + "/outside");
    fuzzing::WriteBytes(Root() + "/outside/keep.txt", "outside", 7);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string archive = Root() + "/" + kArchive;
    fuzzing::WriteBytes(archive, data, size);
    const Entries entries = EntryData(archive, data, size);
    Prepare();
    Extract(kPrepared, "", 1, true, entries);
    Extract(kFresh, "geheim", size % 2 == 0 ? 1 : 0, size % 3 != 0, entries);
    return 0;
}
