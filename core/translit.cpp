#include "core/translit.h"

#include <algorithm>
#include <cstring>

#include "core/string_buffer.h"

namespace {

struct translit_entry {
  unsigned short code_point;
  const char* ascii;
};

constexpr translit_entry table[] = {
#include "core/translit_table.inc"
};

static_assert(std::is_sorted(std::begin(table), std::end(table),
                             [](const translit_entry& a, const translit_entry& b) {
                               return a.code_point < b.code_point;
                             }),
              "the transliteration table must be sorted for binary search");

// Single-character texts for the kept ASCII range, so every replacement is a
// terminated text.
struct ascii_texts {
  char text[128][2];
  constexpr ascii_texts() : text{} {
    for (int i = 0; i < 128; ++i) {
      text[i][0] = static_cast<char>(i);
      text[i][1] = '\0';
    }
  }
};
constexpr ascii_texts ascii;

// Reads one code point leniently: a lead byte short of continuation bytes
// yields the bits gathered so far, a stray continuation byte its low six bits,
// and a byte that cannot lead anything yields `invalid`.
constexpr unsigned invalid = 0xFFFFFFFFu;

unsigned next_code_point(const unsigned char*& p, const unsigned char* end) {
  unsigned char lead = *p++;
  if (lead < 0x80) return lead;
  if (lead < 0xC0) return lead & 0x3Fu;
  int continuation;
  unsigned value;
  if (lead < 0xE0) {
    continuation = 1;
    value = lead & 0x1Fu;
  } else if (lead < 0xF0) {
    continuation = 2;
    value = lead & 0x0Fu;
  } else if (lead < 0xF8) {
    continuation = 3;
    value = lead & 0x07u;
  } else {
    return invalid;
  }
  for (; continuation > 0 && p < end && (*p & 0xC0) == 0x80; --continuation) value = (value << 6) | (*p++ & 0x3Fu);
  return value;
}

template <typename Sink>
void transliterate(const char* text, std::size_t count, Sink&& sink) {
  if (!text) return;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + count;
  while (p < end) {
    unsigned code_point = next_code_point(p, end);
    const char* replacement = code_point == invalid ? "." : kesl_ascii_for_code_point(code_point);
    if (!sink(replacement)) return;
  }
}

}  // namespace

const char* kesl_ascii_for_code_point(unsigned code_point) {
  if (code_point < 128) {
    if (code_point == '\t' || code_point == '\n' || code_point == '\r' || (code_point >= 32 && code_point <= 126))
      return ascii.text[code_point];
    // Old single-byte dash and quote codes.
    if (code_point == 17) return "-";
    if (code_point == 18 || code_point == 19) return "\"";
    if (code_point == 20 || code_point == 21) return "'";
    return "";
  }
  const translit_entry* found =
      std::lower_bound(std::begin(table), std::end(table), code_point,
                       [](const translit_entry& entry, unsigned wanted) { return entry.code_point < wanted; });
  if (found != std::end(table) && found->code_point == code_point) return found->ascii;
  return ".";
}

void kesl_utf8_to_ascii(const char* text, std::size_t count, string_buffer* out) {
  if (!out) return;
  // Output stops quietly at the capacity: a cut transliteration is expected,
  // not an overflow worth reporting.
  transliterate(text, count, [out](const char* replacement) {
    out->append(replacement, static_cast<std::size_t>(out->capacity() - out->length()));
    return !out->full();
  });
}

void kesl_utf8_to_ascii(const char* text, string_buffer* out) {
  if (!text) return;
  kesl_utf8_to_ascii(text, std::strlen(text), out);
}

int kesl_utf8_to_ascii(const char* text, char* dest, int dest_size) {
  if (!dest || dest_size < 1) return 0;
  int written = 0;
  if (text) {
    transliterate(text, std::strlen(text), [&](const char* replacement) {
      for (const char* r = replacement; *r; ++r) {
        if (written >= dest_size - 1) return false;
        dest[written++] = *r;
      }
      return written < dest_size - 1;
    });
  }
  dest[written] = '\0';
  return written;
}
