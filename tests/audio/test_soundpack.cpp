/*
 * Tests sound pack lookup: a name is tried as <root>/<folder>/<name>.ogg under
 * soundpack_overrides, then an optional development folder, then soundpack, and the first file
 * that loads becomes a cached sound effect. Names are checked before any path is built, and a miss
 * also leaves a cache entry. try_play_sound allows at most three copies of one sound until
 * finished playouts are collected, and it honours muting. Music lookup through
 * try_construct_valid_path keeps the same order and name checks. Ogg files are encoded once per
 * suite and copied into a fresh root for each test.
 */
#include <filesystem>
#include <string>

#include "audio/audio_buffer.h"
#include "audio/sound_effect.h"
#include "audio/soundpack.h"
#include "audio_test_support.h"
#include "core/string_buffer.h"
#include "support/log_capture.h"

namespace fs = std::filesystem;

namespace {

// A configuration folder with overrides and a sound pack, filled per test from
// files encoded once for the suite.
class soundpack_test : public fake_output_test {
 protected:
  // Covers mono and stereo, a 48 kHz rate that effects refuse, and lengths on either side of the
  // decode limit.
  static void SetUpTestSuite() {
    made_ = new temp_folder;
    ASSERT_TRUE(make_ogg(*made_ / "mono.ogg", 0.1, 44100, 1));
    ASSERT_TRUE(make_ogg(*made_ / "stereo.ogg", 0.2, 44100, 2));
    ASSERT_TRUE(make_ogg(*made_ / "at48k.ogg", 0.1, 48000, 2));
    ASSERT_TRUE(make_ogg(*made_ / "stereo10.ogg", 10.0, 44100, 2));
    ASSERT_TRUE(make_ogg(*made_ / "stereo10_1.ogg", 10.1, 44100, 2));
    ASSERT_TRUE(make_ogg(*made_ / "mono20_1.ogg", 20.1, 44100, 1));
  }
  static void TearDownTestSuite() {
    delete made_;
    made_ = nullptr;
  }
  void SetUp() override {
    fake_output_test::SetUp();
    // No development folder is set by default; the last test sets one.
    pack_.set_paths(root_.path().c_str(), nullptr);
  }
  // Puts a made file (or the given bytes) at root/<where>/<name>.ogg.
  std::string place(const std::string& where, const std::string& name, const std::string& made) {
    // A name with a slash, such as steps/stone, creates subfolders under the target folder,
    // matching how lookup treats such names.
    const std::string target = root_ / (where + "/" + name + ".ogg");
    fs::create_directories(fs::path(target).parent_path());
    fs::copy_file(*made_ / made, target, fs::copy_options::overwrite_existing);
    return target;
  }

  static temp_folder* made_;
  temp_folder root_;
  kesl_soundpack pack_;
};
temp_folder* soundpack_test::made_ = nullptr;

}  // namespace

TEST_F(soundpack_test, overrides_come_before_the_pack_and_a_name_may_name_a_subfolder) {
  const std::string custom = place("soundpack_overrides", "bell", "mono.ogg");
  place("soundpack", "bell", "stereo.ogg");
  const std::string pack_step = place("soundpack", "steps/stone", "stereo.ogg");
  log_capture log(3);
  // The override copy is mono and the pack copy stereo, so channels() tells which one was taken.
  kesl_sound_effect* bell = pack_.get_sound_data("bell");
  ASSERT_NE(bell, nullptr);
  EXPECT_EQ(bell->state(), kesl_sound_effect::loaded);
  EXPECT_EQ(bell->buffer()->channels(), 1);
  EXPECT_EQ(bell->path(), custom);
  EXPECT_TRUE(log.contains("kesl_soundpack::file_load_to_memory() - got custom sound '" + custom + "'.\n"));

  // There is no override for steps/stone, so the log shows the override tried and failing before
  // the pack copy loads.
  kesl_sound_effect* step = pack_.get_sound_data("steps/stone");
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->path(), pack_step);
  EXPECT_TRUE(log.contains("unable to open custom soundpack file '" + root_.path() +
                           "/soundpack_overrides/steps/stone.ogg'.\n"));
  EXPECT_TRUE(log.contains("got default sound '" + pack_step + "'.\n"));

  log.clear();
  // The second lookup returns the same cached object and logs only the cache hit, which shows the
  // file was decoded once.
  EXPECT_EQ(pack_.get_sound_data("bell"), bell);
  EXPECT_EQ(log.text(), "kesl_soundpack::get_sound_data() - found sound 'bell'.\n") << "decoded once";
}

