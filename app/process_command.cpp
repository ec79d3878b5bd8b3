/*
 * Routes each line in a fixed order: optional echo, then the client's own commands for player text
 * only, then the server when connected, and otherwise a few words understood while disconnected.
 * The client commands work through the ports and the connection pointer held from construction.
 * The processor itself keeps only the suspend and line-wrap switches, which it flips and passes on
 * to the display. Server-origin text is logged and dropped while no connection exists.
 */
#include "app/process_command.h"

#include "app/client_commands.h"
#include "app/command_ports.h"
#include "app/connection_commands.h"
#include "app/pass_stats.h"
#include "app/speech_commands.h"
#include "app/text_screens.h"
#include "config/tessel_config.h"
#include "core/log.h"
#include "core/log_commands.h"

namespace {

// Sent as it stands by the break_text client command.
constexpr char break_text[] = "\x03";

// Strips spaces, tabs, CR and LF from the end only: "log.txt \r\n" becomes "log.txt", and an
// all-blank argument becomes empty.
std::string trim_trailing_blanks(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  return text;
}

}  // namespace

kesl_command_processor::kesl_command_processor(const kesl_command_ports& ports, TesselConfig& config,
                                               kesl_connection_commands* connection)
    : ports_(ports), config_(config), connection_(connection) {}

// The command time goes to the pass stats only when kesl_send_command reports that the line went
// out.
bool kesl_command_processor::send_to_server(const char* text) {
  const bool sent = kesl_send_command(connection_, text);
  if (sent) kesl_pass_stats_command_sent();
  return sent;
}

void kesl_command_processor::process_command(const char* text, bool echo, kesl_command_origin origin) {
  // A null text runs as an empty line, which is still echoed and, when connected, sent.
  const std::string line = text ? text : "";
  if (echo && !ports_.input->hidden()) echo_line(line);

  // Client commands are matched before the connection test, so they work whether or not a
  // connection exists. A matched one never reaches the server.
  if (origin == kesl_command_origin::player && run_client_command(line.c_str())) return;

  if (kesl_is_connected(connection_)) {
    send_to_server(line.c_str());
    return;
  }
  if (origin == kesl_command_origin::server) {
    // A button left over from the last connection must not connect or quit.
    kesl_log_at(2, "kesl_command_processor::process_command() - not connected, server command '%s' dropped.\n",
                line.c_str());
    return;
  }
  // Other player text ends up here while disconnected. Unrecognised words are ignored, but the
  // display is still refreshed.
  run_disconnected_word(line.c_str());
  ports_.display->refresh();
}

void kesl_command_processor::echo_line(const std::string& text) {
  // Any nonzero separator setting adds both the blank line before the echo and the dashed line
  // after it. Both are skipped for an empty line.
  const bool separator = config_.get_cmd_separator() != 0;
  kesl_reset_colors(*ports_.display);
  // With local echo, the line shows as >text< on a new line with yellow brackets. Without it, only
  // the separator is drawn, if one is set.
  if (config_.get_local_echo()) {
    ports_.display->display_text("\n");
    if (separator && !text.empty()) ports_.display->display_text("\n");
    kesl_bright_yellow(*ports_.display);
    ports_.display->display_text(">");
    kesl_plain_white(*ports_.display);
    ports_.display->display_text(text.c_str());
    kesl_bright_yellow(*ports_.display);
    ports_.display->display_text("<");
  }
  if (separator && !text.empty()) {
    kesl_bright_white(*ports_.display);
    ports_.display->display_text(("\n" + std::string(separator_dashes, '-')).c_str());
  }
  // Colours are reset on both sides so the echo never tints the text that follows.
  kesl_reset_colors(*ports_.display);
  ports_.display->refresh();
}

