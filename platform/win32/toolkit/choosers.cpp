// The Win32 backend's file and folder choosers: the common dialogs and the shell's folder
// browser in its newer style, in their "W" forms, so that every name a folder can hold comes
// back whole. Their paths are host paths, which on Windows are the program's own once in
// UTF-8; the dialogs themselves refuse a folder that does not exist. A name with a lone
// surrogate in it (which NTFS allows) has no UTF-8 form: such a choice is refused with a
// message, and the chooser asks again in the same folder.
#include "platform/chooser_rules.h"
#include "platform/win32/toolkit/backend.h"

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <cwchar>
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
std::wstring FilterForDialog(const std::string& filter) {
    std::wstring out = Wide(filter);
    for (wchar_t& c : out)
        if (c == L'|') c = L'\0';
    out.append(2, L'\0');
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
    OPENFILENAMEW ofn{};
    std::unique_ptr<wchar_t[]> result{new wchar_t[kRoom + 1]()};
    std::wstring filter, folder, name, title;

    Dialog(HWND owner, const std::string& titleText, const std::string& defaultPath,
           const std::string& filterText, int preselected) {
        std::string folderPart, namePart;
        Split(defaultPath, folderPart, namePart);
        folder = Wide(folderPart);
        name = Wide(namePart);
        filter = FilterForDialog(filterText);
        title = Wide(titleText);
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
std::vector<std::wstring> Chosen(const wchar_t* at) {
    std::wstring first = at;
    at += first.size() + 1;
    if (!*at) return {first};
    const std::wstring joint = !first.empty() && first.back() == L'\\' ? L"" : L"\\";
    std::vector<std::wstring> paths;
    while (*at) {
        std::wstring name = at;
        at += name.size() + 1;
        paths.push_back(first + joint + name);
    }
    return paths;
}

// The chosen paths in program form, into `out`; when a name has none, the user is told
// which, and the choice is refused (true).
bool Refused(const std::vector<std::wstring>& chosen, std::vector<std::string>& out) {
    out.clear();
    for (const auto& wide : chosen) {
        std::string path;
        if (host::FromWide(wide, path)) {
            out.push_back(std::move(path));
            continue;
        }
        // The first part of the path that has no form, shown as far as it goes.
        std::wstring part;
        for (size_t start = 0; start <= wide.size();) {
            size_t end = wide.find(L'\\', start);
            if (end == std::wstring::npos) end = wide.size();
            std::string ignored;
            if (!host::FromWide(wide.substr(start, end - start), ignored)) {
                part = wide.substr(start, end - start);
                break;
            }
            start = end + 1;
        }
        chooser::Verdict verdict{chooser::Outcome::Unnamable, {}, Narrow(part)};
        const auto& texts = S().chooserTexts;
        ErrorMessage(texts.caption, chooser::RefusalMessage(texts, verdict));
        out = {Narrow(wide)};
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
        if (!::GetOpenFileNameW(&dialog.ofn)) return {};
        std::vector<std::string> paths;
        if (Refused(Chosen(dialog.result.get()), paths)) {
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

// The system's dialog asks before it yields a file that exists under the name as typed; a
// name the suffix completes is asked about here, with the program's question, after it.
std::string SaveFileRequester(const std::string& title, const std::string& defaultPath,
                              const std::string& filter, int preselected,
                              const std::string& suffix) {
    if (!ClassesReady()) return {};
    std::string start = defaultPath;
    for (;;) {
        ModalScope modal;
        Dialog dialog(modal.owner(), title, start, filter, preselected);
        dialog.ofn.Flags |= OFN_OVERWRITEPROMPT;
        if (!::GetSaveFileNameW(&dialog.ofn)) return {};
        preselected = int(dialog.ofn.nFilterIndex) - 1;
        std::vector<std::string> paths;
        if (Refused({dialog.result.get()}, paths)) {
            start = FolderOf(paths.front());
            continue;
        }
        const std::string path = chooser::WithSuffix(paths.front(), suffix);
        const auto& texts = S().chooserTexts;
        const std::string question =
            path == paths.front() ? std::string() : chooser::ReplaceQuestion(texts, path);
        if (question.empty() ||
            ::MessageBoxW(modal.owner(), Wide(question).c_str(), Wide(texts.caption).c_str(),
                          MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES)
            return path;
        start = paths.front(); // "Nein": the dialog again, with the name as typed
    }
}

namespace {
// Opens the folder browser at the initial folder.
int CALLBACK BrowseStart(HWND hwnd, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED && data) ::SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

// The chosen folder's path into `path` (room for the longest path), cut to its length.
bool GetLongPath(LPCITEMIDLIST chosen, std::wstring& path) {
    if (!::SHGetPathFromIDListEx(chosen, path.data(), DWORD(path.size()), GPFIDL_DEFAULT) &&
        !::SHGetPathFromIDListW(chosen, path.data()))
        return false;
    path.resize(std::wcslen(path.c_str()));
    return !path.empty();
}
} // namespace

std::string PathRequester(const std::string& prompt, const std::string& initialPath) {
    if (!ClassesReady()) return {};
    // The newer dialog style needs COM in this thread, apartment-threaded.
    static const bool com = SUCCEEDED(::CoInitialize(nullptr));
    (void)com;
    const std::wstring title = Wide(prompt);
    std::wstring start = Wide(initialPath);
    for (;;) {
        ModalScope modal;
        wchar_t display[MAX_PATH] = {};
        BROWSEINFOW info{};
        info.hwndOwner = modal.owner();
        info.pszDisplayName = display;
        info.lpszTitle = title.c_str();
        info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_RETURNONLYFSDIRS;
        info.lpfn = BrowseStart;
        info.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
        LPITEMIDLIST chosen = ::SHBrowseForFolderW(&info);
        if (!chosen) return {};
        // The shell's long form when it has one (paths beyond MAX_PATH), else the classic.
        std::wstring path(32768, L'\0');
        bool ok = GetLongPath(chosen, path);
        ::CoTaskMemFree(chosen);
        if (!ok) return {};
        std::vector<std::string> paths;
        if (!Refused({path}, paths)) return paths.front();
        start = Wide(FolderOf(paths.front()));
    }
}

} // namespace tk
