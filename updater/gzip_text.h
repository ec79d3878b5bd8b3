#pragma once
// Gzip compression of a whole text in memory, the form the sound pack's
// manifest is served in (the demo world's server, tests and fuzz seeds).

#include <cstddef>
#include <string>

// The gzip member holding `data`; empty when zlib refuses.
std::string kesl_gzip_bytes(const void* data, std::size_t size, int level = 9);
inline std::string kesl_gzip_text(const std::string& text, int level = 9) {
  return kesl_gzip_bytes(text.data(), text.size(), level);
}