TEST_F(soundpack_test, an_unusable_file_is_skipped_for_the_next_place) {
  // A 48000 Hz override decodes but the effect loader refuses it, so lookup moves on to the pack
  // copy.
  place("soundpack_overrides", "bell", "at48k.ogg");
  const std::string pack_bell = place("soundpack", "bell", "stereo.ogg");
  log_capture log(2);
  kesl_sound_effect* bell = pack_.get_sound_data("bell");
  ASSERT_NE(bell, nullptr);
  EXPECT_EQ(bell->path(), pack_bell);
  EXPECT_TRUE(log.contains("Error in kesl_sound_effect::load_from_ogg_file() - file '" + root_.path() +
                           "/soundpack_overrides/bell.ogg' had unusable sample rate 48000.\n"));
  EXPECT_TRUE(log.contains("kesl_soundpack::file_load_to_memory() - failed to decode custom soundpack file '"));

  write_bytes(root_ / "soundpack/noise.ogg", "not a sound");
  // Content that is not Ogg gives a null result and a bad-format error.
  EXPECT_EQ(pack_.get_sound_data("noise"), nullptr);
  EXPECT_TRUE(log.contains("Error in kesl_sound_effect::load_from_ogg_file() - bad file format for '" + root_.path() +
                           "/soundpack/noise.ogg'.\n"));
}

TEST_F(soundpack_test, sounds_longer_than_ten_seconds_of_stereo_are_refused) {
  struct row {
    const char* made;
    bool kept;
  };
  // The mono file refused at 20.1 s shows the limit counts data, not seconds: it holds 886410
  // samples, more than the 882000 of 10.0 s of 44100 Hz stereo, which is kept.
  const row rows[] = {{"stereo10.ogg", true}, {"stereo10_1.ogg", false}, {"mono20_1.ogg", false}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.made);
    const std::string file = place("soundpack", r.made, r.made);
    log_capture log(2);
    kesl_sound_effect effect(r.made);
    // load_from_ogg_file returns true whenever the file opened; state() tells whether the sound
    // was kept.
    EXPECT_TRUE(effect.load_from_ogg_file(file.c_str()));
    EXPECT_EQ(effect.state(), r.kept ? kesl_sound_effect::loaded : kesl_sound_effect::failed);
    EXPECT_EQ(log.contains("Error in kesl_sound_effect::load_from_ogg_file() - file '" + file +
                           "' exceeds available decode space.\n"),
              !r.kept);
  }
  kesl_sound_effect missing("missing");
  EXPECT_FALSE(missing.load_from_ogg_file((root_ / "missing.ogg").c_str()));
  EXPECT_EQ(missing.state(), kesl_sound_effect::not_loaded);
}

TEST_F(soundpack_test, loaded_sounds_fade_in_and_out) {
  place("soundpack", "bell", "stereo.ogg");
  kesl_sound_effect* bell = pack_.get_sound_data("bell");
  ASSERT_NE(bell, nullptr);
  // The loader fades each end to silence: the first value and both values of the last stereo frame
  // are 0.
  const kesl_audio_buffer* buffer = bell->buffer();
  const int last = buffer->frames() - 1;
  EXPECT_EQ(buffer->samples()[0], 0);
  EXPECT_EQ(buffer->samples()[2 * last], 0);
  EXPECT_EQ(buffer->samples()[2 * last + 1], 0);
}

