#pragma once
// The main window. It creates the client's parts and hands each its ports;
// what happens is decided by those parts. Its main-loop timer runs the
// client: every 20 ms one pass of the main loop, then the work deferred to a
// tick (text composed elsewhere, a browser to open, an unfinished line, a
// relayout) and the exit countdown. A second timer records geometry and
// saves the character's settings every five minutes.
//
// Building the window connects nothing: start-up calls start() once it has
// finished, which starts the registered features and makes the first
// connection.

#include <memory>

#include <wx/timer.h>

#include "app/component_list.h"
#include "app/window_layout.h"
#include "app/deferred_text.h"
#include "app/exit_countdown.h"
#include "app/process_command.h"
#include "app/unfinished_line_watch.h"
#include "session/session_state.h"
#include "widgets/wx/kesl_frame.h"

class kesl_main_ansi_display;
class kesl_input_window;
class kesl_mw_commands;
struct kesl_command_ports;
class kesl_game_session;
class kesl_game_connection_commands;
class kesl_mw_session_ports;
class kesl_mw_settings_view;
class kesl_mw_audio;
class kesl_mw_soundpack_updater;
class kesl_mw_flood_report;
class kesl_mw_catch_up_passes;
class kesl_soundpack;
class kesl_mw_status_widgets;
class kesl_mw_automap;
class kesl_mw_menus;
class kesl_mw_confirmations;
class kesl_connection_commands;
class game_connection;
class kesl_mw_buttons;
class kesl_mw_popups;
class kesl_mw_channels;
class kesl_mw_speech;

class kesl_mw : public kesl_frame {
 public:
  static constexpr int main_loop_timer_id = 114;
  static constexpr int save_timer_id = 115;
  static constexpr int main_loop_interval_ms = 20;
  static constexpr int save_interval_ms = 300000;
  static constexpr int start_width = 984;
  static constexpr int start_height = 728;

  kesl_mw(const wxString& title, const wxPoint& position, const wxSize& size);
  ~kesl_mw() override;

  // Once start-up has finished: the features start and the first connection
  // is made. Runs once.
  void start();

  // Every orderly exit goes through here: the window closes 19 ticks later.
  void system_shutdown_handler();
  // Lays the window out again when its client size really changed.
  void notify_of_resize();
  // Lays the window out and repaints it now.
  void layout_now();
  // Text to show in the main display at the next tick.
  void append_deferred_text(const char* text);
  // Asks for a relayout at the next tick.
  void request_relayout() { relayout_pending_ = true; }
  // Gives the keyboard focus back to the input window at the next tick.
  static void request_focus_return();

  kesl_session_state session_state() const;

  // Runs a line of text: echo, the client's own commands, or the server.
  // Text that a server message supplied must say so through `origin`.
  void process_command(const char* text, bool echo, kesl_command_origin origin = kesl_command_origin::player);
  kesl_main_ansi_display* main_display() const { return main_display_; }
  kesl_input_window* input_window() const { return input_window_; }
  // What the client commands act on; the menus show the keyboard list and
  // the version screen through it (app/text_screens.h).
  const kesl_command_ports* command_ports() const;
  // The status bar, status display and group display.
  kesl_mw_status_widgets* status_widgets() const { return status_widgets_.get(); }
  // The map, docked or floating.
  kesl_mw_automap* automap() const { return automap_.get(); }
  // The direction, function-key and hint buttons, and the popup windows.
  kesl_mw_buttons* buttons() const { return buttons_.get(); }
  kesl_mw_popups* popups() const { return popups_.get(); }
  // The tabbed channel window above the main display.
  kesl_mw_channels* channels() const { return channels_.get(); }
  // What the pure layout is given: client size, settings, widgets built so far.
  kesl_layout::input layout_input() const;
  // Where a feature registers for start, geometry and stop.
  kesl_component_list& components() { return components_; }
  // Sound effects, music and the audio output.
  kesl_mw_audio& audio() const { return *audio_; }
  // The sounds and music the server asks for.
  kesl_soundpack& soundpack();
  // Speech output, the review cursor and the find line.
  kesl_mw_speech& speech() const { return *speech_; }

