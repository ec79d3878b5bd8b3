#include "audio/audio_compress.h"

int16_t kesl_audio_compress(int32_t sum) {
  // 64-bit so that the magnitude of the most negative sum still fits.
  const int64_t m = sum < 0 ? -static_cast<int64_t>(sum) : sum;
  int64_t out;
  if (m >= 262144)
    out = 32767;
  else if (m >= 131072)
    out = m / 32 + 24576;
  else if (m >= 65536)
    out = m / 16 + 20480;
  else if (m >= 32768)
    out = m / 8 + 16384;
  else if (m >= 16384)
    out = m / 4 + 12288;
  else
    out = m;
  return static_cast<int16_t>(sum < 0 ? -out : out);
}
