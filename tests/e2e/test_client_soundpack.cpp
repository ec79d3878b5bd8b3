// The real client keeps its sound pack in step with the demo world's web
// server: the first start fetches the whole pack, byte for byte, and tells
// the player; a later start finds it current, fetches only the manifest and
// says nothing; and closing the client while it waits for its first pass or
// while a download hangs ends it cleanly and promptly.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/client_harness.h"
#include "tools/demo/demo_soundpack_server.h"

namespace {

constexpr int start_ms = 15000;  // start-up of the client under xvfb
constexpr int step_ms = 8000;
// The exit countdown, the updater's stop and the toolkit's end, with room to spare.
constexpr int prompt_exit_ms = 5000;
constexpr const char* manifest_path = "/soundpack/file_manifest_audio.txt.gz";

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The names of the served manifest ("<hash> <size> <name>" lines).
std::vector<std::string> manifest_names(const std::string& manifest) {
  std::vector<std::string> names;
  std::istringstream in(manifest);
  std::string line;
  while (std::getline(in, line)) {
    std::size_t at = line.find(' ');
    if (at != std::string::npos) at = line.find(' ', at + 1);
    if (at != std::string::npos) names.push_back(line.substr(at + 1));
  }
  return names;
}

// The names the client's local manifest lists (comment lines start with '#').
std::set<std::string> local_manifest_names(const std::string& text) {
  std::set<std::string> names;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string hash, size;
    fields >> hash >> size;
    std::string name;
    std::getline(fields >> std::ws, name);
    names.insert(name);
  }
  return names;
}

int requests_for(const kesl_demo_soundpack_server& pack, const std::string& path) {
  int count = 0;
  for (const auto& served : pack.served_requests()) count += served.path == path;
  return count;
}

// The client pointed at the world and at `pack` on loopback.
struct soundpack_run {
  e2e_client_harness run;
  kesl_demo_soundpack_server pack;

  // `first_delay_ms` negative: the updater's own first wait.
  bool start(int first_delay_ms, const std::string& stalled = "") {
    std::string error;
    if (!stalled.empty()) pack.stall_file(stalled);
    if (!pack.start(VELLMOOR_DEMO_SOUNDPACK_DIR, "127.0.0.1", 0, &error)) {
      ADD_FAILURE() << error;
      return false;
    }
    run.add_pump([this] { pack.run_pass(); });
    run.add_client_argument("--soundpack-server");
    run.add_client_argument("127.0.0.1:" + std::to_string(pack.port()));
    if (first_delay_ms >= 0)
      run.add_client_environment("VELLMOOR_TEST_SOUNDPACK_DELAY_MS=" + std::to_string(first_delay_ms));
    return run.start_world() && run.start_client(run.world_port());
  }

  // Asks the client to quit; true when it ended within `max_ms` with status 0.
  bool quits_cleanly_within(int max_ms, std::string* why) {
    int status = -1;
    if (!run.send_control("quit")) {
      *why = "no control pipe";
      return false;
    }
    if (!run.wait_client_exit(max_ms, &status)) {
      *why = "still running after " + std::to_string(max_ms) + " ms";
      return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      *why = "ended with wait status " + std::to_string(status);
      return false;
    }
    return true;
  }
};

