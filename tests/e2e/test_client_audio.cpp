// The real client's sound against the demo world, on ALSA's null device: the
// output opens at start-up, the world's sounds are queued as the player logs
// in and walks, and its music channels follow the areas and the Bell Tower.
// When no device opens, both audio switches go off in vellmoor.cfg and the
// game goes on without sound.

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/client_harness.h"

namespace {

constexpr int step_ms = 8000;

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The file a music channel plays, from the dump's "music_channel" lines;
// "-" when it plays nothing, empty when there is no such channel.
std::string channel_file(const std::string& dump, const std::string& channel) {
  const std::string key = "\nmusic_channel " + channel + " ";
  const std::size_t at = dump.find(key);
  if (at == std::string::npos || at > dump.find("\ntext\n")) return {};
  const std::size_t from = at + key.size();
  return dump.substr(from, dump.find('\n', from) - from);
}

int sounds_queued(const std::string& dump) {
  const std::string value = e2e_field(dump, "sounds_queued");
  return value.empty() ? -1 : std::stoi(value);
}

// Starts the world and the client, logs in as a new guest and waits for the first room.
void start_and_log_in(e2e_client_harness& run, std::string* dump) {
  ASSERT_TRUE(run.start_at_name_prompt(dump));
  ASSERT_TRUE(run.log_in_as("aldo", "hunter2", dump));
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return e2e_shows(d, "Lantern Square"); }, step_ms, dump))
      << *dump;
}

// Walks one step and waits until the room's title shows once more than before.
void walk(e2e_client_harness& run, const std::string& direction, const std::string& room, std::string* dump) {
  const int before = e2e_count(*dump, room);
  ASSERT_TRUE(run.type(direction));
  ASSERT_TRUE(run.wait_dump([&](const std::string& d) { return e2e_count(d, room) > before; }, step_ms, dump))
      << *dump;
}

TEST(ClientAudioAgainstDemoWorld, QueuesTheWorldsSoundsAndFollowsItsMusic) {
  e2e_client_harness run;
  std::string dump;
  ASSERT_NO_FATAL_FAILURE(start_and_log_in(run, &dump));

  // The chime at login; the area channel takes the town's theme.
  ASSERT_TRUE(run.wait_dump(
      [](const std::string& d) {
        return sounds_queued(d) >= 1 && ends_with(channel_file(d, "area"), "/soundpack/music/town.ogg");
      },
      step_ms, &dump))
      << dump;
  EXPECT_EQ(e2e_field(dump, "audio_output"), "1") << dump;
  EXPECT_EQ(channel_file(dump, "tower"), "-") << dump;

  // Each walk queues footsteps; the town's theme stays while in town.
  int queued = sounds_queued(dump);
  ASSERT_NO_FATAL_FAILURE(walk(run, "south", "The South Gate", &dump));
  ASSERT_TRUE(run.wait_dump([&](const std::string& d) { return sounds_queued(d) > queued; }, step_ms, &dump)) << dump;
  EXPECT_TRUE(ends_with(channel_file(dump, "area"), "/soundpack/music/town.ogg")) << dump;

  // Into the fields: their theme becomes current.
  queued = sounds_queued(dump);
  ASSERT_NO_FATAL_FAILURE(walk(run, "southwest", "Willow Path", &dump));
  ASSERT_TRUE(run.wait_dump(
      [&](const std::string& d) {
        return sounds_queued(d) > queued && ends_with(channel_file(d, "area"), "/soundpack/music/fields.ogg");
      },
      step_ms, &dump))
      << dump;

  // Back to town and up the Bell Tower: the peal plays on "tower" until the
  // player leaves, and the town's theme comes back on "area".
  ASSERT_NO_FATAL_FAILURE(walk(run, "northeast", "The South Gate", &dump));
  ASSERT_NO_FATAL_FAILURE(walk(run, "north", "Lantern Square", &dump));
  ASSERT_NO_FATAL_FAILURE(walk(run, "north", "Temple Steps", &dump));
  ASSERT_NO_FATAL_FAILURE(walk(run, "up", "The Bell Tower", &dump));
  ASSERT_TRUE(run.wait_dump(
      [](const std::string& d) { return ends_with(channel_file(d, "tower"), "/soundpack/music/peal.ogg"); }, step_ms,
      &dump))
      << dump;
  EXPECT_TRUE(ends_with(channel_file(dump, "area"), "/soundpack/music/town.ogg")) << dump;
  ASSERT_NO_FATAL_FAILURE(walk(run, "down", "Temple Steps", &dump));
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return channel_file(d, "tower") == "-"; }, step_ms, &dump))
      << dump;

  // Every operation the world asked for was carried out.
  const std::string log = run.read_config_file("tessel_log.txt");
  EXPECT_EQ(log.find("failure reason"), std::string::npos) << log;
  EXPECT_EQ(log.find("unable to open audio path"), std::string::npos) << log;
}

TEST(ClientAudioAgainstDemoWorld, NoDeviceSwitchesAudioOffAndTheGameGoesOn) {
  e2e_client_harness run;
  // ALSA's default names a sound card that does not exist.
  ASSERT_TRUE(run.set_asoundrc("pcm.!default { type hw card 97 }\nctl.!default { type hw card 97 }\n"));
  std::string dump;
  ASSERT_NO_FATAL_FAILURE(start_and_log_in(run, &dump));
  EXPECT_EQ(e2e_field(dump, "audio_output"), "0") << dump;

  // Written by the time the login has recorded the character.
  std::string config;
  EXPECT_TRUE(run.wait_until(
      [&] {
        config = run.read_config_file("vellmoor.cfg");
        return config.find("Aldo") != std::string::npos;
      },
      step_ms));
  EXPECT_NE(config.find("<system_audio_enable>0</system_audio_enable>"), std::string::npos) << config;
  EXPECT_NE(config.find("<system_music_enable>0</system_music_enable>"), std::string::npos) << config;

  // The game goes on: walking works, and with sound off nothing is queued.
  ASSERT_NO_FATAL_FAILURE(walk(run, "south", "The South Gate", &dump));
  EXPECT_EQ(sounds_queued(dump), 0) << dump;
  EXPECT_EQ(e2e_field(dump, "session_state"), "2") << dump;
}

}  // namespace