  // The menu bar and its marks; the five confirmations before leaving.
  kesl_mw_menus* menus() const { return menus_.get(); }
  kesl_mw_confirmations* confirmations() const { return confirmations_.get(); }
  // Every menu mark from its setting again, and the map size items greyed
  // or enabled with the automap. Call it after changing what an item shows
  // other than through the configuration manager's setters.
  void update_map_menu_and_tooltips();
  // The game session, its connection and what the client commands see of it.
  kesl_game_session& session() const { return *session_; }
  game_connection& connection();
  kesl_connection_commands* connection_commands() const;

  bool construction_finished() const;
  bool relayout_pending() const { return relayout_pending_; }
  const kesl_deferred_text& deferred_text() const { return deferred_text_; }
  kesl_exit_countdown& exit_countdown() { return exit_countdown_; }
  wxTimer& main_loop_timer() { return main_loop_timer_; }
  wxTimer& save_timer() { return save_timer_; }

 private:
  // The main display and the input window under it (main_window_commands.cpp).
  void create_text_windows();
  // The status bar, status display and group display, after the text windows
  // so that the embedded group display lies above the main display.
  void create_status_widgets();
  // The game buttons and the popup windows (mw_game_buttons.cpp).
  void create_buttons_and_popups();
  void start_timers();
  // The menu bar and the confirmations (kesl_mw_hooks.cpp).
  void build_menus();
  void connect_to_game_server();
  // Speech and its view of the session (mw_speech.cpp).
  void create_speech();
  // The one way the window goes: features record their geometry and stop,
  // the character's settings are saved, and the window is destroyed.
  void shut_down();

  void OnTimer(wxTimerEvent& event);
  void OnSaveTimer(wxTimerEvent& event);
  void OnClose(wxCloseEvent& event);
  void on_set_focus(wxFocusEvent& event);
  void on_activate(wxActivateEvent& event);
  void on_size(wxSizeEvent& event);
  void got_focus();
  void open_pending_browser();
  void focus_input_window();
  void show_deferred_text(const char* text);
  void layout_window();
  void save_character_config();
  void verify_program_exit();
  // Text after the main display's last line feed (kesl_mw_hooks.cpp).
  bool main_display_has_unfinished_line();
  void show_unfinished_line();

  wxTimer main_loop_timer_;
  wxTimer save_timer_;
  kesl_deferred_text deferred_text_;
  int last_client_width_ = -1;
  int last_client_height_ = -1;
  bool relayout_pending_ = false;
  bool started_ = false;
  kesl_exit_countdown exit_countdown_;
  kesl_unfinished_line_watch unfinished_line_;
  kesl_component_list components_;
  kesl_main_ansi_display* main_display_ = nullptr;
  kesl_input_window* input_window_ = nullptr;
  std::unique_ptr<kesl_mw_settings_view> settings_view_;
  // Before the session's ports: the session plays through it to its end.
  std::unique_ptr<kesl_mw_audio> audio_;
  // Before the session's ports and the commands, which speak through it.
  std::unique_ptr<kesl_mw_speech> speech_;
  std::unique_ptr<kesl_mw_status_widgets> status_widgets_;
  std::unique_ptr<kesl_mw_automap> automap_;
  std::unique_ptr<kesl_mw_buttons> buttons_;
  std::unique_ptr<kesl_mw_popups> popups_;
  // Before the session's ports, which hand it to the session and the commands.
  std::unique_ptr<kesl_mw_channels> channels_;
  std::unique_ptr<kesl_mw_session_ports> session_ports_;
  std::unique_ptr<kesl_game_session> session_;
  std::unique_ptr<kesl_game_connection_commands> connection_commands_;
  std::unique_ptr<kesl_mw_commands> commands_;
  std::unique_ptr<kesl_mw_soundpack_updater> soundpack_updater_;
  std::unique_ptr<kesl_mw_confirmations> confirmations_;
  std::unique_ptr<kesl_mw_menus> menus_;
  std::unique_ptr<kesl_mw_flood_report> flood_report_;
  std::unique_ptr<kesl_mw_catch_up_passes> catch_up_passes_;
};

// The main window while it exists, else nullptr.
kesl_mw* kesl_main_window();
