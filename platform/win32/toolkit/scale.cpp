// The Win32 backend at the system's DPI. The program is DPI-aware (its manifest says so),
// so Windows draws its windows at the screen's own pixels instead of stretching them: the
// program's positions and sizes, given in pixels at 96 DPI, are scaled here by DPI / 96
// (at 96 DPI exactly as given), and so are the pictures, smoothly. Fonts are made at the
// system's DPI: the default GUI font by the system, the program's own by LoadFont.
#include "platform/win32/toolkit/backend.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tk::win32 {

int Dpi() {
    static const int dpi = [] {
        HDC screen = ::GetDC(nullptr);
        const int found = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
        if (screen) ::ReleaseDC(nullptr, screen);
        return found > 0 ? found : 96;
    }();
    return dpi;
}

int Scaled(int pixels) {
    // MulDiv rounds to the nearest pixel: 433 at 144 DPI is 650.
    return Dpi() == 96 ? pixels : ::MulDiv(pixels, Dpi(), 96);
}

std::vector<unsigned char> ScaledPicture(int width, int height, const unsigned char* rgb,
                                         int scaledWidth, int scaledHeight) {
    // Each pixel of the result takes the mean of the source area it covers, each source
    // pixel weighted by the share of it that lies inside: smooth when enlarging by a
    // fraction (1.25, 1.5), and no lost detail when shrinking.
    std::vector<unsigned char> out(size_t(scaledWidth) * scaledHeight * 3);
    const double sx = double(width) / scaledWidth, sy = double(height) / scaledHeight;
    for (int y = 0; y < scaledHeight; ++y) {
        const double top = y * sy, bottom = (y + 1) * sy;
        for (int x = 0; x < scaledWidth; ++x) {
            const double left = x * sx, right = (x + 1) * sx;
            double sum[3] = {0, 0, 0}, total = 0;
            for (int v = int(top); v < height && v < bottom; ++v) {
                const double wy = std::min<double>(bottom, v + 1) - std::max<double>(top, v);
                for (int u = int(left); u < width && u < right; ++u) {
                    const double w =
                        wy * (std::min<double>(right, u + 1) - std::max<double>(left, u));
                    const unsigned char* p = rgb + (size_t(v) * width + u) * 3;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += w * p[c];
                    total += w;
                }
            }
            unsigned char* q = out.data() + (size_t(y) * scaledWidth + x) * 3;
            for (int c = 0; c < 3; ++c)
                q[c] = static_cast<unsigned char>(std::lround(total > 0 ? sum[c] / total : 0));
        }
    }
    return out;
}

} // namespace tk::win32
