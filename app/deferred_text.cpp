/*
 * Appends text to a fixed buffer, truncating at max_length and keeping it zero-terminated, while
 * clear empties it and drops the pending flag.
 */
#include "app/deferred_text.h"

void kesl_deferred_text::append(const char* text) {
  if (text == nullptr) text = "(null)";
  while (*text != '\0' && length_ < max_length) text_[length_++] = *text++;
  text_[length_] = '\0';
  pending_ = true;
}

void kesl_deferred_text::clear() {
  length_ = 0;
  text_[0] = '\0';
  pending_ = false;
}
