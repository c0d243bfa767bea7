/*
 * Turns a dropped text/uri-list into local host paths: LocalPaths cuts the list into lines, PathOf
 * picks the path out of each, and Unescape decodes its %XX escapes with HexValue. A line that
 * names no local file is skipped, not treated as an error.
 */
#include "platform/uri_list.h"

namespace uri_list {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%XX" decoded; false for a broken escape or a NUL byte.
bool Unescape(std::string_view in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        // An escape needs two digits after "%": in "/a%4" the escape runs past the end, so the
        // whole line is refused.
        if (i + 2 >= in.size()) return false;
        const int high = HexValue(in[i + 1]), low = HexValue(in[i + 2]);
        // "%00" would put a NUL byte into the path, so it is refused like a broken escape.
        if (high < 0 || low < 0 || (high == 0 && low == 0)) return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// Only `text` is lowered, so `start` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view start) {
    if (text.size() < start.size()) return false;
    for (size_t i = 0; i < start.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != start[i]) return false;
    }
    return true;
}

// The path of one line, or false when the line names no local file.
bool PathOf(std::string_view line, std::string& path) {
    if (line.empty() || line.front() == '#') return false;
    if (line.front() == '/') {
        path.assign(line);
        return true;
    }
    if (!StartsWithNoCase(line, "file:")) return false;
    std::string_view rest = line.substr(5);
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return false;
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !StartsWithNoCase(host, "localhost")) return false;
        // Together with the prefix test, a length of exactly 9 means the host is "localhost" in
        // any case, so "localhostx" fails here.
        if (!host.empty() && host.size() != 9) return false;
        rest.remove_prefix(slash);
    }
    // Without "//" the rest must still be absolute: "file:/tmp/a" gives "/tmp/a", while "file:a"
    // gives nothing.
    if (rest.empty() || rest.front() != '/') return false;
    return Unescape(rest, path);
}

} // namespace

std::vector<std::string> LocalPaths(std::string_view list) {
    std::vector<std::string> paths;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find('\n', start);
        if (end == std::string_view::npos) end = list.size();
        std::string_view line = list.substr(start, end - start);
        // Strips the CR of a CR LF ending and any trailing NUL bytes.
        while (!line.empty() && (line.back() == '\r' || line.back() == '\0'))
            line.remove_suffix(1);
        std::string path;
        if (PathOf(line, path)) paths.push_back(path);
        start = end + 1;
    }
    return paths;
}

} // namespace uri_list
