#pragma once
// A keyed stream scrambler that is its own inverse: byte i is xored with byte
// i mod 32 of SHA-256("<hex SHA-256 of key>:<i / 32>:"). It hides data from a
// casual look; it is not encryption.

// Returns the number of bytes produced (the length), or 0 on a null key,
// source or destination, or when the length does not fit the destination.
int kesl_trivial_crypt_block(unsigned char* dest, int dest_size, const unsigned char* src, int length,
                             const char* key);
