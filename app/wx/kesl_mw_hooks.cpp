// Steps of the main window that belong to parts of the client not built in
// yet. Each says what it will do; until then it does nothing, except where a
// simpler stand-in keeps the window usable (noted on the function).
// focus_input_window, show_deferred_text and layout_window (for now the text
// column only) live with the text windows in main_window_commands.cpp;
// connect_to_game_server with the connection in mw_connection.cpp.

#include "app/wx/kesl_mw.h"
#include "config/tessel_config.h"
#include "core/log.h"

// Will build the menu bar and set the layout and group-display check marks.
void kesl_mw::build_menus() {}

// Will dock the automap in the window or the main display, or float it in its frame.
void kesl_mw::place_automap() {}

// Will make the group display a child of the window (layouts 1, 2) or of the main display (layout 0).
void kesl_mw::place_group_display() {}

// Will update the map-size menu items, the automap's visibility and the tooltip switch.
void kesl_mw::update_map_menu_and_tooltips() {}

// Will start the audio output when sounds or music are on, switching both off if it cannot.
void kesl_mw::start_audio_if_enabled() {}

// Will stop sound effects or suspend the music channels that are switched off.
void kesl_mw::apply_audio_switches() {}

// Will point the sound pack at the configuration directory and start its updater.
void kesl_mw::start_soundpack_updater() {}

// Will ask the main display whether text after its last line feed is waiting.
bool kesl_mw::main_display_has_unfinished_line() { return false; }

// Will have the main display show its unfinished line now.
void kesl_mw::show_unfinished_line() {}

// Will stop the audio output.
void kesl_mw::stop_audio_output() {}

// Will record the position and size of every open popup window in the character configuration.
void kesl_mw::popups_record_geometry() {}

// Will close every popup window (game text then goes to the main display again).
void kesl_mw::popups_close_all() {}

// Writes the loaded character's configuration file (char_configs/<name>.cfg),
// if a character is loaded, and a held change of vellmoor.cfg.
void kesl_mw::save_character_config() { TesselConfig::instance().save_all_settings(); }

// Will ask for confirmation while connected; with no connection there is nothing to confirm.
void kesl_mw::verify_program_exit() {
  kesl_log_at(2, "kesl_mw::verify_program_exit()\n");
  system_shutdown_handler();
}
