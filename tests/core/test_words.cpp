/*
 * Checks the command-word helpers: argument splitting, case-insensitive word matching and
 * abbreviation, word lists, saturating integer parsing, line-break skipping, bounded string
 * copying and line reading from a file. Null inputs and overflows leave lines in the log.
 */
#include <climits>
#include <cstdio>
#include <string>

#include "core/words.h"
#include "core_utility_support.h"

using words_test = core_utility_test;

TEST_F(words_test, next_arg_finds_the_second_word) {
  struct {
    const char* text;
    // A null expectation means next_arg must return nullptr.
    const char* expected;  // nullptr: none
  } cases[] = {
      {"  look   north ", "north "},
      {"look", nullptr},
      {"look   ", nullptr},
      {"", nullptr},
      {"\t\nsay\thello there", "hello there"},
      {"a b c", "b c"},
  };
  // next_arg skips leading whitespace, the first word and the whitespace after it. It returns the
  // rest, trailing whitespace included, or nullptr when nothing follows.
  for (const auto& c : cases) {
    const char* result = next_arg(c.text);
    if (c.expected) {
      ASSERT_NE(result, nullptr) << c.text;
      EXPECT_STREQ(result, c.expected) << c.text;
    } else {
      EXPECT_EQ(result, nullptr) << c.text;
    }
  }
}

TEST_F(words_test, last_arg_finds_the_last_word_or_the_text_itself) {
  struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"give sword to bob", "bob"},
      {"give sword to bob  ", "bob  "},
      {"  look", "  look"},
      {"", ""},
      {"a\tb", "b"},
  };
  // last_arg keeps trailing whitespace after the last word. A single word comes back with its
  // leading spaces, and "" comes back as "".
  for (const auto& c : cases) EXPECT_STREQ(last_arg(c.text), c.expected) << c.text;
}

TEST_F(words_test, null_texts_are_reported) {
  EXPECT_EQ(next_arg(nullptr), nullptr);
  EXPECT_EQ(last_arg(nullptr), nullptr);
  EXPECT_EQ(next_line(nullptr), nullptr);
  std::string log = log_text();
  // Each null call returns nullptr and leaves its own log line.
  EXPECT_NE(log.find("kesl_core.sanity Error in next_arg(), NULL pointer passed in."), std::string::npos) << log;
  EXPECT_NE(log.find("Error in last_arg(), NULL pointer passed in."), std::string::npos);
  EXPECT_NE(log.find("Error in next_line(), NULL pointer passed in."), std::string::npos);
}

TEST_F(words_test, word_comparisons) {
  struct {
    const char* a;
    const char* b;
    bool equals;
  } equal_cases[] = {
      {"NORTH please", "north", true}, {"nor", "north", false}, {"north", "nor", false},
      {"  Say\thi", "sAY", true},      {"", "", true},          {"", "x", false},
      {"x", nullptr, false},
  };
  // Only the first word of a is compared, case-insensitively. A prefix of either side does not
  // count, and a null b is false.
  for (const auto& c : equal_cases) EXPECT_EQ(word_equals(c.a, c.b), c.equals) << c.a << " / " << (c.b ? c.b : "null");

  // Only the first 400 characters of a word are compared.
  std::string long_a(450, 'q'), long_b(450, 'q');
  long_b[420] = 'z';
  EXPECT_TRUE(word_equals(long_a.c_str(), long_b.c_str()));
  long_b[399] = 'z';
  // The difference at index 420 lies beyond the 400 compared characters. The one at 399 lies
  // inside them.
  EXPECT_FALSE(word_equals(long_a.c_str(), long_b.c_str()));
}

TEST_F(words_test, abbreviations) {
  EXPECT_EQ(word_is_abbrev("no", "north"), 2);
  // Only the first word "NO" counts, giving length 2. A word longer than the target, or an empty
  // one, gives 0.
  EXPECT_EQ(word_is_abbrev("NO rth", "north"), 2);
  EXPECT_EQ(word_is_abbrev("north", "north"), 5);
  EXPECT_EQ(word_is_abbrev("northe", "north"), 0);
  EXPECT_EQ(word_is_abbrev("", "north"), 0);
  EXPECT_EQ(word_is_abbrev("x", "north"), 0);

  EXPECT_FALSE(word_is_abbrev_min("no", "north", 3));
  EXPECT_TRUE(word_is_abbrev_min("nor", "north", 3));
  // A whole-word match passes even when it is shorter than the minimum. An empty word fails even
  // with a minimum of 0.
  EXPECT_TRUE(word_is_abbrev_min("north", "north", 6));
  EXPECT_TRUE(word_is_abbrev_min("n", "n", 3));
  EXPECT_FALSE(word_is_abbrev_min("", "north", 0));
}

TEST_F(words_test, word_lists) {
  // Matching is by whole word, case-insensitive, and extra spaces between list words are allowed.
  EXPECT_TRUE(word_in_list("WEST", "north south  east west"));
  EXPECT_FALSE(word_in_list("wes", "north south east west"));
  EXPECT_FALSE(word_in_list("up", ""));
  EXPECT_TRUE(word_abbrev_in_list("sou", "north south east", 3));
  EXPECT_FALSE(word_abbrev_in_list("so", "north south east", 3));
  // "ea" is shorter than the minimum of 3 but matches the whole list word "ea".
  EXPECT_TRUE(word_abbrev_in_list("ea", "north ea east", 3)) << "a short abbreviation equal to a whole word";
}

