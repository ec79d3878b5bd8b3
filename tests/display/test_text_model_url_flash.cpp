// Finding web addresses under a click, and background colour flashes.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "display/text_flash.h"
#include "display/text_model.h"
#include "display/text_model_fixture.h"
#include "display/text_url.h"

// `click_on` is found with `strstr`, so only its first occurrence in `text` counts.
struct url_case {
  const char* name;
  const char* text;
  const char* click_on;  // the click lands on the first byte of this part
  const char* expected;  // null: no address
};

class address_finding : public ::testing::TestWithParam<url_case> {};

// `first` and `last` both index bytes inside the address, which is why the slice length is last -
// first + 1.
TEST_P(address_finding, takes_the_address_around_the_click) {
  const url_case& c = GetParam();
  const char* at = std::strstr(c.text, c.click_on);
  ASSERT_NE(at, nullptr);
  std::string url;
  size_t first = 0, last = 0;
  const bool found =
      find_url_at(c.text, std::strlen(c.text), static_cast<size_t>(at - c.text), &url, &first, &last);
  if (!c.expected) {
    EXPECT_FALSE(found) << url;
    return;
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(url, c.expected);
  EXPECT_EQ(std::string(c.text + first, last - first + 1), c.expected);
}

// The cases mark the address edges. Brackets that balance inside the address are kept, while a
// trailing full stop, question mark, comma, quote or unbalanced ")" ends it. A scheme in the
// middle of a word starts the address at the scheme. A click on a dropped bracket or a blank finds
// nothing.
INSTANTIATE_TEST_SUITE_P(
    cases, address_finding,
    ::testing::Values(
        url_case{"balanced_brackets_kept_full_stop_dropped",
                 "read http://wiki.example.org/Spell_(fire). now", "Spell",
                 "http://wiki.example.org/Spell_(fire)"},
        url_case{"www_inside_brackets", "(www.example.com)", "example", "www.example.com"},
        url_case{"at_sign_without_scheme", "mail bob@example.com now", "example", nullptr},
        url_case{"version_number", "version 1.2 out", "1.2", nullptr},
        url_case{"host_port_and_path", "at game.example.net:4000/help please", "example",
                 "game.example.net:4000/help"},
        url_case{"scheme_inside_a_word", "xhttps://a.example.com/x", "example", "https://a.example.com/x"},
        url_case{"trailing_question_mark_and_comma", "go to www.example.org?, ok", "www", "www.example.org"},
        url_case{"click_on_dropped_bracket", "(www.example.com)", "(", nullptr},
        url_case{"click_on_a_blank", "www.example.com here", " here", nullptr},
        url_case{"quote_ends_the_address", "\"www.example.com\"", "example", "www.example.com"},
        url_case{"ftp_scheme", "ftp://files.example.com/pub", "files", "ftp://files.example.com/pub"},
        url_case{"unbalanced_close_in_path", "http://example.com/a)b", "a)", "http://example.com/a"},
        url_case{"no_dot", "http://localhost/x", "local", nullptr},
        url_case{"host_without_known_ending", "see example.museum1 x", "example", nullptr},
        url_case{"scheme_allows_at_sign", "http://user@example.com/", "user",
                 "http://user@example.com/"}),
    [](const ::testing::TestParamInfo<url_case>& info) { return info.param.name; });

// An offset equal to the length, and any offset into empty text, give false. The last byte (14) is
// still inside. A null output pointer is accepted.
TEST(address_finding, rejects_offsets_outside_the_text) {
  const char* text = "www.example.com";
  EXPECT_FALSE(find_url_at(text, std::strlen(text), 15, nullptr));
  EXPECT_FALSE(find_url_at(text, 0, 0, nullptr));
  EXPECT_TRUE(find_url_at(text, std::strlen(text), 14, nullptr));
}

// Random texts are built from address fragments, brackets, punctuation, a control byte and a high
// byte. Every offset is tried, including one past the end. Any address found must surround the
// offset, lie within the text, equal its slice, contain a dot and pass `looks_like_url`.
TEST(address_finding, any_find_lies_around_the_click_and_reads_as_an_address) {
  std::mt19937 random(99);
  const char pieces[][12] = {"http://", "www.", ".com", ".", "/", "(", ")", "[", "]", "@", " ",
                             "ab", "x1", ":80", "..", ",", "?", "\"", "{", "}", "\x01", "\xe9"};
  int found = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int count = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) text += pieces[random() % (sizeof pieces / sizeof pieces[0])];
    for (size_t offset = 0; offset <= text.size(); ++offset) {
      std::string url;
      size_t first = 0, last = 0;
      if (!find_url_at(text.data(), text.size(), offset, &url, &first, &last)) continue;
      ++found;
      ASSERT_LE(first, offset) << text;
      ASSERT_LE(offset, last) << text;
      ASSERT_LT(last, text.size()) << text;
      ASSERT_EQ(url, text.substr(first, last - first + 1)) << text;
      ASSERT_NE(url.find('.'), std::string::npos) << text;
      ASSERT_TRUE(looks_like_url(url.c_str())) << text;
    }
  }
  // Requiring more than 100 finds keeps the checks above from passing without any address ever
  // being found.
  EXPECT_GT(found, 100);
}

