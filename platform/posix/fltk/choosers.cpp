// The FLTK backend's file and folder choosers: FLTK's own Fl_File_Chooser, so that it
// looks and behaves the same on every desktop, with its name field and its list driven
// here, so that a person can type:
//  - the name field takes an absolute path, a path relative to the folder shown, "~", or
//    the bare name of a listed file; Enter accepts (a typed folder is opened instead, in
//    the file choosers);
//  - Enter in the list accepts the whole selection, Escape cancels everywhere;
//  - a double click opens a folder or accepts a file.
// What is accepted passes the choosers' rule (platform/chooser_rules.h); a refused choice
// is told in a message box and the chooser stays open.
#include "platform/chooser_rules.h"
#include "platform/posix/fltk/backend.h"
#include "platform/text.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_File_Browser.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <algorithm>
#include <array>
#include <memory>

namespace tk {
namespace fltk {

// The open chooser (they are modal: one at a time), State::openChooser.
struct ChooserSession {
    Fl_File_Chooser* chooser = nullptr;
    Fl_Window* window = nullptr;
    Fl_File_Input* field = nullptr;
    Fl_File_Browser* list = nullptr;
    Fl_Button* ok = nullptr;
    chooser::Mode mode = chooser::Mode::Files;
    bool save = false;  // asks before it yields a file that exists
    std::string suffix; // saving: appended to a path that holds it nowhere
    bool done = false;
    std::vector<std::string> chosen; // host paths once accepted
};

namespace {

using Session = ChooserSession;

// "Name|pattern|Name|pattern" -> FLTK's "Name (pattern)\tName (pattern)"; "*.*" means
// every file. A name's own parenthesised part goes: FLTK reads the pattern from it.
std::string FilterForFltk(const std::string& filter) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= filter.size()) {
        size_t bar = filter.find('|', start);
        if (bar == std::string::npos) bar = filter.size();
        parts.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::string out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string pattern = parts[i + 1] == "*.*" ? "*" : parts[i + 1];
        std::string name = parts[i];
        size_t open = name.find(" (");
        if (open != std::string::npos && name.back() == ')') name.erase(open);
        if (!out.empty()) out += "\t";
        out += name + " (" + pattern + ")";
    }
    return out;
}

// The user's home folder ($HOME, else the password database, else "/").
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

bool IsFolder(const std::string& hostPath) {
    struct stat st {};
    return ::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Host form of a program folder, without the doubled separators that a path put together
// from empty parts carries ("\\home\anna" -> "/home/anna"); empty stays empty.
std::string HostFolder(const std::string& programFolder) {
    if (programFolder.empty()) return {};
    return chooser::ResolveTyped("/", text::ToHostPath(programFolder), HomeFolder());
}

// The labels of FLTK's choosers and of its message boxes are static and read when a
// chooser is built; they are given from the texts the program handed over (an empty one
// keeps FLTK's own). FLTK points into the kept strings until a label is given again.
void GiveLabels() {
    auto& kept = S().chooserLabels;
    const auto& t = S().chooserTexts;
    size_t slot = 0;
    auto label = [&](const char*& target, const std::string& text) {
        std::string& store = kept.at(slot++);
        if (text.empty()) return;
        store = text;
        target = store.c_str();
    };
    label(Fl_File_Chooser::show_label, t.fileType);
    label(Fl_File_Chooser::filename_label, t.fileName);
    label(fl_cancel, t.cancel);
    label(fl_ok, t.ok);
    label(Fl_File_Chooser::preview_label, t.preview);
    label(Fl_File_Chooser::hidden_label, t.showHidden);
    label(Fl_File_Chooser::favorites_label, t.favorites);
    label(Fl_File_Chooser::add_favorites_label, t.addFavorite);
    label(Fl_File_Chooser::manage_favorites_label, t.manageFavorites);
    label(Fl_File_Chooser::filesystems_label, t.fileSystems);
    label(Fl_File_Chooser::new_directory_label, t.newFolder);
    label(Fl_File_Chooser::new_directory_tooltip, t.newFolderTooltip);
    label(Fl_File_Chooser::custom_filter_label, t.customFilter);
    label(Fl_File_Chooser::existing_file_label, t.existingFile);
    label(Fl_File_Chooser::all_files_label, t.allFiles);
    label(Fl_File_Chooser::save_label, t.save);
    std::string& caption = S().chooserCaption;
    caption = t.caption;
    fl_message_title_default(caption.c_str()); // FLTK's own alerts in the chooser
}

void Collect(Fl_Group* group, std::vector<Fl_Widget*>& out) {
    for (int i = 0; i < group->children(); ++i) {
        out.push_back(group->child(i));
        if (auto* g = group->child(i)->as_group()) Collect(g, out);
    }
}

// The width a button needs to show its label whole in the font it is drawn with.
int NeededWidth(Fl_Widget* w) {
    if (!w->label() || !*w->label()) return 0;
    fl_font(w->labelfont(), w->labelsize());
    int text = int(fl_width(w->label())) + 2;
    if (dynamic_cast<Fl_Check_Button*>(w)) return text + w->labelsize() + 12; // box and gap
    if (dynamic_cast<Fl_Return_Button*>(w)) return text + w->h() + 8;         // the arrow
    if (dynamic_cast<Fl_Menu_Button*>(w)) return text + 28;                   // the arrow
    return text + 16;
}

std::string ShownFolder(const Session& s) {
    std::string folder = s.chooser->directory() ? s.chooser->directory() : "";
    return chooser::ResolveTyped("/", folder, HomeFolder());
}

void Open(Session& s, const std::string& folder) {
    s.chooser->directory(folder.c_str());
    s.field->value("");
    s.ok->activate();
}

// The names of the list's selected lines (folders end in "/").
std::vector<std::string> Selected(const Session& s) {
    std::vector<std::string> names;
    for (int line = 1; line <= s.list->size(); ++line)
        if (s.list->selected(line) && s.list->text(line)) names.push_back(s.list->text(line));
    return names;
}

// The save chooser's question before a file is replaced; true when there is none to
// replace or the answer is "Ja". Escape and the close box answer "Nein".
bool MayReplace(const std::string& programPath) {
    const auto& t = S().chooserTexts;
    const std::string question = chooser::ReplaceQuestion(t, programPath);
    if (question.empty()) return true;
    fl_message_title(t.caption.c_str());
    return fl_choice("%s", t.no.c_str(), t.yes.c_str(), nullptr, question.c_str()) == 1;
}

// The chosen host paths pass the rule: accepted they end the chooser, refused they are
// told and the chooser stays.
void Offer(Session& s, const std::vector<std::string>& hostPaths) {
    auto verdict = chooser::Judge(hostPaths, s.mode);
    if (verdict.outcome == chooser::Outcome::Unnamable ||
        verdict.outcome == chooser::Outcome::MissingFolder) {
        const auto& t = S().chooserTexts;
        ErrorMessage(t.caption, chooser::RefusalMessage(t, verdict));
        return;
    }
    std::vector<std::string> chosen = hostPaths;
    if (s.save && !verdict.paths.empty()) {
        // The path completed with the suffix is the one asked about and yielded; "Nein"
        // keeps the chooser open for another name.
        if (!MayReplace(chooser::WithSuffix(verdict.paths.front(), s.suffix))) return;
        chosen.front() = chooser::WithSuffix(chosen.front(), s.suffix);
    }
    s.chosen = chosen;
    s.done = true;
    s.window->hide();
}

// Enter, OK or a double click on a file: the typed text when there is one, else the
// list's selection, else (folder chooser) the folder shown.
void Accept(Session& s) {
    const std::string shown = ShownFolder(s);
    const std::string typed = s.field->value() ? s.field->value() : "";
    if (!typed.empty()) {
        std::string path = chooser::ResolveTyped(shown, typed, HomeFolder());
        if (s.mode == chooser::Mode::Files && IsFolder(path))
            Open(s, path);
        else
            Offer(s, {path});
        return;
    }
    std::vector<std::string> paths;
    for (const auto& name : Selected(s)) {
        std::string path = chooser::ResolveTyped(shown, name, HomeFolder());
        bool folder = !name.empty() && name.back() == '/';
        if (folder && s.mode == chooser::Mode::Files) {
            if (Selected(s).size() == 1) Open(s, path); // a folder alone is opened
            continue;
        }
        paths.push_back(path);
    }
    if (paths.empty() && s.mode == chooser::Mode::Folder) paths.push_back(shown);
    if (!paths.empty()) Offer(s, paths);
}

void OnOk(Fl_Widget*, void*) {
    if (S().openChooser) Accept(*S().openChooser);
}

// A click in the list puts a single chosen file's name (or, in the folder chooser, a
// folder's) into the field, so that it reads what Enter will take; otherwise the field is
// emptied and Enter takes the list's selection.
void OnList(Fl_Widget*, void*) {
    if (!S().openChooser) return;
    Session& s = *S().openChooser;
    auto names = Selected(s);
    bool oneFile = names.size() == 1 && names[0].back() != '/';
    bool oneFolder = names.size() == 1 && names[0].back() == '/';
    if (oneFile || (oneFolder && s.mode == chooser::Mode::Folder)) {
        std::string name = names[0];
        if (oneFolder) name.pop_back();
        s.field->value(name.c_str());
    } else if (!names.empty()) {
        s.field->value(""); // Enter takes the selection: several files, or opens the folder
    }
    s.ok->activate();
}

void OnField(Fl_Widget*, void*) {
    if (S().openChooser) S().openChooser->ok->activate();
}

// Finds the chooser's widgets, gives them the session's callbacks and makes every label
// fit its button.
bool Attach(Session& s) {
    s.window = s.chooser->newButton->window();
    if (!s.window) return false;
    std::vector<Fl_Widget*> all;
    Collect(s.window, all);
    Fl_Button* cancel = nullptr;
    Fl_Choice* filterChoice = nullptr;
    for (Fl_Widget* w : all) {
        if (auto* field = dynamic_cast<Fl_File_Input*>(w)) s.field = field;
        if (auto* list = dynamic_cast<Fl_File_Browser*>(w)) s.list = list;
        if (auto* ok = dynamic_cast<Fl_Return_Button*>(w)) s.ok = ok;
        if (auto* choice = dynamic_cast<Fl_Choice*>(w)) filterChoice = choice;
    }
    if (!s.field || !s.list || !s.ok) return false;
    for (Fl_Widget* w : all)
        if (w != s.ok && w->y() == s.ok->y() && dynamic_cast<Fl_Button*>(w) &&
            !dynamic_cast<Fl_Check_Button*>(w))
            cancel = static_cast<Fl_Button*>(w);
    s.field->callback(OnField);
    s.field->when(FL_WHEN_CHANGED);
    s.list->callback(OnList);
    s.list->when(FL_WHEN_CHANGED);
    s.ok->callback(OnOk);
    // A folder chooser has no filter to offer.
    if (s.mode == chooser::Mode::Folder && filterChoice) filterChoice->hide();
    // The buttons at the bottom right keep their order and grow to the left.
    int right = s.window->w() - 10;
    for (Fl_Button* b : {cancel, static_cast<Fl_Button*>(s.ok)}) {
        if (!b) continue;
        int width = std::max(b->w(), NeededWidth(b));
        b->resize(right - width, b->y(), width, b->h());
        right -= width + 10;
    }
    // Every other label grows to the right, within the window.
    for (Fl_Widget* w : all) {
        if (w == cancel || w == s.ok || !dynamic_cast<Fl_Button*>(w)) continue;
        int width = std::min(NeededWidth(w), s.window->w() - 10 - w->x());
        if (width > w->w()) w->size(width, w->h());
    }
    return true;
}

// Runs a chooser and gives the chosen paths in program form; empty on cancel and on a
// choice too long for the program's room.
std::vector<std::string> Run(const std::string& title, const std::string& defaultPath,
                             const std::string* filter, int preselected, int type,
                             const std::string& suffix = std::string()) {
    if (!DisplayReady()) return {};
    GiveLabels();
    const bool folderMode = type == Fl_File_Chooser::DIRECTORY;
    // The default path is split at its last "\": the folder the chooser opens in and the
    // name it proposes when that is a valid file name. Without a folder the chooser opens
    // in the user's home.
    size_t cut = defaultPath.rfind('\\');
    std::string folder =
        HostFolder(cut == std::string::npos ? std::string() : defaultPath.substr(0, cut + 1));
    if (folder.empty() || !IsFolder(folder)) folder = HomeFolder();
    std::string name = cut == std::string::npos ? defaultPath : defaultPath.substr(cut + 1);
    if (folderMode || name.find_first_of("<>:\"/|?*") != std::string::npos) name.clear();

    const std::string fltkFilter = filter ? FilterForFltk(*filter) : std::string("*");
    Session s;
    auto owned =
        std::make_unique<Fl_File_Chooser>(folder.c_str(), fltkFilter.c_str(), type, title.c_str());
    s.chooser = owned.get();
    s.mode = folderMode ? chooser::Mode::Folder : chooser::Mode::Files;
    s.save = type == Fl_File_Chooser::CREATE;
    s.suffix = suffix;
    if (!Attach(s)) return {};
    if (filter) s.chooser->filter_value(preselected);
    s.chooser->preview(0);
    S().openChooser = &s;
    s.chooser->show();
    SetTitleProperties(s.window, title);
    // Showing rescans the folder, which empties the field and disables OK, and labels the
    // field anew; a folder chooser's field names a folder.
    s.field->value(name.c_str());
    s.ok->activate();
    const std::string& folderLabel = S().chooserTexts.folderName;
    if (folderMode && !folderLabel.empty()) {
        std::vector<Fl_Widget*> all;
        Collect(s.window, all);
        for (Fl_Widget* w : all)
            if (w->label() && Fl_File_Chooser::filename_label &&
                std::string(w->label()) == Fl_File_Chooser::filename_label)
                w->copy_label(folderLabel.c_str());
    }
    s.field->take_focus();
    while (!s.done && s.chooser->shown())
        Fl::wait();
    S().openChooser = nullptr;
    s.chooser->hide();
    if (!s.done) return {};
    auto verdict = chooser::Judge(s.chosen, s.mode);
    return verdict.outcome == chooser::Outcome::Accepted ? verdict.paths
                                                         : std::vector<std::string>{};
}

} // namespace

bool ChooserKey(int event, Fl_Window* window) {
    if (!S().openChooser || window != S().openChooser->window) return false;
    Session& s = *S().openChooser;
    if (event == FL_PUSH && Fl::event_clicks() > 0 && Fl::event_inside(s.list)) {
        // A double click: FLTK selects the line first; a folder then opens, a file is taken.
        Fl::handle_(event, window);
        if (S().openChooser != &s) return true;
        auto names = Selected(s);
        if (names.size() != 1) return true;
        std::string path = chooser::ResolveTyped(ShownFolder(s), names[0], HomeFolder());
        if (names[0].back() == '/')
            Open(s, path);
        else
            Accept(s);
        return true;
    }
    if (event != FL_KEYBOARD) return false;
    switch (Fl::event_key()) {
    case FL_Enter:
    case FL_KP_Enter:
        Accept(s);
        return true;
    case FL_Escape:
        s.window->hide();
        return true;
    default:
        return false;
    }
}

} // namespace fltk

