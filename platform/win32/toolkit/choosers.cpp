// The Win32 backend's file and folder choosers: the common dialogs and the shell's folder
// browser in its newer style. Their paths are host paths, which on Windows are the
// program's own; the dialogs themselves refuse a folder that does not exist. A name that
// has no form in the ANSI code page comes back from the "A" dialogs with "?" in place of
// what it lacks, a character no Windows name holds: such a choice is refused with a
// message, and the chooser asks again in the same folder.
#include "platform/chooser_rules.h"
#include "platform/win32/toolkit/backend.h"

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <memory>

namespace tk {
namespace win32 {

ModalScope::ModalScope() {
    // The chooser's owner: the active window when it is the program's, else the window
    // opened last. The program's other windows are disabled while the chooser is open.
    HWND active = ::GetActiveWindow();
    owner_ = WindowNumber(active) >= 0 ? active : nullptr;
    for (const auto& [number, window] : S().windows) {
        if (!owner_) owner_ = window.hwnd;
        if (window.hwnd != owner_ && ::IsWindowEnabled(window.hwnd)) {
            ::EnableWindow(window.hwnd, FALSE);
            disabled_.push_back(window.hwnd);
        }
    }
}

ModalScope::~ModalScope() {
    for (HWND hwnd : disabled_)
        if (::IsWindow(hwnd)) ::EnableWindow(hwnd, TRUE);
    if (owner_ && ::IsWindow(owner_)) ::SetActiveWindow(owner_);
}

namespace {

// "Name|pattern|Name|pattern" -> the dialogs' pairs of zero-ended texts, ended by an
// empty one.
std::string FilterForDialog(const std::string& filter) {
    std::string out = filter;
    for (char& c : out)
        if (c == '|') c = '\0';
    out.append(2, '\0');
    return out;
}

// The default path split at its last "\": the folder the chooser opens in, and the name
// it proposes when that is a valid file name.
void Split(const std::string& defaultPath, std::string& folder, std::string& name) {
    size_t cut = defaultPath.rfind('\\');
    folder = cut == std::string::npos ? std::string() : defaultPath.substr(0, cut + 1);
    name = cut == std::string::npos ? defaultPath : defaultPath.substr(cut + 1);
    if (name.find_first_of("<>:\"/|?*") != std::string::npos) name.clear();
}

// The result room: the chosen paths with their end bytes, and the final empty text.
constexpr DWORD kRoom = DWORD(chooser::kResultRoom);

struct Dialog {
    OPENFILENAMEA ofn{};
    std::unique_ptr<char[]> result{new char[kRoom + 1]()};
    std::string filter, folder, name, title;

