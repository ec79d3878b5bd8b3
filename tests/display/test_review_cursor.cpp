/*
 * Tests a review cursor that reads a scrollback line by line for speech. Each move returns the
 * line reached, the text to speak and whether an edge stopped it. The cursor either follows the
 * newest line with text or, once moved away, stays locked on its own line until bottom makes it
 * follow again. The lines come from vector_lines, which the tests add to and clear while a cursor
 * is reading them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/review_cursor.h"
#include "source_lines_fixture.h"

namespace {

using move = kesl_review_move;

// Two paragraphs of game text, then a prompt, and the empty line after the
// last line feed.
std::vector<std::string> scrollback() {
  return {
      "The Inn",            // 0
      "A warm   room.",     // 1
      "",                   // 2
      "   ",                // 3
      "Aria is here.",      // 4
      "Bran is here.",      // 5
      "",                   // 6
      "> ",                 // 7
      "",                   // 8: after the last line feed
  };
}

// One move and what it must produce: the line reached, the spoken text, whether the cursor follows
// afterwards and whether an edge stopped it.
struct step {
  move how;
  size_t line;
  std::string spoken;
  bool following;
  bool at_edge = false;
};

struct walk_case {
  const char* what;
  std::vector<step> steps;
};

TEST(review_cursor, moves_by_line_and_paragraph_locking_until_bottom) {
  const std::vector<walk_case> cases = {
      {"say current while following: the newest line with text",
       {{move::current, 7, ">", true}}},
      {"previous line locks",
       {{move::previous_line, 6, "Blank.", false}, {move::previous_line, 5, "Bran is here.", false}}},
      {"next line at the newest stays and says so",
       {{move::next_line, 7, "Bottom.", true, true}}},
      {"top, then previous stays",
       {{move::top, 0, "The Inn", false}, {move::previous_line, 0, "Top.", false, true}}},
      {"blanks run together", {{move::top, 0, "The Inn", false}, {move::next_line, 1, "A warm room.", false}}},
      {"bottom follows again",
       {{move::top, 0, "The Inn", false}, {move::bottom, 7, ">", true}}},
      {"previous paragraph from the prompt, then again, then the top",
       {{move::previous_paragraph, 4, "Aria is here.", false},
        {move::previous_paragraph, 0, "The Inn", false},
        {move::previous_paragraph, 0, "Top.", false, true}}},
      {"previous paragraph from inside a paragraph goes to the one above",
       {{move::top, 0, "The Inn", false},
        {move::next_paragraph, 4, "Aria is here.", false},
        {move::next_line, 5, "Bran is here.", false},
        {move::previous_paragraph, 0, "The Inn", false}}},
      {"previous paragraph from a blank line",
       {{move::top, 0, "The Inn", false}, {move::next_line, 1, "A warm room.", false},
        {move::next_line, 2, "Blank.", false}, {move::previous_paragraph, 0, "The Inn", false}}},
      {"next paragraph skips blank and white lines, then stops at the newest",
       {{move::top, 0, "The Inn", false},
        {move::next_paragraph, 4, "Aria is here.", false},
        {move::next_paragraph, 7, ">", false},
        {move::next_paragraph, 7, "Bottom.", false, true}}},
  };
  for (const walk_case& c : cases) {
    // Each case starts a fresh cursor over fresh lines, so no case inherits another's position or
    // lock.
    vector_lines lines(scrollback());
    kesl_review_cursor cursor(lines);
    for (size_t k = 0; k < c.steps.size(); ++k) {
      const step& s = c.steps[k];
      const kesl_review_result r = cursor.move(s.how);
      EXPECT_EQ(s.line, r.line) << c.what << ", step " << k;
      EXPECT_EQ(s.spoken, r.spoken) << c.what << ", step " << k;
      EXPECT_EQ(s.at_edge, r.at_edge) << c.what << ", step " << k;
      EXPECT_EQ(s.following, cursor.following()) << c.what << ", step " << k;
      EXPECT_EQ(s.line, cursor.line()) << c.what << ", step " << k;
    }
  }
}

TEST(review_cursor, follows_new_text_until_moved_and_then_stays_on_its_line) {
  vector_lines lines(scrollback());
  kesl_review_cursor cursor(lines);
  lines.add("Cara arrives.");
  EXPECT_EQ("Cara arrives.", cursor.move(move::current).spoken);  // following: the newest

  EXPECT_EQ("Blank.", cursor.move(move::previous_line).spoken);  // line 8, now locked
  lines.add("Cara leaves.");
  lines.add("");
  // New lines do not move a locked cursor.
  EXPECT_EQ(8u, cursor.line());
  EXPECT_EQ("Cara arrives.", cursor.move(move::next_line).spoken);
  // Bottom skips the new trailing empty line and reads the newest line with text, and the cursor
  // follows again.
  EXPECT_EQ("Cara leaves.", cursor.move(move::bottom).spoken);
  lines.add("Dusk falls.");
  EXPECT_EQ("Dusk falls.", cursor.move(move::current).spoken);
}

TEST(review_cursor, an_empty_or_cleared_scrollback_leaves_nothing_to_read) {
  vector_lines lines;
  kesl_review_cursor cursor(lines);
  // With no lines, every move is at an edge and speaks the same notice.
  for (move how : {move::previous_line, move::next_line, move::previous_paragraph, move::next_paragraph, move::top,
                   move::bottom, move::current}) {
    const kesl_review_result r = cursor.move(how);
    EXPECT_TRUE(r.at_edge);
    EXPECT_EQ("Nothing to read.", r.spoken);
  }

  vector_lines some(scrollback());
  kesl_review_cursor locked(some);
  locked.move(move::previous_line);
  some.clear();
  some.add("fresh");
  EXPECT_EQ(0u, locked.line());  // kept within what is there
  EXPECT_EQ("fresh", locked.move(move::current).spoken);
}

}  // namespace
