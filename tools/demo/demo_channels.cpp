/*
 * Builds channel lines with tilde colour codes. Player text is escaped, trade offers come from a
 * fixed table picked by a running number, and kesl_demo_trade_schedule counts a player's seconds
 * to say when an offer is due.
 */
#include "tools/demo/demo_channels.h"

#include <iterator>

namespace {

// Tilde colour codes: ~C cyan, ~Y yellow, ~G green, ~W white, ~O plain.
std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == '~') out += '~';
  }
  return out;
}

struct trade_offer {
  const char* merchant;
  const char* offer;
};

constexpr trade_offer offers[] = {
    {"Olwen the chandler", "Lantern oil, three flasks for 12 silver. Ask at Lantern Square."},
    {"Tamsin of the Mill", "Fresh flour and rye bread, 2 silver the loaf, until the bell tolls."},
    {"Grell the smith", "Mended blades and new horseshoes, 8 silver each. The forge is hot."},
    {"Wren the herbalist", "Healing salves, 5 silver the pot. Fennel and marigold, gathered this morning."},
};

}  // namespace

std::string kesl_demo_channel_line(std::string_view channel, std::string_view speaker,
                                   std::string_view text) {
  return "~C[" + escaped(channel) + "]~O ~Y" + escaped(speaker) + "~O: ~W" + escaped(text) + "~O";
}

std::string kesl_demo_trade_offer(int number) {
  const int count = static_cast<int>(std::size(offers));
  // Wraps any int, negative ones too: with 4 offers, 5 gives offer 1 and -1 gives (-1 + 4) % 4 =
  // offer 3.
  const trade_offer& chosen = offers[((number % count) + count) % count];
  return "~C[trade]~O ~G" + std::string(chosen.merchant) + "~O: " + chosen.offer;
}

bool kesl_demo_trade_schedule::tick() {
  if (seconds_ < 0) return false;
  ++seconds_;
  // After start() the third tick is due (seconds_ 3), then the ticks at 63, 123 and so on; before
  // start() seconds_ stays -1 and nothing is ever due.
  if (seconds_ < first_after_seconds) return false;
  return (seconds_ - first_after_seconds) % every_seconds == 0;
}
