#include "app/text_screens.h"

#include <cstdio>
#include <string>

#include "app/command_host.h"
#include "app/connection_commands.h"

namespace {

void write_lines(kesl_command_host& host, std::initializer_list<const char*> lines) {
  for (const char* line : lines) host.display_text(line);
}

// Every screen starts at the end of the display, in plain white, on a new line.
void screen_start(kesl_command_host& host) {
  host.follow_end();
  kesl_reset_colors(host);
  host.display_text("\n");
}

void frame_line(kesl_command_host& host) {
  kesl_bright_yellow(host);
  host.display_text("\n=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=");
  kesl_plain_white(host);
}

}  // namespace

void kesl_reset_colors(kesl_command_host& host) {
  host.process_ansi_m_code(0x22);
  host.process_ansi_m_code(0x33);
  host.process_ansi_m_code(0x37);
}

void kesl_bright_yellow(kesl_command_host& host) {
  host.process_ansi_m_code(0x1);
  host.process_ansi_m_code(0x33);
}

void kesl_bright_white(kesl_command_host& host) {
  host.process_ansi_m_code(0x1);
  host.process_ansi_m_code(0x37);
}

void kesl_plain_white(kesl_command_host& host) {
  host.process_ansi_m_code(0x22);
  host.process_ansi_m_code(0x37);
}

void kesl_show_command_list(kesl_command_host& host) {
  screen_start(host);
  frame_line(host);
  write_lines(host, {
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
                        "\n//quit                   - quick program exit",
                        "\n//disconnect             - quick disconnect",
                        "\n",
                        "\nCommands Used While Disconnected -----------------------",
                        "\nconnect <port>           - connect on a specified port",
                        "\nquit                     - quick program exit",
                    });
  frame_line(host);
  host.display_text("\n");
}

void kesl_show_keyboard_list(kesl_command_host& host) {
  screen_start(host);
  frame_line(host);
  write_lines(host, {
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
                    });
  if (host.session_state() == kesl_session_state::logged_in)
    host.display_text("\nF1-F12            - trigger aliases 'f01' through 'f12'");
  host.display_text("\nUp/Down           - look through previous commands");
  frame_line(host);
  host.display_text("\n");
}

void kesl_show_version_screen(kesl_command_host& host, kesl_connection_commands* connection) {
  screen_start(host);
  frame_line(host);
  host.display_text("\nVellmoor Client Version: ");
  host.display_text(kesl_client_version_text);
  const char* launcher = host.launcher_version();
  if (launcher && *launcher) {
    host.display_text("\nLauncher Version:          ");
    host.display_text(launcher);
  }
  host.display_text("\nClient config directory:   ");
  const char* directory = host.config_directory();
  host.display_text(directory ? directory : "(null)");
  host.display_text("\n");
  frame_line(host);
  host.display_text("\n");
  if (kesl_is_connected(connection) && host.session_state() == kesl_session_state::logged_in)
    kesl_send_command(connection, "version -server");
  else
    host.display_text("\nUnable to retrieve server version.");
  host.refresh_display();
}

void kesl_show_history_list(kesl_command_host& host) {
  screen_start(host);
  host.display_text(host.input_history_text().c_str());
}

void kesl_show_colorflash_syntax(kesl_command_host& host) {
  kesl_reset_colors(host);
  write_lines(host, {
                        "\n",
                        "\nSyntax",
                        "\n//colorflash <startcolor> <endcolor> <duration> [<color> <duration>] ...",
                        "\n",
                        "\nFor example:",
                        "\n//colorflash ff0000 ffff00 40 00ff00 40 00ffff 40 0000ff 40 000000 40",
                        "\n",
                    });
  host.refresh_display();
}

void kesl_show_lag_report(kesl_command_host& host, kesl_connection_commands* connection) {
  int mine = 0;
  int my_average = 0;
  int peer = 0;
  int peer_average = 0;
  if (!connection || !connection->connected()) {
    host.display_text("\n");
    host.display_text("Sorry, you're not connected to any server.\n");
  } else if (connection->latency_figures(&mine, &my_average, &peer, &peer_average) &&
             (mine != 0 || my_average != 0)) {
    char line[160];
    host.display_text("\n");
    std::snprintf(line, sizeof line, "Observed latency: %7d ms     Recent average: %7d ms\n", mine, my_average);
    host.display_text(line);
    std::snprintf(line, sizeof line, "Peer latency:     %7d ms     Recent average: %7d ms\n", peer, peer_average);
    host.display_text(line);
  } else {
    host.display_text("\n");
    host.display_text("Sorry, connection latency data not yet available.\n");
  }
  host.refresh_display();
}
