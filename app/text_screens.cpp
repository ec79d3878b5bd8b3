/*
 * Writes the client's own screens into the main display through the command ports. Most screens
 * open with screen_start, which follows the end, resets the colours and starts a new line. Framed
 * screens put their text between yellow rule lines, and frame_line leaves the colour plain white
 * after each rule. The colour helpers send SGR values to the display one at a time. The version
 * and lag screens also consult the connection, and the version screen sends the server a version
 * request only when connected and logged in.
 */
#include "app/text_screens.h"

#include <cstdio>
#include <string>

#include "app/command_ports.h"
#include "app/connection_commands.h"

namespace {

void write_lines(const kesl_command_ports& ports, std::initializer_list<const char*> lines) {
  // Adds no separators of its own; the callers' strings each begin with their own line feed.
  for (const char* line : lines) ports.display->display_text(line);
}

// Every screen starts at the end of the display, in plain white, on a new line.
void screen_start(const kesl_command_ports& ports) {
  ports.display->follow_end();
  kesl_reset_colors(*ports.display);
  // The line feed keeps the screen's first line from joining text already on the display's last
  // line.
  ports.display->display_text("\n");
}

void frame_line(const kesl_command_ports& ports) {
  kesl_bright_yellow(*ports.display);
  // The rule begins with its own line feed, and the colour returns to plain white after it so the
  // text that follows is not yellow.
  ports.display->display_text("\n=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=");
  kesl_plain_white(*ports.display);
}

}  // namespace

void kesl_reset_colors(kesl_session_text_display& display) {
  // Sent in this order, the white code comes after the yellow one, and the later foreground code
  // decides the colour shown.
  display.process_ansi_m_code(0x22);
  display.process_ansi_m_code(0x33);
  display.process_ansi_m_code(0x37);
}

// No matching reset exists for bright yellow, so its users follow it with kesl_plain_white or
// kesl_reset_colors, as frame_line does.
void kesl_bright_yellow(kesl_session_text_display& display) {
  display.process_ansi_m_code(0x1);
  display.process_ansi_m_code(0x33);
}

void kesl_bright_white(kesl_session_text_display& display) {
  display.process_ansi_m_code(0x1);
  display.process_ansi_m_code(0x37);
}

// Sends the first and last codes of kesl_reset_colors, without the middle one.
void kesl_plain_white(kesl_session_text_display& display) {
  display.process_ansi_m_code(0x22);
  display.process_ansi_m_code(0x37);
}

void kesl_show_command_list(const kesl_command_ports& ports) {
  screen_start(ports);
  frame_line(ports);
  // The lone "\n" entries make the blank line between the two sections.
  write_lines(ports, {
                        "\nTessel Control Commands -------------------------------",
                        "\n//commands               - this help screen",
                        "\n//help                   - show keyboard shortcuts",
                        "\n//version                - show client/server versions",
                        "\n//break                  - send TTY *break*",
                        "\n//history                - show recent client history",
                        "\n//lag                    - check recent connection lag",
                        "\n//linewrap               - toggle main window linewrap",
                        "\n//suspend                - toggle main window suspend/resume",
                        "\n//debug                  - display/change debug level",
                        "\n//debugfile              - change name of debug file",
                        "\n//cclear                 - quick clear of channel windows",
                        "\n//clear                  - quick clear of all backscroll",
                        "\n//find <text>            - find text in the scrollback",
                        "\n//speech on|off          - speak the game text",
                        "\n//reader on|off          - reader mode: skip rules and decoration",
                        "\n//quit                   - quick program exit",
                        "\n//disconnect             - quick disconnect",
                        "\n",
                        "\nCommands Used While Disconnected -----------------------",
                        "\nconnect <port>           - connect on a specified port",
                        "\nquit                     - quick program exit",
                    });
  frame_line(ports);
  // Ends on a fresh line so that later text does not run on after the closing rule.
  ports.display->display_text("\n");
}

