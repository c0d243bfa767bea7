// Extraction on arbitrary bytes, once without a password into a prepared destination that
// already holds files and a link to a folder outside, and once with a password into a
// destination that does not exist yet, keeping the entries' folders for inputs of even
// length and flattening them for odd ones. Findings:
//  - anything outside the destination appears, changes or goes (the archive included);
//  - a file in the destination is new or changed, yet its bytes are not the whole data of
//    an entry (its CRC-32 and size match no entry of the central directory), or a file
//    that was there is gone, or a link appears;
//  - more files counted than the archive has entries, or a progress report outside 0-100.
#include "fuzz_support.h"

#include "archive/engine.h"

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

// Every (CRC-32, size) pair of the central directory, walked as extraction walks it.
std::set<std::pair<std::uint32_t, std::uint64_t>> EntryData(const std::string& host,
                                                            std::uint64_t& count) {
    std::set<std::pair<std::uint32_t, std::uint64_t>> entries;
    count = 0;
    unzFile zip = unzOpen64(host.c_str());
    if (!zip) return entries;
    for (int step = unzGoToFirstFile(zip); step == UNZ_OK; step = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            continue;
        ++count;
        entries.insert({std::uint32_t(info.crc), info.uncompressed_size});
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
                      const std::set<std::pair<std::uint32_t, std::uint64_t>>& entries) {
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
        if (!entries.count({crc, bytes.size()}))
            Finding("the file " + path + " is not the whole data of any entry");
    }
}

void Extract(const std::string& folder, const std::string& password, int keepPaths,
             const std::set<std::pair<std::uint32_t, std::uint64_t>>& entries,
             std::uint64_t entryCount) {
    const std::string dest = Root() + "/" + folder;
    const fuzzing::Tree outside = fuzzing::Picture(Root(), {kPrepared, kFresh});
    const fuzzing::Tree inside = fuzzing::Picture(dest);

    archive::ExtractOptions options;
    options.keepPaths = keepPaths;
    options.password = password;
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
    std::uint64_t count = 0;
    const auto entries = EntryData(archive, count);
    Prepare();
    Extract(kPrepared, "", 1, entries, count);
    Extract(kFresh, "geheim", size % 2 == 0 ? 1 : 0, entries, count);
    return 0;
}
