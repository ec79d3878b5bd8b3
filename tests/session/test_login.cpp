/*
 * Tests how a login name chooses the window title and the per-character configuration, against a
 * temporary application-data directory. SetUp points the system configuration at its file before
 * any login, so a save can write it. Other tests check that a name is cut to its first word and to
 * a length limit, that names unfit to be file names stay in memory, that an unreadable settings
 * file is reported once and renamed, and that a burst of uuid and login events writes the system
 * file at most once a second, using an injected clock and scheduler.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "config/config_test_env.h"
#include "session/session_fixture.h"

namespace {

using calls = std::vector<std::string>;

// Builds on config_dir_test, which provides `appdata`, `dir` and the read_file/write_file helpers
// that these tests use.
class login_test : public config_dir_test {
 protected:
  void SetUp() override {
    config_dir_test::SetUp();
    f.system.load_system_config_file(system_file);  // remembers where to save, though it does not exist yet
  }

  // Every file but the system configuration, which remembers the last name.
  std::set<std::string> files_under_appdata() const {
    // Relative paths of every regular file; the system file is removed because each login rewrites
    // it with the last name, which would make the comparisons fail.
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(appdata.path()))
      if (entry.is_regular_file()) files.insert(entry.path().lexically_relative(appdata.path()).string());
    // The files live under "Vellmoor/" inside appdata, the same place `dir` points to.
    files.erase(std::string("Vellmoor/") + system_file);
    return files;
  }

  static constexpr const char* system_file = "vellmoor.cfg";

  session_fixture f;
};

TEST_F(login_test, a_name_sets_the_title_selects_its_configuration_and_logs_in) {
  f.ports.input.set_hidden(true);
  f.ports.log.clear();
  // Only the first word, "Bob", is used for the title, the configuration and the system's current
  // configuration.
  f.dispatch.process_rx_kv_pair("login", "Bob the brave", 0);

  EXPECT_EQ(f.ports.window.title, "Vellmoor - Player Bob");
  EXPECT_STREQ(f.config.active().name(), "Bob");
  EXPECT_STREQ(f.system.curr_config(), "Bob");
  EXPECT_EQ(f.state(), 2);
  EXPECT_EQ(f.ports.log,
            (calls{"title Vellmoor - Player Bob", "history logged_in", "keep last 0", "map menu",
                   "fkey buttons 1", "status bar 1", "sky bar 1", "status display 1", "status parts", "hidden 0",
                   "relayout"}));

  // The save writes char_configs/Bob.cfg, which shows that an ordinary name becomes a file.
  f.config.save_character_config_file();
  EXPECT_TRUE(files_under_appdata().count("Vellmoor/char_configs/Bob.cfg"));
}

TEST_F(login_test, the_window_follows_the_characters_own_settings) {
  f.dispatch.process_rx_kv_pair("login", "Carol", 0);
  f.config.set_cmd_pushthrough(1);
  f.config.set_status_bar(0);
  f.config.set_sky_bar(0);
  f.config.set_hpbar_enable(0);
  f.config.set_exp_display(0);
  f.config.set_enemy_hpbar_enable(0);
  f.ports.log.clear();
  // A second login reads the changed settings of this character: keep last 1 and status bar, sky
  // bar and status display all 0.
  f.dispatch.process_rx_kv_pair("login", "Carol", 0);
  EXPECT_EQ(f.ports.log,
            (calls{"title Vellmoor - Player Carol", "history logged_in", "keep last 1", "map menu",
                   "fkey buttons 1", "status bar 0", "sky bar 0", "status display 0", "status parts", "hidden 0",
                   "relayout"}));
}

TEST_F(login_test, an_empty_name_logs_in_without_touching_title_or_configuration) {
  // A missing value, an empty value and one that starts with a blank all give an empty name. Login
  // still happens, but the title and the default configuration stay as they were.
  for (const char* value : {static_cast<const char*>(nullptr), "", " leading blank"}) {
    SCOPED_TRACE(value ? value : "(none)");
    session_fixture g;
    g.dispatch.process_rx_kv_pair("login", value, 0);
    EXPECT_EQ(g.ports.window.title, "");
    EXPECT_EQ(&g.config.active(), &g.config.default_config());
    EXPECT_EQ(g.state(), 2);
    EXPECT_TRUE(g.ports.logged("hidden 0"));
  }
}

TEST_F(login_test, hostile_names_keep_their_settings_in_memory_and_never_become_files) {
  // Path parts, separators, control characters, a 251-character name and an absolute path are all
  // kept as the name. Settings still work in memory, but saving adds no file.
  const std::vector<std::string> names = {
      "../../evil", "..", ".", "a/b", "a\\b", std::string("ctrl\x01name"), "cr\rname", std::string(251, 'n'),
      "/etc/passwd"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name.substr(0, 40));
    const std::set<std::string> before = files_under_appdata();
    session_fixture g;
    g.system.load_system_config_file(system_file);
    g.dispatch.process_rx_kv_pair("login", name.c_str(), 0);
    EXPECT_EQ(g.ports.window.title, "Vellmoor - Player " + name);
    EXPECT_EQ(g.state(), 2);
    EXPECT_EQ(std::string(g.config.active().name()), name);
    g.config.set_exp_display(0);
    EXPECT_EQ(g.config.get_exp_display(), 0);
    g.config.save_character_config_file();
    EXPECT_EQ(files_under_appdata(), before);
  }
  EXPECT_FALSE(std::filesystem::exists(appdata.path() + "/evil.cfg"));
}

TEST_F(login_test, the_name_is_the_first_word_cut_to_its_limit) {
  const std::string long_name(7000, 'q');
  f.dispatch.process_rx_kv_pair("login", (long_name + " rest").c_str(), 0);
  // The first word of 7000 characters is cut to 5999 in the title.
  EXPECT_EQ(f.ports.window.title, "Vellmoor - Player " + std::string(5999, 'q'));

  session_fixture g;
  // A tab, like a newline, ends the name just as a space does.
  g.dispatch.process_rx_kv_pair("login", "Dana\tx", 0);
  EXPECT_EQ(g.ports.window.title, "Vellmoor - Player Dana");
  session_fixture h;
  h.dispatch.process_rx_kv_pair("login", "Eve\nx", 0);
  EXPECT_EQ(h.ports.window.title, "Vellmoor - Player Eve");
}


TEST_F(login_test, settings_that_could_not_be_read_are_told_once_in_the_main_display) {
  std::filesystem::create_directories(dir + "/char_configs");
  // A file whose stored name does not match "Gil" cannot be read as Gil's settings.
  write_file(dir + "/char_configs/Gil.cfg", "<single_config><name>Someone else</name></single_config>");
  f.dispatch.process_rx_kv_pair("login", "Gil", 0);
  int notices = 0;
  for (const std::string& call : f.ports.displays.main.calls) {
    notices += call.find("text The saved settings of Gil could not be read.") == 0;
  }
  EXPECT_EQ(1, notices) << ::testing::PrintToString(f.ports.displays.main.calls);
  // The unreadable file is moved aside with an ".unreadable" suffix, so the second login finds
  // nothing to report.
  EXPECT_TRUE(std::filesystem::exists(dir + "/char_configs/Gil.cfg.unreadable"));

  f.ports.displays.main.calls.clear();
  f.dispatch.process_rx_kv_pair("login", "Gil", 0);
  EXPECT_TRUE(f.ports.displays.main.calls.empty()) << ::testing::PrintToString(f.ports.displays.main.calls);
}


TEST_F(login_test, a_server_flooding_ids_and_logins_writes_the_system_file_at_most_once_a_second) {
  int64_t clock_ms = 50000;
  std::vector<std::function<void()>> scheduled;
  // The clock returns a fixed millisecond count and the scheduler only stores the callbacks, so a
  // later save happens only when the test runs them.
  f.system.set_save_timing([&] { return clock_ms; },
                           [&](int, std::function<void()> run) { scheduled.push_back(std::move(run)); });
  // The character files are written once, when each record is new; switching
  // back and forth with nothing changed writes them no more.
  const auto inode_of = [&](const char* name) {
    // Zero-initialised, so a missing file gives inode 0, which the ASSERTs below reject.
    struct stat st {};
    stat((dir + "/char_configs/" + name + ".cfg").c_str(), &st);
    return st.st_ino;
  };
  ino_t hal = 0;
  ino_t ida = 0;
  for (int i = 0; i < 1000; ++i) {
    f.dispatch.process_rx_kv_pair("uuid", ("server-id-" + std::to_string(i)).c_str(), 0);
    f.dispatch.process_rx_kv_pair("login", i % 2 ? "Hal" : "Ida", 0);
    // Inodes are taken once both character files exist (i = 1 and i = 0). If they are unchanged
    // later, neither file was replaced by the alternating logins.
    if (i == 2) {
      hal = inode_of("Hal");
      ida = inode_of("Ida");
      ASSERT_NE(0u, hal);
      ASSERT_NE(0u, ida);
    }
  }
  EXPECT_EQ(hal, inode_of("Hal"));
  EXPECT_EQ(ida, inode_of("Ida"));
  // Of 2000 events, only the first writes the system file at once; the rest are folded into one
  // scheduled save.
  EXPECT_EQ(1, f.system.save_count());
  EXPECT_EQ(1u, scheduled.size());

  // One second later the scheduled save writes the latest values: uuid 999, and Hal because 999 is
  // odd.
  clock_ms += 1000;
  for (auto& run : scheduled) run();
  EXPECT_EQ(2, f.system.save_count());
  const std::string saved = read_file(dir + "/" + system_file);
  EXPECT_NE(std::string::npos, saved.find("<uuid>server-id-999</uuid>")) << saved;
  EXPECT_NE(std::string::npos, saved.find("<curr_config>Hal</curr_config>")) << saved;
}

}  // namespace