// Only none returns false, which lets the caller send the line on. Every matched command returns
// true even when it does nothing, such as disconnect with no connection.
bool kesl_command_processor::run_client_command(const char* text) {
  const kesl_command_words words = kesl_split_command(text);
  const kesl_client_command command = kesl_match_client_command(words.word);
  switch (command) {
    case kesl_client_command::none:
      return false;
    case kesl_client_command::commands:
      kesl_show_command_list(ports_);
      break;
    case kesl_client_command::suspend:
      toggle_suspend();
      break;
    case kesl_client_command::linewrap:
      toggle_line_wrap();
      break;
    case kesl_client_command::help:
      kesl_show_keyboard_list(ports_);
      break;
    case kesl_client_command::version:
      kesl_show_version_screen(ports_, connection_);
      break;
    case kesl_client_command::break_text:
      // The view follows the end whether or not the text was sent.
      send_to_server(break_text);
      ports_.display->follow_end();
      break;
    case kesl_client_command::history:
      kesl_show_history_list(ports_);
      break;
    case kesl_client_command::quit:
    case kesl_client_command::exit:
      ports_.window->system_shutdown_handler();
      break;
    case kesl_client_command::disconnect:
      if (connection_) connection_->disconnect("Disconnecting.");
      break;
    case kesl_client_command::clear:
      ports_.display->clear_all();
      ports_.display->refresh();
      break;
    case kesl_client_command::chanclear:
      ports_.channels->clear_tabs();
      ports_.display->refresh();
      break;
    case kesl_client_command::lag:
      kesl_show_lag_report(ports_, connection_);
      break;
    case kesl_client_command::echo:
      ports_.display->display_text("\n");
      // Without an argument, echo shows only a new line.
      if (words.has_argument) ports_.display->display_text(words.argument.c_str());
      break;
    case kesl_client_command::debuglevel:
      debug_command(false, words);
      break;
    case kesl_client_command::debugfilename:
      debug_command(true, words);
      break;
    case kesl_client_command::debugfill:
      ports_.display->debug_fill();
      ports_.display->refresh();
      break;
    case kesl_client_command::icons:
      ports_.window->process_tagged_data("icons", words.argument.c_str());
      ports_.display->refresh();
      break;
    case kesl_client_command::soundtest:
      ports_.window->process_tagged_data("sound", words.argument.c_str());
      ports_.display->refresh();
      break;
    case kesl_client_command::colorflash:
      if (words.has_argument) {
        ports_.display->parse_colorflash(words.argument.c_str());
        ports_.display->refresh();
      } else {
        kesl_show_colorflash_syntax(ports_);
      }
      break;
    case kesl_client_command::speech:
    case kesl_client_command::reader:
      kesl_speech_switch_command(ports_, config_, words,
                                 command == kesl_client_command::speech ? kesl_speech_switch::speech
                                                                        : kesl_speech_switch::reader);
      break;
    case kesl_client_command::find:
      // find gets both the argument and the whole typed line.
      ports_.reading->open_find(words.argument, text);
      break;
  }
  return true;
}

void kesl_command_processor::run_disconnected_word(const char* text) {
  const kesl_command_words words = kesl_split_command(text);
  switch (kesl_match_disconnected_word(words.word)) {
    case kesl_disconnected_word::connect:
      // With no connection object, connect does nothing.
      if (connection_) connection_->connect(kesl_connect_port(words));
      break;
    case kesl_disconnected_word::quit:
      ports_.window->system_shutdown_handler();
      break;
    case kesl_disconnected_word::none:
      break;
  }
}

void kesl_command_processor::toggle_suspend() {
  // In both branches the message is written before the display's suspend or resume call.
  suspended_ = !suspended_;
  kesl_reset_colors(*ports_.display);
  ports_.display->display_text("\n");
  if (suspended_) {
    ports_.display->display_text("\nUpdates suspended.");
    ports_.display->suspend_updates();
  } else {
    ports_.display->display_text("\nUpdates resumed.");
    ports_.display->resume_updates();
  }
  ports_.display->display_text("\n");
}

void kesl_command_processor::toggle_line_wrap() {
  // Starts true, so the first toggle turns wrapping off. The display is switched before the
  // message is written.
  line_wrap_ = !line_wrap_;
  ports_.display->set_line_wrap(line_wrap_);
  kesl_reset_colors(*ports_.display);
  ports_.display->display_text("\n");
  ports_.display->display_text(line_wrap_ ? "\nLine wrap enabled." : "\nLine wrap disabled.");
  ports_.display->display_text("\n");
}

// A debug level with no argument and a file name that trims to empty both pass null. The status
// text, when the result asks for it, comes before the result text.
void kesl_command_processor::debug_command(bool file_name, const kesl_command_words& words) {
  kesl_debug_command_result result;
  if (file_name) {
    const std::string name = trim_trailing_blanks(words.argument);
    result = kesl_debugfilename_command(name.empty() ? nullptr : name.c_str());
  } else {
    result = kesl_debuglevel_command(words.has_argument ? words.argument.c_str() : nullptr);
  }
  if (result.show_status) ports_.display->display_text(kesl_debug_status_text().c_str());
  ports_.display->display_text(kesl_debug_command_text(result).c_str());
  ports_.display->refresh();
}