TEST_F(soundpack_test, at_most_three_copies_play_until_finished_ones_are_collected) {
  place("soundpack", "bell", "mono.ogg");
  // Playing needs the output running.
  ASSERT_TRUE(start_portaudio());
  log_capture log(3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(pack_.try_play_sound("bell")) << "copy " << i + 1;
  // 0.1 s of mono at 44100 Hz is 4410 samples.
  EXPECT_TRUE(log.contains("kesl_soundpack::try_play_sound() - queueing 1 channel, 4410 samples audio buffer for "
                           "'bell'\n"));
  EXPECT_FALSE(pack_.try_play_sound("bell"));
  EXPECT_TRUE(log.contains("kesl_soundpack::try_play_sound() - too many simultaneous playouts of 'bell'\n"));

  // Five pumps of 1024 frames, 5120 in all, run past the 4410-frame sound.
  for (int i = 0; i < 5; ++i) fake_audio_backend::pump(1024);  // all three have finished
  // A finished playout still counts against the limit until collect_finished_audio_objects
  // releases it.
  EXPECT_FALSE(pack_.try_play_sound("bell")) << "finished but not yet collected";
  collect_finished_audio_objects();
  EXPECT_TRUE(pack_.try_play_sound("bell"));
  // One reference is the cache's and the other the new playout's; the three collected copies gave
  // theirs back.
  EXPECT_EQ(pack_.get_sound_data("bell")->buffer()->references(), 2);
}

TEST_F(soundpack_test, muted_sounds_are_still_looked_up_but_never_played) {
  place("soundpack", "bell", "stereo.ogg");
  pack_.mute_sound_effects();
  // While muted the call returns false, but it still loads and caches the sound.
  EXPECT_FALSE(pack_.try_play_sound("bell"));
  EXPECT_EQ(pack_.cached_sound_count(), 1);
  kesl_sound_effect* bell = pack_.get_sound_data("bell");
  ASSERT_NE(bell, nullptr);
  // Only the cache holds the buffer.
  EXPECT_EQ(bell->buffer()->references(), 1) << "no playout was made";
  pack_.unmute_sound_effects();
  EXPECT_TRUE(pack_.try_play_sound("bell"));
  EXPECT_EQ(bell->buffer()->references(), 2);
}

TEST_F(soundpack_test, the_name_ends_at_the_first_blank_tab_or_line_feed) {
  place("soundpack", "a", "mono.ogg");
  // All three spellings are cut to a, so one cache entry serves them.
  for (const char* name : {"a b", "a\tb", "a\nb"}) EXPECT_TRUE(pack_.try_play_sound(name)) << name;
  EXPECT_EQ(pack_.cached_sound_count(), 1);
}

TEST_F(soundpack_test, a_miss_stays_in_the_cache_and_a_file_added_later_is_found) {
  log_capture log(3);
  // The miss leaves an entry. After the file appears, the next call finds it and reuses that same
  // entry.
  EXPECT_FALSE(pack_.try_play_sound("later"));
  EXPECT_EQ(pack_.cached_sound_count(), 1);
  EXPECT_TRUE(log.contains("unable to open default soundpack file '" + root_.path() + "/soundpack/later.ogg'.\n"));
  place("soundpack", "later", "mono.ogg");
  EXPECT_TRUE(pack_.try_play_sound("later"));
  EXPECT_EQ(pack_.cached_sound_count(), 1);
}

TEST_F(soundpack_test, hostile_names_open_nothing_and_leave_no_cache_entry) {
  // Bait outside the pack folders that an unconfined path would reach.
  fs::copy_file(*made_ / "mono.ogg", root_ / "secret.ogg");
  place("soundpack", "ok", "mono.ogg");
  const std::string too_long(5990, 'x');
  // Parent steps, absolute, backslash and drive prefixes, a trailing slash, a dot segment, a
  // control byte, an empty name and an over-long name are each refused with a logged error, and
  // none leaves a cache entry.
  const char* names[] = {"../secret", "../soundpack/../secret", "/tmp/x", "\\secret", "c:secret", "ok/", "./ok",
                         "bad\x01name", "", too_long.c_str()};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    log_capture log(1);
    EXPECT_FALSE(pack_.try_play_sound(name));
    EXPECT_TRUE(log.contains("Error in kesl_soundpack::get_sound_data() - refused sound name '")) << log.text();
    // get_sound_data refuses the same names directly and returns null.
    EXPECT_EQ(pack_.get_sound_data(name), nullptr);
  }
  EXPECT_EQ(pack_.cached_sound_count(), 0);

  // A pack with no paths set refuses every play with its own error.
  kesl_soundpack unset;
  log_capture log(1);
  EXPECT_FALSE(unset.try_play_sound("ok"));
  EXPECT_EQ(log.text(), "Error in kesl_soundpack::try_play_sound() - no soundpack path set yet.\n");
}

TEST_F(soundpack_test, music_lookup_finds_regular_files_in_the_same_order) {
  const std::string custom = place("soundpack_overrides", "theme", "mono.ogg");
  const std::string pack_only = place("soundpack", "town/day", "mono.ogg");
  // A directory named folder.ogg shows that lookup accepts only regular files.
  fs::create_directories(root_ / "soundpack/folder.ogg");
  log_capture log(3);
  string_buffer path;
  ASSERT_TRUE(pack_.try_construct_valid_path(path, "theme"));
  EXPECT_EQ(path.c_str(), custom);
  EXPECT_TRUE(log.contains("kesl_soundpack::try_construct_valid_path() - found custom file '" + custom + "'.\n"));
  ASSERT_TRUE(pack_.try_construct_valid_path(path, "town/day"));
  EXPECT_EQ(path.c_str(), pack_only);
  EXPECT_TRUE(log.contains("kesl_soundpack::try_construct_valid_path() - found file '" + pack_only + "'.\n"));

  EXPECT_FALSE(pack_.try_construct_valid_path(path, "folder")) << "a directory is not a file";
  // On failure, path keeps the last candidate tried, which is the pack location.
  EXPECT_EQ(path.c_str(), root_ / "soundpack/folder.ogg") << "the last candidate";
  EXPECT_FALSE(pack_.try_construct_valid_path(path, "../theme"));
  // Music names are refused by the same rules as sound names.
  EXPECT_TRUE(log.contains("Error in kesl_soundpack::try_construct_valid_path() - refused music name '../theme'.\n"));
}

TEST_F(soundpack_test, a_development_pack_is_searched_between_overrides_and_the_pack) {
  temp_folder development;
  fs::create_directories(development / "soundpack");
  fs::copy_file(*made_ / "mono.ogg", development / "soundpack/bell.ogg");
  place("soundpack", "bell", "stereo.ogg");
  // The development folder's mono copy wins over the pack's stereo copy.
  pack_.set_paths(root_.path().c_str(), development.path().c_str());
  log_capture log(3);
  kesl_sound_effect* bell = pack_.get_sound_data("bell");
  ASSERT_NE(bell, nullptr);
  EXPECT_EQ(bell->path(), development / "soundpack/bell.ogg");
  EXPECT_TRUE(log.contains("got SVN sound '"));
}
