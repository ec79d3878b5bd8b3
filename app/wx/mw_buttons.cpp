/*
 * Builds every game button hidden as a child of `parent`, then positions each group from the
 * layout tiles passed to apply_layout. The hint buttons are driven through `hints_`: the port
 * methods change the model, apply_hints copies it onto the buttons, and place_hints lays them out
 * again, because the model feeds the layout computation. The direction and function-key buttons
 * are changed directly by the port methods. Configuration changes come back through
 * setting_changed until the destructor unsubscribes.
 */
#include "app/wx/mw_buttons.h"

#include <cstring>
#include <string>
#include <utility>

#include "config/tessel_config.h"
#include "core/log.h"
#include "widgets/wx/embedded_window.h"
#include "widgets/wx/fkey_button.h"

namespace {

// `exit_bit` is tested against the mask given to light_direction_buttons; x and y are offsets from
// the direction block's origin, and width and height are the button's size.
struct direction_entry {
  const char* label;
  const char* command;
  int exit_bit;  // 0: always lit
  int x, y, width, height;
};

// Entry i belongs to directions_[i]. For example, a block at (10, 20) puts "N" at (43, 53), sized
// 31 by 31.
constexpr direction_entry direction_table[kesl_mw_buttons::direction_count] = {
    {"Up", "up", 0x100, 0, 0, 48, 31},     {"Down", "down", 0x200, 49, 0, 48, 31},
    {"NW", "nwest", 0x80, 0, 33, 31, 31},  {"N", "north", 0x01, 33, 33, 31, 31},
    {"NE", "neast", 0x02, 66, 33, 31, 31}, {"W", "west", 0x40, 0, 66, 31, 31},
    {"Out", "out", 0, 33, 66, 31, 31},     {"E", "east", 0x04, 66, 66, 31, 31},
    {"SW", "swest", 0x20, 0, 99, 31, 31},  {"S", "south", 0x10, 33, 99, 31, 31},
    {"SE", "seast", 0x08, 66, 99, 31, 31},
};

// The gap between function keys, and between the keys and the bar's top and left edges.
constexpr int fkey_margin = 3;
// Taken off the bar's height to give each square key's side.
constexpr int fkey_bar_inset = 5;

}  // namespace

kesl_mw_buttons::kesl_mw_buttons(wxWindow& parent, TesselConfig& config, kesl_button_actions actions,
                                 std::function<bool()> logged_in, std::function<void()> relayout)
    : config_(config), relayout_(std::move(relayout)) {
  // Direction and function-key buttons start disabled and hidden; only apply_layout shows them and
  // only the session port enables them.
  for (int i = 0; i < direction_count; ++i) {
    const direction_entry& entry = direction_table[i];
    auto* button = new kesl_command_button(&parent, actions);
    button->SetName(wxString("direction button ") + entry.label);
    button->set_label(entry.label);
    // The second argument is the one apply_hints fills from a hint's `from_server`.
    button->set_command(entry.command, false);
    button->set_enabled(false);
    button->Hide();
    directions_[i] = button;
  }
  for (int n = 1; n <= fkey_count; ++n) {
    auto* button = new kesl_fkey_button(&parent, n, actions, logged_in);
    button->SetName(wxString::Format("fkey button %d", n));
    button->set_enabled(false);
    button->Hide();
    fkeys_[n - 1] = button;
  }
  for (int n = 1; n <= kesl_hint_buttons_model::count; ++n) {
    auto* button = new kesl_command_button(&parent, actions);
    button->SetName(wxString::Format("hint button %d", n));
    button->Hide();
    hint_buttons_[n - 1] = button;
  }
  // Gives the hint buttons the model's starting labels and commands before any layout arrives.
  apply_hints();
  kesl_set_tooltips_enabled(config_.get_button_tooltips() != 0);
  config_.subscribe(*this);
}

// Unsubscribing here means the configuration can no longer call back into a destroyed object.
kesl_mw_buttons::~kesl_mw_buttons() { config_.unsubscribe(*this); }

kesl_command_button* kesl_mw_buttons::direction_button(const char* label) const {
  for (int i = 0; i < direction_count; ++i)
    if (label && std::strcmp(direction_table[i].label, label) == 0) return directions_[i];
  return nullptr;
}

kesl_fkey_button* kesl_mw_buttons::fkey_button(int number) const {
  // Numbers are 1-based; anything outside 1 to 8 gives null.
  return number >= 1 && number <= fkey_count ? fkeys_[number - 1] : nullptr;
}

kesl_command_button* kesl_mw_buttons::hint_button(int number) const {
  return number >= 1 && number <= kesl_hint_buttons_model::count ? hint_buttons_[number - 1] : nullptr;
}

