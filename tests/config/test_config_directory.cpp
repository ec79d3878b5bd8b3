/*
 * Tests how the client picks, creates and enters its per-user configuration directory from
 * APPDATA, USERPROFILE, XDG_CONFIG_HOME and HOME. Each test first builds an environment_guard. The
 * guard records those four variables, and on destruction it restores them and calls
 * kesl_client_forget_config_directory, so the process-wide directory one test sets never reaches
 * the next. Pure path choice is checked through kesl_client_config_directory_from_environment.
 * Side effects such as creation, mode, working directory and log lines go through
 * kesl_client_cd_to_config_directory or kesl_client_set_up_config_directory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "config/config_directory.h"
#include "core/string_buffer.h"
#include "core/test_xml_support.h"

namespace {

// One row of the lookup table: nullptr for a variable means it is unset, while "" means set but
// empty.
struct environment_case {
  const char* appdata;
  const char* userprofile;
  const char* xdg_config_home;
  const char* home;
  const char* expected;  // nullptr: no directory can be found
};

// setenv with overwrite 1 replaces any existing value; a null value removes the variable, so a
// case can test absence rather than emptiness.
void set_or_unset(const char* name, const char* value) {
  if (value) setenv(name, value, 1);
  else unsetenv(name);
}

// Puts the four lookup variables back exactly as they were; had_ separates "unset" from "set to
// empty", which saved_ alone cannot tell apart.
class environment_guard {
 public:
  environment_guard() {
    for (const char* name : names) {
      const char* value = std::getenv(name);
      saved_[index(name)] = value ? std::string(value) : std::string();
      had_[index(name)] = value != nullptr;
    }
  }
  ~environment_guard() {
    // The directory is forgotten because it is global state; without this, a later test expecting
    // no directory at start would see this test's path.
    for (const char* name : names) set_or_unset(name, had_[index(name)] ? saved_[index(name)].c_str() : nullptr);
    kesl_client_forget_config_directory();
  }

 private:
  static constexpr const char* names[] = {"APPDATA", "USERPROFILE", "XDG_CONFIG_HOME", "HOME"};
  // Linear lookup over the four names; an unknown name falls back to slot 0, so only entries of
  // names may be passed.
  static int index(const char* name) {
    for (int i = 0; i < 4; ++i) {
      if (std::string(names[i]) == name) return i;
    }
    return 0;
  }
  std::string saved_[4];
  bool had_[4] = {};
};

TEST(config_directory, is_found_in_the_first_environment_variable_that_applies) {
  environment_guard guard;
  // Priority traced in the rows: a non-empty APPDATA wins (row 1) and its trailing slash is not
  // doubled (row 2). USERPROFILE gains AppData/Roaming (rows 3-4). XDG_CONFIG_HOME is used only
  // when absolute, so row 6 falls back to HOME, which gains .config. Empty values count as unset,
  // so the last row finds nothing.
  const environment_case cases[] = {
      {"/a/app", "/b/prof", "/c/xdg", "/d/home", "/a/app/Vellmoor"},
      {"/a/app/", nullptr, nullptr, nullptr, "/a/app/Vellmoor"},
      {nullptr, "C:/Users/x", "/c/xdg", "/d/home", "C:/Users/x/AppData/Roaming/Vellmoor"},
      {"", "/b/prof", nullptr, nullptr, "/b/prof/AppData/Roaming/Vellmoor"},
      {nullptr, nullptr, "/c/xdg", "/d/home", "/c/xdg/Vellmoor"},
      {nullptr, nullptr, "relative/xdg", "/d/home", "/d/home/.config/Vellmoor"},
      {nullptr, nullptr, "", "/d/home", "/d/home/.config/Vellmoor"},
      {nullptr, nullptr, nullptr, "/d/home", "/d/home/.config/Vellmoor"},
      {nullptr, nullptr, nullptr, nullptr, nullptr},
      {"", "", "", "", nullptr},
  };
  for (const environment_case& c : cases) {
    set_or_unset("APPDATA", c.appdata);
    set_or_unset("USERPROFILE", c.userprofile);
    set_or_unset("XDG_CONFIG_HOME", c.xdg_config_home);
    set_or_unset("HOME", c.home);
    // Pre-filled so the failure rows can check that the out-parameter is left alone when nothing
    // is found.
    std::string path = "untouched";
    const bool found = kesl_client_config_directory_from_environment("Vellmoor", path);
    if (c.expected) {
      EXPECT_TRUE(found);
      EXPECT_EQ(c.expected, path);
    } else {
      EXPECT_FALSE(found);
      EXPECT_EQ("untouched", path);
    }
  }
}

// Starting in a fresh temp dir makes "some/where" resolve under base; the stored directory must be
// absolute, so a later chdir cannot change what it names.
TEST(config_directory, a_relative_appdata_is_stored_as_an_absolute_path) {
  environment_guard guard;
  temp_dir base;
  char old_cwd[4096];
  ASSERT_NE(nullptr, getcwd(old_cwd, sizeof old_cwd));
  ASSERT_EQ(0, chdir(base.path().c_str()));
  setenv("APPDATA", "some/where", 1);
  string_buffer reason;
  ASSERT_TRUE(kesl_client_cd_to_config_directory("Vellmoor", reason));
  EXPECT_EQ(base / "some/where/Vellmoor", kesl_client_get_config_directory());
  // Returns to the old working directory so later tests run from where they started.
  ASSERT_EQ(0, chdir(old_cwd));
}

TEST(config_directory, userprofile_fallback_is_reported) {
  environment_guard guard;
  // The capture must exist before the lookup for the fallback warning to be recorded.
  captured_log log;
  unsetenv("APPDATA");
  setenv("USERPROFILE", "C:/Users/x", 1);
  std::string path;
  ASSERT_TRUE(kesl_client_config_directory_from_environment("Vellmoor", path));
  EXPECT_TRUE(log.contains("Warning in kesl_client_set_up_config_directory(), no %APPDATA% environment variable, "
                           "attempting to use %USERPROFILE% instead."));
}

TEST(config_directory, fresh_start_creates_a_private_directory_and_enters_it) {
  environment_guard guard;
  temp_dir appdata;
  setenv("APPDATA", appdata.path().c_str(), 1);
  captured_log log;
  char old_cwd[4096];
  ASSERT_NE(nullptr, getcwd(old_cwd, sizeof old_cwd));

  // Nothing is set at the start because every earlier guard forgot the directory when it was
  // destroyed.
  EXPECT_EQ(nullptr, kesl_client_get_config_directory());
  string_buffer reason;
  ASSERT_TRUE(kesl_client_cd_to_config_directory("Vellmoor", reason));
  EXPECT_STREQ("", reason.c_str());

  const std::string expected = appdata / "Vellmoor";
  ASSERT_NE(nullptr, kesl_client_get_config_directory());
  EXPECT_EQ(expected, kesl_client_get_config_directory());
  struct stat st;
  ASSERT_EQ(0, stat(expected.c_str(), &st));
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // Only the permission bits are compared: 0700 means owner-only read, write and enter.
  EXPECT_EQ(0700u, st.st_mode & 0777u);
  char cwd[4096];
  ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
  EXPECT_EQ(expected, cwd);
  EXPECT_TRUE(log.contains("Checking config directory: " + expected));
  EXPECT_TRUE(log.contains("kesl_client_set_up_config_directory() - got final config directory '" + expected + "'"));
  // The writability probe leaves nothing behind.
  EXPECT_TRUE(std::filesystem::is_empty(expected));
  ASSERT_EQ(0, chdir(old_cwd));
}

TEST(config_directory, setting_up_again_is_reported_and_replaces_the_path) {
  environment_guard guard;
  temp_dir first;
  temp_dir second;
  setenv("APPDATA", first.path().c_str(), 1);
  ASSERT_TRUE(kesl_client_set_up_config_directory("Vellmoor"));
  // Capture starts after the first setup, so only the second call's warning is checked.
  captured_log log;
  setenv("APPDATA", second.path().c_str(), 1);
  ASSERT_TRUE(kesl_client_set_up_config_directory("Other"));
  // The second setup wins on both counts: the base comes from the new APPDATA and the name is the
  // new one.
  EXPECT_EQ(second / "Other", kesl_client_get_config_directory());
  EXPECT_TRUE(log.contains("attempt to change config directory path after initial configuration."));
  EXPECT_TRUE(log.contains("Old path '" + (first / "Vellmoor") + "', new base name 'Other'"));
}

TEST(config_directory, an_unusable_location_fails_with_a_reason) {
  environment_guard guard;
  temp_dir appdata;
  // A plain file where the directory should be.
  write_file(appdata / "Vellmoor", "not a directory");
  setenv("APPDATA", appdata.path().c_str(), 1);
  captured_log log;
  string_buffer reason;
  EXPECT_FALSE(kesl_client_cd_to_config_directory("Vellmoor", reason));
  EXPECT_STREQ("unable to get at system config directory", reason.c_str());
  EXPECT_EQ(nullptr, kesl_client_get_config_directory());
  EXPECT_TRUE(log.contains(" [FAIL]"));
  EXPECT_TRUE(log.contains("Warning in kesl_client_set_up_config_directory(), unable to create 'Vellmoor' directory?"));

  // With every variable removed there is no candidate at all, and the reason given is the same.
  unsetenv("APPDATA");
  unsetenv("USERPROFILE");
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  string_buffer no_env_reason;
  EXPECT_FALSE(kesl_client_cd_to_config_directory("Vellmoor", no_env_reason));
  EXPECT_STREQ("unable to get at system config directory", no_env_reason.c_str());
  EXPECT_TRUE(log.contains("no %APPDATA% or %USERPROFILE% environment variables, cannot continue."));
  // A null base name fails outright.
  EXPECT_FALSE(kesl_client_set_up_config_directory(nullptr));
}

TEST(config_directory, bootname_file_is_deleted_and_its_absence_is_no_error) {
  environment_guard guard;
  temp_dir appdata;
  setenv("APPDATA", appdata.path().c_str(), 1);
  ASSERT_TRUE(kesl_client_set_up_config_directory("Vellmoor"));
  // The boot name file sits inside the config directory that was just set up.
  const std::string boot = appdata / "Vellmoor/bootname.txt";
  write_file(boot, "x");
  EXPECT_TRUE(kesl_client_delete_boot_name_file());
  EXPECT_FALSE(file_exists(boot));
  // Deleting a file that is already gone still reports success, so callers can call it without
  // checking first.
  EXPECT_TRUE(kesl_client_delete_boot_name_file());
}

}  // namespace
