#pragma once
// One music operation as the server sends it, in plain types so the audio
// library needs no protocol code. The values of `op` are the protocol's.

#include <cstdint>
#include <string>

struct kesl_music_operation {
  enum op_value : int32_t {
    INVALID = 0,
    CHANNEL_CREATE = 1,
    CHANNEL_DELETE = 2,
    CONFIGURE = 3,
    SET_FADEIN = 4,
    SET_FADEOUT = 5,
    SET_LOOP = 6,
    SOFT_START_PLAYOUT = 10,
    HARD_START_PLAYOUT = 11,
    SOFT_SUSPEND = 15,
    HARD_SUSPEND = 16,
    SOFT_UNSUSPEND = 20,
    HARD_UNSUSPEND = 21,
    SOFT_STOP = 25,
    HARD_STOP = 26,
  };

  std::string channel_name;
  int32_t op = INVALID;
  int32_t fadein = 0;   // ms
  int32_t fadeout = 0;  // ms
  int32_t loop = 0;     // non-zero loops the file
  std::string filename;
};