std::string OpenFileRequester(const std::string& title, const std::string& defaultPath,
                              const std::string& filter, int preselected, bool multiple) {
    auto paths = fltk::Run(title, defaultPath, &filter, preselected,
                           multiple ? Fl_File_Chooser::MULTI : Fl_File_Chooser::SINGLE);
    auto& selection = fltk::S().selection;
    selection.clear();
    if (paths.empty()) return {};
    if (multiple) selection.assign(paths.begin() + 1, paths.end());
    return paths.front();
}

std::string NextSelectedFile() {
    auto& selection = fltk::S().selection;
    if (selection.empty()) return {};
    std::string next = selection.front();
    selection.erase(selection.begin());
    return next;
}

void SetChooserTexts(const ChooserTexts& texts) {
    fltk::S().chooserTexts = texts;
}

// Saving completes the name with the suffix and asks before it yields a file that exists.
std::string SaveFileRequester(const std::string& title, const std::string& defaultPath,
                              const std::string& filter, int preselected,
                              const std::string& suffix) {
    auto paths =
        fltk::Run(title, defaultPath, &filter, preselected, Fl_File_Chooser::CREATE, suffix);
    return paths.empty() ? std::string() : paths.front();
}

std::string PathRequester(const std::string& prompt, const std::string& initialPath) {
    auto paths = fltk::Run(prompt, initialPath.empty() ? initialPath : initialPath + "\\", nullptr,
                           0, Fl_File_Chooser::DIRECTORY);
    return paths.empty() ? std::string() : paths.front();
}

} // namespace tk
