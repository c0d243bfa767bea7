// WildcardMatch against a transcription of its rules kept apart from the engine: the input
// is split at its first NUL byte into a name and a pattern (which ends at a further NUL).
// Any disagreement is a finding.
#include "fuzz_support.h"

#include "archive/archive.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The rules step by step, with positions counted from 1 as they are written down.
int Transcribed(std::string N, std::string P) {
    // Folding: A-Z, and the Latin-1 capitals U+00C0-U+00DE in UTF-8 (0xC3 0x80-0x9E), where
    // every 0xC3 read from the left begins a pair with the byte after it.
    for (std::string* s : {&N, &P}) {
        bool pairStarted = false;
        for (char& ch : *s) {
            unsigned c = static_cast<unsigned char>(ch);
            if (pairStarted) {
                pairStarted = false;
                if (c >= 0x80 && c <= 0x9E) ch = char(c + 0x20);
            } else if (c == 0xC3) {
                pairStarted = true;
            } else if (c >= 0x41 && c <= 0x5A) {
                ch = char(c + 0x20);
            }
        }
    }
    if (N == P) return 1;
    if (N.find('.') == std::string::npos) N += ".";
    if (N[0] == '.') N = "*" + N;
    const std::size_t n = N.size(), m = P.size();
    auto at = [](const std::string& s, std::size_t pos) { return s[pos - 1]; };
    std::size_t i = 1, k = 0;
    bool matched = false, failed = false, starPending = false;
    while (k < m && !matched) {
        ++k;
        char c = at(P, k);
        if (c == '*') {
            if (k == m)
                matched = true;
            else
                starPending = true;
        }
        if (c == '|') {
            if (i == n + 1) matched = true;
        } else if (c == '?') {
            if (i <= n)
                ++i;
            else
                failed = true;
        } else if (c != '*') {
            if (starPending) {
                starPending = false;
                ++i;
                while (i <= n && at(N, i) != c)
                    ++i;
            }
            if (i <= n && at(N, i) == c)
                ++i;
            else
                failed = true;
        }
        if (!failed && i == n + 1 && k == m) matched = true;
        if (failed) {
            std::size_t bar = P.find('|', k); // 0-based index k is position k + 1
            if (bar == std::string::npos) return 0;
            k = bar + 1;
            failed = starPending = false;
            i = 1;
        }
    }
    return matched ? 1 : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const char* split = static_cast<const char*>(std::memchr(bytes, 0, size));
    std::string name(bytes, split ? std::size_t(split - bytes) : size);
    std::string pattern;
    if (split) {
        const char* rest = split + 1;
        std::size_t left = size - std::size_t(rest - bytes);
        const char* end = static_cast<const char*>(std::memchr(rest, 0, left));
        pattern.assign(rest, end ? std::size_t(end - rest) : left);
    }
    int engine = WildcardMatch(name, pattern);
    int rules = Transcribed(name, pattern);
    if (engine != rules)
        fuzzing::Finding("WildcardMatch gives " + std::to_string(engine) + ", the rules give " +
                         std::to_string(rules));
    return 0;
}
