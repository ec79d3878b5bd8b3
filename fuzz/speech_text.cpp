// fuzz-libs: vellmoor_speech
// The text spoken for a line of game or channel text: whatever the bytes, it
// is printable ASCII with single blanks inside, never starts or ends with a
// blank, holds a letter or digit in reader mode, and is empty for hidden input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "speech/speech_text.h"

namespace {

void check(const std::string& spoken, bool reader_mode) {
  bool letter_or_digit = false;
  for (size_t i = 0; i < spoken.size(); ++i) {
    const auto c = static_cast<unsigned char>(spoken[i]);
    if (c < 32 || c > 126) __builtin_trap();
    if (c == ' ' && (i == 0 || i + 1 == spoken.size() || spoken[i + 1] == ' ')) __builtin_trap();
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) letter_or_digit = true;
  }
  if (reader_mode && !spoken.empty() && !letter_or_digit) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  for (kesl_speech_source source : {kesl_speech_source::ansi, kesl_speech_source::tilde, kesl_speech_source::plain}) {
    for (bool reader_mode : {false, true}) {
      check(kesl_speech_text(line, source, {reader_mode, false}), reader_mode);
      if (!kesl_speech_text(line, source, {reader_mode, true}).empty()) __builtin_trap();
    }
  }
  return 0;
}
