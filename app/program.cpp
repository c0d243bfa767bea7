#include "app/program.h"

#include "app/settings.h"
#include "app/update.h"
#include "archive/archive.h"
#include "platform/net.h"
#include "platform/process.h"
#include "platform/toolkit.h"
#include "platform/win.h"
#include "ui/controls.h"
#include "ui/event_loop.h"
#include "ui/handed_files.h"
#include "ui/main_window.h"
#include "ui/ui_state.h"

namespace {
std::string& AppData() {
    static std::string folder;
    return folder;
}
} // namespace

const std::string& AppDataFolder() {
    return AppData();
}

void RemoveReplacedCopy(const std::string& programFile) {
    if (host::ProgramParameter(0) != "/update") return;
    win::Sleep(500);
    update::RemoveReplacedCopy(host::ProgramParameter(1), programFile);
}

// Every parameter names a file or folder to open ("open with" in a file manager), except
// in a copy started by the hand-over, whose parameters are the hand-over's.
namespace {
void OpenNamedFiles() {
    if (host::ProgramParameter(0) == "/update") return;
    std::vector<std::string> paths;
    for (int i = 0; i < host::ProgramParameterCount(); ++i)
        if (!host::ProgramParameter(i).empty())
            paths.push_back(host::ParameterPath(host::ProgramParameter(i)));
    if (!paths.empty()) ui::OpenNamedFiles(paths);
}
} // namespace

std::string BuildDefaultFolder() {
    return host::GetEnv("Homedrive") + "\\" + host::GetEnv("Homepath") + "\\Desktop";
}

int ProgramStart(int argc, char** argv) {
    // Platform set-up: the toolkit prepares itself on first use; the windows carry the
    // program icon; the settings file starts closed.
    host::SetProgramArguments(argc, argv);
    ui::LoadProgramIcon();
    ArchiveInit();
    // The hand-over: a new copy removes the one that started it.
    RemoveReplacedCopy(host::ProgramFile());
    // The update check: the platform's results are not examined, every failure flows into
    // the next step. It returns, or ends the process itself on the update path.
    net::Startup();
    AppData() = host::GetEnv("appdata");
    RunUpdateCheck();
    // The window: its fixed values, pictures and controls, then the loop until it ends.
    // SelectedFiles starts empty (its record is fresh).
    ui::Ui().defaultFolder = BuildDefaultFolder();
    ui::Ui().boldFont = ui::CreateBoldFont();
    ui::LoadPictures();
    ui::BuildMainWindow();
    OpenNamedFiles();
    ui::RunMainLoop();
    ProgramShutdown();
    return 0;
}

void ProgramShutdown() {
    ArchiveShutdown();
    CloseSettings();
    ui::ReleasePictures();
    if (net::IsStarted()) net::Cleanup();
    tk::CloseWindow(ui::PasswordDialog);
    tk::CloseWindow(ui::MainWindow);
    if (ui::Ui().boldFont) tk::FreeFont(ui::Ui().boldFont);
    ui::Ui().boldFont = 0;
    // Files: every operation closes what it opens; the engine's and the settings file's
    // were closed above.
}
