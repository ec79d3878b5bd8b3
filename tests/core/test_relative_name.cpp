/*
 * Checks three path guards: acceptance of relative names, confined path building that yields the
 * whole path or nothing, and opening of regular files only.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "core/relative_name.h"
#include "core/string_buffer.h"
#include "core_utility_support.h"

TEST(relative_name, accepts_plain_relative_paths_only) {
  struct row {
    std::string name;
    bool safe;
  };
  // Dotted names pass unless a component is exactly . or .. and UTF-8 bytes pass. Empty or
  // absolute names fail, as do empty components, a trailing slash, backslashes, colons, control
  // bytes and an embedded NUL.
  const row rows[] = {
      {"bell", true},
      {"ambient/wind", true},
      {"a/b/c.d", true},
      {"..x/y..", true},
      {"caf\xc3\xa9", true},
      {"", false},
      {"/etc/passwd", false},
      {"a//b", false},
      {"a/", false},
      {".", false},
      {"..", false},
      {"../x", false},
      {"a/../../x", false},
      {"a/./b", false},
      {"a\\..\\b", false},
      {"c:x", false},
      {"tab\there", false},
      {"line\nbreak", false},
      {"del\x7f", false},
      {std::string("nul\0x", 5), false},
  };
  for (const row& r : rows) {
    EXPECT_EQ(kesl_relative_name_is_safe(r.name.data(), r.name.size()), r.safe) << r.name;
    // Names with an embedded NUL are tested only through the length form, because the C-string
    // form would stop at the NUL.
    if (r.name.find('\0') == std::string::npos) {
      EXPECT_EQ(kesl_relative_name_is_safe(r.name.c_str()), r.safe) << r.name;
    }
  }
  EXPECT_FALSE(kesl_relative_name_is_safe(nullptr));
}

TEST(relative_name, confined_path_is_built_whole_or_not_at_all) {
  string_buffer out;
  // The root, directory, name and suffix are joined in that order.
  ASSERT_TRUE(kesl_build_confined_path(out, "/cfg", "/soundpack/", "steps/stone", ".ogg"));
  EXPECT_STREQ(out.c_str(), "/cfg/soundpack/steps/stone.ogg");

  EXPECT_FALSE(kesl_build_confined_path(out, "/cfg", "/soundpack/", "../vellmoor", ".cfg"));
  // A refused name also empties a buffer that held an earlier path.
  EXPECT_STREQ(out.c_str(), "") << "a refused name leaves no path behind";

  string_buffer small(20);
  // The pieces "/r", "/", 13 letters and ".ogg" total 2+1+13+4=20 characters, exactly the
  // capacity. Fourteen letters make 21, which is refused rather than cut.
  EXPECT_TRUE(kesl_build_confined_path(small, "/r", "/", "abcdefghijklm", ".ogg")) << "exactly 20 characters";
  EXPECT_FALSE(kesl_build_confined_path(small, "/r", "/", "abcdefghijklmn", ".ogg")) << "a cut path names another file";
  EXPECT_STREQ(small.c_str(), "");
}

using regular_file_test = core_utility_test;

TEST_F(regular_file_test, only_existing_regular_files_are_opened_and_a_fifo_never_blocks) {
  write_file(path("plain"), "x");
  const int fd = kesl_open_regular_file(path("plain").c_str());
  ASSERT_GE(fd, 0);
  char c = 0;
  EXPECT_EQ(::read(fd, &c, 1), 1);
  ::close(fd);

  // Opening a FIFO for reading would normally wait for a writer. Here the call must return -1 at
  // once.
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  EXPECT_EQ(kesl_open_regular_file(path("fifo").c_str()), -1);
  EXPECT_EQ(kesl_open_regular_file(dir_.c_str()), -1) << "a directory";
  EXPECT_EQ(kesl_open_regular_file(path("missing").c_str()), -1);
  EXPECT_EQ(kesl_open_regular_file(nullptr), -1);
}
