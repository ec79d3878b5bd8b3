/*
 * Tests a scrollback search over lines that can grow or be cleared while it runs. start sets the
 * text, the case rule and optionally a starting line; previous and next step one match at a time
 * from the current match, current repeats it, and matches_in lists the matches to highlight in a
 * range of lines. A match is a line, a column and a length, and the lines come either from
 * vector_lines or from the display's text model.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "display/ansi_model_text.h"
#include "display/scrollback_search.h"
#include "source_lines_fixture.h"
#include "text_model_fixture.h"

namespace {

using match = kesl_search_match;
using found = std::optional<match>;

std::vector<std::string> scrollback() {
  return {
      "A Golden key lies here.",   // 0
      "nothing",                   // 1
      "golden GOLDEN golden",      // 2
      "",                          // 3
      "the key of gold",           // 4
  };
}

// With match_case true only exact case matches; previous_steps holds the results of successive
// previous() calls from the end, nullopt meaning nothing older.
struct search_case {
  const char* what;
  std::string text;
  bool match_case;
  std::vector<found> previous_steps;  // previous() from the end, step by step
};

TEST(scrollback_search, steps_back_from_the_newest_match_with_the_case_rules) {
  const std::vector<search_case> cases = {
      {"any case by default",
       "golden",
       false,
       {match{2, 14, 6}, match{2, 7, 6}, match{2, 0, 6}, match{0, 2, 6}, std::nullopt}},
      {"case when asked", "golden", true, {match{2, 14, 6}, match{2, 0, 6}, std::nullopt}},
      {"upper-case search text ignores case too", "GOLD", false,
       {match{4, 11, 4}, match{2, 14, 4}, match{2, 7, 4}, match{2, 0, 4}, match{0, 2, 4}, std::nullopt}},
      {"across words", "key lies", false, {match{0, 9, 8}, std::nullopt}},
      {"not there", "silver", false, {std::nullopt}},
      {"longer than any line", "golden key lies here and more", false, {std::nullopt}},
      {"empty search text finds nothing", "", false, {std::nullopt}},
  };
  for (const search_case& c : cases) {
    vector_lines lines(scrollback());
    kesl_scrollback_search search(lines);
    search.start(c.text, c.match_case);
    for (size_t k = 0; k < c.previous_steps.size(); ++k)
      EXPECT_EQ(c.previous_steps[k], search.previous()) << c.what << ", step " << k;
  }
}

TEST(scrollback_search, next_goes_forward_from_the_current_match_and_stops_at_the_end) {
  vector_lines lines(scrollback());
  kesl_scrollback_search search(lines);
  search.start("golden", false, 0);  // from the top
  EXPECT_EQ(found(match{0, 2, 6}), search.next());
  EXPECT_EQ(found(match{2, 0, 6}), search.next());
  EXPECT_EQ(found(match{2, 7, 6}), search.next());
  EXPECT_EQ(found(match{2, 14, 6}), search.next());
  EXPECT_EQ(std::nullopt, search.next());
  EXPECT_EQ(found(match{2, 14, 6}), search.current());  // the end keeps the match
  EXPECT_EQ(found(match{2, 7, 6}), search.previous());
  EXPECT_EQ(found(match{2, 14, 6}), search.next());
}

TEST(scrollback_search, overlapping_matches_are_all_stepped_to_but_highlighted_without_overlap) {
  vector_lines lines({"aaaa"});
  kesl_scrollback_search search(lines);
  search.start("aa", false, 0);
  EXPECT_EQ(found(match{0, 0, 2}), search.next());
  EXPECT_EQ(found(match{0, 1, 2}), search.next());
  EXPECT_EQ(found(match{0, 2, 2}), search.next());
  EXPECT_EQ(std::nullopt, search.next());
  EXPECT_EQ((std::vector<match>{{0, 0, 2}, {0, 2, 2}}), search.matches_in(0, 1));
}

TEST(scrollback_search, every_match_in_the_lines_on_screen) {
  vector_lines lines(scrollback());
  kesl_scrollback_search search(lines);
  search.start("Gold");
  EXPECT_EQ((std::vector<match>{{2, 0, 4}, {2, 7, 4}, {2, 14, 4}, {4, 11, 4}}), search.matches_in(1, 5));
  EXPECT_EQ((std::vector<match>{{4, 11, 4}}), search.matches_in(3, 1000));  // past the end is cut
  EXPECT_TRUE(search.matches_in(1, 2).empty());
  // After stop there is nothing to highlight or step to.
  search.stop();
  EXPECT_TRUE(search.matches_in(0, 5).empty());
  EXPECT_EQ(std::nullopt, search.previous());
}

TEST(scrollback_search, text_that_arrives_during_the_search_is_found) {
  vector_lines lines(scrollback());
  kesl_scrollback_search search(lines);
  search.start("dragon");
  EXPECT_EQ(std::nullopt, search.next());      // nothing yet below the end
  EXPECT_EQ(std::nullopt, search.previous());  // nor above
  lines.add("A dragon lands.");
  lines.add("The dragon roars.");
  EXPECT_EQ(found(match{5, 2, 6}), search.next());
  EXPECT_EQ(found(match{6, 4, 6}), search.next());
  EXPECT_EQ(std::nullopt, search.next());
  lines.add("dragon fire!");
  EXPECT_EQ(found(match{7, 0, 6}), search.next());  // from the current match on
}

TEST(scrollback_search, a_cleared_scrollback_forgets_the_match) {
  vector_lines lines(scrollback());
  kesl_scrollback_search search(lines);
  search.start("key");
  ASSERT_EQ(found(match{4, 4, 3}), search.previous());
  // Clearing drops the current match, and a later previous searches the new content from its end.
  lines.clear();
  EXPECT_EQ(std::nullopt, search.current());
  EXPECT_EQ(std::nullopt, search.previous());
  lines.add("a key");
  EXPECT_EQ(found(match{0, 2, 3}), search.previous());
}

// The text model as the display fills it: colour changes inside the words
// and a width that wraps the line inside the match.
TEST(scrollback_search, matches_across_colour_runs_and_wrapped_rows_in_the_text_model) {
  kesl_text_model model;
  setup_test_model(model, 10);
  kesl_ansi_model_text display(model);
  display.xdisplay_ansi_text("\n", 1);
  // The bold yellow sequence splits "golden" after "gol" and the reset comes before "key", so the
  // match spans three colour runs.
  const std::string text = "A gol\x1b[1m\x1b[33mden \x1b[0mkey lies here.\nmore\n";
  display.xdisplay_ansi_text(text.data(), text.size());
  kesl_text_model_lines lines(model);
  kesl_scrollback_search search(lines);
  // Upper-case search text still finds the mixed-case words, since case is ignored by default.
  search.start("GOLDEN KEY");
  const found hit = search.previous();
  ASSERT_TRUE(hit);
  EXPECT_EQ("golden key", std::string(lines.line_text(hit->line).substr(hit->column, hit->length)));
  EXPECT_GT(model.row_count(), lines.line_count());  // the model did wrap the line
}

}  // namespace

// The model keeps each complete line's line feed; readers of its source lines
// see the text only, so a lone line feed is a blank line.
TEST(text_model_lines, leave_out_the_line_feed_of_complete_lines) {
  kesl_text_model model;
  setup_test_model(model, 40);
  model.append_text("first\n\nopen");
  kesl_text_model_lines lines(model);
  // The unterminated "open" still counts as a line, giving three.
  ASSERT_EQ(lines.line_count(), 3u);
  EXPECT_EQ(lines.line_text(0), "first");
  EXPECT_EQ(lines.line_text(1), "");
  EXPECT_EQ(lines.line_text(2), "open");
  // An index past the last line reads as empty text.
  EXPECT_EQ(lines.line_text(3), "");
}