void kesl_mw_buttons::apply_layout(const kesl_layout::result& layout) {
  const kesl_layout::tile& block = layout.direction_buttons;
  for (int i = 0; i < direction_count; ++i) {
    const direction_entry& entry = direction_table[i];
    if (block.shown) {
      directions_[i]->set_rect(block.r.x + entry.x, block.r.y + entry.y, entry.width, entry.height);
      directions_[i]->Show();
    } else {
      directions_[i]->Hide();
    }
  }

  const kesl_layout::tile& bar = layout.fkey_bar;
  // With a bar 37 high the side is 32, and key n sits at x + 3 + n * 35. The max keeps the side at
  // least 1 when the bar is shorter than the inset.
  const int side = std::max(1, bar.r.height - fkey_bar_inset);
  for (int n = 0; n < fkey_count; ++n) {
    if (bar.shown) {
      fkeys_[n]->set_rect(bar.r.x + fkey_margin + n * (side + fkey_margin), bar.r.y + fkey_margin, side, side);
      fkeys_[n]->Show();
    } else {
      fkeys_[n]->Hide();
    }
  }

  // Kept so a later hint change can be placed again without a new layout.
  hint_area_ = layout.hint_buttons;
  place_hints();
}

void kesl_mw_buttons::place_hints() {
  // The places depend on the model's contents; a button shows only when both its area and its own
  // place are shown.
  const auto places = kesl_layout_hint_buttons(hints_, hint_area_.r.x, hint_area_.r.y);
  for (int n = 0; n < kesl_hint_buttons_model::count; ++n) {
    const kesl_hint_place& place = places[n];
    if (hint_area_.shown && place.shown) {
      hint_buttons_[n]->set_rect(place.x, place.y, place.width, place.height);
      hint_buttons_[n]->Show();
    } else {
      hint_buttons_[n]->Hide();
    }
  }
}

void kesl_mw_buttons::apply_hints() {
  for (int n = 1; n <= kesl_hint_buttons_model::count; ++n) {
    const kesl_hint_button_data& data = hints_.button(n);
    kesl_command_button& button = *hint_buttons_[n - 1];
    button.set_label(data.label.c_str());
    button.set_command(data.command.c_str(), data.from_server);
    button.set_lit(data.lit);
    button.set_enabled(data.enabled);
    button.set_tooltip(data.tooltip.c_str());
  }
  place_hints();
}

// Hidden hint buttons are skipped.
void kesl_mw_buttons::flash_hint_buttons() {
  for (kesl_command_button* button : hint_buttons_)
    if (button->IsShown()) button->flash();
}

void kesl_mw_buttons::enable_direction_buttons(bool on) {
  for (kesl_command_button* button : directions_) button->set_enabled(on);
}

void kesl_mw_buttons::light_direction_buttons(int exit_mask) {
  for (int i = 0; i < direction_count; ++i) {
    const int bit = direction_table[i].exit_bit;
    // An exit mask of 0x05 lights N (0x01) and E (0x04); "Out", with bit 0, is always lit.
    directions_[i]->set_lit(bit == 0 || (exit_mask & bit) != 0);
  }
}

void kesl_mw_buttons::enable_fkey_buttons(bool on) {
  for (kesl_fkey_button* button : fkeys_) button->set_enabled(on);
}

void kesl_mw_buttons::clear_hint_buttons() {
  hints_.clear_all();
  apply_hints();
}

// Numbers 9 to 12 are dropped quietly; any other number outside 1 to 8, such as 0 or 13, is logged
// and ignored.
void kesl_mw_buttons::setup_fkey_button(int n, const char* data, std::size_t length) {
  if (n >= 1 && n <= fkey_count) {
    fkeys_[n - 1]->setup(data, length);
  } else if (n < 9 || n > 12) {
    // Keys 9 to 12 are the server's to define but have no button.
    kesl_log_at(2, "Warning in kesl_fkey_manager::setup_button(), requested button number %d is bogus.  Ignoring.\n",
                n);
  }
}

void kesl_mw_buttons::setup_hint_button(int n, const char* data, std::size_t length) {
  // The buttons are updated only when the model accepts the data.
  if (hints_.setup(n, false, data, length)) apply_hints();
}

void kesl_mw_buttons::set_hint_tooltip(int n, const char* data, std::size_t length) {
  // Changes one button's tooltip only, with no relayout.
  if (hints_.setup(n, true, data, length)) hint_buttons_[n - 1]->set_tooltip(hints_.button(n).tooltip.c_str());
}

// The function keys are left as they are; the hints switch to the model's disconnected set.
void kesl_mw_buttons::show_disconnected() {
  enable_direction_buttons(false);
  hints_.set_disconnected();
  apply_hints();
}

void kesl_mw_buttons::setting_changed(const kesl_setting_change& change) {
  switch (change.setting) {
    // Tooltips switch globally; the three visibility settings change the tiles, so the window is
    // asked to lay itself out again.
    case kesl_setting::button_tooltips:
      kesl_set_tooltips_enabled(change.value != 0);
      break;
    case kesl_setting::direction_button_enable:
    case kesl_setting::hint_button_enable:
    case kesl_setting::fkey_button_display:
      if (relayout_) relayout_();
      break;
    default:
      break;
  }
}
