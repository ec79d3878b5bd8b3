/*
 * Resolves sound names to files in up to three places (an overrides folder and the sound pack
 * under the configuration root, plus a development pack), decodes each into a kesl_sound_effect
 * cached in sounds_ under a mutex, and hands the mixer a new buffer playout per play.
 * get_sound_data is the hub: try_play_sound trims the name and calls it, and it builds paths with
 * candidate_path and loads them with file_load_to_memory. Music operations enter through
 * control_music_playout, which owns the channel map and sends starts to start_music, whose soft
 * start finds the file through try_construct_valid_path. music_suspended_ is shared by the channel
 * walk, the player's switch and every newly created channel or started playout. set_paths must run
 * before any lookup, or every place reads as unused.
 */
#include "audio/soundpack.h"

#include "audio/audio_buffer.h"
#include "audio/audio_playouts.h"
#include "audio/file_playout.h"
#include "audio/music_channel.h"
#include "audio/music_operation.h"
#include "audio/sound_effect.h"
#include "core/files.h"
#include "core/growable_array.h"
#include "core/log.h"
#include "core/relative_name.h"
#include "core/string_buffer.h"

namespace {

// Place numbers 0 to 2 index both tables below and are the lookup order: overrides, development
// pack, sound pack.
constexpr int place_count = 3;
const char* const place_labels[place_count] = {"custom", "SVN", "default"};
const char* const music_found_texts[place_count] = {"found custom file", "found SVN file", "found file"};
constexpr int decoder_thread_wait_ms = 2000;

// A name ends at NUL, tab, line feed or blank, so "door_open 3" is cut to "door_open".
bool ends_name(char c) { return c == '\0' || c == '\t' || c == '\n' || c == ' '; }

}  // namespace

kesl_soundpack::kesl_soundpack() = default;

// Channels go first so their playouts are released before the decoder-thread wait; sound effects
// are deleted only after it. The maps still hold the deleted pointers, but they die with the pack.
kesl_soundpack::~kesl_soundpack() {
  kesl_growable_array<void*> channels;
  music_channels_.list_all(channels);
  for (int i = 0; i < channels.size(); ++i) delete static_cast<soundpack_music_channel*>(channels[i]);
  // Released playouts wake their decoder threads at once; none may outlive the
  // pack, including those of a channel deleted a moment before.
  if (!kesl_file_playout_object::wait_for_decoder_threads(decoder_thread_wait_ms))
    kesl_log_at(1, "Error in kesl_soundpack::~kesl_soundpack(), music decoder threads still running.\n");
  kesl_growable_array<void*> all;
  sounds_.list_all(all);
  for (int i = 0; i < all.size(); ++i) delete static_cast<kesl_sound_effect*>(all[i]);
}

void kesl_soundpack::set_paths(const char* root, const char* development_root) {
  // A null root and an empty one differ: an empty string still marks the place in use.
  has_root_ = root != nullptr;
  root_ = root ? root : "";
  has_development_root_ = development_root != nullptr;
  development_root_ = development_root ? development_root : "";
}

// Places 0 and 2 both hang off root_, so one null root disables both.
bool kesl_soundpack::place_in_use(int place) const { return place == 1 ? has_development_root_ : has_root_; }

bool kesl_soundpack::candidate_path(string_buffer& out, int place, const char* name) const {
  if (!place_in_use(place)) return false;
  switch (place) {
    case 0:
      return kesl_build_confined_path(out, root_.c_str(), "/soundpack_overrides/", name, ".ogg");
    case 1:
      return kesl_build_confined_path(out, development_root_.c_str(), "/soundpack/", name, ".ogg");
    default:
      return kesl_build_confined_path(out, root_.c_str(), "/soundpack/", name, ".ogg");
  }
}