TEST(address_looks, follows_the_address_rules) {
  struct {
    const char* candidate;
    bool expected;
  } cases[] = {
      {"http://x", true},          {"https://x", true},           {"ftp://x", true},
      {"www.x", true},             {"example.com", true},         {"example.com/a/b", true},
      {"example.info", true},      {"example.co.uk", true},       {"host.example.net:8080", true},
      {"host.net:0", false},       {"host.net:", false},          {"a..com", false},
      {"dir/example.com", false},  {"example.c", false},          {"example.museum", false},
      {"example.COM", false},      {"1.2", false},                {"host.net:80x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(looks_like_url(c.candidate), c.expected) << c.candidate;
}

namespace {

// One `flash_tick` per entry, recording the red channel of the background after each tick.
std::vector<int> red_channel_by_tick(kesl_text_model& model, int ticks) {
  std::vector<int> reds;
  for (int i = 0; i < ticks; ++i) {
    model.flash_tick();
    reds.push_back(model.background().r);
  }
  return reds;
}

}  // namespace

// Parsing shows the start colour at once and asks for a full repaint. Tick k of a 10-tick fade
// gives 255 * (10 - k) / 10, truncated. For example, tick 1 gives 229 and tick 3 gives 178.
TEST(color_flash, fades_from_red_to_black_and_returns_to_the_base) {
  kesl_text_model model;
  model.set_text_colors({255, 255, 255}, {0, 0, 40});
  ASSERT_TRUE(model.parse_colorflash("ff0000 000000 10"));
  EXPECT_EQ(model.background(), kesl_color(255, 0, 0));  // red at once
  EXPECT_TRUE(model.row_cache().full_clear);

  std::vector<int> reds;
  for (int tick = 1; tick <= 10; ++tick) {
    EXPECT_TRUE(model.flash_tick()) << tick;
    reds.push_back(model.background().r);
  }
  EXPECT_EQ(reds, (std::vector<int>{229, 204, 178, 153, 127, 102, 76, 51, 25, 0}));
  EXPECT_EQ(model.background(), kesl_color(0, 0, 0));  // black on the tenth tick

  // The tick after the last step returns false and puts back the base background (0, 0, 40).
  EXPECT_FALSE(model.flash_tick());  // the next tick ends it
  EXPECT_EQ(model.background(), kesl_color(0, 0, 40));
  EXPECT_FALSE(model.flashing());
}

// Red rises from 0 to 100 in 1 tick. The second step then spends a tick on its start value 100,
// climbs through 150 to 200, and a final tick restores the base of 0.
TEST(color_flash, steps_run_one_after_another) {
  kesl_text_model model;
  ASSERT_TRUE(model.parse_colorflash("000000 640000 1 c80000 2"));
  EXPECT_EQ(model.background().r, 0);
  EXPECT_EQ(red_channel_by_tick(model, 5), (std::vector<int>{100, 100, 150, 200, 0}));
  EXPECT_FALSE(model.flashing());
}

// While both flashes run, each channel shows the larger of the two values.
TEST(color_flash, overlapping_flashes_all_run_to_their_end) {
  kesl_text_model model;
  model.set_text_colors({255, 255, 255}, {7, 7, 7});
  ASSERT_TRUE(model.parse_colorflash("ff0000 000000 2"));  // short
  ASSERT_TRUE(model.parse_colorflash("800000 800000 6"));   // long, steady 128
  // The brighter channel wins while both run; the long one outlives the short.
  std::vector<int> reds = red_channel_by_tick(model, 8);
  EXPECT_EQ(reds, (std::vector<int>{128, 128, 128, 128, 128, 128, 7, 7}));

  kesl_text_model other;
  other.set_text_colors({255, 255, 255}, {7, 7, 7});
  ASSERT_TRUE(other.parse_colorflash("800000 800000 6"));
  ASSERT_TRUE(other.parse_colorflash("ff0000 ff0000 2"));
  // Parsing computes one tick of every running flash, so the long one is two
  // ticks along when the ticks start.
  EXPECT_EQ(red_channel_by_tick(other, 8), (std::vector<int>{255, 255, 128, 128, 128, 7, 7, 7}));
  EXPECT_EQ(other.background(), kesl_color(7, 7, 7));
}

// A first step of duration 10 needs 11 ticks with the restoring one. A later step takes one tick
// more than its duration, as seen above, so "3 ... 20" needs 3 + 21 + 1.
TEST(color_flash, keeps_count_of_the_ticks_it_still_needs) {
  kesl_color_flash_list flashes;
  kesl_color shown;
  ASSERT_TRUE(flashes.parse_colorflash("ff0000 000000 10", {0, 0, 0}, &shown));
  EXPECT_EQ(flashes.ticks_remaining(), 11);
  ASSERT_TRUE(flashes.parse_colorflash("ff0000 000000 3 00ff00 20", {0, 0, 0}, &shown));
  EXPECT_EQ(flashes.ticks_remaining(), 3 + 21 + 1);
}

// A bad first duration rejects the whole string. No flash starts, the base colour stays, and a
// warning is logged.
TEST(color_flash, bad_durations_are_reported) {
  log_capture log;
  kesl_text_model model;
  model.set_text_colors({255, 255, 255}, {1, 2, 3});
  EXPECT_FALSE(model.parse_colorflash("ff0000 000000 soon"));
  EXPECT_FALSE(model.flashing());
  EXPECT_EQ(model.background(), kesl_color(1, 2, 3));
  EXPECT_NE(log.text().find("Warning in kesl_textctrl::parse_colorflash() - bad duration.\n"),
            std::string::npos);

  // A bad later duration logs a different warning but keeps the steps before it, so the parse
  // still succeeds.
  EXPECT_TRUE(model.parse_colorflash("ff0000 000000 1 00ff00 x 0000ff 5"));
  EXPECT_NE(log.text().find("Warning in kesl_textctrl::parse_colorflash() - bad subsequent duration.\n"),
            std::string::npos);
  // Only the first step was kept: two ticks of it, then the base again.
  EXPECT_EQ(red_channel_by_tick(model, 2), (std::vector<int>{0, 1}));
}

// After one tick the colour has moved by only 1, so the fade keeps its full length.
TEST(color_flash, huge_durations_do_not_overflow) {
  kesl_text_model model;
  // The duration saturates at the largest integer; the fade stays smooth.
  ASSERT_TRUE(model.parse_colorflash("ffffff 000000 99999999999999"));
  EXPECT_EQ(model.background(), kesl_color(255, 255, 255));
  EXPECT_TRUE(model.flash_tick());
  EXPECT_EQ(model.background(), kesl_color(254, 254, 254));
  // A negative duration ends its step at once on the step colour.
  ASSERT_TRUE(model.parse_colorflash("000000 ffffff -5"));
  EXPECT_EQ(model.background(), kesl_color(254, 254, 254));
  EXPECT_TRUE(model.flash_tick());
  EXPECT_EQ(model.background(), kesl_color(254, 254, 254));
}
