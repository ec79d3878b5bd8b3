/*
 * Keeps a channel's playouts in a list that holds one reference to each, plus a current pointer
 * that holds none. Starting a file walks the list once, reusing the first live playout of that
 * file and suspending every other one. A new playout is opened and started only when none matched.
 * The suspend, unsuspend and stop calls pass straight through to the playouts, and every entry
 * point ends with cleanup, which releases the non-current playouts that have finished or are
 * suspended.
 */
#include "audio/music_channel.h"

#include "audio/file_playout.h"
#include "core/log.h"
#include "core/string_buffer.h"

namespace {

constexpr const char* unnamed_channel = "(no_channel_name)";

}  // namespace

soundpack_music_channel::soundpack_music_channel(const char* name, int32_t fadein, int32_t fadeout, int32_t loop)
    : fadein_(fadein), fadeout_(fadeout), loop_(loop) {
  if (!name) {
    kesl_log_at(1, "Error in soundpack_music_channel::soundpack_music_channel() - got NULL channel name, using '%s' "
                   "instead.\n",
                unnamed_channel);
    name = unnamed_channel;
  }
  name_ = name;
}

soundpack_music_channel::~soundpack_music_channel() {
  // Cleared first so that the loop below releases every playout, the current one included, and no
  // pointer to a released object is left behind.
  current_ = nullptr;
  for (kesl_file_playout_object* playout : playouts_) playout->release();
  playouts_.clear();
}

bool soundpack_music_channel::create_and_start_new_playout_object(const char* path, bool hard, string_buffer& reason,
                                                                  bool begin_suspended) {
  // Reset so that the loop takes only the first match; a second playout of the same file is
  // suspended like the rest.
  current_ = nullptr;
  const bool has_path = path && *path;
  for (kesl_file_playout_object* playout : playouts_) {
    // One that is stopping or has played to its end is no match: the file
    // starts afresh in a new playout.
    const bool match = has_path && !current_ && !playout->ending() && !playout->finished() &&
                       playout->file_name() == path;
    if (match) {
      current_ = playout;
      if (begin_suspended)
        playout->hard_suspend();
      else if (hard)
        playout->hard_unsuspend();
      else
        playout->soft_unsuspend();
    } else if (hard) {
      playout->hard_suspend();
    } else {
      playout->soft_suspend();
    }
  }
  cleanup();
  // No path means the call only suspends the channel; a match means the reused playout has already
  // been unsuspended above.
  if (!has_path || current_) return true;

  auto* playout = new kesl_file_playout_object(kesl_file_playout_object::default_ring_frames);
  string_buffer open_reason;
  if (!playout->open(path, open_reason)) {
    kesl_log_at(1, "Error in soundpack_music_channel::create_and_start_new_playout_object(), unable to open file '%s', "
                   "reason '%s'.\n",
                path, open_reason.c_str());
    reason.append(open_reason.c_str());
    // Drops the creator's reference; start was never called, so this is the only one.
    playout->release();
    return false;
  }
  playout->set_loop(loop_ != 0);
  playout->set_fadein_time(fadein_);
  playout->set_fadeout_time(fadeout_);
  // Suspended before start, so the playout begins silent once it is registered.
  if (begin_suspended) playout->hard_suspend();
  if (!playout->start(reason, hard)) {
    playout->release();
    return false;
  }
  // The list takes over the creator's reference, which cleanup or the destructor later gives up
  // through release().
  playouts_.append(playout);
  current_ = playout;
  return true;
}

void soundpack_music_channel::soft_suspend() {
  for (kesl_file_playout_object* playout : playouts_) playout->soft_suspend();
  cleanup();
}

void soundpack_music_channel::hard_suspend() {
  for (kesl_file_playout_object* playout : playouts_) playout->hard_suspend();
  cleanup();
}

void soundpack_music_channel::soft_unsuspend() {
  if (current_) current_->soft_unsuspend();
  cleanup();
}

void soundpack_music_channel::hard_unsuspend() {
  if (current_) current_->hard_unsuspend();
  cleanup();
}

void soundpack_music_channel::soft_stop() {
  for (kesl_file_playout_object* playout : playouts_) playout->stop_playout_fadeout();
  cleanup();
}

void soundpack_music_channel::hard_stop() {
  // Cleared so that the playout that was current can be dropped by the cleanup below like the
  // others.
  current_ = nullptr;
  for (kesl_file_playout_object* playout : playouts_) playout->stop_playout_immediate();
  cleanup();
}

void soundpack_music_channel::cleanup() {
  int kept = 0;
  // Compacts in place and keeps the order: kept counts the survivors written back to the front,
  // and the tail is trimmed afterwards. Example: [a, b, c] with b finished and not current becomes
  // [a, c]. A playout not yet finished or suspended stays for a later cleanup.
  for (int i = 0; i < playouts_.size(); ++i) {
    kesl_file_playout_object* playout = playouts_[i];
    if (playout != current_ && (playout->finished() || playout->suspended())) {
      playout->release();
      continue;
    }
    playouts_[kept++] = playout;
  }
  while (playouts_.size() > kept) playouts_.remove_last();
}
