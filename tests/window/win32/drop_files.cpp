// Drops files on a window of another process as the shell does: WM_DROPFILES with a
// DROPFILES block (ANSI names, each ended by a zero, the list by a second zero) placed in
// the target process's memory, since the message hands over a handle to that memory.
//
// Usage: drop_files TITLE X Y PATH...   (X, Y: the drop point in the window's client area)
// Exit code 0 when the message was posted.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: drop_files TITLE X Y PATH...\n");
        return 2;
    }
    HWND window = ::FindWindowA(nullptr, argv[1]);
    if (!window) {
        std::fprintf(stderr, "no window titled %s\n", argv[1]);
        return 1;
    }
    std::string names;
    for (int i = 4; i < argc; ++i) {
        names += argv[i];
        names += '\0';
    }
    names += '\0';
    DROPFILES header{};
    header.pFiles = sizeof header;
    header.pt.x = std::atol(argv[2]);
    header.pt.y = std::atol(argv[3]);
    header.fNC = FALSE;
    header.fWide = FALSE;
    std::vector<char> block(sizeof header + names.size());
    std::memcpy(block.data(), &header, sizeof header);
    std::memcpy(block.data() + sizeof header, names.data(), names.size());

    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    HANDLE process = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) {
        std::fprintf(stderr, "cannot open process %lu\n", static_cast<unsigned long>(pid));
        return 1;
    }
    void* remote =
        ::VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    SIZE_T written = 0;
    const bool placed =
        remote && ::WriteProcessMemory(process, remote, block.data(), block.size(), &written) &&
        written == block.size();
    ::CloseHandle(process);
    if (!placed) {
        std::fprintf(stderr, "cannot place the file list in the target process\n");
        return 1;
    }
    if (!::PostMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0)) {
        std::fprintf(stderr, "PostMessage failed: %lu\n", ::GetLastError());
        return 1;
    }
    return 0;
}
