#pragma once
// The one entry for every line the client runs: typed lines, buttons, popup
// windows, dialogs, menus, function keys and keypad walking. It echoes the
// line, runs the client's own "//" commands, sends everything else to the
// server and, while no connection exists, understands a few plain words
// ("connect [port]" and its synonyms, "quit", "exit").
//
// Where the text came from matters: command text that the server supplied
// (hint buttons, popup commands) never runs a "//" command, it is sent to the
// server like any other text, so a server cannot quit the client, change
// its debug log file or drop the connection by handing out a button.

#include <string>

#include "app/command_ports.h"

class kesl_connection_commands;
class TesselConfig;

enum class kesl_command_origin {
  player,  // typed, keys, menus, dialogs: the player's own choice of text
  server,  // text a server message supplied
};

class kesl_command_processor {
 public:
  static constexpr int separator_dashes = 73;

  // `connection` (null for none) outlives the processor.
  kesl_command_processor(const kesl_command_ports& ports, TesselConfig& config, kesl_connection_commands* connection);

  // `echo` shows the line in the main display (never while the input line is
  // in hidden mode).
  void process_command(const char* text, bool echo, kesl_command_origin origin = kesl_command_origin::player);

  bool suspended() const { return suspended_; }
  bool line_wrap() const { return line_wrap_; }
  // Sends a line to the server as it stands; false (with a log line) when not connected.
  bool send_to_server(const char* text);

 private:
  void echo_line(const std::string& text);
  // True when the text was one of the "//" commands.
  bool run_client_command(const char* text);
  void run_disconnected_word(const char* text);
  void toggle_suspend();
  void toggle_line_wrap();
  void debug_command(bool file_name, const struct kesl_command_words& words);

  kesl_command_ports ports_;
  TesselConfig& config_;
  kesl_connection_commands* connection_;
  bool suspended_ = false;
  bool line_wrap_ = true;
};
