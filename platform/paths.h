#pragma once
// Parts of a program path (UTF-8, "\" separators), the same on every host and in every layer.
#include <string>
#include <string_view>

namespace paths {

// Everything up to and including the last "\"; empty when there is none.
inline std::string FolderPart(std::string_view path) {
    size_t cut = path.find_last_of('\\');
    return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

// Everything after the last "\"; the whole path when there is none.
inline std::string FilePart(std::string_view path) {
    size_t cut = path.find_last_of('\\');
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

} // namespace paths