bool kesl_soundpack::try_play_sound(const char* name) {
  if (!has_root_) {
    kesl_log_at(1, "Error in kesl_soundpack::try_play_sound() - no soundpack path set yet.\n");
    return false;
  }
  string_buffer cut;
  cut.set_quiet(true);
  // The copy also stops when the buffer is full, so an overlong name is truncated rather than
  // overflowing.
  for (const char* c = name ? name : ""; !ends_name(*c) && !cut.full(); ++c) cut.append(*c);

  kesl_sound_effect* sound = get_sound_data(cut.c_str());
  // The mute check comes after the lookup, so a muted sound is still loaded and cached for later.
  if (!sound || sound_effects_muted()) return false;
  kesl_audio_buffer* buffer = sound->buffer();
  // Refuses once the buffer already has four or more references.
  if (buffer->references() >= 4) {
    kesl_log_at(3, "kesl_soundpack::try_play_sound() - too many simultaneous playouts of '%s'\n", cut.c_str());
    return false;
  }
  kesl_log_at(3, "kesl_soundpack::try_play_sound() - queueing %d channel, %d samples audio buffer for '%s'\n",
              buffer->channels(), buffer->frames(), cut.c_str());
  // The pointer is not kept; this object never frees it.
  new kesl_audio_playout_from_buffer(buffer);  // owned by the mixer from here on
  return true;
}

kesl_sound_effect* kesl_soundpack::get_sound_data(const char* name) {
  // Refused before the cache is touched: a hostile name leaves no trace but the log line.
  if (!kesl_relative_name_is_safe(name)) {
    kesl_log_at(1, "Error in kesl_soundpack::get_sound_data() - refused sound name '%s'.\n", name ? name : "(null)");
    return nullptr;
  }
  string_buffer probe;
  // Every place in use must accept the name before anything is cached; one place that cannot
  // confine it refuses the whole request.
  for (int place = 0; place < place_count; ++place) {
    if (!place_in_use(place)) continue;
    if (!candidate_path(probe, place, name)) {
      kesl_log_at(1, "Error in kesl_soundpack::get_sound_data() - refused sound name '%s'.\n", name ? name : "(null)");
      return nullptr;
    }
  }

  kesl_sound_effect* effect;
  {
    std::lock_guard<std::mutex> guard(sounds_lock_);
    // The cache lookup and insert happen under one lock, so two callers cannot both add the same
    // name.
    effect = static_cast<kesl_sound_effect*>(sounds_.find(name));
    if (!effect) {
      effect = new kesl_sound_effect(name);
      // When the map rejects the entry, the new effect is deleted here, since nothing else owns it
      // yet.
      if (!sounds_.add(effect, name)) {
        delete effect;
        effect = nullptr;
      }
    }
  }
  if (!effect) {
    kesl_log_at(1, "Error in kesl_soundpack::get_sound_data(), could not create sound effect for name '%s', wtf?\n",
                name);
    return nullptr;
  }
  // A cached entry that failed to load earlier is not "loaded", so each request retries the file
  // places; the entry itself stays in the cache.
  if (effect->state() == kesl_sound_effect::loaded) {
    kesl_log_at(3, "kesl_soundpack::get_sound_data() - found sound '%s'.\n", name);
    return effect;
  }
  string_buffer path;
  // candidate_path is false for unused places, so this loop skips them; the first place that
  // decodes wins, e.g. a valid override hides the sound pack copy.
  for (int place = 0; place < place_count; ++place) {
    if (candidate_path(path, place, name) && file_load_to_memory(effect, path.c_str(), place_labels[place]))
      return effect;
  }
  return nullptr;
}

bool kesl_soundpack::file_load_to_memory(kesl_sound_effect* effect, const char* path, const char* label) {
  // Opening and decoding are separate failures: an unopenable file logs at level 3, a file that
  // opened but did not reach the loaded state at level 1.
  if (!effect->load_from_ogg_file(path)) {
    kesl_log_at(3, "kesl_soundpack::file_load_to_memory() - unable to open %s soundpack file '%s'.\n", label, path);
    return false;
  }
  if (effect->state() == kesl_sound_effect::loaded) {
    kesl_log_at(3, "kesl_soundpack::file_load_to_memory() - got %s sound '%s'.\n", label, path);
    return true;
  }
  kesl_log_at(1, "kesl_soundpack::file_load_to_memory() - failed to decode %s soundpack file '%s'.\n", label, path);
  return false;
}