    Dialog(HWND owner, const std::string& titleText, const std::string& defaultPath,
           const std::string& filterText, int preselected) {
        Split(defaultPath, folder, name);
        filter = FilterForDialog(filterText);
        title = titleText;
        if (name.size() < kRoom) name.copy(result.get(), name.size());
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner;
        ofn.lpstrFilter = filter.c_str();
        ofn.nFilterIndex = DWORD(preselected + 1);
        ofn.lpstrFile = result.get();
        ofn.nMaxFile = kRoom;
        ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
        ofn.lpstrTitle = title.c_str();
        ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    }
};

// The full paths of a choice in the result room: one path, or (several files) the folder
// and then each name.
std::vector<std::string> Chosen(const char* at) {
    std::string first = at;
    at += first.size() + 1;
    if (!*at) return {first};
    const std::string joint = !first.empty() && first.back() == '\\' ? "" : "\\";
    std::vector<std::string> paths;
    while (*at) {
        std::string name = at;
        at += name.size() + 1;
        paths.push_back(first + joint + name);
    }
    return paths;
}

// Tells the user when a chosen name has no program form; true when the choice is refused.
bool Refused(const std::vector<std::string>& paths) {
    for (const auto& path : paths) {
        const size_t mark = path.find('?');
        if (mark == std::string::npos) continue;
        const size_t cut = path.rfind('\\', mark);
        const size_t start = cut == std::string::npos ? 0 : cut + 1;
        const size_t end = path.find('\\', mark);
        chooser::Verdict verdict{chooser::Outcome::Unnamable,
                                 {},
                                 path.substr(start, end == std::string::npos ? end : end - start)};
        const auto& texts = S().chooserTexts;
        ErrorMessage(texts.caption, chooser::RefusalMessage(texts, verdict));
        return true;
    }
    return false;
}

// The folder a refused choice was made in, as a default path that proposes no name.
std::string FolderOf(const std::string& path) {
    const size_t cut = path.rfind('\\');
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

} // namespace
} // namespace win32

using namespace win32;

std::string OpenFileRequester(const std::string& title, const std::string& defaultPath,
                              const std::string& filter, int preselected, bool multiple) {
    auto& selection = S().selection;
    selection.clear();
    if (!ClassesReady()) return {};
    std::string start = defaultPath;
    for (;;) {
        ModalScope modal;
        Dialog dialog(modal.owner(), title, start, filter, preselected);
        if (multiple) dialog.ofn.Flags |= OFN_ALLOWMULTISELECT;
        // A selection that does not fit in the room fails like a cancel.
        if (!::GetOpenFileNameA(&dialog.ofn)) return {};
        std::vector<std::string> paths = Chosen(dialog.result.get());
        if (Refused(paths)) {
            start = FolderOf(paths.front());
            preselected = int(dialog.ofn.nFilterIndex) - 1;
            continue;
        }
        if (multiple) selection.assign(paths.begin() + 1, paths.end());
        return paths.front();
    }
}

std::string NextSelectedFile() {
    auto& selection = S().selection;
    if (selection.empty()) return {};
    std::string next = selection.front();
    selection.erase(selection.begin());
    return next;
}

// The system's dialogs bring their own texts in the system's language; the texts are kept
// for the messages of the backend's own.
void SetChooserTexts(const ChooserTexts& texts) {
    S().chooserTexts = texts;
}

// Saving adds no extension; the system's dialog asks before it yields a file that exists.
std::string SaveFileRequester(const std::string& title, const std::string& defaultPath,
                              const std::string& filter, int preselected) {
    if (!ClassesReady()) return {};
    std::string start = defaultPath;
    for (;;) {
        ModalScope modal;
        Dialog dialog(modal.owner(), title, start, filter, preselected);
        dialog.ofn.Flags |= OFN_OVERWRITEPROMPT;
        if (!::GetSaveFileNameA(&dialog.ofn)) return {};
        std::string path = dialog.result.get();
        if (!Refused({path})) return path;
        start = FolderOf(path);
        preselected = int(dialog.ofn.nFilterIndex) - 1;
    }
}

namespace {
// Opens the folder browser at the initial folder.
int CALLBACK BrowseStart(HWND hwnd, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED && data) ::SendMessageA(hwnd, BFFM_SETSELECTIONA, TRUE, data);
    return 0;
}
} // namespace

std::string PathRequester(const std::string& prompt, const std::string& initialPath) {
    if (!ClassesReady()) return {};
    // The newer dialog style needs COM in this thread, apartment-threaded.
    static const bool com = SUCCEEDED(::CoInitialize(nullptr));
    (void)com;
    std::string start = initialPath;
    for (;;) {
        ModalScope modal;
        char display[MAX_PATH] = {};
        BROWSEINFOA info{};
        info.hwndOwner = modal.owner();
        info.pszDisplayName = display;
        info.lpszTitle = prompt.c_str();
        info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_RETURNONLYFSDIRS;
        info.lpfn = BrowseStart;
        info.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
        LPITEMIDLIST chosen = ::SHBrowseForFolderA(&info);
        if (!chosen) return {};
        char path[MAX_PATH] = {};
        const bool ok = ::SHGetPathFromIDListA(chosen, path);
        ::CoTaskMemFree(chosen);
        if (!ok) return {};
        if (!Refused({path})) return path;
        start = FolderOf(path);
    }
}

} // namespace tk
