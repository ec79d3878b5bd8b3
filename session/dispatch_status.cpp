/*
 * Stores the server's status values into the session's shared status values and decides when the
 * status display repaints. The helper store writes a slot and reports whether it differed, so each
 * update can check all its fields and then repaint at most once.
 */
#include "session/dispatch_status.h"

#include <algorithm>
#include <functional>

#include "config/tessel_config.h"
#include "core/words.h"
#include "session/session_ports.h"

namespace {

bool store(int& slot, int value) {
  if (slot == value) return false;
  slot = value;
  return true;
}

}  // namespace

void kesl_update_hp_bars(kesl_session_context& context, const tessel_rpc::hpbar_data& bars) {
  kesl_status_values& values = context.values;
  bool changed = false;
  // Using |= rather than || keeps every store running even after the first change.
  changed |= store(values.hp, bars.hp());
  changed |= store(values.max_hp, bars.max_hp());
  changed |= store(values.mana, bars.mana());
  changed |= store(values.max_mana, bars.max_mana());
  changed |= store(values.move, bars.move());
  changed |= store(values.max_move, bars.max_move());
  if (changed) context.ports.status->repaint_status_display(values);
}

void kesl_update_enemy(kesl_session_context& context, const tessel_rpc::enemy_hp_data& enemy) {
  if (enemy.enemy_name().empty()) {
    kesl_clear_enemy(context);
    return;
  }
  kesl_status_values& values = context.values;
  const bool percent_changed = store(values.enemy_hp_percent, enemy.enemy_hp_percent());
  // A new name or a new percent repaints once.
  if (values.enemy_name != enemy.enemy_name()) {
    values.enemy_name = enemy.enemy_name();
    context.ports.status->repaint_status_display(values);
  } else if (percent_changed) {
    context.ports.status->repaint_status_display(values);
  }
  const TesselConfig& config = context.config;
  // show_status_display gets the OR of three config flags on every call, changed or not.
  context.ports.status->show_status_display(config.get_enemy_hpbar_enable() || config.get_hpbar_enable() ||
                                    config.get_exp_display());
}

void kesl_clear_enemy(kesl_session_context& context) {
  kesl_status_values& values = context.values;
  // The values -1 and "(no enemy)" mark the empty opponent; the bar repaints with them only when
  // the enemy bar is enabled, otherwise it is hidden.
  values.enemy_hp_percent = -1;
  values.enemy_name = "(no enemy)";
  if (context.config.get_enemy_hpbar_enable())
    context.ports.status->repaint_status_display(values);
  else
    context.ports.status->hide_opponent_bar();
}

void kesl_update_experience(kesl_session_context& context, const char* data) {
  kesl_status_values& values = context.values;
  int read[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  const char* word = data;
  while (word && (*word == ' ' || *word == '\t' || *word == '\n')) ++word;
  // Stops after eight words, at the end of the data, or at a null word pointer; any slot not read
  // stays 0.
  for (int i = 0; i < 8 && word && *word; ++i) {
    // A word that is not a number ends the list like the end of the data.
    if (!parse_integer(word, &read[i])) break;
    word = next_arg(word);
  }
  bool changed = false;
  for (int i = 0; i < 8; ++i) changed |= store(values.exp[i], read[i]);
  // Example: if the values read are 30, 10, 20 followed by zeros, exp becomes 30, 20, 10, 0, 0, 0,
  // 0, 0. The change check before this compares slot by slot against the last sorted array.
  std::sort(std::begin(values.exp), std::end(values.exp), std::greater<int>());
  if (changed && context.config.get_exp_display()) context.ports.status->repaint_status_display(values);
}

void kesl_update_icons(kesl_session_context& context, const tessel_rpc::icon_bar_data& icons) {
  const int values[5] = {icons.icon_1(), icons.icon_2(), icons.icon_3(), icons.icon_4(), icons.icon_5()};
  context.ports.status->set_status_icons(values);
  // The status bar repaints on every icon packet, with no change check.
  context.ports.status->repaint_status_bar();
}
