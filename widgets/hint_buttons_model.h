#pragma once
// The twelve hint buttons as data: what the server's "b<n>" and "b<n>t"
// tags make of them, the two buttons shown while disconnected, and where the
// visible ones go in their column. The window half only copies this onto
// its buttons.

#include <array>
#include <cstddef>
#include <string>

struct kesl_hint_button_data {
  std::string label;
  std::string command;
  std::string tooltip;
  bool lit = false;
  bool enabled = false;  // a disabled hint is hidden
  // A command the server supplied (everything but Connect and Quit).
  bool from_server = true;
  bool operator==(const kesl_hint_button_data&) const = default;
};

class kesl_hint_buttons_model {
 public:
  static constexpr int count = 12;
  static constexpr std::size_t max_text = 399;

  // Tag "b<n>": label from the first line, command from the second (the
  // label again without one); the button is lit and enabled. With `tooltip`
  // (tag "b<n>t") the whole data becomes the tooltip and nothing else
  // changes. False, with a log line, for a number outside 1 to 12.
  bool setup(int number, bool tooltip, const char* data, std::size_t length);
  // Every button empty, disabled and hidden ("bclear", and before a login).
  void clear_all();
  // Not connected: "Connect" first and "Quit" last, the rest cleared.
  void set_disconnected();

  // Number 1 to 12.
  const kesl_hint_button_data& button(int number) const { return buttons_[number - 1]; }

 private:
  std::array<kesl_hint_button_data, count> buttons_;
};

struct kesl_hint_place {
  bool shown = false;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const kesl_hint_place&) const = default;
};

inline constexpr int kesl_hint_button_width = 97;
inline constexpr int kesl_hint_button_height = 26;
inline constexpr int kesl_hint_button_step = 33;
inline constexpr int kesl_hint_group_gap = 16;

// From the top of the area at (left, top): hidden buttons take no room, a
// shown one sits 33 pixels below the shown one before it, and one that
// starts a group (first, or after a hidden one) leaves 16 pixels more.
std::array<kesl_hint_place, kesl_hint_buttons_model::count> kesl_layout_hint_buttons(
    const kesl_hint_buttons_model& model, int left, int top);
