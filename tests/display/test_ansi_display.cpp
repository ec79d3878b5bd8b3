// The ANSI display as a whole: suspension and replay, clearing, palettes and
// long runs of one colour, on a recording view and on a real text model.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/ansi_model_text.h"
#include "display/ansi_recorder.h"
#include "display/log_export.h"
#include "display/text_model_fixture.h"

namespace {

// The escape byte that starts every ANSI sequence fed in below.
const std::string esc = "\x1b";

// Joins the text of all render records and ignores their attributes, so a test can check that the
// records hold exactly the text that was fed in.
std::string joined_records(ansi_recorder& r) {
  std::string all;
  for (const kesl_render_list* rec = r.render_list().first(); rec; rec = rec->next) {
    all.append(rec->text, rec->length);
  }
  return all;
}

TEST(ansi_suspend, holds_text_back_and_replays_it_in_its_own_colours) {
  ansi_recorder r;
  r.feed_ansi("before\n");
  r.suspend_updates();
  // While updates are suspended, the view receives nothing. On resume the held text is replayed in
  // the colours it had when it arrived (aa0000 for red, 00aa00 for green), and the view jumps to
  // the end exactly once.
  r.feed_ansi(esc + "[31mred " + esc + "[32mgreen\n");
  EXPECT_EQ(r.view, "<a0a0a0>before\n");
  EXPECT_TRUE(r.updates_suspended());
  r.resume_updates();
  EXPECT_FALSE(r.updates_suspended());
  EXPECT_EQ(r.view, "<a0a0a0>before\n<aa0000>red <00aa00>green\n");
  EXPECT_EQ(r.show_end_calls, 1);
  EXPECT_EQ(joined_records(r), "before\nred green\n");
}

TEST(ansi_suspend, new_text_after_resume_takes_the_current_colours) {
  ansi_recorder r;
  r.suspend_updates();
  // Only attributes arrive while suspended, so nothing is replayed. The bold green they set still
  // applies to the text that comes after resume (55ff55).
  r.feed_ansi(esc + "[31mred" + esc + "[1m" + esc + "[32m");  // bold green, no text in it yet
  r.resume_updates();
  r.feed_ansi("after");
  EXPECT_EQ(r.view, "<aa0000>red<55ff55>after");
}

TEST(ansi_suspend, each_transition_twice_logs_once_and_changes_nothing) {
  log_capture log;
  ansi_recorder r;
  r.suspend_updates();
  r.suspend_updates();
  r.feed_ansi("x");
  r.resume_updates();
  r.resume_updates();
  EXPECT_EQ(r.view, "<a0a0a0>x");
  EXPECT_EQ(r.show_end_calls, 1);
  const std::string text = log.text();
  const std::string suspended = "Error in kesl_ansi_display::suspend_updates(), updates already suspended.\n";
  const std::string resumed = "Error in kesl_ansi_display::resume_updates(), updates not suspended.\n";
  // find and rfind return the same position only when the message occurs exactly once, so each
  // repeated call logs one error and the second one does nothing.
  EXPECT_EQ(text.find(suspended), text.rfind(suspended));
  EXPECT_NE(text.find(suspended), std::string::npos);
  EXPECT_EQ(text.find(resumed), text.rfind(resumed));
  EXPECT_NE(text.find(resumed), std::string::npos);
}

TEST(ansi_suspend, clearing_while_suspended_clears_the_view_and_replays_everything_on_resume) {
  ansi_recorder r;
  r.feed_ansi("old\n");
  r.suspend_updates();
  r.clear_all();
  r.feed_ansi(esc + "[33mnew");
  EXPECT_EQ(r.view, "<a0a0a0>old\n");
  r.resume_updates();
  // The clear is held back along with the text and replayed in order on resume. The render list
  // keeps only the record made after the clear, whose code 51 stands for ANSI colour 33.
  EXPECT_EQ(r.view, "<a0a0a0>old\n<clear><aa8800>new");
  EXPECT_EQ(r.records(), (std::vector<std::string>{"new|aa8800|0|51"}));
}

TEST(ansi_clear, empties_view_and_render_list_and_returns_to_white) {
  ansi_recorder r;
  r.feed_ansi(esc + "[1;31mtext" + esc + "[7m");
  r.clear_all();
  EXPECT_EQ(r.flags(), 0);
  EXPECT_EQ(r.color_code(), KESL_ANSI_WHITE);
  EXPECT_EQ(r.render_list().count(), 0u);
  r.feed_ansi("fresh");
  EXPECT_EQ(r.view, "<ffffff>31mtext<clear><a0a0a0>fresh");
  // After the clear, new text starts from the default white (a0a0a0, code 55) with no flags.
  EXPECT_EQ(r.records(), (std::vector<std::string>{"fresh|a0a0a0|0|55"}));
}

TEST(ansi_runs, a_run_longer_than_a_record_continues_in_further_records) {
  ansi_recorder r;
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + "\n";
  r.suspend_updates();
  // About 2000 lines in one colour are more than one record can hold, so the run continues in
  // further records. Each record holds at most run_capacity bytes and keeps the cyan code.
  r.feed_ansi(esc + "[36m" + text);
  r.resume_updates();
  EXPECT_GT(r.render_list().count(), 2u);
  for (const kesl_render_list* rec = r.render_list().first(); rec; rec = rec->next) {
    EXPECT_LE(rec->length, static_cast<size_t>(kesl_ansi_text::run_capacity));
    EXPECT_EQ(rec->color_code, KESL_ANSI_CYAN);
  }
  EXPECT_EQ(joined_records(r), text);
  // Neither the replay into the view nor the text log loses or repeats any bytes at the record
  // boundaries.
  EXPECT_EQ(r.view, "<0080aa>" + text);  // the replay lost nothing either
  kesl_string_log_output out;
  ASSERT_TRUE(r.write_log(kesl_log_format::text, out, 0));
  EXPECT_EQ(out.text(), text);
}

TEST(ansi_runs, a_record_is_made_only_when_the_attributes_change) {
  ansi_recorder r;
  // Repeating the same colour code does not start a new record. 100 feeds therefore still leave a
  // single record.
  for (int i = 0; i < 100; ++i) r.feed_ansi(esc + "[32mx" + esc + "[32my\n");
  EXPECT_EQ(r.render_list().count(), 1u);
}

// One palette lookup: setting is the palette to select, flags is 0 or one of the bold and dim
// flags, and code is the colour code, where 0 means no colour is sent. rgb is the expected colour.
struct palette_case {
  int setting;
  int flags;
  int code;
  uint32_t rgb;
};

class ansi_palette_pick : public ::testing::TestWithParam<palette_case> {};

TEST_P(ansi_palette_pick, picks_the_entry_for_colour_and_flags) {
  const palette_case& c = GetParam();
  palette_restorer restore;
  kesl_ansi_select_palette(c.setting);
  ansi_recorder r;
  // Code 0 resets the attributes first, so each case starts from the defaults before the flag and
  // the colour are applied.
  r.process_ansi_m_code(0);
  if (c.flags == KESL_ANSI_BOLD) r.process_ansi_m_code(1);
  if (c.flags == KESL_ANSI_DIM) r.process_ansi_m_code(2);
  if (c.code != 0) r.process_ansi_m_code(static_cast<uint32_t>(c.code));  // 49..55 are 0x31..0x37
  EXPECT_EQ(r.current_rgb(), c.rgb);
}

INSTANTIATE_TEST_SUITE_P(
    tables, ansi_palette_pick,
    ::testing::Values(palette_case{0, 0, KESL_ANSI_WHITE, 0xa0a0a0},
                      palette_case{0, 8, KESL_ANSI_YELLOW, 0x774000},
                      palette_case{0, 4, KESL_ANSI_CYAN, 0x40ffff},
                      palette_case{0, 8, 0, 0x606060},
                      palette_case{1, 0, KESL_ANSI_RED, 0xcc0000},
                      palette_case{1, 4, KESL_ANSI_BLUE, 0x8080ff},
                      palette_case{2, 0, KESL_ANSI_GREEN, 0x00b300},
                      palette_case{2, 8, KESL_ANSI_PURPLE, 0x400040},
                      palette_case{3, 0, KESL_ANSI_WHITE, 0xffffff},
                      palette_case{3, 4, KESL_ANSI_WHITE, 0x808080},  // bright white is darker here
                      palette_case{3, 4, 0, 0x808080},
                      palette_case{3, 0, 0, 0xffffff},
                      palette_case{7, 0, KESL_ANSI_RED, 0xaa0000},  // unknown settings: default
                      palette_case{-1, 4, KESL_ANSI_RED, 0xff5555}));

// Switching the palette colours only the text that comes after it. Earlier records keep the colour
// they were given, and the HTML log's class table uses the palette in effect when the log is
// written.
TEST(ansi_palette, a_new_palette_colours_later_text_while_earlier_text_keeps_its_colours) {
  palette_restorer restore;
  ansi_recorder r;
  r.feed_ansi(esc + "[32mbefore ");
  kesl_ansi_text::set_palette(KESL_PALETTE_ZMUD);
  r.feed_ansi("after");
  EXPECT_EQ(r.view, "<00aa00>before <00b300>after");
  EXPECT_EQ(r.records(), (std::vector<std::string>{"before |00aa00|0|50", "after|00b300|0|50"}));
  kesl_string_log_output out;
  ASSERT_TRUE(r.write_log(kesl_log_format::html, out, 0));
  EXPECT_NE(out.text().find(".green   {color:00b300}\n"), std::string::npos);
  EXPECT_NE(out.text().find(".white   {color:808080}\n"), std::string::npos);
}

TEST(ansi_model, reset_code_pushes_old_text_out_of_a_ten_row_view) {
  kesl_text_model model;
  setup_test_model(model, 40, 10);
  kesl_ansi_model_text display(model);
  display.xdisplay_ansi_text("old\n", 4);
  // The red set just before the reset does not survive it: the model's foreground is back to
  // a0a0a0, and the view sits on the last row, row 22.
  const std::string reset = esc + "[31m" + esc + "c" + "new";
  display.xdisplay_ansi_text(reset.data(), reset.size());
  ASSERT_EQ(model.row_count(), 23u);  // "old", 21 empty rows, "new"
  EXPECT_EQ(model.row_text(0), "old\n");
  EXPECT_EQ(model.row_text(22), "new");
  EXPECT_EQ(model.foreground(), kesl_color(0xa0, 0xa0, 0xa0));
  EXPECT_EQ(model.view_position(), 22u);
}

TEST(ansi_model, coloured_runs_land_in_the_model_and_resume_shows_the_end_while_locked) {
  kesl_text_model model;
  setup_test_model(model, 40, 3);
  kesl_ansi_model_text display(model);
  for (int i = 0; i < 10; ++i) display.display_text("filler\n");
  // Scrolling up locks the model. While suspended, the coloured text does not reach the model, so
  // the row count stays at 11 until resume adds the new row.
  model.scroll_up(2);
  ASSERT_TRUE(model.is_locked());
  display.suspend_updates();
  const std::string text = esc + "[31mred" + esc + "[0m plain\n";
  display.xdisplay_ansi_text(text.data(), text.size());
  EXPECT_EQ(model.row_count(), 11u);
  display.resume_updates();
  EXPECT_EQ(model.row_count(), 12u);
  EXPECT_EQ(model.view_position(), model.last_line());
  EXPECT_TRUE(model.is_locked());  // the jump leaves the scroll state alone
  std::vector<std::pair<std::string, kesl_color>> runs;
  // Row 10 holds the new line, read back as two runs: "red" in aa0000 and then " plain\n" in the
  // default a0a0a0, because code 0 reset the colour.
  model.for_each_run(10, [&](const char* t, size_t n, const kesl_color& c) {
    runs.emplace_back(std::string(t, n), c);
  });
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].first, "red");
  EXPECT_EQ(runs[0].second, kesl_color(0xaa, 0, 0));
  EXPECT_EQ(runs[1].first, " plain\n");
  EXPECT_EQ(runs[1].second, kesl_color(0xa0, 0xa0, 0xa0));
}

}  // namespace
