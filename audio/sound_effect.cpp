/*
 * Loads a sound into its cache entry. The file is decoded whole under the ten-second limit and
 * must be 44.1 kHz with one or two channels. It then gets short fades at both ends before the
 * entry takes a reference to it.
 */
#include "audio/sound_effect.h"

#include <unistd.h>

#include "audio/audio_buffer.h"
#include "audio/oggdec.h"
#include "core/log.h"
#include "core/relative_name.h"

kesl_sound_effect::~kesl_sound_effect() {
  if (buffer_) buffer_->release();
}

bool kesl_sound_effect::load_from_ogg_file(const char* path) {
  // Opened and closed only to tell a missing file (false) from an unusable one; the decoder opens
  // the file again itself.
  const int fd = kesl_open_regular_file(path);
  if (fd < 0) return false;
  ::close(fd);

  kesl_oggdec_buffer decoder;
  switch (decoder.decode_from_file(path, max_decoded_bytes)) {
    case kesl_oggdec_buffer::ok:
      break;
    case kesl_oggdec_buffer::cannot_open:
      kesl_log_at(2, "Error in kesl_sound_effect::load_from_ogg_file() - cannot open '%s'.\n", path);
      return false;
    case kesl_oggdec_buffer::bad_format:
      kesl_log_at(2, "Error in kesl_sound_effect::load_from_ogg_file() - bad file format for '%s'.\n", path);
      state_ = failed;
      // Loading is finished: the entry is marked failed, and true tells the caller that the file
      // was there.
      return true;
    case kesl_oggdec_buffer::too_large:
      kesl_log_at(2, "Error in kesl_sound_effect::load_from_ogg_file() - file '%s' exceeds available decode space.\n",
                  path);
      state_ = failed;
      return true;
    default:
      kesl_log_at(2, "Error in kesl_sound_effect::load_from_ogg_file() - decode failed for file '%s'.\n", path);
      state_ = failed;
      return true;
  }
  kesl_audio_buffer* decoded = decoder.buffer();
  if (decoded->sample_rate() != 44100) {
    kesl_log_at(2, "Error in kesl_sound_effect::load_from_ogg_file() - file '%s' had unusable sample rate %d.\n", path,
                decoded->sample_rate());
    state_ = failed;
    return true;
  }
  if (decoded->channels() != 1 && decoded->channels() != 2) {
    kesl_log_at(2, "Error in kesl_sound_effect::load_from_ogg_file() - file '%s' had unusable channel count %d.\n",
                path, decoded->channels());
    state_ = failed;
    return true;
  }
  path_ = path;
  decoded->fade_in(fade_ms);
  decoded->fade_out(fade_ms);
  // The entry takes its own reference because the decoder releases its one when it is destroyed at
  // the end of this function.
  decoded->add_ref();
  if (buffer_) buffer_->release();
  buffer_ = decoded;
  state_ = loaded;
  return true;
}
