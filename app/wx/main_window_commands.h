#pragma once
// The main window's text column and its command plumbing: the main display,
// the input window under it, the input line that hands Enter, keypad
// walking, the wheel and shortcuts to the client's hooks, and the
// kesl_command_host through which the commands act on all of these.
//
// kesl_mw_command_host leaves the operations of pieces built later (channel
// window, automap sizes, popup buttons, the session's tagged-data handlers)
// to their defaults in kesl_command_host; those pieces override them here
// when they join the main window.

#include <memory>

#include "app/command_host.h"
#include "app/key_hooks.h"
#include "app/process_command.h"
#include "display/wx/command_line_input.h"

class kesl_mw;
class kesl_connection_commands;
class kesl_main_ansi_display;
class wxWindow;

// The client's input line: the four hooks go to the client's key hooks.
class tessel_command_line_editor : public kesl_command_line_input {
 public:
  tessel_command_line_editor(wxWindow* parent, const wxString& name, int history_size)
      : kesl_command_line_input(parent, wxID_ANY, name, history_size) {}

  void set_target(kesl_command_line_hooks* target) { target_ = target; }

  int wheel_scrolled(int notches) override { return target_ ? target_->wheel_scrolled(notches) : 0; }
  int command_entered(const char* text) override { return target_ ? target_->command_entered(text) : 0; }
  int walk(int code, bool repeated) override { return target_ ? target_->walk(code, repeated) : 0; }
  int on_key(const kesl_key_press& key) override { return target_ ? target_->on_key(key) : 0; }

 private:
  kesl_command_line_hooks* target_ = nullptr;
};

class kesl_mw_command_host : public kesl_command_host {
 public:
  kesl_mw_command_host(kesl_mw& window, kesl_main_ansi_display& display, kesl_input_window& input,
                       kesl_connection_commands& connection);
  ~kesl_mw_command_host() override;

  kesl_command_processor& processor() { return processor_; }
  kesl_key_hooks& key_hooks() { return key_hooks_; }

  void display_text(const char* text) override;
  void process_ansi_m_code(uint32_t value) override;
  void refresh_display() override;
  void follow_end() override;
  void lock_scroll() override;
  bool display_locked() const override;
  void scroll_up(int lines) override;
  void scroll_down(int lines) override;
  int visible_rows() const override;
  bool display_has_selection() const override;
  void clear_display_selection() override;
  void clear_display() override;
  void set_line_wrap(bool on) override;
  void suspend_updates() override;
  void resume_updates() override;
  void debug_fill() override;
  void parse_colorflash(const char* list) override;

  bool input_hidden() const override;
  void erase_input() override;
  bool input_has_selection() const override;
  void copy_input_selection() override;
  void paste_into_input() override;
  std::string input_history_text() const override;

  kesl_session_state session_state() const override;
  void system_shutdown_handler() override;
  const char* launcher_version() const override;
  const char* config_directory() const override;

 private:
  kesl_mw& window_;
  kesl_main_ansi_display& display_;
  kesl_input_window& input_;
  kesl_command_processor processor_;
  kesl_key_hooks key_hooks_;
};

// Gives the keyboard focus back to the input line after a click in a button
// or popup window inside the main window. False when the window belongs to
// another top-level window or is null.
bool transfer_focus_main(wxWindow* window);
