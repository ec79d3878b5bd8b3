#pragma once
// The ANSI display windows: a text control that shows game text with ANSI
// codes and channel text with tilde codes in colour, and keeps the render
// list it can replay after a suspension and save as a log (all of which
// lives in kesl_ansi_text). tessel_ansi_window connects a display to the
// main window (clicked addresses, middle-click paste, the scroll-lock light);
// kesl_main_ansi_display is the main scrollback, which also makes room for
// the docked automap and group display when it is resized.

#include <functional>

#include "display/ansi_text.h"
#include "display/wx/textctrl.h"

class kesl_ansi_display : public kesl_textctrl, public kesl_ansi_text {
 public:
  // White normal text on black; the frame is drawn at all times.
  kesl_ansi_display(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize);
  ~kesl_ansi_display() override = default;

  // Fills the view with 20,000 lines of random words in random colours
  // (straight to the view, not the render list) and logs memory figures.
  void debug_fill();

 protected:
  void output_text(const char* text) override { append_text(text); }
  void output_text(const char* text, size_t length) override { append_text(text, length); }
  void output_colors(const kesl_color& foreground, const kesl_color& background) override {
    set_text_colors(foreground, background);
  }
  void output_clear() override { clear_text(); }
  void output_show_end() override { show_end(); }
  int output_visible_rows() const override { return visible_rows(); }
  kesl_text_model* output_model() override { return &model(); }
  void output_text_added() override { text_appended(); }
  bool line_hook_in_use() const override { return false; }
};

// What a display of the main window asks of the rest of the client. Unset
// hooks fall back to the text control's own behaviour.
struct tessel_ansi_window_hooks {
  // The main window's open_url (opens the address on a later tick).
  std::function<void(const char* url)> open_url;
  // The command line pastes the clipboard (middle click).
  std::function<void()> paste_clipboard;
  // The scroll lock changed: the status bar, which shows it, repaints.
  std::function<void()> scroll_lock_changed;
};

class tessel_ansi_window : public kesl_ansi_display {
 public:
  tessel_ansi_window(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize)
      : kesl_ansi_display(parent, id, position, size) {}

  void set_hooks(tessel_ansi_window_hooks hooks) { hooks_ = std::move(hooks); }

  void handle_url_click(const char* url) override;
  void handle_middle_mouse_click() override;
  void notify_scroll_lock_change() override;

 private:
  tessel_ansi_window_hooks hooks_;
};

class kesl_main_ansi_display : public tessel_ansi_window {
 public:
  kesl_main_ansi_display(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                         const wxSize& size = wxDefaultSize)
      : tessel_ansi_window(parent, id, position, size) {}

  // Places the docked automap and group display inside the text area; run
  // after every resize of the display.
  void set_docked_layout(std::function<void()> layout) { docked_layout_ = std::move(layout); }

  void resized(bool size_changed) override;

  // Hears each completed line of text, without its line feed (speech).
  void set_line_listener(std::function<void(const char* line)> listener) { line_listener_ = std::move(listener); }
  void line_completed(const char* line) override {
    if (line_listener_) line_listener_(line);
  }
  bool line_hook_in_use() const override { return static_cast<bool>(line_listener_); }

 private:
  std::function<void()> docked_layout_;
  std::function<void(const char*)> line_listener_;
};