bool kesl_soundpack::try_construct_valid_path(string_buffer& out_path, const char* name) {
  // Cleared first, so a refused name leaves `out_path` empty.
  out_path.clear();
  if (!kesl_relative_name_is_safe(name)) {
    kesl_log_at(1, "Error in kesl_soundpack::try_construct_valid_path() - refused music name '%s'.\n",
                name ? name : "(null)");
    return false;
  }
  for (int place = 0; place < place_count; ++place) {
    if (!place_in_use(place)) continue;
    if (!candidate_path(out_path, place, name)) {
      kesl_log_at(1, "Error in kesl_soundpack::try_construct_valid_path() - refused music name '%s'.\n", name);
      return false;
    }
    kesl_file_info info;
    // Only a regular file counts; a directory at the candidate path moves the search on to the
    // next place.
    if (kesl_filename_get_file_info(out_path.c_str(), &info) && info.is_regular_file) {
      kesl_log_at(3, "kesl_soundpack::try_construct_valid_path() - %s '%s'.\n", music_found_texts[place],
                  out_path.c_str());
      return true;
    }
  }
  return false;
}

int kesl_soundpack::cached_sound_count() const {
  std::lock_guard<std::mutex> guard(sounds_lock_);
  return sounds_.count();
}

soundpack_music_channel* kesl_soundpack::music_channel(const char* name) const {
  return static_cast<soundpack_music_channel*>(music_channels_.find(name));
}

std::vector<soundpack_music_channel*> kesl_soundpack::music_channel_list() const {
  kesl_growable_array<void*> channels;
  music_channels_.list_all(channels);
  std::vector<soundpack_music_channel*> out;
  for (int i = 0; i < channels.size(); ++i) out.push_back(static_cast<soundpack_music_channel*>(channels[i]));
  return out;
}

bool kesl_soundpack::control_music_playout(const kesl_music_operation& operation, string_buffer& reason) {
  const std::string& name = operation.channel_name;
  if (name.empty()) {
    reason.append("arg 'channel' is required for all operations");
    return false;
  }
  kesl_log_at(3,
              "kesl_soundpack::control_music_playout() - op %d, channame '%s', fadein %d, fadeout %d, loop %d, fname "
              "'%s'\n",
              operation.op, name.c_str(), operation.fadein, operation.fadeout, operation.loop,
              operation.filename.c_str());
  soundpack_music_channel* channel = music_channel(name.c_str());
  // Create is handled before the existence check, since it is the one operation that needs the
  // channel to be absent.
  if (operation.op == kesl_music_operation::CHANNEL_CREATE) {
    if (channel) {
      reason.append("channel '").append(name.c_str()).append("' already exists");
      return false;
    }
    channel = new soundpack_music_channel(name.c_str(), operation.fadein, operation.fadeout, operation.loop);
    // The key is the channel's own name string, which lives as long as the channel.
    if (!music_channels_.add(channel, channel->name().c_str())) {
      delete channel;
      reason.append("unable to add channel '").append(name.c_str()).append("'");
      return false;
    }
    // A channel made while music is off starts soft-suspended, matching the others.
    if (music_suspended_) channel->soft_suspend();
    return true;
  }
  if (!channel) {
    reason.append("channel '").append(name.c_str()).append("' does not exist");
    return false;
  }
  switch (operation.op) {
    case kesl_music_operation::CHANNEL_DELETE:
      // Removed from the map before deletion, while the key string is still alive.
      music_channels_.remove(channel->name().c_str());
      delete channel;
      break;
    case kesl_music_operation::CONFIGURE:
      channel->set_fadein(operation.fadein);
      channel->set_fadeout(operation.fadeout);
      channel->set_loop(operation.loop);
      break;
    case kesl_music_operation::SET_FADEIN:
      channel->set_fadein(operation.fadein);
      break;
    case kesl_music_operation::SET_FADEOUT:
      channel->set_fadeout(operation.fadeout);
      break;
    case kesl_music_operation::SET_LOOP:
      channel->set_loop(operation.loop);
      break;
    case kesl_music_operation::SOFT_START_PLAYOUT:
      return start_music(channel, operation, false, reason);
    case kesl_music_operation::HARD_START_PLAYOUT:
      return start_music(channel, operation, true, reason);
    case kesl_music_operation::SOFT_SUSPEND:
      channel->soft_suspend();
      break;
    case kesl_music_operation::HARD_SUSPEND:
      channel->hard_suspend();
      break;
    case kesl_music_operation::SOFT_UNSUSPEND:
      channel->soft_unsuspend();
      break;
    case kesl_music_operation::HARD_UNSUSPEND:
      channel->hard_unsuspend();
      break;
    case kesl_music_operation::SOFT_STOP:
      channel->soft_stop();
      break;
    case kesl_music_operation::HARD_STOP:
      channel->hard_stop();
      break;
    default:
      // Any other op code lands here, e.g. "operation 42 currently unimplemented".
      reason.append("operation ").append_int(operation.op).append(" currently unimplemented");
      return false;
  }
  return true;
}

