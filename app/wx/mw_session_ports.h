#pragma once
// The main window's side of the game session: the ports of the features the
// window has so far (the main display, the input line, the window itself).
// The commands and keys share the main display and input line ports.
// Every other slot of the session's ports keeps its do-nothing default until
// its feature is built.

#include <functional>
#include <memory>

#include "app/command_ports.h"
#include "session/session_ports.h"

class kesl_mw;
class kesl_main_ansi_display;
class kesl_input_window;
class kesl_mw_channels;

class kesl_mw_session_ports {
 public:
  kesl_mw_session_ports(kesl_mw& window, kesl_main_ansi_display& display, kesl_input_window& input);
  ~kesl_mw_session_ports();
  kesl_mw_session_ports(const kesl_mw_session_ports&) = delete;
  kesl_mw_session_ports& operator=(const kesl_mw_session_ports&) = delete;

  // Fills the audio slot. Before the session is made.
  void use_audio(kesl_audio_port& audio);
  // The automap's port and its flash; before the session and the commands
  // take the ports. The map menu items follow through the window's
  // update_map_menu_and_tooltips.
  void set_automap(kesl_automap_view_port& automap, std::function<void()> flash_automap);

  // The ports, valid while this object lives.
  const kesl_session_ports& ports() const { return ports_; }
  // The same main display, as the commands and keys drive it.
  kesl_main_display_port& main_display();

  // Speech: the session's announcements and the commands' reading port;
  // before the session and the commands take the ports.
  void use_speech(kesl_announcements_port& announcements, kesl_reading_port& reading);
  kesl_reading_port* reading() const { return reading_; }

  // The status widgets' ports and their flash; before the session takes the ports.
  void set_status_views(kesl_status_view_port& status, kesl_group_view_port& group,
                        std::function<void()> flash_status_display);
  // The game buttons and their flash; before the session takes the ports.
  void use_buttons(kesl_buttons_port& buttons, std::function<void()> flash_hint_buttons);
  // The popups, the lookup of their displays and the buttons' flash; before
  // the session and the commands take the ports.
  void use_popups(kesl_popups_port& popups, kesl_text_displays_port& popup_displays,
                  std::function<void()> flash_popup_buttons);
  // The channel window's port; its tabs join the received-text flags.
  void use_channels(kesl_mw_channels& channels);

 private:
  class main_display_view;
  class displays;
  class input_line;
  class window_effects;

  std::unique_ptr<main_display_view> main_view_;
  std::unique_ptr<displays> displays_;
  std::unique_ptr<input_line> input_;
  std::unique_ptr<window_effects> window_;
  kesl_session_ports ports_;
  kesl_reading_port* reading_ = nullptr;
};
