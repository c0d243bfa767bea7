/*
 * Implements the shared test helpers. Host paths are UTF-8 strings: FsPath turns them into
 * std::filesystem paths and HostPath turns them back, and the file helpers all go through FsPath,
 * so on Windows they reach paths beyond MAX_PATH. TempDir makes a randomly named folder in the
 * temporary area and removes the whole tree when it is destroyed. On Windows, both that removal
 * and TreeListing walk the tree with the wide Find calls in Items. The remaining functions wrap
 * environment, shell and file calls whose behaviour differs between the two systems.
 */
#include "support/test_support.h"

#include "platform/text.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

namespace testing_support {

std::filesystem::path FsPath(const std::string& hostPath) {
#ifdef _WIN32
    std::filesystem::path path(
        std::u8string(reinterpret_cast<const char8_t*>(hostPath.data()), hostPath.size()));
    // An absolute path in the extended form, which reaches beyond MAX_PATH; that form is
    // taken as written, so it is normalized first.
    const std::wstring& wide = path.native();
    // Only a drive-letter path such as "C:\a" or "C:/a" gets the prefix; relative, UNC and already
    // prefixed paths come back unchanged.
    if (wide.size() >= 3 && wide[1] == L':' && (wide[2] == L'\\' || wide[2] == L'/'))
        path = std::filesystem::path(L"\\\\?\\" + path.lexically_normal().native());
    return path;
#else
    return std::filesystem::path(hostPath);
#endif
}

std::string HostPath(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::u8string utf8 = path.u8string();
    std::string out(reinterpret_cast<const char*>(utf8.data()), utf8.size());
    // Strips the four characters FsPath added, so "C:\a" survives a round trip as "C:\a".
    return out.rfind("\\\\?\\", 0) == 0 ? out.substr(4) : out;
#else
    return path.string();
#endif
}

TempDir::TempDir() {
    namespace fs = std::filesystem;
#ifdef _WIN32
    fs::path folder = fs::temp_directory_path(); // TMP or TEMP; a Linux TMPDIR means nothing
#else
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    fs::path folder = base && *base ? fs::path(base) : fs::path("/tmp");
#endif
    // A fresh name that no other test (of this or another program) holds.
    std::random_device seed;
    std::mt19937 random(seed());
    const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // create_directory returns false for a name that already exists, so a taken name just leads to
    // another draw; after 100 failures, for example an unwritable parent, the program aborts.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "zelvanto-test-";
        for (int i = 0; i < 8; ++i)
            name += letters[random() % (sizeof letters - 1)];
        std::error_code ec;
        if (fs::create_directory(folder / name, ec)) {
            host_ = HostPath(folder / name);
            return;
        }
    }
    std::abort();
}

