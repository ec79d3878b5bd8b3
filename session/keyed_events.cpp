/*
 * Handles keyed server events. kesl_process_rx_kv_pair turns an empty value into null and compares
 * the key against a fixed set of names. Each match goes to a helper or straight to a port of
 * context.ports. Login selects the character configuration, shows any pending settings notice, and
 * switches the input, buttons and status views to the logged-in state. Unknown keys, unknown
 * events and out-of-range directions are logged at level 2 and otherwise ignored.
 */
#include "session/keyed_events.h"

#include <cstring>
#include <string>

#include "config/system_config.h"
#include "config/tessel_config.h"
#include "core/log.h"
#include "core/words.h"
#include "session/config_commands.h"
#include "session/dispatch_status.h"
#include "session/output_target.h"
#include "session/session_ports.h"

namespace {

// Valid walkfail directions are 0 to 7.
constexpr int walk_directions = 8;

bool is_word_end(char c) { return c == '\0' || c == ' ' || c == '\t' || c == '\n'; }

// Copies at most max characters up to the first space, tab, newline or end. "Ada rest" gives
// "Ada"; text beginning with a space gives an empty name.
std::string first_word(const char* text, int max) {
  int n = 0;
  while (n < max && !is_word_end(text[n])) ++n;
  return std::string(text, static_cast<std::size_t>(n));
}

// With no value, number is the exit bit mask: it lights the direction buttons and goes to the
// automap. "on" and "off" only switch the buttons on or off.
void process_dirs(kesl_session_context& context, const char* value, int exit_mask) {
  kesl_buttons_port& buttons = *context.ports.buttons;
  if (!value) {
    buttons.enable_direction_buttons(true);
    buttons.light_direction_buttons(exit_mask);
    context.ports.automap->set_exits(exit_mask);
  } else if (word_equals(value, "on")) {
    buttons.enable_direction_buttons(true);
  } else if (word_equals(value, "off")) {
    buttons.enable_direction_buttons(false);
  } else {
    kesl_log_at(2, "Warning in kesl_mw::process_tagged_data(), bad dirs string '%s'.\n", value);
  }
}

void process_event(kesl_session_context& context, const char* value) {
  // Dropped when colorflash is disabled in the configuration; otherwise the text after the first
  // word goes to the current display, or "" when there is none.
  if (value && word_equals(value, "colorflash")) {
    if (!context.config.get_colorflash_enable()) return;
    const char* list = next_arg(value);
    if (kesl_session_text_display* display = context.target.display()) display->parse_colorflash(list ? list : "");
  } else if (value && std::strcmp(value, "newcreate") == 0) {
    context.state = kesl_session_state::character_creation;
  } else if (value && std::strcmp(value, "logoff") == 0) {
    context.state = kesl_session_state::logged_off;
  } else {
    kesl_log_at(2, "Warning in kesl_mw::process_tagged_data(), got unhandled event '%s'.\n", value ? value : "");
  }
}

void process_walkfail(kesl_session_context& context, int direction) {
  // Checked here so the automap only ever gets directions 0 to 7.
  if (direction < 0 || direction >= walk_directions) {
    kesl_log_at(2, "Warning in kesl_mw::process_rx_kv_pair(), bad walkfail direction %d.\n", direction);
    return;
  }
  context.ports.automap->walk_fail(direction);
}

}  // namespace

void kesl_process_login(kesl_session_context& context, const char* value) {
  const kesl_session_ports& ports = context.ports;
  TesselConfig& config = context.config;
  // A null value gives an empty name: title and configuration stay unchanged, but the rest of
  // login still runs.
  const std::string name = value ? first_word(value, kesl_login_name_max) : std::string();
  if (!name.empty()) {
    const std::string title = "Vellmoor - Player " + name;
    ports.window->set_title(title.c_str());
    // The manager only ever turns a plain file-name component into a file;
    // any other name keeps its settings in memory.
    config.select_character_config(name.c_str());
  }
  // Settings that could not be read are news the player must see once.
  if (kesl_session_text_display* main = ports.displays->main_display()) {
    // Taken only when a main display exists, and shown between newlines only when not empty.
    const std::string notice = config.take_player_notice();
    if (!notice.empty()) {
      main->display_text("\n");
      main->display_text(notice.c_str());
      main->display_text("\n");
    }
  }
  ports.input->set_history("logged_in");
  context.state = kesl_session_state::logged_in;
  ports.input->set_keep_last_command(config.get_cmd_pushthrough() != 0);
  ports.window->update_map_menu_items();
  ports.buttons->enable_fkey_buttons(true);
  ports.status->show_status_bar(config.get_status_bar() != 0);
  ports.status->show_sky_bar(config.get_sky_bar() != 0);
  // The status display is shown when any one of its three parts is enabled.
  ports.status->show_status_display(config.get_hpbar_enable() || config.get_exp_display() ||
                                    config.get_enemy_hpbar_enable());
  ports.status->status_display_settings_changed();
  ports.input->set_hidden(false);
  ports.window->request_relayout();
}

void kesl_process_rx_kv_pair(kesl_session_context& context, const char* key, const char* value, int number) {
  if (!key) return;
  // Empty values become null, so handlers test only one case.
  if (value && !*value) value = nullptr;
  const kesl_session_ports& ports = context.ports;
  if (std::strcmp(key, "login") == 0) {
    kesl_process_login(context, value);
  } else if (std::strcmp(key, "dirs") == 0) {
    process_dirs(context, value, number);
  } else if (std::strcmp(key, "event") == 0) {
    process_event(context, value);
  } else if (std::strcmp(key, "uuid") == 0) {
    context.system.set_uuid(value);
  } else if (std::strcmp(key, "areaname") == 0) {
    ports.automap->set_area_name(value ? value : "");
  } else if (std::strcmp(key, "walkfail") == 0) {
    process_walkfail(context, number);
  } else if (std::strcmp(key, "combat") == 0) {
    ports.automap->set_combat(true);
  } else if (std::strcmp(key, "ncombat") == 0) {
    ports.automap->set_combat(false);
    // Leaving combat also clears the enemy.
    kesl_clear_enemy(context);
  } else if (std::strcmp(key, "bclear") == 0) {
    ports.buttons->clear_hint_buttons();
  } else if (std::strcmp(key, "config") == 0) {
    kesl_config_cmd_process(context, value);
  } else {
    // A null value is logged as "(null)".
    kesl_log_at(2, "Warning in kesl_mw::process_rx_kv_pair(), no handler for key '%s', value '%s'.\n", key,
                value ? value : "(null)");
  }
}