void kesl_show_keyboard_list(const kesl_command_ports& ports) {
  screen_start(ports);
  frame_line(ports);
  write_lines(ports, {
                        "\nKeyboard controls you can use with this client:",
                        "\n",
                        "\nPgUp/PgDn         - lock and scroll the screen (any other key to unlock)",
                        "\nEscape            - erase current line",
                        "\nControl D         - (break) erase current line and stop all aliases",
                        "\nControl \\         - (abort) erase current line and stop all aliases",
                        "\nControl K         - erase/kill current line",
                        "\nControl M         - toggle automap window",
                        "\nControl P         - toggle hitpoint display bar",
                        "\nControl S         - freeze screen scrolling",
                        "\nControl Z         - freeze screen scrolling",
                        "\nControl Q         - unfreeze screen scrolling",
                        "\nControl -         - decrease font size",
                        "\nControl +         - increase font size",
                        "\nControl [         - decrease automap size",
                        "\nControl ]         - increase automap size",
                        "\nControl {         - decrease input window size",
                        "\nControl }         - increase input window size",
                        "\nControl 1-9       - quick open/close of popup windows",
                        "\nControl-Shift 1-9 - quick enable/disable of various features",
                        "\nControl F         - find text in the scrollback (Enter older, Shift-Enter newer)",
                        "\nAlt J / Alt L     - review the previous / next line",
                        "\nAlt U / Alt O     - review the previous / next paragraph",
                        "\nAlt Y / Alt N     - review the top / back to the bottom",
                        "\nAlt K             - say the reviewed line again",
                        "\nAlt S             - speech output on/off",
                    });
  // Only a logged-in session lists the F-key aliases; the Up/Down line and the closing rule follow
  // either way.
  if (ports.window->session_state() == kesl_session_state::logged_in)
    ports.display->display_text("\nF1-F12            - trigger aliases 'f01' through 'f12'");
  ports.display->display_text("\nUp/Down           - look through previous commands");
  frame_line(ports);
  ports.display->display_text("\n");
}

void kesl_show_version_screen(const kesl_command_ports& ports, kesl_connection_commands* connection) {
  screen_start(ports);
  frame_line(ports);
  ports.display->display_text("\nVellmoor Client Version: ");
  ports.display->display_text(kesl_client_version_text);
  const char* launcher = ports.window->launcher_version();
  // A null or empty launcher version leaves its line out entirely.
  if (launcher && *launcher) {
    ports.display->display_text("\nLauncher Version:          ");
    ports.display->display_text(launcher);
  }
  ports.display->display_text("\nClient config directory:   ");
  const char* directory = ports.window->config_directory();
  // A null directory is printed as "(null)" rather than passed to display_text.
  ports.display->display_text(directory ? directory : "(null)");
  ports.display->display_text("\n");
  frame_line(ports);
  ports.display->display_text("\n");
  // Only the request is sent here and nothing waits for the reply. When not connected or not
  // logged in, the fallback line is shown instead.
  if (kesl_is_connected(connection) && ports.window->session_state() == kesl_session_state::logged_in)
    kesl_send_command(connection, "version -server");
  else
    ports.display->display_text("\nUnable to retrieve server version.");
  ports.display->refresh();
}

void kesl_show_history_list(const kesl_command_ports& ports) {
  screen_start(ports);
  // The history is written as a single block, with no frame and no closing line feed.
  ports.display->display_text(ports.input->history_text().c_str());
}

void kesl_show_colorflash_syntax(const kesl_command_ports& ports) {
  // Unlike most screens, this one neither follows the end nor draws frames; it only resets the
  // colours.
  kesl_reset_colors(*ports.display);
  write_lines(ports, {
                        "\n",
                        "\nSyntax",
                        "\n//colorflash <startcolor> <endcolor> <duration> [<color> <duration>] ...",
                        "\n",
                        "\nFor example:",
                        "\n//colorflash ff0000 ffff00 40 00ff00 40 00ffff 40 0000ff 40 000000 40",
                        "\n",
                    });
  ports.display->refresh();
}

void kesl_show_lag_report(const kesl_command_ports& ports, kesl_connection_commands* connection) {
  // All four start at 0, so own figures left at 0 count as not yet available.
  int mine = 0;
  int my_average = 0;
  int peer = 0;
  int peer_average = 0;
  // A null connection gets the same answer as a disconnected one.
  if (!connection || !connection->connected()) {
    ports.display->display_text("\n");
    ports.display->display_text("Sorry, you're not connected to any server.\n");
  } else if (connection->latency_figures(&mine, &my_average, &peer, &peer_average) &&
             (mine != 0 || my_average != 0)) {
    char line[160];
    ports.display->display_text("\n");
    // %7d pads each number to seven columns so the two lines align: 42 becomes five spaces
    // followed by 42.
    std::snprintf(line, sizeof line, "Observed latency: %7d ms     Recent average: %7d ms\n", mine, my_average);
    ports.display->display_text(line);
    std::snprintf(line, sizeof line, "Peer latency:     %7d ms     Recent average: %7d ms\n", peer, peer_average);
    ports.display->display_text(line);
  } else {
    ports.display->display_text("\n");
    ports.display->display_text("Sorry, connection latency data not yet available.\n");
  }
  ports.display->refresh();
}

void kesl_show_help_unavailable(const kesl_command_ports& ports, bool connected) {
  screen_start(ports);
  frame_line(ports);
  ports.display->display_text("\n");
  // The flag only picks the wording: connected but not logged in, or not connected at all.
  ports.display->display_text(connected ? "\nSorry, but in-game help isn't available until after you have logged in."
                                        : "\nYou must be connected to the server to view the in-game help.");
  ports.display->display_text("\n(The on-line help is the same, you could try there instead.)");
  ports.display->display_text("\n");
  frame_line(ports);
  ports.display->display_text("\n");
  ports.display->refresh();
}
