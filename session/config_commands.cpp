/*
 * Handles a configuration command from the server. Its first word is matched against a fixed table
 * of features, and its second word is run as enable, disable or flash on the matched feature. Each
 * table row holds an optional switch function that calls a configuration setter, whether the
 * feature can flash, which widget a flash targets, and the parser name used in warnings. For the
 * automap, the switch also shows or hides it through the session ports. Empty commands, unknown
 * features and unknown actions are only logged at level 2. A known feature with no second word
 * does nothing.
 */
#include "session/config_commands.h"

#include <iterator>

#include "config/tessel_config.h"
#include "core/log.h"
#include "core/words.h"
#include "session/session_ports.h"

namespace {

// One feature: how it switches (null: it has no on/off), what it flashes
// (if anything), and the message for an action it does not know.
struct feature {
  // Compared with the command's first word.
  const char* name;
  // Called with 1 for enable and 0 for disable.
  void (*switch_to)(kesl_session_context& context, int on);
  bool can_flash;
  // Read only when can_flash is true; rows that cannot flash just carry main_display.
  kesl_session_widget flash;
  const char* parser_name;  // names the action's parser in the warning
};

// A repeated enable therefore neither writes the setting again nor calls show again.
void switch_automap(kesl_session_context& context, int on) {
  // The automap is only shown or hidden when that actually changes.
  if (context.config.get_automap_display() == on) return;
  context.config.set_automap_display(on);
  context.ports.automap->show(on != 0);
}
void switch_hint_buttons(kesl_session_context& context, int on) { context.config.set_hint_button_enable(on); }
void switch_fkey_buttons(kesl_session_context& context, int on) { context.config.set_fkey_button_display(on); }
void switch_hp_bars(kesl_session_context& context, int on) { context.config.set_hpbar_enable(on); }
void switch_popup_buttons(kesl_session_context& context, int on) { context.config.set_popup_display(on); }
void switch_direction_buttons(kesl_session_context& context, int on) {
  context.config.set_direction_button_enable(on);
}
void switch_exp_bar(kesl_session_context& context, int on) { context.config.set_exp_display(on); }

using widget = kesl_session_widget;

// Searched in order, and the first matching name wins. Rows with a null switch (main_window,
// input_window) accept only flash.
const feature features[] = {
    {"automap", switch_automap, true, widget::automap,
     "parse_cmd_automap"},
    {"hint_buttons", switch_hint_buttons, true, widget::hint_buttons,
     "parse_cmd_hint_buttons"},
    {"fkey_buttons", switch_fkey_buttons, false, widget::main_display,
     "parse_cmd_fkey_buttons"},
    {"status_bar", switch_hp_bars, true, widget::status_display,
     "parse_cmd_status_bar"},
    {"popup_buttons", switch_popup_buttons, true, widget::popup_buttons,
     "parse_cmd_popup_display"},
    {"main_window", nullptr, true, widget::main_display,
     "parse_cmd_main_display"},
    {"input_window", nullptr, true, widget::input_window,
     "parse_cmd_input_window"},
    {"direction_buttons", switch_direction_buttons, false, widget::main_display,
     "parse_cmd_direction_buttons"},
    {"exp_bar", switch_exp_bar, false, widget::main_display,
     "parse_cmd_exp_bar"},
};

// The action is checked against enable, then disable, then flash. For example, "exp_bar flash" has
// can_flash false, so it falls through to the warning naming parse_cmd_exp_bar. "main_window
// enable" has no switch, so it also ends in the warning.
void run_action(kesl_session_context& context, const feature& f, const char* action) {
  if (f.switch_to && word_equals(action, "enable")) {
    f.switch_to(context, 1);
  } else if (f.switch_to && word_equals(action, "disable")) {
    f.switch_to(context, 0);
  } else if (f.can_flash && word_equals(action, "flash")) {
    // A flash first makes sure the widget is shown.
    if (f.switch_to) f.switch_to(context, 1);
    context.ports.window->flash_widget(f.flash);
  } else {
    kesl_log_at(2, "Error in kesl_mw::%s(), bad command '%s'.\n", f.parser_name, action);
  }
}

}  // namespace

// For example, "automap enable" matches the first row, next_arg yields "enable", and
// switch_automap runs with 1.
void kesl_config_cmd_process(kesl_session_context& context, const char* command) {
  if (!command || !*command) {
    kesl_log_at(2, "Warning in kesl_mw::config_cmd_process() - got null string?\n");
    return;
  }
  for (const feature& f : features) {
    if (!word_equals(command, f.name)) continue;
    // With no second word, next_arg gives null and the command is dropped silently.
    const char* action = next_arg(command);
    if (action) run_action(context, f, action);
    return;
  }
  // Reached only when no row matched the first word.
  kesl_log_at(2, "Warning in kesl_mw::config_cmd_process() - got unknown command '%s'.\n", command);
}
