// A function key's display text on its two lines: the whole text when it
// fits, an over-long first word cut, otherwise a break at a blank, and a
// second line trimmed so that it never ends on a word cut short.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widgets/fkey_text_fit.h"

namespace {

// Every byte 6 pixels wide, so a button w wide holds (w - 2) / 6 bytes.
int fixed_width(const char*, std::size_t length) { return static_cast<int>(length) * 6; }

struct fit_case {
  const char* what;
  std::string text;
  int width;
  kesl_fkey_lines expected;
};

TEST(fkey_text_fit, the_lines_follow_the_breaking_rules) {
  const std::vector<fit_case> cases = {
      {"the whole text fits", "Heal", 30, {"Heal", ""}},
      {"empty text", "", 30, {"", ""}},
      {"a first word too long is cut, the next word goes below", "Fireballs everywhere", 32, {"Fireb", "every"}},
      {"a break right at the first byte that does not fit", "Cure light wounds", 62, {"Cure light", "wounds"}},
      {"a break further back; the second line stops at a blank near its end", "Cure light wounds", 50,
       {"Cure", "light"}},
      {"blanks in front of the break are dropped", "Go   north now", 50, {"Go", "north"}},
      {"tabs and line feeds count and show as blanks", "Cure\tlight\nwounds", 62, {"Cure light", "wounds"}},
      {"a single byte is shown even when it does not fit", "W", 3, {"W", ""}},
      {"a leading blank does not leave the first line empty", " abcdefghij", 32, {" abcd", "efghi"}},
      {"the second line holds at most 98 bytes", "a " + std::string(400, 'x'), 2000, {"a", std::string(98, 'x')}},
  };
  for (const fit_case& c : cases)
    EXPECT_EQ(kesl_fit_fkey_text(c.text, c.width, fixed_width), c.expected) << c.what;
}

TEST(fkey_text_fit, the_fitting_prefix_is_at_least_one_and_at_most_254_bytes) {
  const std::string text(600, 'a');
  EXPECT_EQ(kesl_fkey_fitting_prefix(text.data(), text.size(), 100000, fixed_width), 254u);
  EXPECT_EQ(kesl_fkey_fitting_prefix(text.data(), text.size(), 0, fixed_width), 1u);
  EXPECT_EQ(kesl_fkey_fitting_prefix(text.data(), 0, 100, fixed_width), 0u);
  EXPECT_EQ(kesl_fkey_fitting_prefix(text.data(), text.size(), 30, fixed_width), 5u);
}

}  // namespace

namespace {

TEST(fkey_text_fit, tagged_data_gives_the_first_line_after_leading_line_feeds) {
  struct data_case {
    std::string data;
    bool set;
    const char* text;
  };
  const std::vector<data_case> cases = {
      {"Cast heal\nignored", true, "Cast heal"},
      {"\n\nAfter blank lines", true, "After blank lines"},
      {"", false, ""},
      {"\n\n", false, ""},
      {std::string("Cut\0here", 8), true, "Cut"},
  };
  for (const data_case& c : cases) {
    std::string text = "stale";
    EXPECT_EQ(kesl_fkey_display_text(c.data.data(), c.data.size(), &text), c.set) << c.data;
    EXPECT_EQ(text, c.text) << c.data;
  }
  std::string text;
  const std::string long_data(1000, 'x');
  ASSERT_TRUE(kesl_fkey_display_text(long_data.data(), long_data.size(), &text));
  EXPECT_EQ(text.size(), kesl_fkey_max_text);
}

}  // namespace