#ifdef _WIN32
namespace {

// The items of a folder in the extended form (the runtime's own folder listing stops at
// MAX_PATH): name and attributes, "." and ".." left out.
std::vector<std::pair<std::wstring, DWORD>> Items(const std::wstring& folder) {
    std::vector<std::pair<std::wstring, DWORD>> items;
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return items;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") items.emplace_back(name, found.dwFileAttributes);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return items;
}

// Clears read-only first, since deletion fails on read-only items. A folder that is a reparse
// point (link or junction) is removed itself but never entered, so nothing outside the tree is
// deleted. Children go first because RemoveDirectoryW only removes empty folders. Failures are
// ignored.
void RemoveTree(const std::wstring& path, DWORD attributes) {
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    const bool folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
    if (folder && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        for (const auto& [name, kind] : Items(path))
            RemoveTree(path + L"\\" + name, kind);
    if (folder)
        ::RemoveDirectoryW(path.c_str());
    else
        ::DeleteFileW(path.c_str());
}

void ListTree(const std::wstring& folder, const std::string& prefix,
              std::vector<std::string>& out) {
    for (const auto& [name, attributes] : Items(folder)) {
        const std::string rel = prefix + HostPath(std::filesystem::path(name));
        out.push_back(rel);
        // A linked folder is listed but not entered, as on Linux, where the iterator does not
        // follow links.
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            ListTree(folder + L"\\" + name, rel + "/", out);
    }
}

} // namespace
#endif

TempDir::~TempDir() {
    namespace fs = std::filesystem;
#ifdef _WIN32
    // The directory attribute makes the root be emptied and removed as a folder.
    RemoveTree(FsPath(host_).native(), FILE_ATTRIBUTE_DIRECTORY);
#else
    std::error_code ec;
    // Make read-only leftovers removable again.
    for (fs::recursive_directory_iterator it(host_, ec), end; !ec && it != end; it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(host_, ec);
#endif
}

std::vector<std::string> TreeListing(const std::string& hostRoot) {
    std::vector<std::string> out;
#ifdef _WIN32
    ListTree(FsPath(hostRoot).native(), "", out);
#else
    namespace fs = std::filesystem;
    // This iterator throws when hostRoot cannot be read. The order is whatever the system returns;
    // nothing is sorted.
    for (auto it = fs::recursive_directory_iterator(hostRoot);
         it != fs::recursive_directory_iterator(); ++it)
        out.push_back(it->path().lexically_relative(hostRoot).generic_string());
#endif
    return out;
}

std::string TempDir::host(const std::string& relative) const {
#ifdef _WIN32
    // For example, "a/b.txt" becomes "<folder>\a\b.txt".
    std::string path = host_ + "\\" + relative;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
#else
    return host_ + "/" + relative;
#endif
}

std::string TempDir::program() const {
    std::string out;
    text::ToProgramPath(host_, out);
    return out;
}

std::string TempDir::program(const std::string& relative) const {
    // Uses "\" on every platform, as program paths do: "a/b" becomes "<program>\a\b".
    std::string path = program() + "\\" + relative;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

std::string ReadFile(const std::string& hostPath) {
    // A file that cannot be opened gives the empty string, the same as an empty file.
    std::ifstream in(FsPath(hostPath), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& hostPath, const std::string& bytes) {
    // Creates or truncates the file; a failure is silent.
    std::ofstream out(FsPath(hostPath), std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<EverydayName> EverydayNames() {
    const char* source = std::getenv("ZELVANTO_SOURCE_DIR");
    // Without the variable, the path this file was compiled under is used: two parent_path steps
    // from tests/support/test_support.cpp give tests.
    std::filesystem::path table = source && *source
                                      ? std::filesystem::path(source) / "tests"
                                      : std::filesystem::path(__FILE__).parent_path().parent_path();
    std::ifstream in(table / "data" / "everyday_names.txt", std::ios::binary);
    std::vector<EverydayName> names;
    std::string line, what;
    // A "# " line sets the label for the names that follow. For example, "# Dateien", "a.txt", ""
    // and "b/c.txt" give two names, both labelled "Dateien", and the empty line is skipped. Names
    // before any heading get an empty label, and a missing file gives an empty table.
    while (std::getline(in, line)) {
        if (line.rfind("# ", 0) == 0)
            what = line.substr(2);
        else if (!line.empty())
            names.push_back({what, line});
    }
    return names;
}

bool Exists(const std::string& hostPath) {
    std::error_code ec;
    // symlink_status makes a dangling link count as existing; an error reads as not existing.
    return std::filesystem::exists(std::filesystem::symlink_status(FsPath(hostPath), ec));
}

void SetEnv(const char* name, const char* value) {
#ifdef _WIN32
    // UTF-8 texts: the wide environment is the one the system and the program read.
    const auto wide = [](const char* utf8) {
        return std::filesystem::path(reinterpret_cast<const char8_t*>(utf8)).wstring();
    };
    const std::wstring wideName = wide(name), wideValue = wide(value ? value : "");
    _wputenv_s(wideName.c_str(), wideValue.c_str()); // an empty value removes the variable
#else
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

bool UnderWine() {
#ifdef _WIN32
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    // Wine's ntdll exports wine_get_version, and the Windows one does not.
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

int Run(const std::string& command) {
    // On Windows std::system returns the command's exit code itself. On POSIX it returns a wait
    // status, which is decoded here; a command ended by a signal gives -1.
    int status = std::system(command.c_str());
#ifdef _WIN32
    return status;
#else
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

} // namespace testing_support
