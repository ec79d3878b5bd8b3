// Where the main window's former stub hooks went. A feature now registers in
// the window's component list (app/component_list.h: start, record geometry,
// stop) and fills its slot in the game session's ports
// (session/session_ports.h); the window itself keeps no hook for it.
//
//   build_menus, place_automap, place_group_display  -> the menu, automap and
//       group features' start() in kesl_mw::components()
//   update_map_menu_and_tooltips                     -> kesl_window_effects_port::update_map_menu_items
//   start_audio_if_enabled, apply_audio_switches     -> the audio feature's start()
//   stop_audio_output                                -> the audio feature's stop()
//   start_soundpack_updater                          -> the updater's start()
//   popups_record_geometry, popups_close_all         -> the popups' record_geometry() and stop(), and
//                                                       kesl_popups_port for the session
//   connect_to_game_server                           -> kesl_mw::start(), after start-up
//
// What remains here are the window's own small hooks.

#include "app/wx/kesl_mw.h"
#include "config/tessel_config.h"
#include "core/log.h"
#include "display/wx/ansi_display.h"

// Text after the main display's last line feed is waiting (a prompt).
bool kesl_mw::main_display_has_unfinished_line() {
  return main_display_ && main_display_->has_unfinished_line();
}

// The main display puts text on screen the moment it arrives, a prompt
// included, so nothing is held back for the flush to show.
void kesl_mw::show_unfinished_line() {}

// Writes the loaded character's configuration file (char_configs/<name>.cfg),
// if a character is loaded, and a held change of vellmoor.cfg.
void kesl_mw::save_character_config() { TesselConfig::instance().save_all_settings(); }

// Will ask for confirmation while connected; with no connection there is nothing to confirm.
void kesl_mw::verify_program_exit() {
  kesl_log_at(2, "kesl_mw::verify_program_exit()\n");
  system_shutdown_handler();
}
