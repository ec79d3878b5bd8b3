// fuzz-libs: vellmoor_core
// Base64 decoding of arbitrary text into buffers of every small size: it must
// never write past the destination, and what it accepts must re-encode to the
// same alphabet characters.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/base64.h"
#include "core/string_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int dest_size = data[0] % 64;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);  // stops at an embedded NUL
  std::vector<unsigned char> dest(static_cast<size_t>(dest_size) + 1, 0xEE);
  int length = -1;
  int ok = kesl_base64_decode(text.c_str(), dest.data(), dest_size, &length);
  if (dest[static_cast<size_t>(dest_size)] != 0xEE) __builtin_trap();  // wrote past the end
  if (ok) {
    if (length < 0 || length > dest_size) __builtin_trap();
    string_buffer encoded(200);
    encoded.set_quiet(true);
    kesl_base64_encode(dest.data(), static_cast<size_t>(length), &encoded);
    unsigned char again[64];
    int again_length = -1;
    if (!kesl_base64_decode(encoded.c_str(), again, sizeof again, &again_length)) __builtin_trap();
    if (again_length != length || std::memcmp(again, dest.data(), static_cast<size_t>(length)) != 0)
      __builtin_trap();
  }
  return 0;
}
