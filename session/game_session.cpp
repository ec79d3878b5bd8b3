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
    : ports_(ports), dispatch_(*this, config, system), connection_(this, cache, registry) {}

kesl_game_session::~kesl_game_session() = default;

void kesl_game_session::set_title(const char* title) { ports_.window->set_title(title ? title : ""); }

void kesl_game_session::set_session_state(kesl_session_state state) { state_ = state; }

void kesl_game_session::set_input_history(const char* name) { ports_.input->set_history(name); }

void kesl_game_session::set_input_keep_last_command(bool on) { ports_.input->set_keep_last_command(on); }

void kesl_game_session::set_hidden_input(bool on) { ports_.input->set_hidden(on); }

void kesl_game_session::clear_hint_buttons() { ports_.buttons->clear_hint_buttons(); }

void kesl_game_session::alert_sound() { ports_.window->alert_sound(); }
void kesl_game_session::update_map_menu_items() { ports_.window->update_map_menu_items(); }
void kesl_game_session::request_relayout() { ports_.window->request_relayout(); }
void kesl_game_session::flash_widget(kesl_session_widget which) { ports_.window->flash_widget(which); }

kesl_session_text_display* kesl_game_session::main_display() { return ports_.displays->main_display(); }
kesl_session_text_display* kesl_game_session::find_popup_display(const char* name) {
  return ports_.displays->find_popup_display(name);
}
void kesl_game_session::clear_text_received_flags() { ports_.displays->clear_text_received_flags(); }
void kesl_game_session::refresh_displays_with_new_text() { ports_.displays->refresh_displays_with_new_text(); }

void kesl_game_session::show_status_bar(bool on) { ports_.status->show_status_bar(on); }
void kesl_game_session::show_sky_bar(bool on) { ports_.status->show_sky_bar(on); }
void kesl_game_session::show_status_display(bool on) { ports_.status->show_status_display(on); }
void kesl_game_session::status_display_settings_changed() { ports_.status->status_display_settings_changed(); }
void kesl_game_session::hide_opponent_bar() { ports_.status->hide_opponent_bar(); }
void kesl_game_session::repaint_status_display() { ports_.status->repaint_status_display(values_); }
void kesl_game_session::set_sky_and_time(const tessel_rpc::sky_and_time& sky) { ports_.status->set_sky_and_time(sky); }
void kesl_game_session::set_status_icons(const int (&icons)[5]) { ports_.status->set_status_icons(icons); }
void kesl_game_session::repaint_status_bar() { ports_.status->repaint_status_bar(); }

void kesl_game_session::enable_direction_buttons(bool on) { ports_.buttons->enable_direction_buttons(on); }
void kesl_game_session::light_direction_buttons(int exit_mask) { ports_.buttons->light_direction_buttons(exit_mask); }
void kesl_game_session::enable_fkey_buttons(bool on) { ports_.buttons->enable_fkey_buttons(on); }
void kesl_game_session::setup_fkey_button(int n, const char* data, std::size_t length) {
  ports_.buttons->setup_fkey_button(n, data, length);
}
void kesl_game_session::setup_hint_button(int n, const char* data, std::size_t length) {
  ports_.buttons->setup_hint_button(n, data, length);
}

void kesl_game_session::show_automap(bool on) { ports_.automap->show(on); }
void kesl_game_session::automap_parse_map(const char* data, std::size_t length) {
  ports_.automap->parse_map(data, length);
}
void kesl_game_session::automap_set_exits(int exit_mask) { ports_.automap->set_exits(exit_mask); }
void kesl_game_session::automap_set_area_name(const char* name) { ports_.automap->set_area_name(name); }
void kesl_game_session::automap_walk_fail(int direction) { ports_.automap->walk_fail(direction); }
void kesl_game_session::automap_set_combat(bool in_combat) { ports_.automap->set_combat(in_combat); }
void kesl_game_session::automap_set_terrain(const tessel_rpc::room_terrain_metadata& terrain) {
  ports_.automap->set_terrain(terrain);
}

void kesl_game_session::create_popup_window(const tessel_rpc::popup_window& popup) { ports_.popups->create(popup); }
void kesl_game_session::group_parse(const char* data, std::size_t length) { ports_.group->parse(data, length); }
void kesl_game_session::channel_tilde_text(const std::string& channel, const char* data, std::size_t length) {
  ports_.channels->tilde_text(channel, data, length);
}
void kesl_game_session::repaint_channel_tabs_with_new_text() { ports_.channels->repaint_tabs_with_new_text(); }
void kesl_game_session::play_sound(const std::string& name) { ports_.audio->play_sound(name); }
bool kesl_game_session::music_operation(const kesl_soundpack_rpc::music_playout_data& operation,
                                        std::string* failure_reason) {
  return ports_.audio->music_operation(operation, failure_reason);
}

void kesl_game_session::display_follow_end() {
  if (kesl_session_text_display* display = main_display()) display->follow_end();
}

void kesl_game_session::display_reset_colours() {
  kesl_session_text_display* display = main_display();
  if (!display) return;
  display->process_ansi_m_code(sgr_bold_off);
  display->process_ansi_m_code(sgr_yellow);
  display->process_ansi_m_code(sgr_white);
}

void kesl_game_session::display_write(const char* text, kesl_text_colour colour) {
  kesl_session_text_display* display = main_display();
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
  values_ = kesl_status_values{};
  values_.hp = values_.mana = values_.move = -1;
  values_.max_hp = values_.max_mana = values_.max_move = 1;
  ports_.status->reset();
  ports_.group->clear();
}

void kesl_game_session::show_disconnected_controls() {
  ports_.buttons->show_disconnected();
  ports_.automap->clear();
  ports_.popups->record_geometry();
  ports_.popups->close_all();
  dispatch_.popup_windows_closed();
}

void kesl_game_session::layout_and_refresh_now() { ports_.window->layout_and_refresh_now(); }

void kesl_game_session::reset_tagged_text_parser() { dispatch_.reset_parser(); }

void kesl_game_session::update_ping_display(int my_latency) { ports_.status->show_ping(my_latency); }

void kesl_game_session::run_menu_command(const char* text) { ports_.window->run_menu_command(text); }

void kesl_game_session::show_disconnect_dialog(kesl_session_state state) { ports_.window->confirm_disconnect(state); }

void kesl_game_session::register_game_services(kesl_rpc_channel_interface* services) {
  if (!kesl_register_game_services(*services, dispatch_))
    kesl_log_at(1, "Error in kesl_mw_connection::register_game_services(), a service was refused.\n");
}
