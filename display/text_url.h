#pragma once
// Finding a clickable web address inside a line of text.

#include <cstddef>
#include <string>

// Any byte 0x21..0x7E except " ' * < > ` and !.
bool kesl_is_url_char(unsigned char c);

// The address around byte `offset` of text[0, length): trimmed of leading
// brackets and punctuation and of trailing full stops, commas and question
// marks, cut at the first unbalanced closing bracket after its first path
// slash. On success stores the address and its first and last byte offsets
// (inclusive; any pointer may be null) and returns true.
bool find_url_at(const char* text, size_t length, size_t offset, std::string* url,
                 size_t* first = nullptr, size_t* last = nullptr);

// Whether a candidate reads as a web address: a scheme or "www." prefix, or a
// host whose last part is two to four lower-case letters (optionally followed
// by a port and a path).
bool looks_like_url(const char* candidate);
