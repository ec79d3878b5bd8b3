/*
 * Resets colours, ends any unfinished prompt line, then writes the text with its own line feed and
 * refreshes.
 */
#include "app/player_line.h"

#include "app/command_ports.h"
#include "app/text_screens.h"

void kesl_show_player_line(kesl_main_display_port& display, const std::string& text) {
  kesl_reset_colors(display);
  if (display.has_unfinished_line()) display.display_text("\n");
  display.display_text(text.c_str());
  display.display_text("\n");
  display.refresh();
}
