#include "ui/password_dialog.h"

#include "archive/archive.h"
#include "platform/toolkit.h"
#include "ui/controls.h"
#include "ui/event_loop.h"
#include "ui/main_window.h"
#include "ui/texts.h"
#include "ui/ui_state.h"

#include <string>

namespace ui {

// The dialog is modal to MainWindow and kept above it. The focus starts in the upper
// field, where the password is asked for first; Enter means "Fertig", Escape "Abbruch".
int BuildPasswordDialog() {
    if (!tk::OpenWindow(PasswordDialog, 299, 194, 383, 226, texts::PasswordTitle, tk::StyleCaption,
                        MainWindow))
        return 0;
    Field(ConfirmField, 30, 120, 290, 30, true);
    tk::CreateGroupBox(PasswordFrame, 10, 10, 320, 60, texts::PasswordFrame);
    Field(PasswordField, 30, 30, 290, 30, true);
    tk::CreateGroupBox(ConfirmFrame, 10, 100, 330, 60, texts::ConfirmFrame);
    BoldButton(DoneButton, 240, 180, 130, 40, texts::Done);
    BoldButton(AbortButton, 10, 180, 130, 40, texts::Abort);
    tk::SetDialogButtons(PasswordDialog, DoneButton, AbortButton);
    tk::FocusControl(PasswordField);
    return 0;
}

namespace {

// The check of both runs on "Fertig": the two texts agree when they are equal byte for
// byte (two empty texts agree; an empty password means none). An agreed password is
// given back and the dialog closes; otherwise nothing changes here.
bool PasswordsAgree(std::string& agreed) {
    const std::string confirm = tk::GetText(ConfirmField);
    const std::string password = tk::GetText(PasswordField);
    if (confirm != password) return false;
    agreed = confirm;
    tk::CloseWindow(PasswordDialog);
    return true;
}

void ShowMismatch() {
    tk::ErrorMessage(texts::Caption, texts::PasswordMismatch);
}

bool IsControl(const LoopEvent& e, int id) {
    return e.kind == tk::ControlEvent && e.control == id;
}

// A close request of the dialog itself means "Abbruch"; it is taken here, so that the
// main loop does not see it (only MainWindow's close request ends the program).
bool IsDialogCloseRequest(LoopEvent& e) {
    if (e.kind != tk::CloseEvent || e.window != PasswordDialog) return false;
    e.kind = 0;
    return true;
}

} // namespace

// Every event of MainWindow is read and dropped while the run waits. MainWindow's close
// request ends the run without closing the dialog; the main loop then sees the same
// request and ends the program.
void PasswordDialogForPacking() {
    BuildPasswordDialog();
    LoopEvent& e = Ui().lastEvent;
    int done = 0;
    do {
        WaitLoopEvent();
        std::string agreed;
        if (IsControl(e, DoneButton)) {
            if (PasswordsAgree(agreed)) {
                Ui().packPassword = agreed; // for the next packs
                ArchiveSetPassword(agreed);
                done = 1;
            } else {
                ShowMismatch();
                tk::SetText(ConfirmField, std::string());
                tk::SetText(PasswordField, std::string());
            }
        } else if (IsControl(e, AbortButton) || IsDialogCloseRequest(e)) {
            tk::CloseWindow(PasswordDialog); // the password stays as it was
            done = 1;
        }
    } while (e.kind != tk::CloseEvent && done == 0);
}

// Unlike the pack run, a mismatch ends this run: the unpack is abandoned and the user
// starts it again for another try. An accepted password is handed to the engine for the
// unpack that asked for it.
bool PasswordDialogForUnpacking() {
    BuildPasswordDialog();
    LoopEvent& e = Ui().lastEvent;
    int accepted = 0, mismatch = 0, cancelled = 0;
    do {
        WaitLoopEvent();
        std::string agreed;
        if (IsControl(e, DoneButton)) {
            if (PasswordsAgree(agreed)) {
                ArchiveSetPassword(agreed);
                accepted = 1;
            } else {
                ShowMismatch();
                tk::CloseWindow(PasswordDialog);
                mismatch = 1;
            }
        } else if (IsControl(e, AbortButton) || IsDialogCloseRequest(e)) {
            tk::CloseWindow(PasswordDialog);
            cancelled = 1;
        }
    } while (e.kind != tk::CloseEvent && accepted == 0 && mismatch == 0 && cancelled == 0);
    return accepted == 1;
}

} // namespace ui
