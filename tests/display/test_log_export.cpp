// Saved logs: exact HTML and plain text from a fixed render list, the title
// time, and saving through a temporary file that never leaves a partial log.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <dirent.h>
#include <unistd.h>

#include "core/atomic_file.h"
#include "display/ansi_recorder.h"
#include "display/log_export.h"

namespace {

// red "a<b&c>\n", bold green "ok", dim default "  done\n", a bad colour code.
void fill(kesl_render_list_store& list) {
  // Each record is appended with its text, its byte length, an RGB value, style flags and a colour
  // code; the saved class names come from the code and flags, not from the RGB value.
  list.append("a<b&c>\n", 7, 0xaa0000, 0, KESL_ANSI_RED);
  list.append("ok", 2, 0x55ff55, KESL_ANSI_BOLD, KESL_ANSI_GREEN);
  list.append("  done\n", 7, 0x606060, KESL_ANSI_DIM, KESL_ANSI_DEFAULT);
  // 60 is not a colour code the class lookup knows, so this record's span gets class bogus.
  list.append("?", 1, 0x123456, KESL_ANSI_REVERSE, 60);
}

// The page for fill() with the palette chosen in the first test: a fixed header, a style rule for
// each colour in dim, normal and bright form, then one span per record in order, with <, & and >
// escaped and line feeds kept inside the spans.
const char* const expected_html =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
    "<html>\n<head>\n<title>Vellmoor Logfile - Thu Jan  1 00:00:00 1970</title>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\" >\n"
    "<style type=\"text/css\">\n"
    "body     {background-color:#000000}\n"
    ".dwhite  {color:404040}\n.white   {color:808080}\n.bwhite  {color:ffffff}\n"
    ".dred    {color:400000}\n.red     {color:800000}\n.bred    {color:ff0000}\n"
    ".dyellow {color:404000}\n.yellow  {color:808000}\n.byellow {color:ffff00}\n"
    ".dgreen  {color:008000}\n.green   {color:00b300}\n.bgreen  {color:00ff00}\n"
    ".dcyan   {color:004040}\n.cyan    {color:008080}\n.bcyan   {color:00ffff}\n"
    ".dblue   {color:000040}\n.blue    {color:000080}\n.bblue   {color:0000ff}\n"
    ".dpurple {color:400040}\n.purple  {color:800080}\n.bpurple {color:ff00ff}\n"
    "</style>\n</head>\n<body><pre><tt>\n"
    "<span class=\"red\">a&lt;b&amp;c&gt;\n</span>"
    "<span class=\"bgreen\">ok</span>"
    "<span class=\"dwhite\">  done\n</span>"
    "<span class=\"bogus\">?</span>"
    "\n</tt></pre></body>\n</html>\n";

TEST(log_export, html_has_header_style_lines_and_one_escaped_span_per_record) {
  kesl_render_list_store list;
  fill(list);
  kesl_string_log_output out;
  // The title time is passed in as text, so the expected page does not depend on the clock.
  ASSERT_TRUE(kesl_write_html_log(list.first(), kesl_ansi_palette_for(KESL_PALETTE_ZMUD),
                                  "Thu Jan  1 00:00:00 1970", out));
  EXPECT_EQ(out.text(), expected_html);
}

TEST(log_export, text_is_the_shown_text_without_colour) {
  kesl_render_list_store list;
  fill(list);
  kesl_string_log_output out;
  // The text log joins the records' text as it is: no escaping, no colour and no line feed added
  // at the end.
  ASSERT_TRUE(kesl_write_text_log(list.first(), out));
  EXPECT_EQ(out.text(), "a<b&c>\nok  done\n?");
}

TEST(log_export, an_empty_list_gives_the_bare_frame) {
  kesl_string_log_output html, text;
  // A null first record stands for an empty list; the page frame is still written in full.
  ASSERT_TRUE(kesl_write_html_log(nullptr, kesl_ansi_palette_for(0), "t", html));
  ASSERT_TRUE(kesl_write_text_log(nullptr, text));
  EXPECT_EQ(text.text(), "");
  const std::string page = html.text();
  const std::string tail = "</style>\n</head>\n<body><pre><tt>\n\n</tt></pre></body>\n</html>\n";
  ASSERT_GE(page.size(), tail.size());
  EXPECT_EQ(page.substr(page.size() - tail.size()), tail);
  // Palette 0 gives a different normal white than the first test's palette, so the style rules
  // come from the palette argument.
  EXPECT_NE(page.find(".white   {color:a0a0a0}\n"), std::string::npos);
}

TEST(log_export, style_class_names_follow_colour_and_flags) {
  struct name_case {
    int code, flags;
    const char* name;
  };
  // From these cases: codes 49 to 55 name red, green, yellow, blue, purple, cyan and white, code 0
  // also gives white, flag 4 adds the b prefix and flag 8 the d prefix, flags 2 and 16 leave the
  // name plain, and 48 and 56 fall outside and give bogus.
  const name_case cases[] = {
      {0, 0, "white"},         {55, 0, "white"},     {49, 0, "red"},       {50, 4, "bgreen"},
      {51, 8, "dyellow"},      {52, 2, "blue"},      {53, 16, "purple"},   {54, 4, "bcyan"},
      {0, 8, "dwhite"},        {48, 0, "bogus"},     {56, 4, "bogus"},
  };
  for (const name_case& c : cases) {
    EXPECT_STREQ(render_get_html_color(c.code, c.flags), c.name) << c.code << "/" << c.flags;
  }
}

TEST(log_export, title_time_uses_the_fixed_english_layout) {
  const char* old_tz = std::getenv("TZ");
  const std::string saved = old_tz ? old_tz : "";
  // Pinning TZ to UTC makes the expected strings independent of the machine's zone; tzset applies
  // the change, and afterwards the old value is put back or TZ removed.
  setenv("TZ", "UTC", 1);
  tzset();
  // The day of the month is padded with a space to two characters, as the expected strings show.
  EXPECT_EQ(kesl_log_time_text(0), "Thu Jan  1 00:00:00 1970");
  EXPECT_EQ(kesl_log_time_text(1700000000), "Tue Nov 14 22:13:20 2023");
  EXPECT_EQ(kesl_log_time_text(1703505599), "Mon Dec 25 11:59:59 2023");
  if (old_tz) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

// Each test gets its own new folder from mkdtemp and a target path inside it; TearDown restores
// the default write function, then removes the file and the folder, which rmdir can only do once
// the folder is empty.
class log_file : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/vellmoor_log_export_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    path_ = dir_ + "/saved.html";
  }
  void TearDown() override {
    kesl_atomic_file::set_write_function({});
    std::remove(path_.c_str());
    rmdir(dir_.c_str());
  }
  std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // Names in the folder, so a leftover temporary file shows.
  int files_in_folder() {
    int n = 0;
    if (DIR* d = opendir(dir_.c_str())) {
      while (dirent* e = readdir(d)) n += e->d_name[0] != '.' || std::string(e->d_name).size() > 2;
      closedir(d);
    }
    return n;
  }
  std::string dir_, path_;
};

