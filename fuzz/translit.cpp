// fuzz-libs: vellmoor_core
// Transliteration of arbitrary bytes: the output is printable ASCII (plus tab,
// line feed and carriage return) and never passes the destination.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/string_buffer.h"
#include "core/translit.h"

namespace {

void check_ascii(const char* text, int length) {
  for (int i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!(c == '\t' || c == '\n' || c == '\r' || (c >= 32 && c <= 126))) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int dest_size = data[0] % 32;
  const char* text = reinterpret_cast<const char*>(data + 1);

  string_buffer out(256);
  out.set_quiet(true);
  kesl_utf8_to_ascii(text, size - 1, &out);
  check_ascii(out.c_str(), out.length());

  std::string terminated(text, size - 1);
  std::vector<char> dest(static_cast<size_t>(dest_size) + 1, '\x7f');
  int written = kesl_utf8_to_ascii(terminated.c_str(), dest.data(), dest_size);
  if (dest[static_cast<size_t>(dest_size)] != '\x7f') __builtin_trap();
  if (dest_size > 0 && (written < 0 || written > dest_size - 1 || dest[static_cast<size_t>(written)] != '\0'))
    __builtin_trap();
  check_ascii(dest.data(), written);
  return 0;
}
