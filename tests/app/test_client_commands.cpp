/*
 * Checks how typed client commands are recognised: a leading "//" word is matched
 * case-insensitively against a table of command names, each with a shortest accepted prefix. The
 * input is split into its first word and the rest, the disconnected screen has its own smaller
 * word list, and "connect" takes a port number from its argument.
 */
#include <gtest/gtest.h>

#include <climits>

#include "app/client_commands.h"

namespace {

using cmd = kesl_client_command;

TEST(client_commands, words_match_in_table_order_with_their_minimum_lengths) {
  // Each row pairs typed text with the command expected. Earlier entries win shared prefixes:
  // "//c" is commands, not clear or chanclear, and "//debugf" is debugfilename, not debugfill.
  // Some words need more letters, so "//q" and "//qui" match nothing while "//quit" does, and
  // "//d" or "//dis" fail where "//disc" succeeds. Text longer than the word, plain words without
  // "//", and an empty string all give none.
  const std::pair<const char*, cmd> table[] = {
      {"//c", cmd::commands},          {"//com", cmd::commands},        {"//COMMANDS", cmd::commands},
      {"//commandsx", cmd::none},      {"//s", cmd::suspend},           {"//res", cmd::suspend},
      {"//re", cmd::suspend},             {"//l", cmd::linewrap},          {"//LINEWRAP", cmd::linewrap},
      {"//la", cmd::lag},              {"//p", cmd::lag},               {"//ping", cmd::lag},
      {"//h", cmd::help},              {"//hi", cmd::history},          {"//v", cmd::version},
      {"//b", cmd::break_text},        {"//q", cmd::none},              {"//qui", cmd::none},
      {"//quit", cmd::quit},           {"//QuIt", cmd::quit},           {"//exit", cmd::exit},
      {"//e", cmd::echo},              {"//ex", cmd::none},             {"//d", cmd::none},
      {"//dis", cmd::none},           {"//disc", cmd::disconnect},    {"//disconnect", cmd::disconnect},
      {"//cl", cmd::clear},             {"//cle", cmd::clear},           {"//cc", cmd::chanclear},
      {"//cclear", cmd::chanclear},    {"//chan", cmd::chanclear},      {"//deb", cmd::debuglevel},
      {"//de", cmd::none},            {"//debugf", cmd::debugfilename}, {"//debugfile", cmd::debugfilename},
      {"//debugfill", cmd::debugfill}, {"//DEBUGFILL", cmd::debugfill}, {"//icons", cmd::icons},
      {"//icon", cmd::none},           {"//soundtest", cmd::soundtest}, {"//colorflash", cmd::colorflash},
      {"//color", cmd::none},          {"//xyz", cmd::none},            {"//", cmd::none},
      {"look", cmd::none},             {"", cmd::none},                 {"commands", cmd::none},
  };
  for (const auto& [typed, expected] : table)
    EXPECT_EQ(kesl_match_client_command(typed), expected) << "typed '" << typed << "'";
}

// Runs of blanks after the word are skipped, but trailing blanks inside the argument are kept. An
// argument made only of blanks, tabs or line feeds counts as no argument.
TEST(client_commands, the_first_word_ends_at_a_blank_tab_or_line_feed) {
  const struct {
    const char* text;
    const char* word;
    const char* argument;
    bool has_argument;
  } table[] = {
      {"//echo   hello  world ", "//echo", "hello  world ", true},
      {"//echo", "//echo", "", false},
      {"//echo \t\n ", "//echo", "", false},
      {"say\thi", "say", "hi", true},
      {"a\nb c", "a", "b c", true},
      {"", "", "", false},
  };
  for (const auto& row : table) {
    const kesl_command_words words = kesl_split_command(row.text);
    EXPECT_EQ(words.word, row.word) << row.text;
    EXPECT_EQ(words.argument, row.argument) << row.text;
    EXPECT_EQ(words.has_argument, row.has_argument) << row.text;
  }
  // A null text splits like an empty one instead of failing.
  EXPECT_EQ(kesl_split_command(nullptr).word, "");
}

TEST(client_commands, disconnected_words) {
  using word = kesl_disconnected_word;
  // Words typed while disconnected have no "//" prefix. Several words lead to connect ("res",
  // "sta", "log", "rpc" and their longer forms). "qui" and "ex" are the shortest forms that quit,
  // and "co", "qu" or "e" are too short.
  const std::pair<const char*, word> table[] = {
      {"connect", word::connect}, {"con", word::connect},   {"co", word::none},        {"CONNECT", word::connect},
      {"res", word::connect},     {"restart", word::connect}, {"sta", word::connect},  {"log", word::connect},
      {"login", word::connect},   {"rpc", word::connect},   {"rpcconnect", word::connect}, {"connects", word::none},
      {"qui", word::quit},        {"quit", word::quit},     {"qu", word::none},        {"ex", word::quit},
      {"EXIT", word::quit},       {"e", word::none},        {"look", word::none},      {"", word::none},
  };
  for (const auto& [typed, expected] : table)
    EXPECT_EQ(kesl_match_disconnected_word(typed), expected) << "typed '" << typed << "'";
}

TEST(client_commands, connect_port_comes_from_the_argument) {
  // Text that is missing, not numeric, zero or negative gives 0. Leading digits are read and
  // trailing letters ignored, so "4000abc" gives 4000, and a leading "+" is accepted. No 65535
  // limit applies here: 65536 and 70000 come back unchanged. A number too large for an int gives
  // INT_MAX.
  const std::pair<const char*, int> table[] = {
      {"connect 4000", 4000}, {"connect", 0},         {"connect abc", 0},     {"connect 0", 0},
      {"connect -5", 0},      {"connect 4000abc", 4000}, {"connect +23", 23}, {"connect 65535", 65535},
      {"connect 65536", 65536}, {"connect 70000", 70000}, {"connect 99999999999999999999", INT_MAX},
  };
  for (const auto& [text, port] : table) EXPECT_EQ(kesl_connect_port(kesl_split_command(text)), port) << text;
}

}  // namespace