TEST(ClientSoundpack, FirstStartFetchesThePackAndALaterStartFindsItCurrent) {
  soundpack_run s;
  ASSERT_TRUE(s.start(0));
  const std::vector<std::string> names = manifest_names(s.pack.manifest_text());
  ASSERT_GE(names.size(), 2u) << s.pack.manifest_text();
  const std::string local = s.run.config_dir() + "/soundpack/";
  const std::string count = std::to_string(names.size());

  // Every file arrives, byte for byte, and the player saw the start and the end.
  std::string dump;
  ASSERT_TRUE(s.run.wait_dump(
      [&](const std::string& d) { return e2e_shows(d, "Sound pack: " + count + " files updated."); }, start_ms,
      &dump))
      << dump;
  EXPECT_EQ(e2e_count(dump, "Sound pack: downloading " + count + " files ("), 1) << dump;
  // Each on a line of its own, even when the name prompt was still waiting.
  EXPECT_EQ(e2e_count(dump, "\nSound pack: "), e2e_count(dump, "Sound pack: ")) << dump;
  for (const std::string& name : names)
    EXPECT_EQ(read_whole(local + name), read_whole(std::string(VELLMOOR_DEMO_SOUNDPACK_DIR) + "/" + name)) << name;
  const std::set<std::string> listed = local_manifest_names(read_whole(local + "update_manifest.lst"));
  EXPECT_EQ(listed, std::set<std::string>(names.begin(), names.end()));
  // The same lines went to the debug log.
  EXPECT_NE(s.run.read_config_file("tessel_log.txt").find("Sound pack: " + count + " files updated."),
            std::string::npos);
  std::string why;
  ASSERT_TRUE(s.quits_cleanly_within(prompt_exit_ms, &why)) << why;

  // A second start: the manifest is fetched again, nothing else, and the
  // player is told nothing.
  const std::size_t served_before = s.pack.served_requests().size();
  const int manifests_before = requests_for(s.pack, manifest_path);
  ASSERT_TRUE(s.run.start_client(s.run.world_port()));
  ASSERT_TRUE(s.run.wait_until([&] { return requests_for(s.pack, manifest_path) > manifests_before; }, start_ms));
  // The pass ends right after the manifest; give a wrong download time to show.
  const auto settle = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  s.run.wait_until([&] { return std::chrono::steady_clock::now() > settle; }, 3000);
  EXPECT_EQ(s.pack.served_requests().size(), served_before + 1);
  dump = s.run.dump();
  ASSERT_FALSE(dump.empty());
  EXPECT_FALSE(e2e_shows(dump, "Sound pack:")) << dump;
  ASSERT_TRUE(s.quits_cleanly_within(prompt_exit_ms, &why)) << why;
}

// Closing the client while the updater is busy neither hangs nor crashes.
TEST(ClientSoundpack, QuitsPromptlyWhileTheUpdaterWaitsOrADownloadHangs) {
  struct busy_case {
    const char* what;
    int first_delay_ms;  // negative: the updater's own wait of a few seconds
    bool stall;          // a file's download hangs half-way
  };
  const busy_case cases[] = {
      {"during the wait before the first pass", -1, false},
      {"during a download that hangs", 0, true},
  };
  for (const busy_case& c : cases) {
    SCOPED_TRACE(c.what);
    soundpack_run s;
    const std::vector<std::string> names = [] {
      std::string text;
      kesl_demo_soundpack_manifest(VELLMOOR_DEMO_SOUNDPACK_DIR, &text);
      return manifest_names(text);
    }();
    // A name that needs no escaping in the request line.
    const auto plain = std::find_if(names.begin(), names.end(),
                                    [](const std::string& n) { return n.find(' ') == std::string::npos; });
    ASSERT_NE(plain, names.end());
    const std::string stalled = *plain;
    ASSERT_TRUE(s.start(c.first_delay_ms, c.stall ? stalled : ""));
    std::string dump;
    if (c.stall) {
      ASSERT_TRUE(s.run.wait_until([&] { return requests_for(s.pack, "/soundpack/" + stalled) > 0; }, start_ms));
    } else {
      // Up and running, well within the first wait.
      ASSERT_TRUE(s.run.wait_dump([](const std::string& d) { return !d.empty(); }, start_ms, &dump));
    }
    std::string why;
    EXPECT_TRUE(s.quits_cleanly_within(prompt_exit_ms, &why)) << why;
    // A half-sent file never takes a file's place.
    if (c.stall) {
      EXPECT_TRUE(read_whole(s.run.config_dir() + "/soundpack/" + stalled).empty());
    }
  }
}

}  // namespace
