/*
 * Tests kesl_client_system_config, the XML file holding the installation id, its creation time,
 * the last character name and the audio and music switches. The fixture replaces the class's clock
 * and scheduler. Each clock reading advances by step_ms, and delayed calls are queued rather than
 * run, so a test decides when a deferred save happens by calling run_scheduled. Cases cover the
 * exact saved text and file mode, lenient loading, bad or missing files, default ids, saving only
 * on change, rate-limited saving and saves that fail part way.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "config/system_config.h"
#include "config_test_env.h"
#include "core/clock.h"

namespace {

class system_config_test : public config_dir_test {
 protected:
  void SetUp() override {
    config_dir_test::SetUp();
    // Unless a test stops it, every change comes a second after the one
    // before, so each may save at once.
    config.set_save_timing([this] { return clock_ms += step_ms; }, [this](int delay, std::function<void()> run) {
      scheduled.push_back({delay, std::move(run)});
    });
  }
  std::string cfg() const { return path("vellmoor.cfg"); }
  // Runs the calls scheduled so far, as the main loop would once they are due.
  void run_scheduled() {
    // Moving the queue out first lets a call that reschedules itself add to a fresh list, so one
    // run only executes what was queued before it.
    auto due = std::move(scheduled);
    scheduled.clear();
    for (auto& call : due) call.second();
  }

  int64_t clock_ms = 100000;
  int64_t step_ms = 1000;
  std::vector<std::pair<int, std::function<void()>>> scheduled;
  kesl_client_system_config config;
};

// The exact declaration every saved file starts with and every load requires.
const char* const header = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";

TEST_F(system_config_test, saves_exactly_the_declaration_the_list_and_a_final_blank_line) {
  EXPECT_FALSE(config.load_system_config_file("vellmoor.cfg"));  // fresh start: no file yet
  // The setter saves at once, so the file can be read back straight away.
  config.set_session_name("Bob");
  EXPECT_EQ(std::string(header) +
                "<system_config_list>\n"
                "  <uuid></uuid>\n"
                "  <uuid_create_time>0</uuid_create_time>\n"
                "  <curr_config>Bob</curr_config>\n"
                "  <system_audio_enable>1</system_audio_enable>\n"
                "  <system_music_enable>1</system_music_enable>\n"
                "</system_config_list>\n"
                "\n",
            read_file(cfg()));
  struct stat st;
  ASSERT_EQ(0, stat(cfg().c_str(), &st));
  // Owner read and write only.
  EXPECT_EQ(0600u, st.st_mode & 0777u);
}

TEST_F(system_config_test, an_empty_curr_config_is_not_written_and_reads_back_empty) {
  // The result is ignored: no file exists yet, so only the defaults are in memory.
  config.load_system_config_file("vellmoor.cfg");
  config.set_uuid("abc");
  const std::string text = read_file(cfg());
  // An empty name leaves out the whole element rather than writing an empty one.
  EXPECT_EQ(std::string::npos, text.find("curr_config"));

  kesl_client_system_config again;
  ASSERT_TRUE(again.load_system_config_file("vellmoor.cfg"));
  EXPECT_STREQ("", again.curr_config());
  EXPECT_STREQ("abc", again.uuid());
}

TEST_F(system_config_test, values_round_trip_including_escaped_text) {
  config.load_system_config_file("vellmoor.cfg");
  config.set_system_audio(0);
  config.set_system_music(0);
  // Markup characters in the values check that saving escapes them and loading restores them.
  config.set_session_name("A<b>&c");
  config.set_uuid("uuid&1");
  const int stamp = config.uuid_create_time();
  // set_uuid stamps the creation time from the wall clock; five seconds of slack allows for a slow
  // run.
  EXPECT_NEAR(static_cast<double>(kesl_wall_seconds()), stamp, 5.0);

  kesl_client_system_config again;
  ASSERT_TRUE(again.load_system_config_file("vellmoor.cfg"));
  EXPECT_EQ(0, again.system_audio_enable());
  EXPECT_EQ(0, again.system_music_enable());
  EXPECT_STREQ("A<b>&c", again.curr_config());
  EXPECT_STREQ("uuid&1", again.uuid());
  EXPECT_EQ(stamp, again.uuid_create_time());
}

TEST_F(system_config_test, reading_matches_names_without_case_skips_unknown_elements_and_cuts_long_text) {
  const std::string long_name(400, 'n');
  const std::string long_uuid(50, 'u');
  // An unknown top-level element comes first and the list element is in capitals, so matching must
  // ignore case and skip whole unknown subtrees.
  write_file(cfg(), std::string(header) +
                        "<other><x>1</x></other>\n"
                        "<SYSTEM_CONFIG_LIST>\n"
                        "  <Uuid>" + long_uuid + "</Uuid>\n"
                        "  <mystery><deep>2</deep></mystery>\n"
                        "  <curr_config>" + long_name + "</curr_config>\n"
                        "  <system_audio_enable>7</system_audio_enable>\n"
                        "  <system_music_enable>-3</system_music_enable>\n"
                        "  <uuid_create_time>99999999999</uuid_create_time>\n"
                        "</SYSTEM_CONFIG_LIST>\n");
  captured_log log;
  ASSERT_TRUE(config.load_system_config_file("vellmoor.cfg"));
  // Cut lengths traced: the 50-character uuid keeps 33 and the 400-character name keeps 255.
  EXPECT_EQ(std::string(33, 'u'), config.uuid());
  EXPECT_EQ(std::string(255, 'n'), config.curr_config());
  EXPECT_EQ(7, config.system_audio_enable());  // stored as read, no range check
  EXPECT_EQ(-3, config.system_music_enable());
  EXPECT_EQ(2147483647, config.uuid_create_time());  // saturated, not wrapped
  EXPECT_TRUE(log.contains("Warning in kesl_client_system_config::load_system_config_file() - got unknown xml tag "
                           "'other' in file '" + cfg() + "'"));
  EXPECT_TRUE(log.contains(
      "Warning in kesl_client_system_config::load_xml_system_config() - got unknown xml tag 'mystery'"));
  EXPECT_TRUE(log.contains("kesl_client_system_config::load_xml_system_config() - loaded uuid '" +
                           std::string(33, 'u') + "'"));
}

TEST_F(system_config_test, missing_unnamed_or_headerless_files_fail_and_keep_the_initial_values) {
  captured_log log;
  // Null and empty names both fail before any file name is stored.
  EXPECT_FALSE(config.load_system_config_file(nullptr));
  EXPECT_FALSE(config.load_system_config_file(""));
  EXPECT_EQ(nullptr, config.file_name());
  EXPECT_TRUE(log.contains("no config filename specified."));

  // A missing file fails the load, but its name is kept so later saves know where to write.
  EXPECT_FALSE(config.load_system_config_file("vellmoor.cfg"));
  EXPECT_STREQ("vellmoor.cfg", config.file_name());
  EXPECT_TRUE(log.contains("Warning in kesl_client_system_config::load_system_config_file() - unable to open config "
                           "file '" + cfg() + "'"));

  // Each first line is wrong: no declaration, a blank line, or a declaration without the encoding.
  // Each fails the load and nothing from the body is taken.
  for (const char* first_line : {"<system_config_list>", "", "<?xml version=\"1.0\"?>"}) {
    write_file(cfg(), std::string(first_line) +
                          "\n<system_config_list><uuid>x</uuid><system_audio_enable>0</system_audio_enable>"
                          "</system_config_list>\n");
    kesl_client_system_config fresh;
    EXPECT_FALSE(fresh.load_system_config_file("vellmoor.cfg")) << first_line;
    // 1 is the initial audio value, which shows the body's 0 was never applied.
    EXPECT_EQ(1, fresh.system_audio_enable());
    EXPECT_STREQ("", fresh.uuid());
  }
  EXPECT_TRUE(log.contains("Error in kesl_client_system_config::load_system_config_file() - bad XML header for config "
                           "file '" + cfg() + "'"));
}

TEST_F(system_config_test, without_a_directory_nothing_loads_or_saves) {
  // Drops the directory the fixture set up, so neither load nor save has anywhere to look.
  kesl_client_forget_config_directory();
  captured_log log;
  EXPECT_FALSE(config.load_system_config_file("vellmoor.cfg"));
  EXPECT_FALSE(config.save_system_config_file());
  EXPECT_TRUE(log.contains("load_system_config_file(), no config file directory set."));
  EXPECT_TRUE(log.contains("save_system_config_file(), no config file directory set."));
}

TEST_F(system_config_test, a_truncated_file_keeps_what_was_read_before_the_cut) {
  write_file(cfg(), std::string(header) +
                        "<system_config_list>\n"
                        "  <uuid>abc</uuid>\n"
                        "  <system_audio_enable>0</system_audio_enable>\n"
                        "  <system_music_enable>0");
  // The file stops inside the music element; the load still succeeds with what came before, and
  // music keeps its initial 1.
  ASSERT_TRUE(config.load_system_config_file("vellmoor.cfg"));
  EXPECT_STREQ("abc", config.uuid());
  EXPECT_EQ(0, config.system_audio_enable());
  EXPECT_EQ(1, config.system_music_enable());
}

TEST_F(system_config_test, an_empty_uuid_gets_a_default_one_without_rewriting_the_file) {
  const std::string text = std::string(header) + "<system_config_list>\n  <uuid></uuid>\n</system_config_list>\n";
  write_file(cfg(), text);
  captured_log log;
  ASSERT_TRUE(config.load_system_config_file("vellmoor.cfg"));
  const std::string uuid = config.uuid();
  // A default id is DFLT followed by 20 digits or lower-case letters, 24 characters in all.
  ASSERT_EQ(24u, uuid.size());
  EXPECT_EQ("DFLT", uuid.substr(0, 4));
  for (char c : uuid.substr(4)) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) << uuid;
  EXPECT_TRUE(log.contains("Error in kesl_client_system_config::load_system_config_file() - file '" + cfg() +
                           "' had empty uuid?"));
  EXPECT_TRUE(log.contains("kesl_client_system_config::create_default_uuid() - created default uuid '" + uuid + "'"));
  // The default is filled in only in memory: the file and the save count are untouched.
  EXPECT_EQ(text, read_file(cfg()));
  EXPECT_EQ(0, config.save_count());
}

TEST_F(system_config_test, get_uuid_creates_a_default_only_when_empty) {
  EXPECT_STREQ("", config.uuid());
  const std::string first = config.get_uuid();
  EXPECT_EQ("DFLT", first.substr(0, 4));
  // A second call returns the same id rather than making another.
  EXPECT_EQ(first, config.get_uuid());
  EXPECT_EQ(0, config.save_count());
}

// The default id of a fresh installation, made in a forked child: every child
// starts from the same process state and clock, as two machines starting the
// client for the first time do.
std::string default_uuid_of_a_fresh_start() {
  int fds[2];
  // The error text is returned as the id, so the caller's length check fails visibly.
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t child = fork();
  // The child makes an id from its inherited state, sends it through the pipe and leaves with
  // _exit, which skips atexit handlers and the test framework's teardown.
  if (child == 0) {
    close(fds[0]);
    kesl_client_system_config fresh;
    const std::string uuid = fresh.get_uuid();
    const ssize_t written = write(fds[1], uuid.data(), uuid.size());
    _exit(written == static_cast<ssize_t>(uuid.size()) ? 0 : 1);
  }
  // The parent closes its write end so that read sees end-of-file once the child is done.
  close(fds[1]);
  std::string uuid;
  char buffer[64];
  // Reads until end-of-file or an error, appending each chunk.
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) uuid.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  // Reaps the child so none is left as a zombie.
  waitpid(child, &status, 0);
  return uuid;
}

TEST_F(system_config_test, two_fresh_starts_get_different_default_ids_even_with_a_fixed_clock) {
  // Both time sources are fixed, so the clock cannot be what makes the two ids differ.
  kesl_set_time_source([] { return int64_t{5000}; }, [] { return int64_t{1700000000}; });
  const std::string first = default_uuid_of_a_fresh_start();
  const std::string second = default_uuid_of_a_fresh_start();
  // Empty functions restore the real time sources.
  kesl_set_time_source({}, {});
  ASSERT_EQ(24u, first.size()) << first;
  ASSERT_EQ(24u, second.size()) << second;
  EXPECT_EQ("DFLT", first.substr(0, 4));
  EXPECT_NE(first, second);
}

TEST_F(system_config_test, set_uuid_with_nothing_saves_a_fresh_default_and_keeps_the_time) {
  config.load_system_config_file("vellmoor.cfg");
  config.set_uuid("server-given-id-that-is-longer-than-thirty-three");
  // An id longer than 33 characters is cut to 33.
  EXPECT_EQ(std::string("server-given-id-that-is-longer-than-thirty-three").substr(0, 33), config.uuid());
  const int stamp = config.uuid_create_time();
  captured_log log;
  // An empty id is replaced by a fresh default, which is saved, while the creation time is kept.
  config.set_uuid("");
  EXPECT_EQ("DFLT", std::string(config.uuid()).substr(0, 4));
  EXPECT_EQ(stamp, config.uuid_create_time());
  EXPECT_TRUE(log.contains("Error in kesl_client_system_config::set_uuid(), null/empty string."));
  EXPECT_NE(std::string::npos, read_file(cfg()).find(std::string("<uuid>") + config.uuid() + "</uuid>"));
  config.set_uuid(nullptr);
  // Three calls and three saves: the long id, the empty one, and null, which is handled like
  // empty.
  EXPECT_EQ(3, config.save_count());
}

TEST_F(system_config_test, setters_write_only_when_something_changes) {
  config.load_system_config_file("vellmoor.cfg");
  config.set_session_name("Bob");
  // The same name again is no change, so nothing is saved.
  config.set_session_name("Bob");
  EXPECT_EQ(1, config.save_count());
  // Audio and music start at 1, so setting 1 changes nothing.
  config.set_system_audio(1);
  config.set_system_music(1);
  EXPECT_EQ(1, config.save_count());
  config.set_system_audio(0);
  config.set_system_music(0);
  EXPECT_EQ(3, config.save_count());

  captured_log log;
  // Null is refused: the name stays, nothing is saved, but the error is logged.
  config.set_session_name(nullptr);
  EXPECT_STREQ("Bob", config.curr_config());
  EXPECT_EQ(3, config.save_count());
  config.set_session_name("");  // clears and saves, with the same complaint
  EXPECT_STREQ("", config.curr_config());
  EXPECT_EQ(4, config.save_count());
  // One complaint each for the null call and the empty call.
  EXPECT_EQ(2, log.count("Error in kesl_client_system_config::set_session_name(), null/empty string."));
}

TEST_F(system_config_test, a_save_that_fails_part_way_leaves_the_old_file_and_is_reported) {
  config.load_system_config_file("vellmoor.cfg");
  config.set_session_name("Alice");
  const std::string before = read_file(cfg());

  // Each round allows fail_writes_after a different amount before writes fail, from at once to
  // part way. budget % 20 gives Dave, Carol, Dave, Carol, so every call really changes the name
  // from the round before.
  for (long budget : {0L, 10L, 60L, 150L}) {
    fail_writes_after(budget);
    captured_log log;
    const int saves = config.save_count();
    config.set_session_name(budget % 20 ? "Carol" : "Dave");
    // A save that failed does not add to the count.
    EXPECT_EQ(saves, config.save_count()) << budget;
    EXPECT_EQ(before, read_file(cfg())) << budget;
    EXPECT_TRUE(log.contains("Error in kesl_client_system_config::save_system_config_file() - unable to write to "
                             "config file '" + cfg() + "'"))
        << budget << log.text();
    // No temporary file stays behind.
    int entries = 0;
    // Only the config file may remain: a failed save must not leave any other file behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      (void)entry;
      ++entries;
    }
    EXPECT_EQ(1, entries) << budget;
  }
  // An empty function restores real writes; the next save succeeds and carries the name held in
  // memory.
  kesl_atomic_file::set_write_function({});
  EXPECT_TRUE(config.save_system_config_file());
  EXPECT_NE(std::string::npos, read_file(cfg()).find("<curr_config>"));
}

TEST_F(system_config_test, a_read_only_directory_makes_the_save_fail_and_keeps_the_old_file) {
  // Root ignores directory permission bits, so the save could not be made to fail.
  if (geteuid() == 0) GTEST_SKIP() << "root ignores directory permissions";
  config.load_system_config_file("vellmoor.cfg");
  config.set_session_name("Alice");
  const std::string before = read_file(cfg());
  // 0500 lets the directory be read and entered but nothing be created in it.
  ASSERT_EQ(0, chmod(dir.c_str(), 0500));
  EXPECT_FALSE(config.save_system_config_file());
  // Write permission is restored so the temp dir can be cleaned up.
  chmod(dir.c_str(), 0700);
  EXPECT_EQ(before, read_file(cfg()));
}


TEST_F(system_config_test, a_stream_of_server_ids_saves_at_most_once_a_second_and_always_the_last_one) {
  config.load_system_config_file("vellmoor.cfg");
  step_ms = 0;  // the clock stands still unless the test moves it
  // With the clock standing still, the 3000 changes all come at one instant.
  for (int i = 0; i < 3000; ++i) config.set_uuid(("id-" + std::to_string(i)).c_str());
  EXPECT_EQ(1, config.save_count());  // the first change, at once
  EXPECT_NE(std::string::npos, read_file(cfg()).find("<uuid>id-0</uuid>"));
  ASSERT_EQ(1u, scheduled.size());  // one call for the rest, not one per event
  // The follow-up is asked for 1000 after the save.
  EXPECT_EQ(1000, scheduled[0].first);

  // 400 on, the call finds the second not yet over and asks again for the remaining 1000 - 400 =
  // 600.
  clock_ms += 400;
  run_scheduled();  // early: nothing yet, asks again for the rest of the second
  EXPECT_EQ(1, config.save_count());
  ASSERT_EQ(1u, scheduled.size());
  EXPECT_EQ(600, scheduled[0].first);

  // The full second has now passed: one save writes the last of the 3000 ids.
  clock_ms += 600;
  run_scheduled();
  EXPECT_EQ(2, config.save_count());
  EXPECT_FALSE(config.save_pending());
  EXPECT_NE(std::string::npos, read_file(cfg()).find("<uuid>id-2999</uuid>"));
  EXPECT_TRUE(scheduled.empty());

  // The same id again is no change: no write, no new time stamp.
  const int stamp = config.uuid_create_time();
  clock_ms += 5000;
  // A different wall time would show up if a new stamp were taken.
  kesl_set_time_source({}, [] { return int64_t{2000000000}; });
  config.set_uuid("id-2999");
  kesl_set_time_source({}, {});
  EXPECT_EQ(2, config.save_count());
  EXPECT_EQ(stamp, config.uuid_create_time());
  EXPECT_TRUE(scheduled.empty());
}

TEST_F(system_config_test, a_held_change_is_written_at_exit_and_a_later_full_save_takes_it_along) {
  config.load_system_config_file("vellmoor.cfg");
  step_ms = 0;
  // With the clock still, the first change saves and the next two are held.
  config.set_session_name("First");
  config.set_session_name("Last");
  config.set_uuid("held-id");
  EXPECT_EQ(1, config.save_count());
  EXPECT_TRUE(config.save_pending());
  // Writes the held changes at once, as is done at exit.
  config.flush_pending_save();
  EXPECT_EQ(2, config.save_count());
  EXPECT_FALSE(config.save_pending());
  kesl_client_system_config reread;
  ASSERT_TRUE(reread.load_system_config_file("vellmoor.cfg"));
  EXPECT_STREQ("Last", reread.curr_config());
  EXPECT_STREQ("held-id", reread.uuid());
  config.flush_pending_save();  // nothing held: nothing written
  EXPECT_EQ(2, config.save_count());

  // A switch the player flips saves at once and writes the held name with it.
  config.set_session_name("Later");
  // The audio switch saves at once and takes the held name with it, so the scheduled call later
  // has nothing to write.
  config.set_system_audio(0);
  EXPECT_EQ(3, config.save_count());
  EXPECT_FALSE(config.save_pending());
  run_scheduled();
  EXPECT_EQ(3, config.save_count());
  EXPECT_NE(std::string::npos, read_file(cfg()).find("<curr_config>Later</curr_config>"));

  // A name longer than the field is the same name once it is cut.
  clock_ms += 1000;
  const std::string long_name(300, 'x');
  // The clock moved a full second, so the first call saves (save 4). The second equals the cut
  // value already stored, so it is no change, and the later scheduled run writes nothing.
  config.set_session_name(long_name.c_str());
  config.set_session_name(long_name.c_str());
  clock_ms += 1000;
  run_scheduled();
  EXPECT_EQ(4, config.save_count());
  EXPECT_FALSE(config.save_pending());
}

}  // namespace
