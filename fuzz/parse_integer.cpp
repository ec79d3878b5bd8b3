// fuzz-libs: vellmoor_core
// Integer parsing of arbitrary text must never overflow, and must agree with a
// wide reference parse clamped to the int range.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/words.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  int value = 12345;
  int ok = parse_integer(text.c_str(), &value);

  const char* p = text.c_str();
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  bool expected_ok = *p >= '0' && *p <= '9';
  if (ok != (expected_ok ? 1 : 0)) __builtin_trap();
  if (!ok) {
    if (value != 12345) __builtin_trap();  // failure leaves the value alone
    return 0;
  }
  long long reference = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (reference < 10000000000LL) reference = reference * 10 + (*p - '0');
  }
  if (negative) reference = -reference;
  if (reference > INT_MAX) reference = INT_MAX;
  if (reference < INT_MIN) reference = INT_MIN;
  if (value != reference) __builtin_trap();
  return 0;
}
