/*
 * Carries out what the connection asks of its owner, using the window's ports and the dispatch.
 * Text writes go to the main display through SGR codes that select bold yellow or plain white;
 * when there is no main display, the text is logged instead. The reset and disconnect steps clear
 * the status values, the widgets and the popups, and tell the dispatch so its output target leaves
 * the closed popups.
 */
#include "session/game_session.h"

#include "core/log.h"
#include "session/dispatch_services.h"

namespace {

// SGR values as the display takes them: decimal digits read as hexadecimal.
constexpr uint32_t sgr_bold = 0x1;
constexpr uint32_t sgr_bold_off = 0x22;
constexpr uint32_t sgr_yellow = 0x33;
constexpr uint32_t sgr_white = 0x37;

}  // namespace

kesl_game_session::kesl_game_session(const kesl_session_ports& ports, TesselConfig& config,
                                     kesl_client_system_config& system, kesl_host_cache* cache,
                                     kesl_socket_registry* registry)
    : ports_(ports), dispatch_(ports, config, system), connection_(this, cache, registry) {}

kesl_game_session::~kesl_game_session() = default;

void kesl_game_session::set_title(const char* title) { ports_.window->set_title(title ? title : ""); }
void kesl_game_session::set_input_history(const char* name) { ports_.input->set_history(name); }
void kesl_game_session::set_input_keep_last_command(bool on) { ports_.input->set_keep_last_command(on); }
void kesl_game_session::set_hidden_input(bool on) { ports_.input->set_hidden(on); }
void kesl_game_session::clear_hint_buttons() { ports_.buttons->clear_hint_buttons(); }

void kesl_game_session::display_follow_end() {
  if (kesl_session_text_display* display = main_display()) display->follow_end();
}

void kesl_game_session::display_reset_colours() {
  kesl_session_text_display* display = main_display();
  if (!display) return;
  // Ends on sgr_white with bold off, the same state display_write sets for white text.
  display->process_ansi_m_code(sgr_bold_off);
  display->process_ansi_m_code(sgr_yellow);
  display->process_ansi_m_code(sgr_white);
}

void kesl_game_session::display_write(const char* text, kesl_text_colour colour) {
  kesl_session_text_display* display = main_display();
  // Without a main display, the text is logged at level 2 instead of shown.
  if (!display) {
    kesl_log_at(2, "kesl_mw connection text:\n%s\n", text ? text : "(null)");
    return;
  }
  const bool yellow = colour == kesl_text_colour::bright_yellow;
  display->process_ansi_m_code(yellow ? sgr_bold : sgr_bold_off);
  display->process_ansi_m_code(yellow ? sgr_yellow : sgr_white);
  display->display_text(text);
}

void kesl_game_session::display_refresh() {
  if (kesl_session_text_display* display = main_display()) display->refresh();
}

void kesl_game_session::reset_game_widgets() {
  ports_.window->update_map_menu_items();
  ports_.buttons->enable_fkey_buttons(false);
  // The next character's first numbers must repaint even when they equal
  // the last ones shown before the reset.
  kesl_status_values& values = dispatch_.status();
  values = kesl_status_values{};
  // Example: after the reset hp is -1, so a first hpbar packet with hp 100 differs from it and
  // store reports a change.
  values.hp = values.mana = values.move = -1;
  values.max_hp = values.max_mana = values.max_move = 1;
  ports_.status->reset();
  ports_.group->clear();
}

void kesl_game_session::show_disconnected_controls() {
  ports_.buttons->show_disconnected();
  ports_.automap->clear();
  // Geometry is recorded while the popups are still open, before close_all.
  ports_.popups->record_geometry();
  ports_.popups->close_all();
  // Later text goes to the main display again now that the popups are closed.
  dispatch_.popup_windows_closed();
}

void kesl_game_session::layout_and_refresh_now() { ports_.window->layout_and_refresh_now(); }

void kesl_game_session::reset_tagged_text_parser() { dispatch_.reset_parser(); }

void kesl_game_session::update_ping_display(int my_latency) { ports_.status->show_ping(my_latency); }

void kesl_game_session::run_menu_command(const char* text) { ports_.window->run_menu_command(text); }

void kesl_game_session::show_disconnect_dialog(kesl_session_state state) { ports_.window->confirm_disconnect(state); }

void kesl_game_session::register_game_services(kesl_rpc_channel_interface* services) {
  // services must be non-null; a refusal is only logged, and the services already registered stay
  // registered.
  if (!kesl_register_game_services(*services, dispatch_))
    kesl_log_at(1, "Error in kesl_mw_connection::register_game_services(), a service was refused.\n");
}
