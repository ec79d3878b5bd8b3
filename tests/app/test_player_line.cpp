// The client's own lines that arrive on their own schedule: in plain white,
// on a line of their own even when the server left a prompt waiting.

#include <gtest/gtest.h>

#include <string>

#include "app/player_line.h"
#include "recording_command_ports.h"

namespace {

TEST(player_line, starts_on_a_line_of_its_own_in_plain_white) {
  const struct {
    const char* label;
    const char* before;  // the server's text, in bold yellow
    const char* transcript;
  } cases[] = {
      {"on an empty display", "", "Sound pack: 1 file updated.\n"},
      {"after a finished line", "Welcome.\n", "{Y}Welcome.\n{W}Sound pack: 1 file updated.\n"},
      {"after a waiting prompt", "Welcome.\nName: ", "{Y}Welcome.\nName: {W}\nSound pack: 1 file updated.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    recording_command_ports screen;
    screen.display.process_ansi_m_code(0x1);
    screen.display.process_ansi_m_code(0x33);
    if (*c.before) screen.display.display_text(c.before);
    kesl_show_player_line(screen.display, "Sound pack: 1 file updated.");
    EXPECT_EQ(screen.display.transcript, c.transcript);
    EXPECT_TRUE(screen.display.plain_white());
    EXPECT_TRUE(screen.called("refresh"));
    EXPECT_FALSE(screen.called("follow end"));  // a view scrolled back stays put
  }
}

}  // namespace
