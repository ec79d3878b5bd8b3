#include "app/wx/mw_connection.h"

#include <memory>

#include "app/command_line.h"
#include "app/main_loop.h"
#include "app/wx/kesl_mw.h"
#include "config/config_directory.h"
#include "core/log.h"
#include "display/wx/ansi_display.h"
#include "display/wx/command_line_input.h"
#include "kesl_rpc/builtin_keys.h"
#include "kesl_rpc/socket_registry.h"
#include "session/dispatch_services.h"

namespace {

// SGR values as the display takes them: decimal digits read as hexadecimal.
constexpr uint32_t sgr_bold = 0x1;
constexpr uint32_t sgr_bold_off = 0x22;
constexpr uint32_t sgr_yellow = 0x33;
constexpr uint32_t sgr_white = 0x37;

}  // namespace

kesl_mw_connection::kesl_mw_connection(kesl_mw& window)
    : window_(window),
      session_(std::make_unique<kesl_mw_session>(window)),
      connection_(this),
      commands_(connection_) {
  kesl_set_connection_commands(&commands_);
}

kesl_mw_connection::~kesl_mw_connection() {
  if (kesl_the_connection_commands() == &commands_) kesl_set_connection_commands(nullptr);
}

void kesl_mw_connection::display_follow_end() {
  if (auto* display = window_.main_display()) display->follow_end();
}

void kesl_mw_connection::display_reset_colours() {
  auto* display = window_.main_display();
  if (!display) return;
  display->process_ansi_m_code(sgr_bold_off);
  display->process_ansi_m_code(sgr_yellow);
  display->process_ansi_m_code(sgr_white);
}

void kesl_mw_connection::display_write(const char* text, kesl_text_colour colour) {
  auto* display = window_.main_display();
  if (!display) {
    kesl_log_at(2, "kesl_mw connection text:\n%s\n", text ? text : "(null)");
    return;
  }
  bool yellow = colour == kesl_text_colour::bright_yellow;
  display->process_ansi_m_code(yellow ? sgr_bold : sgr_bold_off);
  display->process_ansi_m_code(yellow ? sgr_yellow : sgr_white);
  display->display_text(text);
}

void kesl_mw_connection::display_refresh() {
  if (auto* display = window_.main_display()) display->refresh();
}

void kesl_mw_connection::set_input_history(const char* name) {
  if (window_.input_window() && window_.input_window()->editor()) window_.input_window()->editor()->set_history(name);
}

void kesl_mw_connection::set_input_keep_last_command(bool on) {
  if (window_.input_window() && window_.input_window()->editor())
    window_.input_window()->editor()->set_select_last_command(on);
}

void kesl_mw_connection::set_hidden_input(bool on) {
  if (!window_.input_window() || !window_.input_window()->editor()) return;
  if (on)
    window_.input_window()->editor()->set_hidden_input();
  else
    window_.input_window()->editor()->set_normal_input();
}

int kesl_mw_connection::current_session_state() const { return window_.session_state; }

void kesl_mw_connection::set_session_state(int state) { window_.session_state = state; }

void kesl_mw_connection::set_title(const char* title) { window_.SetTitle(wxString::FromUTF8(title ? title : "")); }

// The hint buttons are not built yet; clearing them is then nothing to do.
void kesl_mw_connection::clear_hint_buttons() {}

void kesl_mw_connection::reset_game_widgets() {
  window_.update_map_menu_and_tooltips();
  // The function-key buttons, status bar, status display and group display
  // join here once they are built.
}

void kesl_mw_connection::show_disconnected_controls() {
  window_.popups_record_geometry();
  window_.popups_close_all();
  session_->dispatch().popup_windows_closed();
  // The direction buttons, the disconnected hint buttons ("Connect",
  // "Quit") and the automap join here once they are built.
}

void kesl_mw_connection::layout_and_refresh_now() {
  window_.layout_window();
  window_.Refresh();
  window_.Update();
}

void kesl_mw_connection::reset_tagged_text_parser() { session_->dispatch().reset_parser(); }

// The status bar's ping display is not built yet.
void kesl_mw_connection::update_ping_display(int) {}

void kesl_mw_connection::run_menu_command(const char* text) { window_.process_command(text, false); }

void kesl_mw_connection::show_disconnect_dialog(int session_state) {
  // The confirmation dialogs are not built yet; without one nothing happens,
  // so a logged-in character is never dropped by a single click.
  kesl_log_at(2, "kesl_mw::verify_disconnect - no confirmation dialog for state %d yet\n", session_state);
}

void kesl_mw_connection::register_game_services(kesl_rpc_channel_interface* services) {
  if (!kesl_register_game_services(*services, session_->dispatch()))
    kesl_log_at(1, "Error in kesl_mw_connection::register_game_services(), a service was refused.\n");
}

void kesl_mw_start_game_connection(kesl_mw&, kesl_mw_connection& connection) {
  kesl_main_loop& loop = kesl_the_main_loop();
  if (!loop.sockets()) loop.set_sockets(&kesl_socket_registry::process());
  // The trust key and the client key share one override folder.
  kesl_rpc_set_key_directory(kesl_client_get_config_directory());
  const kesl_server_address& server = kesl_app_command_line().game_server;
  if (!server.host.empty()) connection.connection().set_server(server.host.c_str(), server.port);
  connection.connection().connect(0);
}

void kesl_mw::connect_to_game_server() {
  connection_ = std::make_unique<kesl_mw_connection>(*this);
  kesl_mw_start_game_connection(*this, *connection_);
}
