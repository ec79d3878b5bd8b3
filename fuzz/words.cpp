// fuzz-libs: vellmoor_core
// The word utilities on arbitrary text: every returned pointer must lie inside
// the text, and the comparisons must be symmetric where they should be.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/log.h"
#include "core/words.h"

namespace {

void check_inside(const char* result, const std::string& text) {
  if (result && (result < text.c_str() || result > text.c_str() + text.size())) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    kesl_set_debug_level(0);
    return true;
  }();
  (void)quiet;
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('|');
  std::string a = input.substr(0, split);
  std::string b = split == std::string::npos ? std::string() : input.substr(split + 1);
  a = a.c_str();  // the functions see terminated texts
  b = b.c_str();

  check_inside(next_arg(a.c_str()), a);
  check_inside(last_arg(a.c_str()), a);
  check_inside(next_line(a.c_str()), a);
  for (const char* p = a.c_str(); p; p = next_arg(p)) check_inside(p, a);

  if (word_equals(a.c_str(), b.c_str()) != word_equals(b.c_str(), a.c_str())) __builtin_trap();
  int abbrev = word_is_abbrev(a.c_str(), b.c_str());
  if (abbrev < 0 || abbrev > static_cast<int>(a.size())) __builtin_trap();
  if (a.size() < 400 && word_equals(a.c_str(), b.c_str()) && a.find_first_not_of(" \t\n") != std::string::npos &&
      abbrev == 0)
    __builtin_trap();  // a word abbreviates itself
  (void)word_is_abbrev_min(a.c_str(), b.c_str(), size % 8);
  (void)word_in_list(a.c_str(), b.c_str());
  (void)word_abbrev_in_list(a.c_str(), b.c_str(), size % 5);

  char copy[16];
  safe_strcpy(copy, a.c_str(), static_cast<int>(size % 17));
  return 0;
}
