/*
 * Keeps a terminated text of up to capacity characters, in the inline array when the capacity fits
 * it and on the heap otherwise. text_ points at whichever storage was chosen at construction and
 * never changes after that. Every append copies only what fits, drops the rest and sets
 * overflowed_. clear and the destructor report that flag, and clear then resets it.
 */
#include "core/string_buffer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/log.h"

// A negative capacity becomes 0, leaving room only for the terminator.
string_buffer::string_buffer(int capacity) : capacity_(capacity < 0 ? 0 : capacity) {
  if (capacity_ <= inline_capacity) {
    text_ = inline_;
  } else {
    // One extra byte holds the terminator, matching the +1 of the inline array.
    heap_ = std::make_unique<char[]>(static_cast<std::size_t>(capacity_) + 1);
    text_ = heap_.get();
  }
  text_[0] = '\0';
}

string_buffer::~string_buffer() {
  if (overflowed_) report_overflow();
}

void string_buffer::clear() {
  if (overflowed_) report_overflow();
  overflowed_ = false;
  length_ = 0;
  text_[0] = '\0';
}

string_buffer& string_buffer::append(const char* text) {
  if (!text) text = "(null)";
  return append(text, std::strlen(text));
}

string_buffer& string_buffer::append(const char* text, std::size_t count) {
  if (!text) return append("(null)");
  std::size_t i = 0;
  // Copying stops at count or at an earlier NUL. Once the buffer is full, the remaining characters
  // are dropped and the overflow is recorded.
  while (i < count && text[i] != '\0') {
    if (length_ >= capacity_) {
      overflowed_ = true;
      break;
    }
    text_[length_++] = text[i++];
  }
  text_[length_] = '\0';
  return *this;
}

string_buffer& string_buffer::append(char c) { return append(&c, 1); }

string_buffer& string_buffer::append_int(long long value) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%lld", value);
  return append(digits);
}

string_buffer& string_buffer::append_format(const char* format, ...) {
  if (!format) return append("(null)");
  // room counts the terminator, so vsnprintf may fill up to capacity_ characters. With capacity 10
  // and length 7, room is 4 and three characters fit.
  std::size_t room = static_cast<std::size_t>(capacity_ - length_) + 1;
  va_list args;
  va_start(args, format);
  int written = std::vsnprintf(text_ + length_, room, format, args);
  va_end(args);
  // On an encoding error the buffer is terminated again at its previous length.
  if (written < 0) {
    text_[length_] = '\0';
    return *this;
  }
  // A result at or beyond room means vsnprintf cut the text after storing and terminating the part
  // that fit, which ends exactly at capacity_.
  if (static_cast<std::size_t>(written) >= room) {
    overflowed_ = true;
    length_ = capacity_;
  } else {
    length_ += written;
  }
  text_[length_] = '\0';
  return *this;
}

void string_buffer::report_overflow() const {
  if (quiet_) return;
  // Composed without another string_buffer so a report can never recurse.
  static constexpr char head[] = "String Buffer overflow, first few chars were ->";
  // The array holds the head without its terminator, up to 100 shown characters, the closing "<-"
  // and a terminator.
  char message[sizeof head + 100 + 3];
  std::memcpy(message, head, sizeof head - 1);
  std::size_t at = sizeof head - 1;
  for (int i = 0; i < length_ && i < 100; ++i) {
    unsigned char c = static_cast<unsigned char>(text_[i]);
    // Non-printable bytes show as '.' so the report stays on one readable line.
    message[at++] = (c >= 32 && c <= 126) ? static_cast<char>(c) : '.';
  }
  message[at++] = '<';
  message[at++] = '-';
  message[at] = '\0';
  library_code_notify(message, KESL_SOFTFAIL, KESL_MOD_CORE);
}
