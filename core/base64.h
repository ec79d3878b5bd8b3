#pragma once
// Base64 with the standard alphabet and "=" padding.

#include <cstddef>

class string_buffer;

// Appends the encoding of the bytes to `out`.
void kesl_base64_encode(const void* data, std::size_t count, string_buffer* out);

// Decodes up to the first "=" or the terminator; characters outside the
// alphabet count as 0. Writes at most `dest_size` bytes and stores how many in
// `decoded_length` (may be null). Returns 1, or 0 when the output would not fit.
int kesl_base64_decode(const char* text, unsigned char* dest, int dest_size, int* decoded_length);
