/*
 * Turns the server's hint-button tag data into label, command and tooltip for twelve slots, fills
 * the slots for the disconnected state, and works out where the enabled ones go in their column.
 * setup changes one slot of buttons_, clear_all and set_disconnected rewrite every slot, and
 * kesl_layout_hint_buttons reads only each slot's enabled flag, so a layout reflects the model as
 * it stood when it was called.
 */
#include "widgets/hint_buttons_model.h"

#include <cstring>

#include "core/log.h"

namespace {

// The data up to its first NUL, as the tag carried it.
std::string data_text(const char* data, std::size_t length) {
  // Null data gives an empty text; otherwise the text ends at the first NUL within length, or at
  // length when there is none.
  if (!data) return std::string();
  const void* nul = std::memchr(data, '\0', length);
  return std::string(data, nul ? static_cast<const char*>(nul) - data : length);
}

std::string capped(std::string text) {
  // The cut counts bytes, so text longer than 399 bytes keeps exactly the first 399.
  if (text.size() > kesl_hint_buttons_model::max_text) text.resize(kesl_hint_buttons_model::max_text);
  return text;
}

std::string without_carriage_return(std::string line) {
  // Only one trailing carriage return goes, so a line ending in CR LF keeps no CR in its label or
  // command.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

bool kesl_hint_buttons_model::setup(int number, bool tooltip, const char* data, std::size_t length) {
  // Numbers are counted from 1; an out-of-range number logs at level 2 and leaves every slot
  // untouched.
  if (number < 1 || number > count) {
    kesl_log_at(2, "Warning in kesl_hint_buttons::setup_button(), requested button number %d is bogus.  Ignoring.\n",
                number);
    return false;
  }
  kesl_hint_button_data& button = buttons_[number - 1];
  const std::string text = data_text(data, length);
  // The tooltip takes the whole text, newlines included and uncapped, and lit and enabled keep
  // whatever they had.
  if (tooltip) {
    button.tooltip = text;
    return true;
  }
  // Example: "Look\nlook here\nmore" gives label "Look" and command "look here", and "more" is
  // dropped; with no newline the whole text becomes the label.
  const std::size_t first_end = text.find('\n');
  button.label = capped(without_carriage_return(text.substr(0, first_end)));
  std::string command;
  if (first_end != std::string::npos) {
    const std::size_t second_end = text.find('\n', first_end + 1);
    command = without_carriage_return(text.substr(first_end + 1, second_end == std::string::npos
                                                                     ? std::string::npos
                                                                     : second_end - first_end - 1));
  }
  // An empty or missing second line makes the command the label, which is already capped.
  button.command = command.empty() ? button.label : capped(command);
  button.lit = true;
  button.enabled = true;
  button.from_server = true;
  return true;
}

void kesl_hint_buttons_model::clear_all() { buttons_.fill(kesl_hint_button_data{}); }

void kesl_hint_buttons_model::set_disconnected() {
  clear_all();
  auto player_button = [](kesl_hint_button_data& button, const char* label, const char* command,
                          const char* tooltip) {
    // Aggregate order: label, command, tooltip, lit, enabled, and from_server false.
    button = {label, command, tooltip, true, true, false};
  };
  player_button(buttons_.front(), "Connect", "connect",
                "You are currently not connected to the game\nserver.  To connect, press this button or\ntype "
                "'connect' into the command window.");
  player_button(buttons_.back(), "Quit", "quit",
                "You are currently not connected to the game\nserver.  To exit this program, you can press this\n"
                "button or type 'quit' into the command window.");
}

std::array<kesl_hint_place, kesl_hint_buttons_model::count> kesl_layout_hint_buttons(
    const kesl_hint_buttons_model& model, int left, int top) {
  std::array<kesl_hint_place, kesl_hint_buttons_model::count> places;
  int y = top;
  bool after_shown = false;
  for (int n = 1; n <= kesl_hint_buttons_model::count; ++n) {
    kesl_hint_place& place = places[n - 1];
    if (!model.button(n).enabled) {
      after_shown = false;
      continue;
    }
    // Example with top 0, buttons 1, 2 and 4 enabled and 3 hidden: button 1 at 16, button 2 at 49;
    // the hidden 3 clears after_shown, so button 4 lands at 82 + 16 = 98. Hidden buttons keep the
    // default place with shown false.
    if (!after_shown) y += kesl_hint_group_gap;
    place = {true, left, y, kesl_hint_button_width, kesl_hint_button_height};
    y += kesl_hint_button_step;
    after_shown = true;
  }
  return places;
}
