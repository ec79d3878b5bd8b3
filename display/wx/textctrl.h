#pragma once
// The scrolling, wrapping, coloured text view under every text window of the
// client: the main scrollback, the channel tabs and popup text. It draws the
// text model's rows itself with the shared text font, keeps a vertical scroll
// bar beside them, selects with the mouse (copying each selection to the
// clipboard as it is made, and scrolling while the pointer is held above or
// below), opens web addresses that are clicked, and animates background
// colour flashes. It knows nothing of escape codes: the ANSI display feeds it
// plain text with the colours set beforehand.

#include <functional>
#include <string>

#include "display/text_model.h"
#include "widgets/color.h"
#include "widgets/wx/embedded_window.h"

class wxScrollBar;
class wxScrollEvent;
class wxMouseEvent;
class wxMouseCaptureLostEvent;
struct tick_timer;

class kesl_textctrl : public kesl_embedded_window {
 public:
  static constexpr int wheel_lines = 3;
  static constexpr int drag_tick_ms = 60;

  kesl_textctrl(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);
  ~kesl_textctrl() override;

  // ---- text ----
  void append_text(const char* text);
  void append_text(const char* text, size_t length);
  // Text went into the model directly (a display's block): the scroll bar
  // and the screen catch up, as after append_text().
  void text_appended();
  void set_text_colors(const kesl_color& foreground, const kesl_color& background);
  void clear_text();
  void rewrap();
  void set_line_wrap(bool on);

  // ---- scrolling ----
  void set_scrollbar_shown(bool on);
  bool is_scrollbar_shown() const { return model_.scrollbar_shown(); }
  bool is_following() const { return model_.is_following(); }
  bool has_selection() const { return model_.selection_active(); }
  void set_lock_disabled(bool on) { model_.set_lock_disabled(on); }
  void scroll_lines(int delta);
  void scroll_up(int lines);
  void scroll_down(int lines);
  void page_up();
  void page_down();
  void follow_end();
  void lock_scroll();
  // Locks the view with that byte of a source line in the middle of it.
  void lock_on_source(size_t line, size_t offset);
  // Shows the newest line without changing the scroll state.
  void show_end();
  // Brings the scroll bar in line with the text now rather than on the next
  // pass of the event loop.
  void update_scroll_bar() { update_scrollbar(); }
  // A hidden control leaves its bar alone until it is shown again.
  bool Show(bool show = true) override;
  int visible_rows() const { return model_.visible_rows(); }

  // ---- colours and frame ----
  void parse_colorflash(const char* text);
  static kesl_color GetColorFromHexString(const char* text) { return ::GetColorFromHexString(text); }
  void set_border(const kesl_textctrl_frame& record);
  void clear_border();
  void set_frame_enabled(bool on);
  void set_frame_only_when_locked(bool on);
  // Reads the shared text font again: widths, line height, rewrap.
  void font_changed();

  // ---- web addresses ----
  // One switch for every text control (the url_hotlinking setting).
  static void set_url_linking(bool on);
  static bool url_linking();
  // Who opens clicked addresses when no subclass does (the main window's
  // deferred browser request).
  void set_url_handler(std::function<void(const char* url)> handler) { url_handler_ = std::move(handler); }

  // ---- window ----
  void resized(bool size_changed) override;
  void render(kesl_bitmap& bitmap) override;
  void text_font_changed() override { font_changed(); }
  // The background changed: repaint unless a custom frame paints its own.
  void repaint_requested() override;

  // Hooks for subclasses; the base versions only log.
  virtual void handle_url_click(const char* url);
  virtual void handle_middle_mouse_click();
  virtual void notify_scroll_lock_change();

  kesl_text_model& model() { return model_; }
  const kesl_text_model& model() const { return model_; }
  wxScrollBar* scroll_bar() const { return scroll_bar_; }
  // One event through the mouse handler (the toolkit's events come here).
  void handle_mouse(wxMouseEvent& event);
  void copy_selection_to_clipboard();

 private:
  void on_scroll(wxScrollEvent& event);
  void on_capture_lost(wxMouseCaptureLostEvent& event);
  static void on_drag_tick(void* self, tick_timer* timer);
  static void on_flash_tick(void* self, tick_timer* timer);
  bool url_clicked_on(const kesl_text_point& at);
  void after_state_change(bool changed);
  void update_scrollbar();
  void schedule_scrollbar_update();
  void finish_selection_event();
  int scrollbar_width() const;
  void place_scrollbar();

  kesl_text_model model_;
  wxScrollBar* scroll_bar_ = nullptr;
  tick_timer* drag_timer_ = nullptr;
  tick_timer* flash_timer_ = nullptr;
  std::function<void(const char*)> url_handler_;
  int drag_speed_ = 0;
  bool captured_ = false;
  bool ignore_next_left_release_ = false;
  bool scrollbar_update_pending_ = false;
};
