/*
 * Turns what a chooser yields into the program's terms and back. Judge walks the host paths in
 * order and stops at the first one that is empty, has no program form, lies in a missing folder
 * (in Files mode) or would overflow kResultRoom. RefusalMessage turns a refused Verdict into the
 * user's message from the chooser texts. ReplaceQuestion and WithSuffix serve the save chooser.
 * ResolveTyped turns a typed text into a host path by string work alone, without touching the
 * disk.
 */
#include "platform/chooser_rules.h"

#include "platform/paths.h"
#include "platform/text.h"
#include "platform/win.h"

namespace chooser {
namespace {

// True only for an existing folder. A path with no program form counts as no folder, because
// GetFileAttributesA takes program paths.
bool IsFolder(const std::string& hostPath) {
    std::string path;
    if (!text::ToProgramPath(hostPath, path)) return false;
    win::DWORD attributes = win::GetFileAttributesA(path.c_str());
    return attributes != win::INVALID_FILE_ATTRIBUTES &&
           (attributes & win::FILE_ATTRIBUTE_DIRECTORY);
}

// The folder part of a host path: everything before its last separator ("/" for a file at
// the top, "." for a bare name). A host path that passed ToProgramPath has "\" only where
// the host itself separates with it.
std::string FolderOf(const std::string& hostPath) {
    // Example: "/a/b/f.txt" is cut at its last separator and gives "/a/b".
    size_t cut = hostPath.find_last_of("/\\");
    if (cut == std::string::npos) return ".";
    return cut == 0 ? std::string("/") : hostPath.substr(0, cut);
}

// Only "/" separates here, so a "\" stays inside the name. Judge relies on that to find the
// component that holds it.
std::string NameOf(const std::string& hostPath) {
    size_t cut = hostPath.rfind('/');
    return cut == std::string::npos ? hostPath : hostPath.substr(cut + 1);
}

} // namespace

Verdict Judge(const std::vector<std::string>& hostPaths, Mode mode) {
    Verdict verdict;
    size_t room = 0;
    for (const auto& hostPath : hostPaths) {
        std::string path;
        // An empty path cancels the whole choice and drops any paths already gathered.
        if (hostPath.empty()) return Verdict{};
        if (!text::ToProgramPath(hostPath, path)) {
            // The last component that has no program form is the one to name.
            std::string rest = hostPath, bad = NameOf(hostPath);
            // Walks the components from the last to the first. For "/x/b\c/d" it checks "d", then
            // "b\c", which is the one named. When no component is at fault, the last one is named.
            while (!rest.empty()) {
                std::string name = NameOf(rest);
                if (name.find('\\') != std::string::npos || !text::IsUtf8(name)) {
                    bad = name;
                    break;
                }
                size_t cut = rest.rfind('/');
                rest = cut == std::string::npos ? std::string() : rest.substr(0, cut);
            }
            return Verdict{Outcome::Unnamable, {}, text::ShownUtf8(bad)};
        }
        // Files mode checks each path's folder; Folder mode takes the path as it is.
        if (mode == Mode::Files && !IsFolder(FolderOf(hostPath)))
            return Verdict{Outcome::MissingFolder, {}, text::ShownUtf8(FolderOf(hostPath))};
        // Each path counts its size plus one end byte, so two 10-byte paths use 22. A choice whose
        // total passes kResultRoom is cancelled as a whole, not cut short.
        room += path.size() + 1;
        if (room > kResultRoom) return Verdict{};
        verdict.paths.push_back(std::move(path));
    }
    // An empty list leaves the default outcome, Cancelled.
    if (!verdict.paths.empty()) verdict.outcome = Outcome::Accepted;
    return verdict;
}

std::string RefusalMessage(const tk::ChooserTexts& texts, const Verdict& verdict) {
    switch (verdict.outcome) {
    case Outcome::Unnamable:
        return texts.unnamableBefore + verdict.shown + texts.unnamableAfter;
    case Outcome::MissingFolder:
        return texts.missingFolderBefore + verdict.shown + texts.missingFolderAfter;
    default:
        return {};
    }
}

std::string WithSuffix(const std::string& path, const std::string& suffix) {
    // The suffix counts anywhere in the path, so "a.zip.bak" with ".zip" is returned unchanged.
    return path.find(suffix) == std::string::npos ? path + suffix : path;
}

std::string ReplaceQuestion(const tk::ChooserTexts& texts, const std::string& programPath) {
    // A path whose attributes cannot be read counts as no file, so no question is asked.
    win::DWORD attributes = win::GetFileAttributesA(programPath.c_str());
    if (attributes == win::INVALID_FILE_ATTRIBUTES || (attributes & win::FILE_ATTRIBUTE_DIRECTORY))
        return {};
    return texts.replaceBefore + paths::FilePart(programPath) + texts.replaceAfter;
}

std::string ResolveTyped(std::string_view shownFolder, std::string_view typed,
                         std::string_view home) {
    std::string joined;
    // Example: shown "/home/u" with typed "../x//./y/" joins to "/home/u/../x//./y/", and the walk
    // below gives "/home/x/y".
    if (!typed.empty() && typed.front() == '/') {
        joined = typed;
    } else if (typed == "~" || typed.substr(0, 2) == "~/") {
        joined = std::string(home) + "/" + std::string(typed.substr(1));
    } else {
        joined = std::string(shownFolder) + "/" + std::string(typed);
    }
    std::vector<std::string> parts;
    size_t start = 0;
    // The "<=" runs one more pass after a trailing "/", which yields an empty part that is
    // skipped. A ".." at the top stays at the top.
    while (start <= joined.size()) {
        size_t slash = joined.find('/', start);
        if (slash == std::string::npos) slash = joined.size();
        std::string part = joined.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = slash + 1;
    }
    std::string out;
    for (const auto& part : parts)
        out += "/" + part;
    // When every step cancels out (for example "/.."), the result is "/".
    return out.empty() ? std::string("/") : out;
}

} // namespace chooser
