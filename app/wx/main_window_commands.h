#pragma once
// The main window's text column and its command plumbing: the main display,
// the input window under it, the input line that hands Enter, keypad
// walking, the wheel and shortcuts to the client's hooks, and the ports
// through which the commands act on all of these (app/command_ports.h).
// Features built later (channel window, automap sizes, popup buttons) fill
// their slots in the session's ports, and the commands reach them there.

#include <memory>

#include "app/command_ports.h"
#include "app/key_hooks.h"
#include "app/process_command.h"
#include "display/wx/command_line_input.h"

class kesl_mw;
class kesl_mw_session_ports;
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

// The client's commands and keys, wired to the main window: they share the
// main display, the input line and the feature ports with the game session,
// and reach the window itself through a port of their own.
class kesl_mw_commands {
 public:
  kesl_mw_commands(kesl_mw& window, kesl_mw_session_ports& session_ports, kesl_input_window& input,
                   kesl_connection_commands& connection);
  ~kesl_mw_commands();
  kesl_mw_commands(const kesl_mw_commands&) = delete;
  kesl_mw_commands& operator=(const kesl_mw_commands&) = delete;

  const kesl_command_ports& ports() const { return ports_; }
  kesl_command_processor& processor() { return processor_; }
  kesl_key_hooks& key_hooks() { return key_hooks_; }

 private:
  class window_view;

  kesl_input_window& input_;
  std::unique_ptr<window_view> window_;
  kesl_command_ports ports_;
  kesl_command_processor processor_;
  kesl_key_hooks key_hooks_;
};

// Gives the keyboard focus back to the input line after a click in a button
// or popup window inside the main window. False when the window belongs to
// another top-level window or is null.
bool transfer_focus_main(wxWindow* window);
