/*
 * Builds zero-terminated OpenGL attribute lists from candidate settings and tests each through a
 * caller-supplied support check. kesl_build_gl_attributes writes the fixed rgba and double-buffer
 * codes, then a code/value pair per non-zero setting. autodetect_gl_config walks
 * kesl_gl_candidates in table order and copies the first supported list into the output.
 */
#include "app/gl_config_probe.h"

#include "core/log.h"

int kesl_build_gl_attributes(const kesl_gl_attribute_codes& codes, const kesl_gl_candidate& candidate,
                             kesl_gl_attribute_list* list) {
  // Zero-filling first leaves the terminator after the entries; the longest list is 2 codes plus 3
  // pairs, 8 entries, well inside 63.
  list->fill(0);
  int n = 0;
  (*list)[n++] = codes.rgba;
  (*list)[n++] = codes.double_buffer;
  auto add_pair = [&](int code, int value) {
    // A zero value drops the whole pair, so candidate {0, 0, 0} yields only rgba and
    // double_buffer, length 2.
    if (value == 0) return;
    (*list)[n++] = code;
    (*list)[n++] = value;
  };
  add_pair(codes.sample_buffers, candidate.sample_buffers);
  add_pair(codes.samples, candidate.samples);
  add_pair(codes.depth_size, candidate.depth_bits);
  return n;
}

bool autodetect_gl_config(const kesl_gl_attribute_codes& codes,
                          const std::function<bool(const int* attributes)>& supported,
                          kesl_gl_attribute_list* preferred) {
  preferred->fill(0);
  bool found = false;
  for (const kesl_gl_candidate& candidate : kesl_gl_candidates) {
    kesl_gl_attribute_list list;
    kesl_build_gl_attributes(codes, candidate, &list);
    // A null support function counts as unsupported for every candidate.
    if (supported && supported(list.data())) {
      kesl_log_at(3, "autodetect_gl_config() - success for sample buffers %d, supersample count %d, depth buffer %d.%s\n",
                  candidate.sample_buffers, candidate.samples, candidate.depth_bits, found ? "" : " (preferred)");
      // Only the first success is kept because the table runs best first; later successes are only
      // logged.
      if (!found) *preferred = list;
      found = true;
    } else {
      kesl_log_at(3, "autodetect_gl_config() - failure for sample buffers %d, supersample count %d, depth buffer %d.\n",
                  candidate.sample_buffers, candidate.samples, candidate.depth_bits);
    }
  }
  if (!found) kesl_log_at(1, "Error in autodetect_gl_config() - no valid configurations found.\n");
  return found;
}
