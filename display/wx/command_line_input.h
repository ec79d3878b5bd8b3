#pragma once
// The input line under the scrollback. kesl_command_line_input is the
// toolkit's multi-line edit control with the client's key handling on top
// (kesl_command_line_logic decides each key; this class only translates the
// toolkit's events and applies the outcome): histories, hidden input for
// passwords, 7-bit clipboard paste and keypad walking. Subclasses give the
// four hooks (wheel_scrolled, command_entered, walk, on_key) their meaning;
// here they handle nothing.
//
// kesl_input_window frames the edit control and can flash its frame.

#include <string>

#include <wx/textctrl.h>

#include "display/command_keys.h"
#include "display/line_editor.h"
#include "widgets/color.h"
#include "widgets/wx/embedded_window.h"

class wxKeyEvent;
class wxMouseEvent;
class wxClipboardTextEvent;
class wxContextMenuEvent;
struct tick_timer;

class kesl_command_line_input : public wxTextCtrl, public kesl_line_editor, public kesl_command_line_hooks {
 public:
  // What a screen reader calls the field.
  static constexpr const char* accessible_label = "Command input";

  kesl_command_line_input(wxWindow* parent, wxWindowID id, const wxString& name, int history_size);
  ~kesl_command_line_input() override = default;

  void set_history(const char* name) { logic_.set_history(name); }
  kesl_command_history_set& histories() { return logic_.histories(); }
  void clear_input();
  bool is_empty() const { return kesl_command_line_logic::is_empty(*this); }
  bool is_recording_history() const { return logic_.is_recording_history(); }
  void set_hidden_input();
  void set_normal_input();
  bool hidden_input() const { return logic_.hidden_input(); }
  void set_input_font(const wxFont& font);
  void set_select_last_command(bool on) { logic_.set_select_last_command(on); }
  void set_keypad_walking(bool on) { logic_.set_keypad_walking(on); }
  bool key_is_down() const { return logic_.key_is_down(); }

  void history_up() { logic_.history_up(*this); }
  void history_down() { logic_.history_down(*this); }
  void submit() { logic_.submit(*this, *this); }
  // Puts the clipboard's text, cleaned to 7 bits, in place of the selection.
  void manual_clipboard_paste();
  // Copies the selected text (never in hidden mode) and removes the selection,
  // leaving the caret where it was. False when nothing was copied.
  bool copy_selection();
  // The history list of the current history.
  std::string list_history() const { return logic_.histories().list_text(); }

  // The toolkit's events, also called directly by tests.
  void handle_key_down(wxKeyEvent& event);
  void handle_key_up(wxKeyEvent& event);
  void handle_wheel(wxMouseEvent& event);
  // Left and right clicks and drags; while input is hidden they only take
  // the focus (no selection, no native context menu).
  void handle_mouse_selection(wxMouseEvent& event);

  // kesl_line_editor over the edit control.
  std::wstring text() const override;
  void set_text(const std::wstring& text) override;
  long caret() const override;
  void set_caret(long position) override;
  bool selection(long* from, long* to) const override;
  void select_all() override;
  void insert(const std::wstring& text) override;
  void apply_normal_style() override;
  void apply_hidden_style() override;

  static kesl_key_press translate_key(const wxKeyEvent& event);

 private:
  void on_paste(wxClipboardTextEvent& event);
  void on_copy_or_cut(wxClipboardTextEvent& event);
  void on_context_menu(wxContextMenuEvent& event);
  void apply_style(const kesl_color& foreground, const kesl_color& background);

  kesl_command_line_logic logic_;
  kesl_color text_color_{255, 255, 255};
  kesl_color background_color_{0, 0, 0};
  wxFont font_;
};

class kesl_input_window : public kesl_embedded_window {
 public:
  static constexpr int history_size = 100;
  static constexpr int flash_fires = 20;
  static constexpr int flash_period_ms = 200;

  // `editor` builds the edit control (a subclass with the client's hooks);
  // by default a plain kesl_command_line_input.
  kesl_input_window(wxWindow* parent, wxWindowID id, const wxString& name,
                    kesl_command_line_input* (*make_editor)(wxWindow* parent, const wxString& name,
                                                            int history_size) = nullptr);
  ~kesl_input_window() override;

  kesl_command_line_input* editor() const { return editor_; }

  void resized(bool size_changed) override;
  void render(kesl_bitmap& bitmap) override;
  void text_font_changed() override;

  // Flashes the frame white and black for four seconds.
  void start_flash();
  int flash_state() const { return flash_state_; }

 private:
  static void on_flash_tick(void* self, tick_timer* timer);

  kesl_command_line_input* editor_ = nullptr;
  tick_timer* flash_timer_ = nullptr;
  int flash_state_ = 0;  // 0 off, 1 white, 2 black
};
