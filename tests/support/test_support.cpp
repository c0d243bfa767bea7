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
            host_ = (folder / name).string();
            return;
        }
    }
    std::abort();
}

TempDir::~TempDir() {
    std::error_code ec;
    // Make read-only leftovers removable again.
    for (auto& e : std::filesystem::recursive_directory_iterator(host_, ec))
        std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(host_, ec);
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
    std::ifstream in(hostPath, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& hostPath, const std::string& bytes) {
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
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
    return std::filesystem::exists(std::filesystem::symlink_status(hostPath, ec));
}

void SetEnv(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value ? value : ""); // an empty value removes the variable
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
