/*
 * Loads the program's embedded pictures and builds the main window: a quit button, the banner and
 * a tab panel whose "Packen" and "Entpacken" pages are filled right after their AddTab calls. The
 * image ids and the bold font id are kept in the shared UI state. LoadPictures must therefore run
 * before BuildMainWindow, whose banner and browse buttons take those ids. ReleasePictures frees
 * the images and zeroes the ids.
 */
#include "ui/main_window.h"

#include "platform/pictures.h"
#include "resources/resources.h"
#include "ui/controls.h"
#include "ui/texts.h"
#include "ui/ui_state.h"

namespace ui {

tk::FontId CreateBoldFont() {
    return tk::LoadFont("Arial", 12, true);
}

void LoadProgramIcon() {
    auto icon = resources::Icon();
    pictures::Picture picture;
    // When the icon cannot be decoded, the program icon is simply not set.
    if (pictures::DecodePng(icon.data, icon.size, picture, true))
        tk::SetProgramIcon(picture.width, picture.height, picture.pixels.data());
}

namespace {
tk::ImageId Decoded(bool ok, const pictures::Picture& picture) {
    // An id of 0 stands for no image; ReleasePictures tests for it before freeing.
    return ok ? tk::CreateImage(picture.width, picture.height, picture.pixels.data()) : 0;
}
} // namespace

void LoadPictures() {
    pictures::Picture banner, browse;
    auto png = resources::Banner();
    auto jpeg = resources::BrowsePicture();
    Ui().bannerImage = Decoded(pictures::DecodePng(png.data, png.size, banner, false), banner);
    Ui().browseImage = Decoded(pictures::DecodeJpeg(jpeg.data, jpeg.size, browse), browse);
}

void ReleasePictures() {
    if (Ui().bannerImage) tk::FreeImage(Ui().bannerImage);
    if (Ui().browseImage) tk::FreeImage(Ui().browseImage);
    // Zeroing the ids makes a second call free nothing.
    Ui().bannerImage = Ui().browseImage = 0;
}

void ApplyBoldFont(int id) {
    // With no bold font loaded (id 0), the control keeps its default font.
    if (Ui().boldFont) tk::SetFont(id, Ui().boldFont);
}

void BoldButton(int id, int x, int y, int w, int h, const char* text) {
    tk::CreateButton(id, x, y, w, h, text);
    ApplyBoldFont(id);
}

void Field(int id, int x, int y, int w, int h, bool masked) {
    tk::CreateTextField(id, x, y, w, h, "", masked);
    ApplyBoldFont(id);
    tk::SetBackground(id, FieldBackground);
}

namespace {

void BuildPackPage() {
    const tk::ImageId browse = Ui().browseImage;
    // Coordinates are in the page's client area: each field sits 10 pixels right of and 20 below
    // its group box's corner, and its browse button starts 10 pixels after the field (18 + 340 +
    // 10 = 368).
    Field(SourceField, 18, 38, 340, 30);
    tk::CreateImageButton(SourceBrowseButton, 368, 38, 30, 30, browse);
    tk::CreateGroupBox(SourceFrame, 8, 18, 400, 70, texts::SourceFrame);
    Field(ArchiveField, 18, 178, 340, 30);
    tk::CreateImageButton(ArchiveBrowseButton, 368, 178, 30, 30, browse);
    tk::CreateGroupBox(ArchiveFrame, 8, 158, 400, 70, texts::ArchiveFrame);
    tk::CreateCheckBox(ZipCheckBox, 18, 118, 50, 20, texts::ZipCheckBox);
    ApplyBoldFont(ZipCheckBox);
    tk::CreateGroupBox(FormatFrame, 8, 98, 400, 50, texts::FormatFrame);
    tk::CreateProgressBar(FileProgressBar, 18, 258, 370, 30, 0, 100);
    tk::CreateGroupBox(PackStatusFrame, 8, 238, 400, 110, texts::PackStatusFrame);
    BoldButton(PackButton, 418, 318, 80, 30, texts::PackButton);
    BoldButton(PasswordButton, 418, 148, 80, 40, texts::PasswordButton);
    // The range of 10 set here is replaced by PackRun with the number of files in its plan.
    tk::CreateProgressBar(TotalProgressBar, 18, 308, 370, 30, 0, 10);
    tk::CreateTextLabel(TotalLabel, 18, 288, 60, 20, texts::TotalLabel);
    tk::CreateTextLabel(CurrentFileLabel, 168, 288, 220, 20, texts::CurrentFileLabel);
}

void BuildUnpackPage() {
    const tk::ImageId browse = Ui().browseImage;
    Field(UnpackArchiveField, 18, 48, 340, 30);
    tk::CreateGroupBox(UnpackArchiveFrame, 8, 28, 400, 70, texts::UnpackArchiveFrame);
    tk::CreateImageButton(UnpackBrowseButton, 368, 48, 30, 30, browse);
    Field(DestinationField, 18, 128, 340, 30);
    tk::CreateGroupBox(DestinationFrame, 8, 108, 400, 70, texts::DestinationFrame);
    tk::CreateImageButton(DestinationBrowseButton, 368, 128, 30, 30, browse);
    tk::CreateProgressBar(UnpackProgressBar, 18, 208, 370, 30, 0, 100);
    tk::CreateGroupBox(UnpackStatusFrame, 8, 188, 400, 60, texts::UnpackStatusFrame);
    BoldButton(UnpackButton, 368, 308, 130, 40, texts::UnpackButton);
}

} // namespace

int BuildMainWindow() {
    if (!tk::OpenWindow(MainWindow, 108, 209, 748, 433, texts::MainTitle,
                        tk::StyleCaption | tk::StyleSystemMenu | tk::StyleMinimizeBox))
        return 0;
    BoldButton(QuitButton, 630, 392, 110, 40, texts::Quit);
    // Requested at 197 x 480; the control takes the banner's own 217 x 435.
    tk::CreateImageControl(BannerView, 0, 0, 197, 480, Ui().bannerImage);
    // The controls each Build function creates follow its AddTab call, so the order here gives the
    // "Packen" page index PackPage 0 and "Entpacken" UnpackPage 1.
    tk::CreateTabControl(TabPanel, 230, 10, 510, 380);
    tk::AddTab(TabPanel, texts::PackTab);
    BuildPackPage();
    tk::AddTab(TabPanel, texts::UnpackTab);
    BuildUnpackPage();
    tk::EndTabs();
    // Files and folders dragged from a file manager (ui/handed_files.h).
    tk::AcceptDrops(MainWindow);
    return 0;
}

} // namespace ui
