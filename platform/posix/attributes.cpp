// The attribute word on POSIX: read-only is the absence of write permission bits, the
// folder bit comes from stat, and the whole word is kept in the extended attribute
// "user.DOSATTRIB" as the text "0x..." (the form Samba and Wine read) where the file system
// allows it. Without it a regular file reads as archive, and a name beginning with "." as
// hidden too.
#include "platform/pending_file.h"
#include "platform/posix/attribute_word.h"
#include "platform/posix/descriptors.h"
#include "platform/text.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace win {
namespace {

// The attribute word stored with the file, if any.
bool ReadStoredAttributes(const std::string& path, DWORD& word) {
    char buffer[64] = {};
    ssize_t n = getxattr(path.c_str(), kDosAttrib, buffer, sizeof buffer - 1);
    if (n <= 0) return false;
    buffer[n] = 0;
    char* end = nullptr;
    unsigned long value = strtoul(buffer, &end, 0);
    if (end == buffer || value > 0xFFFFFFFFul) return false;
    word = static_cast<DWORD>(value);
    return true;
}

std::string BaseName(const std::string& hostPath) {
    size_t slash = hostPath.find_last_of('/');
    return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

// Permission bits a file gets when it becomes writable again: what a new file would get.
mode_t WritableBits() {
    mode_t mask = umask(0);
    umask(mask);
    return 0222 & ~mask;
}

} // namespace

DWORD AttributesOf(const std::string& path, const struct stat& st) {
    DWORD word = 0;
    bool stored = ReadStoredAttributes(path, word);
    if (!stored) {
        word = S_ISDIR(st.st_mode) ? 0 : FILE_ATTRIBUTE_ARCHIVE;
        std::string base = BaseName(path);
        if (base.size() > 1 && base[0] == '.' && base != "..") word |= FILE_ATTRIBUTE_HIDDEN;
    }
    word &= ~(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_NORMAL);
    if (S_ISDIR(st.st_mode)) {
        word |= FILE_ATTRIBUTE_DIRECTORY;
    } else {
        // The mode decides read-only for files, whatever the stored word says.
        if (st.st_mode & 0222)
            word &= ~FILE_ATTRIBUTE_READONLY;
        else
            word |= FILE_ATTRIBUTE_READONLY;
    }
    return word == 0 ? FILE_ATTRIBUTE_NORMAL : word;
}

DWORD GetFileAttributesA(const char* fileName) {
    if (!fileName || !*fileName) return INVALID_FILE_ATTRIBUTES;
    std::string path = text::ToHostPath(fileName);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
    return AttributesOf(path, st);
}

// The mode and the stored word that `attributes` give a file whose status is `st`.
// Entries made on Unix carry a Unix mode in the high 16 bits; a Windows attribute word
// never has a file type there.
void ModeAndWord(const struct stat& st, DWORD attributes, mode_t& mode, DWORD& stored) {
    mode_t unixMode = attributes >> 16;
    bool hasUnixMode = S_ISREG(unixMode) || S_ISDIR(unixMode) || S_ISLNK(unixMode);
    DWORD word = attributes & 0xFFFF & ~(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_NORMAL);

    mode = st.st_mode & 07777;
    if (hasUnixMode) mode = (mode & ~0777) | (unixMode & 0777);
    if (!S_ISDIR(st.st_mode)) {
        if (hasUnixMode && !(unixMode & 0222)) word |= FILE_ATTRIBUTE_READONLY;
        if (word & FILE_ATTRIBUTE_READONLY)
            mode &= ~0222;
        else if (!(mode & 0222))
            mode |= hasUnixMode ? 0200 : WritableBits();
    }
    mode &= ~(S_ISUID | S_ISGID);
    stored = word == 0 ? FILE_ATTRIBUTE_NORMAL : word;
}

BOOL SetFileAttributesA(const char* fileName, DWORD attributes) {
    if (!fileName || !*fileName) return 0;
    std::string path = text::ToHostPath(fileName);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return 0;
    mode_t mode;
    DWORD word;
    ModeAndWord(st, attributes, mode, word);
    // Changing nothing costs a system call per file; it is left out.
    if (mode != (st.st_mode & 07777) && chmod(path.c_str(), mode) != 0) return 0;
    char buffer[16];
    int n = snprintf(buffer, sizeof buffer, "0x%x", word);
    setxattr(path.c_str(), kDosAttrib, buffer, size_t(n), 0); // kept where the file system allows
    return 1;
}

} // namespace win

namespace host {

namespace {

// Gives the open file `fd`, whose status is `st`, the mode and the stored word of
// `attributes`; the word is not stored when `storeWord` is false.
bool Apply(int fd, const struct stat& st, win::DWORD attributes, bool storeWord) {
    mode_t mode;
    win::DWORD word;
    win::ModeAndWord(st, attributes, mode, word);
    if (mode != (st.st_mode & 07777) && fchmod(fd, mode) != 0) return false;
    if (!storeWord) return true;
    char buffer[16];
    int n = snprintf(buffer, sizeof buffer, "0x%x", word);
    fsetxattr(fd, win::kDosAttrib, buffer, size_t(n), 0); // kept where the file system allows
    return true;
}

} // namespace

bool SetAttributesThrough(win::HANDLE file, win::DWORD attributes) {
    int fd = DescriptorOf(file);
    struct stat st {};
    return fd >= 0 && fstat(fd, &st) == 0 && Apply(fd, st, attributes, true);
}

// A new file without a stored word reads as archive, and as hidden too when its name
// begins with "." (read-only comes from the mode): such a word costs no call.
bool SetAttributesOf(PendingFile& file, win::DWORD attributes, const std::string& name) {
    int fd = DescriptorOf(file.handle.get());
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) return false;
    file.identity = {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
    const win::DWORD word = attributes & 0xFFFF & ~win::DWORD(win::FILE_ATTRIBUTE_READONLY);
    const bool reads = word == win::FILE_ATTRIBUTE_ARCHIVE && !name.empty() && name[0] != '.';
    if (!Apply(fd, st, attributes, !reads)) return false;
    file.attributesSet = true;
    return true;
}

} // namespace host
