#pragma once
// The FLTK widgets that stand for the program's controls. Internal to the backend.
#include "platform/posix/fltk/backend.h"

#include "platform/event_queue.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Tabs.H>
#include <FL/fl_draw.H>

#include <memory>
#include <string>

namespace tk::fltk {

class ProgramWindow : public Fl_Double_Window {
  public:
    ProgramWindow(int number, int x, int y, int w, int h)
        : Fl_Double_Window(x, y, w, h), number_(number) {
        callback(OnClose, this);
    }
    int number() const { return number_; }
    // A drop's data arrives as a paste to the window, which the event pump made the drop's
    // receiver (event_pump.cpp).
    int handle(int event) override {
        if (event == FL_PASTE && S().dropWindows.count(number_)) {
            ReportDrop(number_, Fl::event_text(), Fl::event_length());
            return 1;
        }
        return Fl_Double_Window::handle(event);
    }

  private:
    // A close request (close box, Alt+F4, the window manager) only makes an event; the
    // window stays. FLTK also treats Escape as a close request, which the program's
    // windows do not know.
    static void OnClose(Fl_Widget*, void* self) {
        if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
        events::Post(
            events::Event{CloseEvent, static_cast<ProgramWindow*>(self)->number_, 0, SubtypeNone});
    }
    int number_;
};

// A tab control that keeps the keyboard focus itself (its selected tab shows it), so that
// it has its place in the Tab order and Left and Right switch the pages; FLTK's own hands
// the focus on to the page.
class ProgramTabs : public Fl_Tabs {
  public:
    ProgramTabs(int x, int y, int w, int h) : Fl_Tabs(x, y, w, h) {}
    int handle(int event) override {
        if (event == FL_FOCUS || event == FL_UNFOCUS) {
            redraw_tabs();
            return event == FL_FOCUS ? 1 : 0;
        }
        return Fl_Tabs::handle(event);
    }
};

inline void ReportClick(Fl_Widget*, void* data) {
    auto* who = static_cast<Identity*>(data);
    Report(who->window, who->id, SubtypeClick);
}

// A text field: reports every change of its text and every gain and loss of focus.
template <class Base> class Field : public Base {
  public:
    Field(int x, int y, int w, int h, Identity who) : Base(x, y, w, h), who_(who) {
        this->box(FL_DOWN_BOX);
        this->when(FL_WHEN_CHANGED);
        this->callback(OnChange, &who_);
    }
    int handle(int event) override {
        int result = Base::handle(event);
        if (event == FL_FOCUS) Report(who_.window, who_.id, SubtypeFocus);
        if (event == FL_UNFOCUS) Report(who_.window, who_.id, SubtypeLostFocus);
        return result;
    }

  private:
    static void OnChange(Fl_Widget*, void* data) {
        auto* who = static_cast<Identity*>(data);
        Report(who->window, who->id, SubtypeChange);
    }
    Identity who_;
};

// A push button showing a picture centred, one pixel right and down while pressed,
// greyed when disabled.
class PictureButton : public Fl_Button {
  public:
    PictureButton(int x, int y, int w, int h) : Fl_Button(x, y, w, h) {}
    void picture(Fl_RGB_Image* image) {
        picture_ = image;
        greyed_.reset();
        if (image) {
            greyed_.reset(static_cast<Fl_RGB_Image*>(image->copy()));
            greyed_->inactive();
        }
        redraw();
    }

  protected:
    void draw() override {
        draw_box(value() ? down_box() : box(), color());
        Fl_RGB_Image* image = active_r() ? picture_ : greyed_.get();
        if (image) {
            int shift = value() ? 1 : 0;
            image->draw(x() + (w() - image->w()) / 2 + shift, y() + (h() - image->h()) / 2 + shift);
        }
        draw_focus();
    }

  private:
    Fl_RGB_Image* picture_ = nullptr;
    std::unique_ptr<Fl_RGB_Image> greyed_;
};

// A frame with its caption in the top border. Draws no background, so the controls it
// surrounds stay visible whatever the order of creation.
class GroupFrame : public Fl_Box {
  public:
    GroupFrame(int x, int y, int w, int h) : Fl_Box(x, y, w, h) { box(FL_NO_BOX); }
    void caption(const std::string& utf8) {
        caption_ = utf8;
        redraw();
    }
    const std::string& caption() const { return caption_; }

  protected:
    void draw() override {
        fl_font(labelfont(), labelsize());
        int half = fl_height() / 2;
        fl_draw_box(FL_ENGRAVED_FRAME, x(), y() + half, w(), h() - half, color());
        if (caption_.empty()) return;
        int width = int(fl_width(caption_.c_str()));
        fl_color(parent() ? parent()->color() : color());
        fl_rectf(x() + 6, y(), width + 4, fl_height());
        fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
        fl_draw(caption_.c_str(), x() + 8, y() + fl_height() - fl_descent());
    }

  private:
    std::string caption_;
};

// A line of text, left-aligned, no border. Drawn as plain text: FLTK's label drawing
// would read "@" as the start of a symbol, and a file name may begin with one.
class TextLine : public Fl_Box {
  public:
    TextLine(int x, int y, int w, int h) : Fl_Box(x, y, w, h) { box(FL_NO_BOX); }
    void line(const std::string& utf8) {
        line_ = utf8;
        redraw();
    }
    const std::string& line() const { return line_; }

  protected:
    void draw() override {
        fl_push_clip(x(), y(), w(), h());
        fl_color(parent() ? parent()->color() : color());
        fl_rectf(x(), y(), w(), h());
        fl_font(labelfont(), labelsize());
        fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
        fl_draw(line_.c_str(), x(), y() + (h() + fl_height()) / 2 - fl_descent());
        fl_pop_clip();
    }

  private:
    std::string line_;
};

// Shows a picture at its own size and reports clicks.
class PictureView : public Fl_Box {
  public:
    PictureView(int x, int y, int w, int h, Identity who) : Fl_Box(x, y, w, h), who_(who) {
        box(FL_NO_BOX);
        align(FL_ALIGN_INSIDE | FL_ALIGN_TOP_LEFT);
    }
    int handle(int event) override {
        if (event == FL_PUSH) {
            Report(who_.window, who_.id, SubtypeClick);
            return 1;
        }
        return Fl_Box::handle(event);
    }

  protected:
    // Drawn at the corner itself: FLTK's label drawing would inset it by 3 pixels.
    void draw() override {
        if (image()) image()->draw(x(), y());
    }

  private:
    Identity who_;
};

} // namespace tk::fltk
