// The random source on Windows: RtlGenRandom (SystemFunction036 of advapi32).
#include "platform/clock.h"

#include "platform/win32/windows_api.h"

#include <algorithm>
#include <cstdlib>
#include <ntsecapi.h>

namespace host {
void RandomBytes(void* buffer, std::size_t size) {
    auto* p = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        ::ULONG chunk = ::ULONG(std::min<std::size_t>(size, 1u << 20));
        // Without randomness nothing the program makes with it (temporary names, keys)
        // would be safe to go on with.
        if (!RtlGenRandom(p, chunk)) std::abort();
        p += chunk;
        size -= chunk;
    }
}
} // namespace host
