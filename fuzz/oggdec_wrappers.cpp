// fuzz-libs: vellmoor_audio
// The Ogg Vorbis wrappers on arbitrary file contents: every result is one of
// the four, a decoded buffer stays within its limit, and a stream ends.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/audio_buffer.h"
#include "audio/oggdec.h"
#include "audio/sound_effect.h"
#include "core/log.h"
#include "core/string_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    kesl_set_debug_level(0);
    return "/tmp/vellmoor_fuzz_oggdec_" + std::to_string(getpid()) + ".ogg";
  }();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  constexpr int64_t limit = 1764000;
  kesl_oggdec_buffer decoder;
  const int result = decoder.decode_from_file(path.c_str(), limit);
  if (result < 0 || result > 3) __builtin_trap();
  if ((result == 0) != (decoder.buffer() != nullptr)) __builtin_trap();
  if (kesl_audio_buffer* buffer = decoder.buffer()) {
    if (buffer->sample_count() < 0 || int64_t{buffer->sample_count()} * 2 > limit) __builtin_trap();
    if (buffer->channels() < 1) __builtin_trap();
  }

  kesl_sound_effect effect("fuzz");
  if (!effect.load_from_ogg_file(path.c_str())) __builtin_trap();  // the file exists
  if (effect.state() == kesl_sound_effect::loaded && effect.buffer()->frames() * 2 * effect.buffer()->channels() > limit)
    __builtin_trap();

  kesl_oggdec_stream stream;
  string_buffer reason;
  if (stream.open(path.c_str(), reason)) {
    std::vector<int16_t> values(4096);
    int reads = 0;
    while (stream.read(values.data(), static_cast<int>(values.size())) > 0)
      if (++reads > 200000) __builtin_trap();  // a stream of a short file must end
    if (stream.is_open() || !stream.at_end()) __builtin_trap();
  }
  ::unlink(path.c_str());
  return 0;
}
