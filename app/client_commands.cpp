/*
 * Splits a typed line into its command word and argument, matches the word against the command
 * table or the disconnected-screen words, and reads a connect port from the argument.
 * kesl_match_client_command walks command_table in its listed order and returns the first entry
 * with a matching spelling, so a word two entries accept goes to the earlier one. Comparisons
 * lower-case only the typed word, so every spelling in the tables must be lower case.
 */
#include "app/client_commands.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <initializer_list>

namespace {

// Only blank, tab and line feed separate words; a carriage return stays part of the word or
// argument.
bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\n'; }

std::string lower(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

enum class match_kind { abbreviation, exact };

// One table row: the command it yields, its spellings, and for abbreviation rows the minimum typed
// length, which counts the leading "//" (3 means "//" plus one letter).
struct command_entry {
  kesl_client_command command;
  std::initializer_list<const char*> words;
  match_kind kind;
  int minimum;
};

// Tried in this order: "//c" is //commands, "//l" //linewrap, "//e" //echo,
// "//debug" //debuglevel.
const command_entry command_table[] = {
    {kesl_client_command::commands, {"//commands"}, match_kind::abbreviation, 3},
    {kesl_client_command::suspend, {"//suspend", "//resume"}, match_kind::abbreviation, 3},
    {kesl_client_command::linewrap, {"//linewrap"}, match_kind::abbreviation, 3},
    {kesl_client_command::help, {"//help"}, match_kind::abbreviation, 3},
    {kesl_client_command::version, {"//version"}, match_kind::abbreviation, 3},
    {kesl_client_command::break_text, {"//break"}, match_kind::abbreviation, 3},
    {kesl_client_command::history, {"//history"}, match_kind::abbreviation, 3},
    {kesl_client_command::quit, {"//quit"}, match_kind::exact, 0},
    {kesl_client_command::exit, {"//exit"}, match_kind::exact, 0},
    {kesl_client_command::disconnect, {"//disconnect"}, match_kind::abbreviation, 6},
    {kesl_client_command::clear, {"//clear"}, match_kind::abbreviation, 4},
    {kesl_client_command::chanclear, {"//chanclear", "//cclear"}, match_kind::abbreviation, 4},
    {kesl_client_command::lag, {"//lag", "//ping"}, match_kind::abbreviation, 3},
    {kesl_client_command::echo, {"//echo"}, match_kind::abbreviation, 3},
    {kesl_client_command::debuglevel, {"//debuglevel"}, match_kind::abbreviation, 5},
    {kesl_client_command::debugfilename, {"//debugfilename"}, match_kind::abbreviation, 8},
    {kesl_client_command::debugfill, {"//debugfill"}, match_kind::exact, 0},
    {kesl_client_command::icons, {"//icons"}, match_kind::exact, 0},
    {kesl_client_command::soundtest, {"//soundtest"}, match_kind::exact, 0},
    {kesl_client_command::colorflash, {"//colorflash"}, match_kind::exact, 0},
    {kesl_client_command::speech, {"//speech"}, match_kind::exact, 0},
    {kesl_client_command::reader, {"//reader"}, match_kind::exact, 0},
    {kesl_client_command::find, {"//find"}, match_kind::exact, 0},
};

}  // namespace

kesl_command_words kesl_split_command(const char* text) {
  kesl_command_words words;
  if (!text) return words;
  const char* p = text;
  while (*p && !is_separator(*p)) ++p;
  // The word is empty when the text starts with a separator.
  words.word.assign(text, static_cast<size_t>(p - text));
  while (*p && is_separator(*p)) ++p;
  if (*p) {
    // The argument runs to the end of the text, trailing blanks included: "//echo  hi " gives
    // "//echo" and "hi ".
    words.argument = p;
    words.has_argument = true;
  }
  return words;
}

bool kesl_command_abbreviates(const std::string& typed, const char* command, int minimum) {
  const size_t command_length = std::strlen(command);
  if (typed.empty() || typed.size() > command_length) return false;
  if (lower(typed) != std::string(command, typed.size())) return false;
  // A word below the minimum still matches when it is the whole command: with minimum 6, "//dis"
  // fails for //disconnect but "//disc" matches.
  return static_cast<int>(typed.size()) >= minimum || typed.size() == command_length;
}

bool kesl_command_equals(const std::string& typed, const char* command) { return lower(typed) == command; }

kesl_client_command kesl_match_client_command(const std::string& word) {
  for (const command_entry& entry : command_table) {
    for (const char* command : entry.words) {
      // "//cl" misses //commands at its fourth character and reaches //clear; "//debugf" passes
      // //debuglevel and matches //debugfilename.
      const bool matched = entry.kind == match_kind::exact ? kesl_command_equals(word, command)
                                                           : kesl_command_abbreviates(word, command, entry.minimum);
      if (matched) return entry.command;
    }
  }
  return kesl_client_command::none;
}

kesl_disconnected_word kesl_match_disconnected_word(const std::string& word) {
  // Each of these needs three letters: "sta" is start and "rpc" is rpcconnect, but "st" matches
  // nothing.
  for (const char* command : {"connect", "restart", "start", "login", "rpcconnect"})
    if (kesl_command_abbreviates(word, command, 3)) return kesl_disconnected_word::connect;
  // Exit accepts two letters, so "ex" means quit while "qu" does not.
  if (kesl_command_abbreviates(word, "quit", 3) || kesl_command_abbreviates(word, "exit", 2))
    return kesl_disconnected_word::quit;
  return kesl_disconnected_word::none;
}

int kesl_connect_port(const kesl_command_words& words) {
  if (!words.has_argument) return 0;
  const char* p = words.argument.c_str();
  bool negative = false;
  // A sign is read once; a minus turns any result into 0, so "-80" gives the default port while
  // "+80" gives 80.
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long value = 0;
  bool digits = false;
  // Only leading digits count: "80x" gives 80 and "x80" gives 0.
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    digits = true;
    // Saturated, not dropped: a port out of range goes on to the connection
    // manager, which refuses it with a message instead of using the default.
    value = std::min<long>(value * 10 + (*p++ - '0'), INT_MAX);
  }
  if (!digits || negative || value == 0) return 0;
  return static_cast<int>(value);
}
