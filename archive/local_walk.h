#pragma once
// The entries of an archive whose end records are missing or cannot be read (a download
// that broke off, a disk that filled up while the archive was written): found by walking
// the local headers from the start of the file, one after the other, each where the one
// before it ends. Nothing is ever looked for inside an entry's data, so a stored entry
// that holds a zip archive stays one entry.
//
// Where an entry ends:
//  - its local header gives the stored size, unless flag bit 3 says the sizes and the CRC-32
//    follow the data in a data descriptor;
//  - then a deflated entry ends where its deflate stream ends (inflated to find that end,
//    decrypted on the way when it is encrypted, which needs the password), and a stored
//    entry where the stored size of its local header says (0 from most writers: only an
//    empty entry ends there). The data descriptor must follow right there and agree with
//    that end, with or without its signature, with 32- or 64-bit sizes.
// The first entry whose end cannot be found so (its header or data runs past the end of
// the file, its header or descriptor is damaged, its deflate stream is) ends the walk.
//
// Every read is bounded: a header's name and extra field are at most 64 KiB each, and a
// deflate stream is followed through fixed buffers, so the walk takes time linear in the
// file's size and memory independent of what the headers claim.
#include "archive/entry_info.h"
#include "archive/zip_input.h"

#include <cstdint>
#include <memory>
#include <string>

// One entry as its local header (and data descriptor) give it. The record's fields that
// only a central record holds (version made by, comment, disk, attributes) are 0; the
// details' localHeaderOffset is always set.
struct WalkedEntry {
    ArchiveEntryInfo info;
    EntryDetails details;
};

enum class WalkStep {
    Entry,  // the next entry, whole in the file
    End,    // no entry follows: the file ends here, or the central directory begins
    Cut,    // an entry begins here but runs past the end, or its header is damaged
    Locked, // the next entry is encrypted with flag bit 3 and deflated, and the password
            // does not open it, so where it ends is unknown; its record is filled in
};

class LocalWalk {
  public:
    // Walks `input` (owned by the caller) from its start.
    explicit LocalWalk(ArchiveInput* input);
    ~LocalWalk();
    LocalWalk(const LocalWalk&) = delete;
    LocalWalk& operator=(const LocalWalk&) = delete;

    // The entry at the current place, and the place moves past it. After anything but
    // Entry the walk is over and stays so. `password` (empty: none) is needed only to find
    // the end of an encrypted deflated entry with a data descriptor.
    WalkStep Next(WalkedEntry& entry, const std::string& password);

    // Where the next entry would begin, and the file's size (for progress).
    std::uint64_t position() const { return at_; }
    std::uint64_t size() const { return size_; }

  private:
    WalkStep Stop(WalkStep step);

    ArchiveInput* input_;
    std::uint64_t at_ = 0;
    std::uint64_t size_ = 0;
    bool over_ = false;
    std::string name_, extra_;
    std::unique_ptr<unsigned char[]> in_, out_; // for following a deflate stream
};

// Whether the file begins with a whole local header (its fixed part and its name): an
// archive that can be walked when its end records are missing. A file cut before that
// shows nothing of an archive.
bool BeginsWithLocalHeader(ArchiveInput* input);
