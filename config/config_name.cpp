/*
 * Accepts a name only as a single path component of at most kesl_config_name_max_bytes bytes; the
 * length is counted in the same scan that rejects forbidden bytes.
 */
#include "config/config_name.h"

#include <cstring>

bool kesl_config_name_is_plain_file_name(const char* name) {
  if (!name) return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  int length = 0;
  for (const char* p = name; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 32 || c == 127 || c == '/' || c == '\\') return false;
    if (++length > kesl_config_name_max_bytes) return false;
  }
  return true;
}
