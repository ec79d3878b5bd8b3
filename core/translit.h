#pragma once
// UTF-8 to plain ASCII: accented letters lose their accents, Greek and
// Cyrillic are transliterated, punctuation and symbols become the nearest ASCII
// sign or a short word, and anything else shows as ".". Malformed UTF-8 is
// decoded leniently, never rejected.

#include <cstddef>

class string_buffer;

// Appends the transliteration of `count` bytes (NUL bytes included, and
// dropped like other control codes); stops quietly when `out` is full.
void kesl_utf8_to_ascii(const char* text, std::size_t count, string_buffer* out);
// The same for a terminated text.
void kesl_utf8_to_ascii(const char* text, string_buffer* out);
// Into a byte buffer of `dest_size` bytes, always terminated when dest_size > 0.
// Returns the number of characters written.
int kesl_utf8_to_ascii(const char* text, char* dest, int dest_size);

// The ASCII replacement of one code point: a table entry, the character
// itself for kept ASCII, "" for dropped control codes, "." for the rest.
const char* kesl_ascii_for_code_point(unsigned code_point);
