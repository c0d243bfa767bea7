// Whether a file is a program this machine can run, on Windows: a PE32 executable for the
// i386 (the kind this program is built as), with the DOS stub's "MZ", the "PE\0\0" header
// it points to, machine 0x14c, the executable-image flag and not a DLL, a PE32 optional
// header (magic 0x10b), and every section's raw data inside the file, so that a download
// cut short is refused too.
#include "platform/held_program.h"
#include "platform/process.h"

#include "platform/win32/windows_api.h"

#include <cstring>

namespace host {
namespace {

constexpr std::uint16_t kMachineI386 = 0x14c;
constexpr std::uint16_t kExecutableImage = 0x0002;
constexpr std::uint16_t kDll = 0x2000;
constexpr std::uint16_t kPe32Magic = 0x10b;
constexpr std::uint32_t kSectionHeaderSize = 40;
constexpr std::uint32_t kPe32OptionalHeaderMinimum = 96; // the fields before the directories

bool ReadAt(::HANDLE h, std::uint64_t offset, void* buffer, std::uint32_t size) {
    ::OVERLAPPED at{};
    at.Offset = ::DWORD(offset & 0xFFFFFFFFu);
    at.OffsetHigh = ::DWORD(offset >> 32);
    ::DWORD n = 0;
    return ::ReadFile(h, buffer, size, &n, &at) && n == size;
}

std::uint16_t Word(const unsigned char* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

std::uint32_t Long(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

bool CheckOpen(::HANDLE h) {
    ::LARGE_INTEGER fileSize{};
    if (!::GetFileSizeEx(h, &fileSize)) return false;
    const std::uint64_t size = std::uint64_t(fileSize.QuadPart);
    unsigned char dos[64];
    if (size < sizeof dos || !ReadAt(h, 0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z')
        return false;
    const std::uint64_t pe = Long(dos + 0x3C);
    unsigned char header[24 + kPe32OptionalHeaderMinimum];
    if (pe + sizeof header > size || !ReadAt(h, pe, header, sizeof header)) return false;
    if (std::memcmp(header, "PE\0\0", 4) != 0) return false;
    const unsigned char* coff = header + 4;
    const std::uint16_t machine = Word(coff), sections = Word(coff + 2);
    const std::uint16_t optionalSize = Word(coff + 16), flags = Word(coff + 18);
    if (machine != kMachineI386 || !(flags & kExecutableImage) || (flags & kDll)) return false;
    if (optionalSize < kPe32OptionalHeaderMinimum || Word(header + 24) != kPe32Magic) return false;
    if (sections == 0) return false;
    const std::uint64_t table = pe + 24 + optionalSize;
    if (table + std::uint64_t(sections) * kSectionHeaderSize > size) return false;
    for (std::uint16_t i = 0; i < sections; ++i) {
        unsigned char section[kSectionHeaderSize];
        if (!ReadAt(h, table + std::uint64_t(i) * kSectionHeaderSize, section, sizeof section))
            return false;
        const std::uint64_t rawSize = Long(section + 16), rawOffset = Long(section + 20);
        if (rawSize != 0 && rawOffset + rawSize > size) return false;
    }
    return true;
}

} // namespace

bool IsProgramForThisMachine(const HeldProgram& program) {
    return program && CheckOpen(program.handle.get());
}

bool IsProgramForThisMachine(const std::string& file) {
    ::HANDLE h = OpenDiskFile(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = CheckOpen(h);
    ::CloseHandle(h);
    return ok;
}

} // namespace host
