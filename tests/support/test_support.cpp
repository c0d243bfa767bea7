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

namespace {

// A host path as the standard library takes it: on Windows the text is UTF-8, which the
// library would otherwise read in the ANSI code page.
std::filesystem::path FsPath(const std::string& hostPath) {
#ifdef _WIN32
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(hostPath.data()), hostPath.size()));
#else
    return std::filesystem::path(hostPath);
#endif
}

std::string HostPath(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::u8string utf8 = path.u8string();
    return std::string(reinterpret_cast<const char*>(utf8.data()), utf8.size());
#else
    return path.string();
#endif
}

} // namespace

TempDir::TempDir() {
    namespace fs = std::filesystem;
#ifdef _WIN32
    fs::path folder = fs::temp_directory_path(); // TMP or TEMP; a Linux TMPDIR means nothing
#else
    const char* base = std::getenv("TMPDIR");
    fs::path folder = base && *base ? fs::path(base) : fs::path("/tmp");
#endif
    // A fresh name that no other test (of this or another program) holds.
    std::random_device seed;
    std::mt19937 random(seed());
    const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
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

TempDir::~TempDir() {
    namespace fs = std::filesystem;
#ifdef _WIN32
    // The extended form, for paths beyond MAX_PATH in the folder.
    const fs::path root = FsPath("\\\\?\\" + host_);
#else
    const fs::path root = FsPath(host_);
#endif
    std::error_code ec;
    // Make read-only leftovers removable again.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
}

std::string TempDir::host(const std::string& relative) const {
#ifdef _WIN32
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
    std::string path = program() + "\\" + relative;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

std::string ReadFile(const std::string& hostPath) {
    std::ifstream in(FsPath(hostPath), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& hostPath, const std::string& bytes) {
    std::ofstream out(FsPath(hostPath), std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<EverydayName> EverydayNames() {
    const char* source = std::getenv("ZELVANTO_SOURCE_DIR");
    std::filesystem::path table = source && *source
                                      ? std::filesystem::path(source) / "tests"
                                      : std::filesystem::path(__FILE__).parent_path().parent_path();
    std::ifstream in(table / "data" / "everyday_names.txt", std::ios::binary);
    std::vector<EverydayName> names;
    std::string line, what;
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
    return std::filesystem::exists(std::filesystem::symlink_status(FsPath(hostPath), ec));
}

void SetEnv(const char* name, const char* value) {
#ifdef _WIN32
    // UTF-8 texts: the wide environment is the one the system and the program read.
    const std::wstring wideName = FsPath(name).wstring();
    const std::wstring wideValue = FsPath(value ? value : "").wstring();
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
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

int Run(const std::string& command) {
    int status = std::system(command.c_str());
#ifdef _WIN32
    return status;
#else
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

} // namespace testing_support
