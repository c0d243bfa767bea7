// The ANSI and OEM code pages on Windows: the system's own conversions.
#include "platform/win32/windows_api.h"

namespace win {
BOOL CharToOemA(const char* source, char* destination) {
    if (!source || !destination) return 0;
    return ::CharToOemA(source, destination);
}
BOOL OemToCharA(const char* source, char* destination) {
    if (!source || !destination) return 0;
    return ::OemToCharA(source, destination);
}
} // namespace win