TEST_F(words_test, parse_integer_cases) {
  struct {
    const char* text;
    int result;
    int value;
  } cases[] = {
      {"-12abc", 1, -12},
      {"abc", 0, 99},
      {"+7", 1, 7},
      {"0", 1, 0},
      {"-", 0, 99},
      {"+-3", 0, 99},
      {" 5", 0, 99},
      {"", 0, 99},
      {"2147483647", 1, INT_MAX},
      {"2147483648", 1, INT_MAX},
      {"99999999999999999999999", 1, INT_MAX},
      {"-2147483648", 1, INT_MIN},
      {"-2147483649", 1, INT_MIN},
      {"-000000000000000000012", 1, -12},
  };
  // One optional sign must be followed by at least one digit, and parsing stops at the first
  // non-digit. Results saturate at INT_MAX or INT_MIN, and leading zeros are ignored. On failure
  // the value keeps its prior 99.
  for (const auto& c : cases) {
    int value = 99;
    EXPECT_EQ(parse_integer(c.text, &value), c.result) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  // A null text with a null output returns 0.
  EXPECT_EQ(parse_integer(nullptr, nullptr), 0);
}

TEST_F(words_test, next_line_accepts_every_line_break) {
  struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"one\ntwo", "two"},     {"one\rtwo", "two"},     {"one\r\ntwo", "two"}, {"one\n\rtwo", "two"},
      {"one\n\ntwo", "\ntwo"}, {"one\r\n\r\ntwo", "\r\ntwo"}, {"one\n", nullptr},     {"one", nullptr},
  };
  // One break is skipped: LF, CR, CRLF or LFCR. So "one\n\ntwo" yields "\ntwo". nullptr means no
  // break or nothing after it.
  for (const auto& c : cases) {
    const char* result = next_line(c.text);
    if (c.expected) {
      ASSERT_NE(result, nullptr);
      EXPECT_STREQ(result, c.expected);
    } else {
      EXPECT_EQ(result, nullptr);
    }
  }
}

TEST_F(words_test, safe_strcpy_copies_within_size) {
  char dest[6] = "zzzzz";
  // "abcde" plus its terminator uses all 6 bytes, so it still succeeds.
  EXPECT_EQ(safe_strcpy(dest, "abc", sizeof dest), 1);
  EXPECT_STREQ(dest, "abc");
  EXPECT_EQ(safe_strcpy(dest, "abcde", sizeof dest), 1);
  EXPECT_STREQ(dest, "abcde");
  EXPECT_EQ(log_text().find("safe_strcpy"), std::string::npos);
}

TEST_F(words_test, safe_strcpy_reports_every_failure) {
  char dest[6] = "zzzzz";
  // An over-long source is cut to 5 characters and 0 is returned. A null source empties dest.
  EXPECT_EQ(safe_strcpy(dest, "abcdefgh", sizeof dest), 0);
  EXPECT_STREQ(dest, "abcde");
  EXPECT_EQ(safe_strcpy(dest, nullptr, sizeof dest), 0);
  EXPECT_STREQ(dest, "");
  EXPECT_EQ(safe_strcpy(nullptr, "x", 4), 0);
  EXPECT_EQ(safe_strcpy(dest, "x", 0), 0);
  std::string log = log_text();
  EXPECT_NE(log.find("kesl_core.sanity Error in safe_strcpy(), overflow of dest, size 6. String was: ->abcdefgh<-"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Error in safe_strcpy(), NULL src."), std::string::npos);
  EXPECT_NE(log.find("Error in safe_strcpy(), NULL dest."), std::string::npos);
  EXPECT_NE(log.find("Error in safe_strcpy(), dest too short."), std::string::npos);
}

TEST_F(words_test, fget_line_splits_on_every_break_and_reports_overflow) {
  std::string file = path("lines.txt");
  // The length of 19 includes the literal's terminating NUL after "z".
  write_file(file, std::string("a\r\nb\nlonger line\0z", 19));
  std::FILE* in = std::fopen(file.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  char buffer[6];
  // The return is the stored length plus one, and 0 at end of file. CR and LF each end a line.
  EXPECT_EQ(fget_line(in, buffer, sizeof buffer), 2);
  EXPECT_STREQ(buffer, "a");
  EXPECT_EQ(fget_line(in, buffer, sizeof buffer), 1) << "CR LF gives an extra empty line";
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(fget_line(in, buffer, sizeof buffer), 2);
  EXPECT_STREQ(buffer, "b");
  // Five characters fit in 6 bytes. The rest of that line is dropped and a warning is logged.
  EXPECT_EQ(fget_line(in, buffer, sizeof buffer), 6);
  EXPECT_STREQ(buffer, "longe");
  EXPECT_EQ(fget_line(in, buffer, sizeof buffer), 2) << "the rest of the long line is dropped";
  EXPECT_STREQ(buffer, "z");
  EXPECT_EQ(fget_line(in, buffer, sizeof buffer), 0);
  std::fclose(in);
  EXPECT_NE(log_text().find("kesl_core.softfail Warning in fget_line(), string overflow.  String was:longe"),
            std::string::npos)
      << log_text();
}
