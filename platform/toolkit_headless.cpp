// The headless backend of the toolkit seam: windows and controls are records, events come
// from a script the test writes (toolkit_headless.h).
#include "platform/toolkit_headless.h"

#include "platform/chooser_rules.h"
#include "platform/event_queue.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>

namespace tk {
namespace {

using headless::ControlState;
using headless::When;

// A scripted action, performed when it is taken; it yields the event it causes.
using Action = std::function<events::Event()>;

// The whole state of the headless toolkit. Program-facing calls change it, scripted actions read
// and change it, and the test side inspects it.
struct Model {
    std::map<int, headless::WindowState> windows;
    std::map<int, ControlState> controls;
    // Ids of live controls in creation order, which is also focus order. Closing a window removes
    // its controls from this list.
    std::vector<int> order;
    std::map<FontId, headless::FontState> fonts;
    std::map<ImageId, headless::ImageState> images;
    // Font and image ids start at 1 so that 0 keeps meaning "none". Ids are never reused after a
    // free.
    int nextFont = 1, nextImage = 1;
    bool icon = false;
    // The parent that new controls are created on. -1 means none, so creation fails until a window
    // is opened.
    int currentWindow = -1;
    int currentTabControl = -1, currentPage = -1;
    // Scripted actions. waiting feeds WaitEvent and busy feeds PollEvent, so a test can place an
    // action in a blocking loop or in a polling loop. Each action runs only when it is taken, not
    // when it is queued.
    std::deque<Action> waiting, busy;
    bool exhausted = false;
    // Counts the waits that found the script empty, so that a loop which never ends is stopped.
    int exhaustedWaits = 0;
    struct Answer {
        std::vector<std::string> paths;
        bool onHost = false; // host paths, judged by the choosers' rule
    };
    std::deque<Answer> answers;
    std::deque<bool> replaceAnswers;
    int focus = -1;
    ChooserTexts chooserTexts;
    std::vector<std::string> selection; // the rest of a multiple selection
    std::vector<headless::ChooserRequest> requests;
    std::vector<headless::MessageBoxShown> messages;
    int beeps = 0;
};

// The single model every function here shares. Reset replaces it wholesale between tests.
Model& M() {
    static Model model;
    return model;
}

// Stops the process at once with a message on stderr. A script that names a missing control or tab
// cannot go on meaningfully.
[[noreturn]] void ScriptError(const char* what, int id) {
    std::fprintf(stderr, "headless toolkit: %s (%d)\n", what, id);
    std::abort();
}

// Used by scripted actions: a missing control is a script error. Program-facing calls use Find
// instead and quietly do nothing.
ControlState& Existing(int id) {
    auto it = M().controls.find(id);
    if (it == M().controls.end()) ScriptError("the script names a control that does not exist", id);
    return it->second;
}

ControlState* Find(int id) {
    auto it = M().controls.find(id);
    return it == M().controls.end() ? nullptr : &it->second;
}

bool Create(int id, Kind kind, int x, int y, int w, int h, const std::string& text) {
    auto& m = M();
    // Refuses creation when no window is current or it has closed, and refuses an id already in
    // use.
    if (m.currentWindow < 0 || !m.windows[m.currentWindow].open) return false;
    if (m.controls.count(id)) return false;
    ControlState c;
    c.id = id;
    c.kind = kind;
    c.window = m.currentWindow;
    // Remembers the tab control and page current at creation, which is what IsShown judges by.
    c.tabControl = m.currentTabControl;
    c.page = m.currentPage;
    c.x = x, c.y = y, c.width = w, c.height = h;
    c.text = text;
    m.controls[id] = c;
    m.order.push_back(id);
    return true;
}

void Queue(When when, Action action) {
    (when == When::Busy ? M().busy : M().waiting).push_back(std::move(action));
}

events::Event ControlReport(int id, int subtype) {
    // The event carries the control's own window. The control must still exist when the action is
    // taken, otherwise the script aborts.
    return events::Event{ControlEvent, Existing(id).window, id, subtype};
}

} // namespace

// --- Resources ------------------------------------------------------------------------
FontId LoadFont(const std::string& typeface, int points, bool bold) {
    // An empty typeface or a size of zero or less yields 0, the "cannot be had" id.
    if (typeface.empty() || points <= 0) return 0;
    FontId id = M().nextFont++;
    M().fonts[id] = headless::FontState{typeface, points, bold};
    return id;
}
void FreeFont(FontId font) {
    M().fonts.erase(font);
}

ImageId CreateImage(int width, int height, const unsigned char* rgb) {
    if (width <= 0 || height <= 0 || !rgb) return 0;
    ImageId id = M().nextImage++;
    M().images[id] = headless::ImageState{width, height};
    return id;
}
void FreeImage(ImageId image) {
    M().images.erase(image);
}

void SetProgramIcon(int width, int height, const unsigned char* rgba) {
    // The icon only counts as set with positive dimensions and pixels.
    M().icon = width > 0 && height > 0 && rgba;
}

// --- Windows --------------------------------------------------------------------------
bool OpenWindow(int window, int x, int y, int width, int height, const std::string& title,
                unsigned style, int owner) {
    // operator[] creates the record on first opening. A closed record is kept, so timesOpened
    // keeps counting across openings.
    auto& w = M().windows[window];
    if (w.open) return false;
    int opened = w.timesOpened;
    // Reassigning the record replaces every field of an earlier opening. Opening an already open
    // window is refused instead.
    w = headless::WindowState{window, x, y, width, height, title, style, true, opened + 1};
    w.owner = owner;
    M().currentWindow = window;
    // A new window starts outside any tab control, so controls created next land on the window
    // itself.
    M().currentTabControl = M().currentPage = -1;
    return true;
}

void CloseWindow(int window) {
    auto& m = M();
    auto it = m.windows.find(window);
    if (it == m.windows.end() || !it->second.open) return;
    it->second.open = false;
    // Must run before the controls are erased, because the filter reads each control's window from
    // its record.
    std::erase_if(m.order, [&](int id) { return m.controls[id].window == window; });
    std::erase_if(m.controls, [&](const auto& entry) { return entry.second.window == window; });
    // With the current window gone, creation fails until another window is opened.
    if (m.currentWindow == window) m.currentWindow = -1;
}

bool IsWindowOpen(int window) {
    auto it = M().windows.find(window);
    return it != M().windows.end() && it->second.open;
}

void SetDialogButtons(int window, int defaultButton, int cancelButton) {
    auto it = M().windows.find(window);
    if (it == M().windows.end() || !it->second.open) return;
    it->second.defaultButton = defaultButton;
    it->second.cancelButton = cancelButton;
}

void FocusControl(int id) {
    if (Find(id)) M().focus = id;
}

// --- Controls -------------------------------------------------------------------------
bool CreateButton(int id, int x, int y, int w, int h, const std::string& text) {
    return Create(id, Kind::PushButton, x, y, w, h, text);
}
bool CreateImageButton(int id, int x, int y, int w, int h, ImageId image) {
    if (!Create(id, Kind::ImageButton, x, y, w, h, "")) return false;
    Existing(id).image = image;
    return true;
}
bool CreateTextField(int id, int x, int y, int w, int h, const std::string& text, bool masked) {
    if (!Create(id, Kind::TextField, x, y, w, h, text)) return false;
    Existing(id).masked = masked;
    return true;
}
bool CreateGroupBox(int id, int x, int y, int w, int h, const std::string& caption) {
    return Create(id, Kind::GroupBox, x, y, w, h, caption);
}
bool CreateTextLabel(int id, int x, int y, int w, int h, const std::string& text) {
    return Create(id, Kind::TextLabel, x, y, w, h, text);
}
bool CreateCheckBox(int id, int x, int y, int w, int h, const std::string& text) {
    return Create(id, Kind::CheckBox, x, y, w, h, text);
}
bool CreateProgressBar(int id, int x, int y, int w, int h, int minimum, int maximum) {
    if (!Create(id, Kind::ProgressBar, x, y, w, h, "")) return false;
    auto& c = Existing(id);
    c.minimum = minimum, c.maximum = maximum, c.position = minimum;
    return true;
}
bool CreateImageControl(int id, int x, int y, int w, int h, ImageId image) {
    if (!Create(id, Kind::ImageControl, x, y, w, h, "")) return false;
    auto& c = Existing(id);
    c.image = image;
    // headless::Image returns null for 0 or a freed id. In that case the given size stays.
    if (const auto* picture = headless::Image(image)) {
        c.width = picture->width;
        c.height = picture->height;
    }
    return true;
}
bool CreateTabControl(int id, int x, int y, int w, int h) {
    return Create(id, Kind::TabControl, x, y, w, h, "");
}
bool AddTab(int tabControl, const std::string& text) {
    auto* c = Find(tabControl);
    if (!c || c->kind != Kind::TabControl) return false;
    c->tabs.push_back(text);
    // Only the first tab becomes selected; later tabs leave the selection alone.
    if (c->selected < 0) c->selected = 0;
    M().currentTabControl = tabControl;
    // The page is the index of the tab just added. Example: the third AddTab sends later controls
    // to page 2.
    M().currentPage = int(c->tabs.size()) - 1;
    return true;
}
int SelectedTab(int tabControl) {
    auto* c = Find(tabControl);
    return c && c->kind == Kind::TabControl ? c->selected : -1;
}
void SelectTab(int tabControl, int index) {
    auto* c = Find(tabControl);
    // Out-of-range indexes are ignored, and no event is produced, matching a header click.
    if (c && c->kind == Kind::TabControl && index >= 0 && size_t(index) < c->tabs.size())
        c->selected = index;
}
void AcceptDrops(int window) {
    auto it = M().windows.find(window);
    if (it != M().windows.end()) it->second.acceptsDrops = true;
}
void EndTabs() {
    M().currentTabControl = M().currentPage = -1;
}

void SetFont(int id, FontId font) {
    if (auto* c = Find(id)) c->font = font;
}
void SetBackground(int id, std::uint32_t rgb) {
    if (auto* c = Find(id)) c->hasBackground = true, c->background = rgb;
}

std::string GetText(int id) {
    auto* c = Find(id);
    return c ? c->text : std::string();
}
void SetText(int id, const std::string& text) {
    auto* c = Find(id);
    if (!c) return;
    c->text = text;
    // Only text fields report a replacement, and the report goes through the event queue as
    // TextReplaced. Other kinds change silently.
    if (c->kind == Kind::TextField) events::TextReplaced(c->window, id);
}
int GetState(int id) {
    auto* c = Find(id);
    // Anything but a check box reads as 0.
    return c && c->kind == Kind::CheckBox ? c->state : 0;
}
void SetProgress(int id, int position) {
    auto* c = Find(id);
    if (c && c->kind == Kind::ProgressBar) c->position = position;
}
void SetProgressMaximum(int id, int maximum) {
    auto* c = Find(id);
    if (c && c->kind == Kind::ProgressBar) c->maximum = maximum;
}

// --- Events ---------------------------------------------------------------------------
int WaitEvent() {
    auto& m = M();
    events::Event e;
    // Held events such as text-replacement reports come before the next scripted action. This
    // keeps the real order in which a handler's changes are reported.
    if (events::TakePending(e)) return events::Deliver(e);
    if (!m.waiting.empty()) {
        Action action = std::move(m.waiting.front());
        m.waiting.pop_front();
        return events::Deliver(action());
    }
    // The script is over: end the program the way a user closing the window would.
    m.exhausted = true;
    // Each empty wait delivers a close event with window 0. A loop that ignores 1,000 of them is
    // treated as hung and aborts.
    if (++m.exhaustedWaits > 1000) ScriptError("a loop keeps waiting after the script ended", 0);
    return events::Deliver(events::Event{CloseEvent, 0, 0, SubtypeNone});
}

int PollEvent() {
    auto& m = M();
    events::Event e;
    if (events::TakePending(e)) return events::Deliver(e);
    // PollEvent never marks the script as exhausted. An empty busy queue simply means nothing is
    // pending, so it returns 0.
    if (m.busy.empty()) return 0;
    Action action = std::move(m.busy.front());
    m.busy.pop_front();
    return events::Deliver(action());
}

// --- Choosers, messages, beep ---------------------------------------------------------
namespace {
// The next answer in program paths. Host paths pass the rule every backend applies: a
// refused choice is told in a message box and the chooser, opened again, takes the next
// answer.
std::vector<std::string> TakeAnswer(chooser::Mode mode) {
    auto& m = M();
    // Answers in program form are returned untouched. Host-form answers are judged as a real
    // chooser would: cancelled gives the empty list, and a refusal is recorded as a message box
    // before the next answer is taken. With no answers left the result is empty, which callers
    // treat as a cancel.
    while (!m.answers.empty()) {
        auto answer = std::move(m.answers.front());
        m.answers.pop_front();
        if (!answer.onHost) return answer.paths;
        auto verdict = chooser::Judge(answer.paths, mode);
        if (verdict.outcome == chooser::Outcome::Accepted) return verdict.paths;
        if (verdict.outcome == chooser::Outcome::Cancelled) return {};
        ErrorMessage(m.chooserTexts.caption, chooser::RefusalMessage(m.chooserTexts, verdict));
    }
    return {};
}
} // namespace

std::string OpenFileRequester(const std::string& title, const std::string& defaultPath,
                              const std::string& filter, int preselected, bool multiple) {
    using Type = headless::ChooserRequest::Type;
    M().requests.push_back({Type::Open, title, defaultPath, filter, preselected, multiple});
    auto answer = TakeAnswer(chooser::Mode::Files);
    // Cleared even on cancel, so NextSelectedFile after it returns the empty text. Without
    // `multiple`, any further answer paths are dropped.
    M().selection.clear();
    if (answer.empty()) return {};
    if (multiple) M().selection.assign(answer.begin() + 1, answer.end());
    return answer.front();
}

std::string NextSelectedFile() {
    auto& m = M();
    if (m.selection.empty()) return {};
    std::string next = m.selection.front();
    // Paths come out in the order the answer gave them. Removing from the front is linear, which
    // suits short selections.
    m.selection.erase(m.selection.begin());
    return next;
}

// Kept for the refusals of host-path answers; there are no labels to show.
void SetChooserTexts(const ChooserTexts& texts) {
    M().chooserTexts = texts;
}

std::string SaveFileRequester(const std::string& title, const std::string& defaultPath,
                              const std::string& filter, int preselected,
                              const std::string& suffix) {
    using Type = headless::ChooserRequest::Type;
    // Recorded once, even when a "no" makes the loop take further answers.
    M().requests.push_back({Type::Save, title, defaultPath, filter, preselected, false});
    auto& m = M();
    for (;;) {
        auto answer = TakeAnswer(chooser::Mode::Files);
        if (answer.empty()) return {};
        const std::string path = chooser::WithSuffix(answer.front(), suffix);
        std::string question = chooser::ReplaceQuestion(m.chooserTexts, path);
        // An empty question means nothing is asked and the completed path is taken.
        if (question.empty()) return path;
        m.messages.push_back({m.chooserTexts.caption, question, true});
        // When no replace answer is scripted the answer is yes. A "no" takes the next chooser
        // answer, and if there is none the empty result ends the loop as a cancel.
        bool yes = m.replaceAnswers.empty() || m.replaceAnswers.front();
        if (!m.replaceAnswers.empty()) m.replaceAnswers.pop_front();
        if (yes) return path;
    }
}

std::string PathRequester(const std::string& prompt, const std::string& initialPath) {
    using Type = headless::ChooserRequest::Type;
    M().requests.push_back({Type::Folder, prompt, initialPath, "", 0, false});
    auto answer = TakeAnswer(chooser::Mode::Folder);
    return answer.empty() ? std::string() : answer.front();
}

void ErrorMessage(const std::string& caption, const std::string& text) {
    // Recorded only, so a test can check what the user would have been told.
    M().messages.push_back({caption, text});
}

void Beep() {
    ++M().beeps;
}

// --- Test side ------------------------------------------------------------------------
namespace headless {

void Reset() {
    // Clears the event queue too, so no held report leaks into the next test.
    M() = Model{};
    events::Reset();
}

const ControlState* Control(int id) {
    return Find(id);
}
std::vector<int> ControlOrder() {
    return M().order;
}
const WindowState* Window(int id) {
    auto it = M().windows.find(id);
    return it == M().windows.end() ? nullptr : &it->second;
}
const FontState* Font(FontId font) {
    auto it = M().fonts.find(font);
    return it == M().fonts.end() ? nullptr : &it->second;
}
const ImageState* Image(ImageId image) {
    auto it = M().images.find(image);
    return it == M().images.end() ? nullptr : &it->second;
}
bool HasProgramIcon() {
    return M().icon;
}

bool IsShown(int id) {
    auto* c = Find(id);
    if (!c) return false;
    // Controls outside a tab control are always shown. A page's controls are shown only while
    // their tab is selected, and never once the tab control is gone.
    if (c->tabControl < 0) return true;
    auto* tabs = Find(c->tabControl);
    return tabs && tabs->selected == c->page;
}

void Click(int id, When when) {
    Queue(when, [id] {
        auto& c = Existing(id);
        // The tick flips when the action is taken, before the report, as the real click would have
        // done by then.
        if (c.kind == Kind::CheckBox) c.state = !c.state;
        return ControlReport(id, SubtypeClick);
    });
}

void Type(int id, const std::string& text, When when) {
    Queue(when, [id, text] {
        // Sets the text directly with a change report. Unlike SetText, it does not go through the
        // held-report path.
        Existing(id).text = text;
        return ControlReport(id, SubtypeChange);
    });
}

void Focus(int id, When when) {
    Queue(when, [id] { return ControlReport(id, SubtypeFocus); });
}

void LoseFocus(int id, When when) {
    Queue(when, [id] { return ControlReport(id, SubtypeLostFocus); });
}

void SelectTab(int tabControl, int index, When when) {
    Queue(when, [tabControl, index] {
        auto& c = Existing(tabControl);
        // A bad index stops the script instead of producing an event the program could not
        // produce.
        if (index < 0 || size_t(index) >= c.tabs.size()) ScriptError("no such tab", index);
        c.selected = index;
        return ControlReport(tabControl, SubtypeTabChange);
    });
}

void Drop(int window, std::vector<std::string> paths, When when,
          std::vector<std::string> unnamable) {
    Queue(when, [window, paths, unnamable] {
        auto it = M().windows.find(window);
        if (it == M().windows.end() || !it->second.open || !it->second.acceptsDrops)
            return events::Event{0, window, 0, SubtypeNone};
        return events::Event{DropEvent, window, 0, SubtypeNone, paths, unnamable};
    });
}

void RequestClose(int window, When when) {
    Queue(when, [window] { return events::Event{CloseEvent, window, 0, SubtypeNone}; });
}

void Raw(int kind, int window, int control, int subtype, When when) {
    // Delivers any event as given, including kinds and subtypes the program ignores.
    Queue(when, [=] { return events::Event{kind, window, control, subtype}; });
}

namespace {
// What the real backends make of Enter and Escape in a dialog: a click of its button.
void PressKey(int window, bool enter, When when) {
    Queue(when, [window, enter] {
        auto it = M().windows.find(window);
        int button = -1;
        if (it != M().windows.end() && it->second.open)
            button = enter ? it->second.defaultButton : it->second.cancelButton;
        // Without an open window or an existing button for the key, the key press produces a
        // kind-0 event instead of a click.
        if (button < 0 || !Find(button)) return events::Event{0, window, 0, SubtypeNone};
        return ControlReport(button, SubtypeClick);
    });
}
} // namespace

void PressEnter(int window, When when) {
    PressKey(window, true, when);
}
void PressEscape(int window, When when) {
    PressKey(window, false, when);
}
int FocusedControl() {
    // -1 once the focused control no longer exists, for instance after its window closed.
    return Find(M().focus) ? M().focus : -1;
}

bool ScriptExhausted() {
    return M().exhausted;
}
std::size_t PendingActions(When when) {
    return when == When::Busy ? M().busy.size() : M().waiting.size();
}

void AnswerChooser(std::vector<std::string> paths) {
    M().answers.push_back({std::move(paths), false});
}
void AnswerChooserOnHost(std::vector<std::string> hostPaths) {
    M().answers.push_back({std::move(hostPaths), true});
}
void AnswerReplaceQuestions(std::vector<bool> answers) {
    // Appends, so several calls queue answers for successive replace questions in order.
    M().replaceAnswers.insert(M().replaceAnswers.end(), answers.begin(), answers.end());
}
const std::vector<ChooserRequest>& ChooserRequests() {
    return M().requests;
}
const std::vector<MessageBoxShown>& MessageBoxes() {
    return M().messages;
}
int Beeps() {
    return M().beeps;
}

} // namespace headless
} // namespace tk
