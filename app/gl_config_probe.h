#pragma once
// Finds the OpenGL pixel format the client prefers: every candidate of a fixed
// table, best first, is offered to the display; the first one it supports
// becomes the attribute list the map view asks for.

#include <array>
#include <functional>

// The toolkit's attribute codes, so the probe itself needs no window library.
struct kesl_gl_attribute_codes {
  int rgba;
  int double_buffer;
  int sample_buffers;
  int samples;
  int depth_size;
};

struct kesl_gl_candidate {
  int sample_buffers;
  int samples;
  int depth_bits;
};

inline constexpr std::array<kesl_gl_candidate, 13> kesl_gl_candidates = {{
    {1, 9, 32}, {1, 9, 24}, {1, 9, 16}, {1, 4, 32}, {1, 4, 24}, {1, 4, 16}, {1, 0, 32},
    {1, 0, 24}, {1, 0, 16}, {0, 0, 32}, {0, 0, 24}, {0, 0, 16}, {0, 0, 0},
}};

// At most 62 attribute entries plus the terminating zero.
using kesl_gl_attribute_list = std::array<int, 63>;

// Builds the zero-terminated attribute list of one candidate; returns its
// length without the terminator.
int kesl_build_gl_attributes(const kesl_gl_attribute_codes& codes, const kesl_gl_candidate& candidate,
                             kesl_gl_attribute_list* list);

// Tries every candidate (also after a success) and logs each outcome at debug
// level 3. Returns true and fills `preferred` with the first supported list;
// otherwise logs the failure and leaves `preferred` empty (all zero).
bool autodetect_gl_config(const kesl_gl_attribute_codes& codes,
                          const std::function<bool(const int* attributes)>& supported,
                          kesl_gl_attribute_list* preferred);