bool kesl_soundpack::start_music(soundpack_music_channel* channel, const kesl_music_operation& operation, bool hard,
                                 string_buffer& reason) {
  const char* name = operation.filename.c_str();
  string_buffer path;
  // A soft start searches the places; a hard start, below, takes the name as a path under the
  // configuration root.
  if (!hard) {
    // A refused name is treated as one not found (try_construct_valid_path logs it).
    if (!try_construct_valid_path(path, name)) {
      kesl_log_at(3,
                  "Warning in kesl_soundpack::music_try_soft_start(), no valid path found for '%s'.  Using empty "
                  "filename.\n",
                  name);
      // The soft start still goes ahead, with an empty path.
      path.clear();
    }
  } else if (*name && !(has_root_ && kesl_build_confined_path(path, root_.c_str(), "/", name, ""))) {
    // Only a plain relative name below the configuration directory is opened;
    // any other fails the way a missing file does.
    channel->create_and_start_new_playout_object(nullptr, true, reason);
    kesl_log_at(1,
                "Error in soundpack_music_channel::create_and_start_new_playout_object(), unable to open file '%s', "
                "reason '%s'.\n",
                name, "unable to open file");
    reason.append("unable to open file");
    return false;
  }
  // The suspended flag is passed on so a playout started while music is off begins suspended.
  return channel->create_and_start_new_playout_object(path.c_str(), hard, reason, music_suspended_);
}

bool kesl_soundpack::walk_music_channels(bool suspend) {
  kesl_growable_array<void*> channels;
  music_channels_.list_all(channels);
  for (int i = 0; i < channels.size(); ++i) {
    auto* channel = static_cast<soundpack_music_channel*>(channels[i]);
    if (suspend) {
      channel->soft_suspend();
      kesl_log_at(1, "kesl_soundpack::music_try_suspend_all_channels() suspended channel '%s'.\n",
                  channel->name().c_str());
    } else {
      channel->soft_unsuspend();
      kesl_log_at(1, "kesl_soundpack::music_try_resume_all_channels() resumed channel '%s'.\n",
                  channel->name().c_str());
    }
  }
  // With no channels the flag is left as it was and false is returned, even though nothing failed.
  if (channels.size() == 0) {
    kesl_log_at(1, suspend ? "kesl_soundpack::music_try_suspend_all_channels() failed, no channels found.\n"
                           : "kesl_soundpack::music_try_resume_all_channels() failed, no channels found.\n");
    return false;
  }
  // Set only after every channel has been walked.
  music_suspended_ = suspend;
  return true;
}

bool kesl_soundpack::music_try_suspend_all_channels() { return walk_music_channels(true); }

bool kesl_soundpack::music_try_resume_all_channels() { return walk_music_channels(false); }

void kesl_soundpack::set_music_suspended(bool suspended) {
  // The result is ignored on purpose, because the flag below is set either way.
  walk_music_channels(suspended);
  // The switch holds whether or not a channel existed yet.
  music_suspended_ = suspended;
}
