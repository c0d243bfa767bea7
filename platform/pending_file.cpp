/*
 * Names and creates pending files: each name joins a lead character, a random prefix drawn once
 * per process and a rising counter, and creation retries fresh names with exclusive creation until
 * one opens.
 */
#include "platform/pending_file.h"

#include "platform/clock.h"
#include "platform/pending_file_name.h"

#include <cstdint>
#include <cstdio>

namespace host {

PendingFile::~PendingFile() {
    DiscardPendingFile(*this);
}

std::string FreshPendingName(const std::string& folder, char lead) {
    static std::uint64_t prefix = 0, counter = 0;
    // A prefix of zero counts as not yet drawn, so it is drawn again on the next call.
    if (prefix == 0) RandomBytes(&prefix, sizeof prefix);
    char name[64];
    std::snprintf(name, sizeof name, "%czelvanto-%016llx-%llu.part", lead,
                  static_cast<unsigned long long>(prefix),
                  static_cast<unsigned long long>(++counter));
    return folder + name;
}

bool CreateNamedPendingFile(const std::string& folder, char lead, win::DWORD attributes,
                            PendingFile& file) {
    // Eight fresh names are tried, and a clash with an existing file uses up one attempt. On
    // failure, tempPath stays as it was.
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string candidate = FreshPendingName(folder, lead);
        file.handle.reset(win::CreateFileA(candidate.c_str(),
                                           win::GENERIC_READ | win::GENERIC_WRITE,
                                           win::FILE_SHARE_READ, win::CREATE_NEW, attributes));
        if (file.handle) {
            file.tempPath = candidate;
            return true;
        }
    }
    return false;
}

} // namespace host
