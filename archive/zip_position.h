#pragma once
// The seek rule of the engine's two sets of minizip file functions (reading and writing).
#include <cstdint>
#include <ioapi.h>

// Moves `position` as minizip's seek from `origin` asks, in a file of `size` bytes. False
// for an origin minizip does not define, `position` then unchanged. The sum wraps as the
// signed offsets minizip means.
inline bool SeekZipPosition(std::uint64_t& position, std::uint64_t size, ZPOS64_T offset,
                            int origin) {
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        position = offset;
        return true;
    case ZLIB_FILEFUNC_SEEK_CUR:
        position += offset;
        return true;
    case ZLIB_FILEFUNC_SEEK_END:
        position = size + offset;
        return true;
    default:
        return false;
    }
}
