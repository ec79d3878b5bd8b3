/*
 * Builds the demo's side windows and hint text. It sends two popup_window_create packets, one for
 * an inventory window and one for a menu-only notes window. It also makes the ;s…;e… tagged
 * strings that carry the four function-key labels and the walk hints. The pack of carried items
 * writes its inventory and notes text wrapped in divert/undivert and append/unappend tags that
 * name those windows.
 */
#include "tools/demo/demo_popups.h"

#include <cstring>

#include "kesl_rpc/channel_interface.h"
#include "kesl_rpc/proto/tessel_rpc.pb.h"
#include "tools/demo/demo_colours.h"

namespace {

std::string tagged(const std::string& tag, const std::string& data) {
  // The start and end markers carry the same tag, e.g. tagged("bf1", "Look around") gives
  // ";sbf1;Look around;ebf1;".
  return ";s" + tag + ";" + data + ";e" + tag + ";";
}

void send_popup(kesl_rpc_channel_interface* output, const char* name, const char* title, int columns, int rows,
                const char* command, const char* options) {
  tessel_rpc::popup_window message;
  message.set_name(name);
  message.set_display_name(title);
  message.set_width(columns);
  message.set_height(rows);
  message.set_command(command);
  message.set_options(options);
  output->tx_send_packet("popup_window_create", message);
}

struct fkey {
  const char* word;
  const char* label;
  const char* command;
};

constexpr fkey fkeys[] = {
    {"f01", "Look around", "look"},
    {"f02", "Scan the area", "scan"},
    {"f03", "Who is playing", "who"},
    {"f04", "Forage for food", "forage"},
};

const char* const forage_finds[] = {"a handful of blackberries", "a smooth river stone", "a crow feather",
                                    "a sprig of wild thyme"};

}  // namespace

void kesl_demo_send_popup_windows(kesl_rpc_channel_interface* output) {
  send_popup(output, "inventory", "Inventory", 40, 12, "inventory", "");
  send_popup(output, "notes", "Notes", 0, 0, "notes", "menuonly");
}

std::string kesl_demo_fkey_tags() {
  std::string tags;
  // Relies on fkeys holding exactly four entries, sent in table order as bf1 to bf4.
  for (int n = 1; n <= 4; ++n) tags += tagged("bf" + std::to_string(n), fkeys[n - 1].label);
  return tags;
}

const char* kesl_demo_fkey_command(std::string_view word) {
  // Only an exact, case-sensitive match counts; any other word returns null.
  for (const fkey& key : fkeys)
    if (word == key.word) return key.command;
  return nullptr;
}

std::string kesl_demo_hint_tooltip(int button, const std::string& label) {
  // Only the label "Look" gets its own text; any other label is taken as a direction, so "north"
  // gives "Walk north from here."
  const std::string text = label == "Look" ? "Look at the room again." : "Walk " + label + " from here.";
  return tagged("b" + std::to_string(button) + "t", text);
}

kesl_demo_pack::kesl_demo_pack() : items_{"a lantern", "a waterskin", "a worn map of the town"} {}

std::string kesl_demo_pack::inventory_text() const {
  std::string out = tagged("divert", "inventory");
  out += DEMO_YELLOW "You are carrying:" DEMO_RESET "\n";
  const char* const colours[] = {DEMO_BRIGHT_CYAN, DEMO_GREEN, DEMO_BROWN, DEMO_MAGENTA};
  for (std::size_t i = 0; i < items_.size(); ++i)
    out += std::string("  ") + colours[i % 4] + items_[i] + DEMO_RESET "\n";
  out += tagged("undivert", "");
  return out;
}

std::string kesl_demo_pack::notes_text() const {
  std::string out = tagged("append", "notes");
  out += DEMO_GREEN "Note to self: the bell tower is north of the square." DEMO_RESET "\n";
  out += tagged("unappend", "");
  return out;
}

std::string kesl_demo_pack::forage() {
  // forages_ counts every call, so finds cycle: the fifth forage brings blackberries again, and
  // each call adds one item.
  const char* find = forage_finds[forages_++ % 4];
  items_.push_back(find);
  return std::string("You search the ground and find ") + DEMO_YELLOW + find + DEMO_RESET ".\n";
}
