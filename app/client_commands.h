#pragma once
// Recognising the client's own commands. A command word is the text up to the
// first blank, tab or line feed; the argument is what follows the blanks,
// tabs and line feeds after it. Typed words are compared without regard to
// letter case against lower-case command words, either exactly or as an
// abbreviation with a minimum length (a shorter typed word matches only when
// it is the whole command word).

#include <string>

struct kesl_command_words {
  std::string word;      // the first word as typed
  std::string argument;  // empty when nothing follows
  bool has_argument = false;
};

kesl_command_words kesl_split_command(const char* text);

// `typed` abbreviates `command` with at least `minimum` characters.
bool kesl_command_abbreviates(const std::string& typed, const char* command, int minimum);
bool kesl_command_equals(const std::string& typed, const char* command);

// The "//" commands, in the order they are tried.
enum class kesl_client_command {
  none,
  commands,
  suspend,
  linewrap,
  help,
  version,
  break_text,
  history,
  quit,
  exit,
  disconnect,
  clear,
  chanclear,
  lag,
  echo,
  debuglevel,
  debugfilename,
  debugfill,
  icons,
  soundtest,
  colorflash,
  speech,
  reader,
  find,
};

// The first command of the table that the first word matches.
kesl_client_command kesl_match_client_command(const std::string& word);

// The plain words understood while no connection exists.
enum class kesl_disconnected_word { none, connect, quit };
kesl_disconnected_word kesl_match_disconnected_word(const std::string& word);

// The port asked for after "connect": the argument's leading integer; 0 (the
// default port) when there is none, it is 0 or it is negative. Values above
// the port range are passed on (saturated at INT_MAX) for the connection
// manager to refuse.
int kesl_connect_port(const kesl_command_words& words);