TEST_F(log_file, a_display_saves_its_scrollback_as_html_and_as_text) {
  ansi_recorder r;
  // The reset comes before the line feed, so the line feed is written in its own white span after
  // the green text.
  const std::string game = "\x1b[32ma<b&c\x1b[0m\n";
  r.feed_ansi(game);
  std::string error;
  ASSERT_TRUE(r.save_log(path_, kesl_log_format::html, &error)) << error;
  const std::string page = read(path_);
  EXPECT_NE(page.find("<span class=\"green\">a&lt;b&amp;c</span><span class=\"white\">\n</span>"),
            std::string::npos);
  // rfind from byte 200 equals the first <title> only if a title with this prefix starts within
  // the first 200 bytes and is the first title on the page.
  EXPECT_EQ(page.rfind("<title>Vellmoor Logfile - ", 200), page.find("<title>"));
  // Saving again to the same path replaces the HTML with plain text.
  ASSERT_TRUE(r.save_log(path_, kesl_log_format::text, &error)) << error;
  EXPECT_EQ(read(path_), "a<b&c\n");
}

TEST_F(log_file, a_failed_write_is_reported_and_leaves_the_old_file) {
  {
    std::ofstream old(path_);
    old << "earlier log";
  }
  // Every write fails as if the disk were full, so the save must fail before anything replaces the
  // old file.
  kesl_atomic_file::set_write_function([](int, const void*, std::size_t) -> long {
    errno = ENOSPC;
    return -1;
  });
  ansi_recorder r;
  r.feed_ansi("some text\n");
  std::string error;
  EXPECT_FALSE(r.save_log(path_, kesl_log_format::html, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(read(path_), "earlier log");
  // Only the old file remains in the folder, so no temporary file was left behind.
  EXPECT_EQ(files_in_folder(), 1);
}

TEST_F(log_file, an_open_atomic_file_takes_the_log_and_a_write_failure_shows_in_the_result) {
  ansi_recorder r;
  // 200000 bytes is far more than the 70000-byte budget below, so the second write runs out
  // part-way.
  r.feed_ansi(std::string(200000, 'x') + "\n");
  {
    kesl_atomic_file file(path_);
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(r.write_text_log(file));
    ASSERT_TRUE(file.commit());
  }
  EXPECT_EQ(read(path_), std::string(200000, 'x') + "\n");

  long budget = 70000;  // the disk fills part-way through
  // Each write passes at most the remaining budget to the real write and fails with ENOSPC once it
  // is spent: if a call asks for 100000 bytes, 70000 are written and the next call fails.
  kesl_atomic_file::set_write_function([&budget](int fd, const void* data, std::size_t count) -> long {
    if (budget <= 0) {
      errno = ENOSPC;
      return -1;
    }
    const long n = static_cast<long>(std::min<std::size_t>(count, static_cast<std::size_t>(budget)));
    budget -= n;
    return static_cast<long>(::write(fd, data, static_cast<std::size_t>(n)));
  });
  kesl_atomic_file file(path_);
  ASSERT_TRUE(file.open());
  // The short write shows in the writer's result and the commit is refused, so the file from the
  // first save stays.
  EXPECT_FALSE(r.write_html_log(file));
  EXPECT_FALSE(file.commit());
  EXPECT_EQ(read(path_), std::string(200000, 'x') + "\n");
}

TEST_F(log_file, a_missing_folder_is_reported) {
  ansi_recorder r;
  r.feed_ansi("x");
  std::string error;
  EXPECT_FALSE(r.save_log(dir_ + "/no/such/folder/log.txt", kesl_log_format::text, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
