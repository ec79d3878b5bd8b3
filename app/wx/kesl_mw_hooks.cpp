// Where the main window's former stub hooks went. A feature now registers in
// the window's component list (app/component_list.h: start, record geometry,
// stop) and fills its slot in the game session's ports
// (session/session_ports.h); the window itself keeps no hook for it.
//
//   build_menus                                      -> kesl_mw_menus (app/wx/mw_menus.h), built here
//   place_automap, place_group_display               -> the automap and group features' start()
//                                                       in kesl_mw::components()
//   update_map_menu_and_tooltips                     -> kesl_mw_menus::refresh() and the automap's, also reached by the
//                                                       session through kesl_window_effects_port::update_map_menu_items
//   start_audio_if_enabled, apply_audio_switches     -> the audio feature's start()
//   stop_audio_output                                -> the audio feature's stop()
//   start_soundpack_updater                          -> the updater's start()
//   popups_record_geometry, popups_close_all         -> the popups' record_geometry() and stop(), and
//                                                       kesl_popups_port for the session
//   connect_to_game_server                           -> kesl_mw::start(), after start-up
//
// What remains here: the menus and confirmations the window builds, and the
// window's own small hooks.

#include "app/wx/kesl_mw.h"
#include "app/wx/mw_automap.h"
#include "app/wx/mw_confirmations.h"
#include "app/wx/mw_menus.h"
#include "app/game_connection_commands.h"
#include "config/system_config.h"
#include "config/tessel_config.h"
#include "core/log.h"
#include "display/wx/ansi_display.h"
#include "session/game_session.h"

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

// Built hidden with the window, the confirmations before the menus that raise them.
void kesl_mw::build_menus() {
  confirmations_ = std::make_unique<kesl_mw_confirmations>(*this);
  menus_ = std::make_unique<kesl_mw_menus>(*this, TesselConfig::instance(), kesl_client_system_config::instance());
}

void kesl_mw::update_map_menu_and_tooltips() {
  if (menus_) menus_->refresh();
  if (automap_) automap_->update_map_menu_and_tooltips();
}

game_connection& kesl_mw::connection() { return session_->connection(); }

kesl_connection_commands* kesl_mw::connection_commands() const { return connection_commands_.get(); }

// Asks for confirmation while the character could be stranded or lost.
void kesl_mw::verify_program_exit() {
  if (confirmations_) confirmations_->verify_program_exit();
  else system_shutdown_handler();
}
