// Every test program doubles as a program for tests that start one: started with
// ZELVANTO_START_RECORD naming a folder, it records there, before any test runs, what it
// was started with, and ends:
//   "args"   Linux: each parameter after the program's own path on a line of its own;
//            Windows: the whole command line
//   "folder" its current folder
//   "fd50"   Linux: "open" when descriptor 50 reached it, else "closed"
//   "done"   written last, after "go" appeared in the folder (at most 10 s of waiting)
//            when ZELVANTO_START_RECORD_WAIT is set
// Only the system's own calls are used: the runtime's objects may not be made yet.
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

#ifdef _WIN32
// Texts are UTF-8, as everywhere in the program; the system is asked in UTF-16.
std::wstring Wide(const std::string& utf8) {
    std::wstring out(utf8.size(), L'\0');
    out.resize(size_t(::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(),
                                            int(out.size()))));
    return out;
}
std::string Utf8(const wchar_t* wide, int size) {
    std::string out(size_t(size) * 3, '\0');
    out.resize(size_t(::WideCharToMultiByte(CP_UTF8, 0, wide, size, out.data(), int(out.size()),
                                            nullptr, nullptr)));
    return out;
}
void Put(const std::string& path, const std::string& text) {
    HANDLE h = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    ::WriteFile(h, text.data(), DWORD(text.size()), &written, nullptr);
    ::CloseHandle(h);
}
bool There(const std::string& path) {
    return ::GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}
void Pause() {
    ::Sleep(50);
}
std::string Arguments() {
    const wchar_t* line = ::GetCommandLineW();
    return Utf8(line, int(std::wcslen(line)));
}
std::string Folder() {
    wchar_t current[MAX_PATH] = {};
    return Utf8(current, int(::GetCurrentDirectoryW(MAX_PATH, current)));
}
// The folder to record in, from the UTF-16 environment.
std::string RecordFolder() {
    wchar_t folder[MAX_PATH] = {};
    const DWORD n = ::GetEnvironmentVariableW(L"ZELVANTO_START_RECORD", folder, MAX_PATH);
    return n < MAX_PATH ? Utf8(folder, int(n)) : std::string();
}
#else
void Put(const std::string& path, const std::string& text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    (void)!::write(fd, text.data(), text.size());
    ::close(fd);
}
bool There(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}
void Pause() {
    ::usleep(50000);
}
std::string Arguments() {
    std::string all;
    int fd = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    char buffer[4096];
    for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        all.append(buffer, size_t(n));
    if (fd >= 0) ::close(fd);
    std::string lines;
    size_t first = all.find('\0');
    for (size_t at = first == std::string::npos ? all.size() : first + 1; at < all.size();) {
        size_t end = all.find('\0', at);
        if (end == std::string::npos) end = all.size();
        lines += all.substr(at, end - at) + "\n";
        at = end + 1;
    }
    return lines;
}
std::string Folder() {
    char current[4096] = {};
    return ::getcwd(current, sizeof current) ? std::string(current) + "\n" : std::string();
}
std::string RecordFolder() {
    const char* folder = std::getenv("ZELVANTO_START_RECORD");
    return folder ? folder : "";
}
#endif

const bool kRecorded = [] {
    const std::string out = RecordFolder();
    if (out.empty()) return false;
#ifdef _WIN32
    const std::string sep = "\\";
#else
    const std::string sep = "/";
    Put(out + sep + "fd50", ::fcntl(50, F_GETFD) >= 0 ? "open\n" : "closed\n");
#endif
    Put(out + sep + "args", Arguments());
    Put(out + sep + "folder", Folder());
    if (std::getenv("ZELVANTO_START_RECORD_WAIT"))
        for (int i = 0; i < 200 && !There(out + sep + "go"); ++i)
            Pause();
    Put(out + sep + "done", "");
    std::_Exit(0);
}();

} // namespace
