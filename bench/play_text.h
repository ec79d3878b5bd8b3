#pragma once
// One round of realistic game text for the text benchmarks: a coloured
// prompt, a room description with exits and contents, then six exchanges of
// blows (combat spam), every line ANSI-coloured the way a server sends it.

#include <cstddef>
#include <string>
#include <vector>

// Appends one round to `out`, with `after_prompt` (tagged data, say) right
// after the prompt; returns the number of lines appended.
inline std::size_t append_play_round(std::string& out, const std::string& after_prompt = "") {
  static const std::string prompt =
      "\x1b[32m<\x1b[1m412\x1b[0m\x1b[32m/450hp \x1b[1m98\x1b[0m\x1b[32m/120m \x1b[1m233\x1b[0m\x1b[32mmv>\x1b[0m \n";
  static const std::vector<std::string> room = {
      "\x1b[1;36mThe Old Market Square\x1b[0m\n",
      "Stalls of faded canvas crowd the square, their keepers calling out prices\n",
      "for bread, lamp oil and cheap charms. A fountain, long dry, stands in the\n",
      "middle, its basin full of leaves and the odd copper coin tossed for luck.\n",
      "\x1b[32m[Exits: north east south west]\x1b[0m\n",
      "\x1b[33mA rusty dagger lies here.\x1b[0m\n",
      "\x1b[1;31mA goblin scout glares at you, clutching a notched blade.\x1b[0m\n",
  };
  static const std::vector<std::string> fight = {
      "\x1b[1;33mYour slash \x1b[1;31mMAULS\x1b[1;33m the goblin scout!\x1b[0m\n",
      "\x1b[31mThe goblin scout's stab grazes you.\x1b[0m\n",
      "\x1b[33mYour pierce hits the goblin scout.\x1b[0m\n",
      "\x1b[31mThe goblin scout's stab misses you.\x1b[0m\n",
      "The goblin scout is \x1b[33mslightly wounded\x1b[0m and looks nervous.\n",
  };
  std::size_t lines = 1;
  out += prompt + after_prompt;
  for (const std::string& line : room) {
    out += line;
    ++lines;
  }
  for (int hit = 0; hit < 6; ++hit) {
    for (const std::string& line : fight) {
      out += line;
      ++lines;
    }
  }
  return lines;
}
