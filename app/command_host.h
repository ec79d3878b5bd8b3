#pragma once
// Everything the client commands and keyboard shortcuts act on, as one
// interface: the main display, the input line and the main window. The main
// window implements it; tests record the calls.
//
// The operations in the last group belong to pieces of the client that are
// built later (channel window, automap, popup buttons, tagged-data handlers).
// Their default bodies stand in until those pieces fill them in: a missing
// channel window always follows its end, the tagged-data handler has no
// entries and logs its warning, the rest do nothing.
//
// The connection the commands use is not part of it: the window hands the
// game session's connection to kesl_command_processor. A setting the
// commands change reaches the widgets through TesselConfig's subscribers.

#include <cstdint>
#include <string>

#include "session/session_state.h"

class kesl_command_host {
 public:
  virtual ~kesl_command_host() = default;

  // ---- main display ----
  virtual void display_text(const char* text) = 0;
  // One SGR value, its decimal digits read as hexadecimal (bold 0x1, bold
  // off 0x22, yellow 0x33, white 0x37).
  virtual void process_ansi_m_code(uint32_t value) = 0;
  virtual void refresh_display() = 0;
  virtual void follow_end() = 0;
  virtual void lock_scroll() = 0;
  virtual bool display_locked() const = 0;
  virtual void scroll_up(int lines) = 0;
  virtual void scroll_down(int lines) = 0;
  virtual int visible_rows() const = 0;
  virtual bool display_has_selection() const = 0;
  virtual void clear_display_selection() = 0;
  virtual void clear_display() = 0;
  virtual void set_line_wrap(bool on) = 0;
  virtual void suspend_updates() = 0;
  virtual void resume_updates() = 0;
  virtual void debug_fill() = 0;
  virtual void parse_colorflash(const char* list) = 0;

  // ---- input line ----
  virtual bool input_hidden() const = 0;
  virtual void erase_input() = 0;
  virtual bool input_has_selection() const = 0;
  // Copies the selected text (never in hidden mode) and removes the selection.
  virtual void copy_input_selection() = 0;
  virtual void paste_into_input() = 0;
  // The history list of the current history (see kesl_command_history_set).
  virtual std::string input_history_text() const = 0;

  // ---- main window ----
  virtual kesl_session_state session_state() const = 0;
  virtual void system_shutdown_handler() = 0;
  virtual const char* launcher_version() const = 0;
  virtual const char* config_directory() const = 0;

  // ---- pieces built later ----
  virtual void clear_channel_tabs() {}
  virtual bool channel_tab_following() const { return true; }
  virtual void channel_tab_follow_end() {}
  virtual void clear_channel_tab_selection() {}
  virtual void automap_smaller() {}
  virtual void automap_larger() {}
  virtual void toggle_popup_button(int number) { (void)number; }
  virtual void process_tagged_data(const char* tag, const char* data);
};
