#pragma once
// What the demo world gives a player beyond the game text: the popup windows
// "inventory" (with a button) and "notes" (menu only), the texts that fill
// them, the function keys F1 to F4 and the hint buttons' tooltips.

#include <string>
#include <string_view>
#include <vector>

class kesl_rpc_channel_interface;

// Sends the two popup window definitions.
void kesl_demo_send_popup_windows(kesl_rpc_channel_interface* output);
// Tagged data that labels F1 to F4.
std::string kesl_demo_fkey_tags();
// The command a function key stands for ("f01" is "look"), or null.
const char* kesl_demo_fkey_command(std::string_view word);
// Tagged data giving hint `button` a tooltip for the hint labelled `label`.
std::string kesl_demo_hint_tooltip(int button, const std::string& label);

// What the player carries.
class kesl_demo_pack {
 public:
  kesl_demo_pack();
  // The coloured list, diverted into the "inventory" popup.
  std::string inventory_text() const;
  // The player's notes, appended to the "notes" popup.
  std::string notes_text() const;
  // Finds something and adds it to the pack; the reply for the main display.
  std::string forage();
  const std::vector<std::string>& items() const { return items_; }

 private:
  std::vector<std::string> items_;
  int forages_ = 0;
};
