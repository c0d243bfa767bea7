/*
 * Waits for toolkit events, records each in the shared UI state and routes it: a control event
 * goes through a table to the pack and unpack handlers, and a drop on MainWindow goes to
 * DropReceived. RunMainLoop repeats this until MainWindow's close event or QuitButton's
 * quitRequested ends it. PumpPendingEvents only reads events until the queue is empty.
 */
#include "ui/event_loop.h"

#include "platform/toolkit.h"
#include "ui/controls.h"
#include "ui/handed_files.h"
#include "ui/pack.h"
#include "ui/password_dialog.h"
#include "ui/ui_state.h"
#include "ui/unpack.h"

namespace ui {

int WaitLoopEvent() {
    // Every field is overwritten on each call, so lastEvent always describes the most recent
    // event, whichever loop read it.
    auto& e = Ui().lastEvent;
    e.kind = tk::WaitEvent();
    e.window = tk::EventWindow();
    e.control = tk::EventControl();
    e.subtype = tk::EventSubtype();
    return e.kind;
}

namespace {

void RequestQuit() {
    Ui().quitRequested = 1;
}

struct Route {
    int control;
    void (*handler)();
};

// Every identifier not listed does nothing: TabPanel, BannerView, the frames, labels and
// progress bars, and the controls of PasswordDialog.
constexpr Route kMainRoutes[] = {
    {QuitButton, RequestQuit},
    {SourceField, PackSourceFieldReported},
    {SourceBrowseButton, PackChooseFiles},
    {ArchiveField, PackArchiveFieldReported},
    {ArchiveBrowseButton, PackChooseArchive},
    {ZipCheckBox, PackFormatReported},
    {PackButton, PackRun},
    {UnpackArchiveField, UnpackArchiveFieldReported},
    {UnpackBrowseButton, UnpackChooseArchive},
    {DestinationField, UnpackDestinationFieldReported},
    {DestinationBrowseButton, UnpackChooseDestination},
    {UnpackButton, UnpackRun},
    {PasswordButton, PasswordDialogForPacking},
};

} // namespace

void DispatchMainControl(int control) {
    for (const auto& route : kMainRoutes) {
        if (route.control == control) {
            route.handler();
            return;
        }
    }
}

void RunMainLoop() {
    UiState& loop = Ui();
    // Reset so that a quit left over from an earlier run of the loop does not end this one at
    // once.
    loop.quitRequested = 0;
    do {
        const int kind = WaitLoopEvent();
        if (kind == tk::ControlEvent) DispatchMainControl(loop.lastEvent.control);
        if (kind == tk::DropEvent && loop.lastEvent.window == MainWindow) DropReceived();
    } while (!(loop.lastEvent.kind == tk::CloseEvent && loop.lastEvent.window == MainWindow) &&
             loop.quitRequested != 1);
}

void PumpPendingEvents() {
    while (tk::PollEvent() != 0) {
    }
}

} // namespace ui
