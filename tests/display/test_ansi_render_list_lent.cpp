// A display whose view keeps its text in a text model keeps no second copy
// of that text in its render list: records of text the model stored exactly
// as given only point into it. Whatever the text, the records, the logs and
// a replay must read exactly as those of a display that copies everything.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/ansi_model_text.h"
#include "display/ansi_recorder.h"
#include "display/log_export.h"
#include "display/piecewise_model_text.h"
#include "display/text_model_fixture.h"

namespace {

const std::string esc = "\x1b";

// Each step is fed as one block; "|suspend", "|resume" and "|clear" act on
// the display instead.
struct lent_case {
  const char* name;
  std::vector<std::string> steps;
};

// Each record is read by its length rather than up to a terminator and written in the same
// "text|rrggbb|flags|code" form as the recorder's records.
std::vector<std::string> records_of(kesl_ansi_text& display) {
  std::vector<std::string> out;
  for (const kesl_render_list* r = display.render_list().first(); r; r = r->next) {
    char attrs[64];
    std::snprintf(attrs, sizeof attrs, "|%02x%02x%02x|%d|%d", r->red, r->green, r->blue, r->flags, r->color_code);
    out.push_back(std::string(r->text, r->length) + attrs);
  }
  return out;
}

// Each step is one block fed to the parser unless it is one of the three markers.
void run_steps(kesl_ansi_text& display, const std::vector<std::string>& steps) {
  for (const std::string& step : steps) {
    if (step == "|suspend") display.suspend_updates();
    else if (step == "|resume") display.resume_updates();
    else if (step == "|clear") display.clear_all();
    else display.xdisplay_ansi_text(step.data(), step.size());
  }
}

std::string log_of(kesl_ansi_text& display, kesl_log_format format) {
  kesl_string_log_output out;
  // Each log write must succeed, and its output is compared as plain text.
  EXPECT_TRUE(display.write_log(format, out, 0));
  return out.text();
}

// Some 900 lines of about 22 bytes each in one colour, roughly 20 kB, so a single run outgrows one
// record.
std::string long_run() {
  std::string text;
  for (int i = 0; i < 900; ++i) text += "line " + std::to_string(i) + " of one colour\n";
  return text;
}

class lent_render_list : public ::testing::TestWithParam<lent_case> {};

TEST_P(lent_render_list, reads_as_the_render_list_of_a_display_that_copies_everything) {
  ansi_recorder copying;
  kesl_text_model model;
  // Twenty columns make the long line in the wrapped case span several rows.
  setup_test_model(model, 20);
  kesl_ansi_model_text lending(model);
  run_steps(copying, GetParam().steps);
  run_steps(lending, GetParam().steps);
  // The lending display must match the copying one in records, plain log and HTML log.
  EXPECT_EQ(records_of(lending), copying.records());
  EXPECT_EQ(log_of(lending, kesl_log_format::text), log_of(copying, kesl_log_format::text));
  EXPECT_EQ(log_of(lending, kesl_log_format::html), log_of(copying, kesl_log_format::html));
}

INSTANTIATE_TEST_SUITE_P(
    cases, lent_render_list,
    ::testing::Values(
        lent_case{"coloured_lines", {esc + "[31mred " + esc + "[32mgreen\n" + esc + "[0mplain\n"}},
        lent_case{"tabs_stay_tabs", {"a\tb\n", esc + "[33m\tyellow\tx\n", "after\n"}},
        lent_case{"leading_line_feeds_after_a_clear", {"\n\nfirst\n", "|clear", "\n\nagain\n", "more"}},
        lent_case{"a_run_fed_in_pieces", {esc + "[36mone ", "two ", "thr", "ee\n", esc + "[36mfour\n"}},
        lent_case{"a_run_longer_than_a_record", {esc + "[35m" + long_run() + esc + "[0mend\n"}},
        lent_case{"wrapped_lines", {"a line far longer than the twenty columns it is shown in\n", "x\n"}},
        lent_case{"suspended_text_between_lent_text",
                  {"before\n", "|suspend", esc + "[31mwhile\n", "|resume", esc + "[32mafter\n"}},
        lent_case{"cleared_while_suspended", {"old\n", "|suspend", "|clear", "new\n", "|resume", "newer\n"}},
        lent_case{"a_run_open_across_a_suspension", {"start of", "|suspend", " the run\n", "|resume", " end\n"}},
        lent_case{"reset_screen", {"text\n", esc + "c", "after the reset\n"}},
        lent_case{"a_lent_run_continued_by_a_tab", {"lines one\nand two ", "then\ta tab\n", "after\n"}},
        lent_case{"a_run_past_a_record_continued_by_a_tab", {esc + "[35m" + long_run(), "tab\there\n", "x\n"}},
        lent_case{"a_lent_run_continued_while_suspended", {"open ", "|suspend", "line\n", "|resume", "next\n"}},
        lent_case{"a_prompt_open_across_blocks", {"Name", esc + "[1m: ", "you", "|suspend", "?", "|resume", " ok\n"}},
        lent_case{"a_prompt_with_a_tab_and_a_high_byte", {"Pass\tword", esc + "[31m \xe9: ", "x\n", "left open"}},
        lent_case{"a_prompt_longer_than_the_line_buffer", {std::string(4000, 'p'), std::string(4000, 'q'), "\n"}},
        lent_case{"high_bytes_and_controls", {"caf\xc3\xa9\r\n", std::string("nul\0byte\n", 9), "~tilde~\n"}}),
    [](const ::testing::TestParamInfo<lent_case>& info) { return std::string(info.param.name); });

// Every row with its colours, and the current colours.
std::vector<std::string> coloured_rows(const kesl_text_model& model) {
  std::vector<std::string> out;
  for (size_t row = 0; row < model.row_count(); ++row) {
    std::string line;
    model.for_each_run(row, [&line](const char* text, size_t length, const kesl_color& c) {
      char colour[16];
      std::snprintf(colour, sizeof colour, "<%02x%02x%02x>", c.r, c.g, c.b);
      line += colour + std::string(text, length);
    });
    out.push_back(line);
  }
  // The colours in force after the last step are compared too, so an attribute lost or kept
  // wrongly shows up even without later text.
  const kesl_color fg = model.foreground(), bg = model.background();
  char colours[40];
  std::snprintf(colours, sizeof colours, "now %02x%02x%02x on %02x%02x%02x", fg.r, fg.g, fg.b, bg.r, bg.g, bg.b);
  out.push_back(colours);
  return out;
}

TEST_P(lent_render_list, a_block_at_a_time_stores_what_appending_piece_by_piece_stores) {
  kesl_text_model by_block_model, by_piece_model;
  setup_test_model(by_block_model, 20);
  setup_test_model(by_piece_model, 20);
  kesl_ansi_model_text by_block(by_block_model);
  piecewise_model_text by_piece(by_piece_model);
  for (const std::string& step : GetParam().steps) {
    // Both models are fed the same step, and their unfinished lines are compared after every step,
    // not only at the end.
    run_steps(by_block, {step});
    run_steps(by_piece, {step});
    EXPECT_EQ(by_block.has_unfinished_line(), by_piece.has_unfinished_line()) << "after " << step;
    EXPECT_EQ(by_block.unfinished_line(), by_piece.unfinished_line()) << "after " << step;
  }
  EXPECT_EQ(coloured_rows(by_block_model), coloured_rows(by_piece_model));
  // Equal stored byte counts show that block feeding stores no more and no less than appending
  // piece by piece.
  EXPECT_EQ(by_block_model.stored_bytes(), by_piece_model.stored_bytes());
}

// A line hook may show or clear text, which takes the model's lock: the
// block going into the model lets go of it around the hook.
TEST(lent_render_list_line_hook, may_show_and_clear_text_while_a_block_goes_into_the_model) {
  struct hooked : kesl_ansi_model_text {
    using kesl_ansi_model_text::kesl_ansi_model_text;
    std::vector<std::string> lines;
    void line_completed(const char* line) override {
      lines.emplace_back(line);
      // The second line clears the display before its "[seen]", so "one", "two" and the first
      // "[seen]" are gone; the red set before "two" is lost as well, leaving "three" in white.
      if (lines.size() == 2) clear_all();
      display_text("[seen]\n");
    }
    // Reporting the hook in use makes the block path stop at each completed line to call it.
    bool line_hook_in_use() const override { return true; }
  };
  kesl_text_model model;
  setup_test_model(model, 40);
  hooked display(model);
  const std::string text = "one\n" + esc + "[31mtwo\nthree\n";
  display.xdisplay_ansi_text(text.data(), text.size());
  EXPECT_EQ(display.lines, (std::vector<std::string>{"one", "two", "three"}));
  // The clear also set normal white again.
  EXPECT_EQ(rows_of(model), (std::vector<std::string>{"[seen]\n", "three\n", "[seen]\n", ""}));
  EXPECT_EQ(records_of(display), (std::vector<std::string>{"[seen]\nthree\n[seen]\n|a0a0a0|0|55"}));
}

TEST(lent_render_list_memory, keeps_no_copy_of_text_the_model_stored_as_given) {
  kesl_text_model model;
  setup_test_model(model, 100);
  kesl_ansi_model_text display(model);
  std::string text, plain;
  for (int i = 0; i < 1000; ++i) {
    text += esc + "[3" + std::to_string(1 + i % 7) + "mFlood line " + std::to_string(i) + esc +
            "[0m of 1000: the quick brown fox jumps over the lazy dog.\n";
    plain += "Flood line " + std::to_string(i) + " of 1000: the quick brown fox jumps over the lazy dog.\n";
  }
  display.xdisplay_ansi_text(text.data(), text.size());
  // Yellow is set directly before the tabbed line, so it is not plain white text.
  display.process_ansi_m_code(0x33);
  display.display_text("\tand a tab\n");
  kesl_string_log_output out;
  ASSERT_TRUE(display.write_log(kesl_log_format::text, out, 0));
  EXPECT_EQ(out.text(), plain + "\tand a tab\n");
  const kesl_compact_render_list::memory_split split = display.render_list_memory();
  // "\tand a tab\n" is 11 bytes, so 12 with its terminator; text stored as given is only pointed
  // to.
  EXPECT_EQ(split.text, std::string("\tand a tab\n").size() + 1) << "only the run with a tab is copied";
  // At most two records per line at 8 bytes each, 16000 bytes, plus 32.
  EXPECT_LE(split.records, 1000u * 2 * 8 + 32) << "a record costs at most 8 bytes";
}

}  // namespace
