/*
 * Writes the connection's messages to the main display through the owner interface, so any owner
 * that implements it can show them. Each message first calls to_end_in_white, which follows the
 * display's newest line and resets the colours. It then writes its pieces one by one and ends with
 * display_refresh. The disconnected screen also returns the input line, session state, title and
 * game widgets to their disconnected forms before writing, and swaps in the disconnected controls
 * afterwards.
 */
#include "session/connection_texts.h"

#include "core/string_buffer.h"
#include "session/connection_owner.h"

namespace {

constexpr kesl_text_colour white = kesl_text_colour::plain_white;
constexpr kesl_text_colour yellow = kesl_text_colour::bright_yellow;

// The start of every message: the newest line, plain white.
void to_end_in_white(kesl_connection_owner& owner) {
  owner.display_follow_end();
  owner.display_reset_colours();
}

}  // namespace

void kesl_write_connecting(kesl_connection_owner& owner) {
  to_end_in_white(owner);
  owner.display_write("\n", white);
  owner.display_write("\n", white);
  owner.display_write("Connecting to server...\n", white);
  owner.display_refresh();
}

void kesl_show_network_message(kesl_connection_owner& owner, const char* text) {
  to_end_in_white(owner);
  owner.display_write("\n", white);
  owner.display_write("\n", white);
  // A null text is written as "(null)" rather than passed on to the display.
  owner.display_write(text ? text : "(null)", white);
  owner.display_write("\n", white);
  owner.display_refresh();
}

void kesl_write_connect_failed(kesl_connection_owner& owner) {
  to_end_in_white(owner);
  owner.display_write("Unable to connect to remote server.\n", white);
  owner.display_write("Please check your network connection.\n", white);
  owner.display_refresh();
}

void kesl_show_disconnected_screen(kesl_connection_owner& owner, const char* reason) {
  owner.set_input_history("disconnected");
  owner.set_session_state(kesl_session_state::not_logged_in);
  owner.set_input_keep_last_command(false);
  // A connection that ended during password entry must not leave the next
  // typed line hidden.
  owner.set_hidden_input(false);
  owner.set_title("Vellmoor");
  owner.reset_game_widgets();

  to_end_in_white(owner);
  owner.display_write("\n", white);
  owner.display_write("\n", white);
  owner.display_write(reason ? reason : "(null)", white);
  owner.display_write("\n", white);
  owner.display_write("\n", white);
  owner.display_write("To log in again, type '", white);
  owner.display_write("connect", yellow);
  owner.display_write("' or use the ", white);
  owner.display_write("File / Connect", yellow);
  owner.display_write(" menu option.\n", white);
  owner.display_write("\n", white);
  // The text is refreshed before the controls change; layout_and_refresh_now runs last, after
  // show_disconnected_controls has swapped the controls.
  owner.display_refresh();

  owner.show_disconnected_controls();
  owner.layout_and_refresh_now();
}

void kesl_write_lag_report(kesl_connection_owner& owner, bool connected, const int* figures) {
  to_end_in_white(owner);
  owner.display_write("\n", white);
  // Three cases: not connected wins even when figures are given, and connected with null figures
  // means no data yet.
  if (!connected) {
    owner.display_write("Sorry, you're not connected to any server.\n", white);
  } else if (figures) {
    string_buffer line(200);
    // figures[0] and [1] are the client's latency and average, [2] and [3] the peer's; %7d pads
    // each to seven places, so 42 prints as five spaces then 42.
    line.append_format("Observed latency: %7d ms     Recent average: %7d ms\n", figures[0], figures[1]);
    owner.display_write(line.c_str(), white);
    // Cleared so the second line replaces the first in the buffer instead of being appended after
    // it.
    line.clear();
    line.append_format("Peer latency:     %7d ms     Recent average: %7d ms\n", figures[2], figures[3]);
    owner.display_write(line.c_str(), white);
  } else {
    owner.display_write("Sorry, connection latency data not yet available.\n", white);
  }
  owner.display_refresh();
}

void kesl_write_already_connected(kesl_connection_owner& owner) {
  to_end_in_white(owner);
  owner.display_write("\n", white);
  owner.display_write("\nYou are already connected to the server.\n", white);
  owner.display_refresh();
}

void kesl_write_not_connected(kesl_connection_owner& owner) {
  to_end_in_white(owner);
  owner.display_write("\n", white);
  owner.display_write("\nYou are not connected to the server.\n", white);
  owner.display_refresh();
}
