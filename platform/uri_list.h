#pragma once
// The text/uri-list that file managers hand over when files are dropped (RFC 2483): one
// URI a line, lines ending in CR LF (a lone LF is taken too), "#" lines are comments.
#include <string>
#include <string_view>
#include <vector>

namespace uri_list {

// The local paths the list names, in its order, as host paths (the bytes of the file
// name, "/" separators): "file:" URIs with an empty host or "localhost", their %XX escapes
// decoded. A line that is already a plain absolute path is taken as it is (some toolkits
// hand the list over decoded). Anything else (another scheme, another host, an escape
// that decodes to a NUL byte) is left out.
std::vector<std::string> LocalPaths(std::string_view list);

} // namespace uri_list
