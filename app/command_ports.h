#pragma once
// The ports through which the client's own commands and keyboard shortcuts
// act: the main display, the input line, the window, and the features a key
// reaches (channel view, automap, popups). The input line and the feature
// ports are the game session's own (session/session_ports.h), so a feature
// implements one port for both. Every slot does nothing by default.
//
// These replace the one large command-host interface:
//   display_text ... parse_colorflash, scrolling, selection -> kesl_main_display_port
//   input_hidden, erase, selection, paste, history text    -> kesl_input_line_port
//   session_state, shutdown, versions, config directory    -> kesl_command_window_port
//   channel tabs                                            -> kesl_channel_view_port
//   automap_smaller, automap_larger                         -> kesl_automap_view_port
//   toggle_popup_button                                     -> kesl_popups_port
//   process_tagged_data                                     -> kesl_command_window_port
//
// The connection the commands use is not part of it: the window hands the
// game session's connection to kesl_command_processor. A setting the
// commands change reaches the widgets through TesselConfig's subscribers.

#include <string>

#include "display/review_cursor.h"
#include "session/session_ports.h"
#include "session/session_state.h"

// The main display as commands and keys drive it: the text display the
// session writes to, with scrolling, selection and wrapping.
class kesl_main_display_port : public kesl_session_text_display {
 public:
  virtual void lock_scroll() {}
  // Scroll lock is on: the display does not follow new text.
  virtual bool locked() const { return false; }
  virtual void scroll_up(int /*lines*/) {}
  virtual void scroll_down(int /*lines*/) {}
  virtual int visible_rows() const { return 0; }
  virtual bool has_selection() const { return false; }
  // Removes the selection and repaints.
  virtual void clear_selection() {}
  virtual void set_line_wrap(bool /*on*/) {}
  // Fills the display with test lines.
  virtual void debug_fill() {}
  // Text after the last line feed is waiting (a prompt).
  virtual bool has_unfinished_line() const { return false; }
};

// The main window as the commands see it.
class kesl_command_window_port {
 public:
  virtual ~kesl_command_window_port() = default;
  virtual kesl_session_state session_state() const { return kesl_session_state::not_logged_in; }
  // Every orderly exit of the client.
  virtual void system_shutdown_handler() {}
  // Null or empty: started without a launcher.
  virtual const char* launcher_version() const { return nullptr; }
  virtual const char* config_directory() const { return nullptr; }
  // Tagged data the player typed ("//icons"); nothing handles it yet, so the
  // default logs a warning.
  virtual void process_tagged_data(const char* tag, const char* data);
};

// Reading the scrollback: the find line, the review cursor, and what a
// command the player sends does to the speech still queued.
class kesl_reading_port {
 public:
  virtual ~kesl_reading_port() = default;
  // Opens the find line over the main display; a non-empty text is searched
  // at once. `typed_line` is the command that asked for it, as the player
  // typed it, or empty: the search starts above that command's echo.
  virtual void open_find(const std::string& /*text*/, const std::string& /*typed_line*/) {}
  virtual void review(kesl_review_move /*move*/) {}
  virtual void command_typed() {}
  // The player switched speech on or off by command or key (also when it was
  // on already: a service that went away is tried again).
  virtual void speech_switched(bool /*on*/) {}
};

// One slot per port; a slot left alone does nothing.
struct kesl_command_ports {
  kesl_command_ports();

  kesl_main_display_port* display;
  kesl_input_line_port* input;
  kesl_command_window_port* window;
  kesl_channel_view_port* channels;
  kesl_automap_view_port* automap;
  kesl_popups_port* popups;
  kesl_reading_port* reading;
};
