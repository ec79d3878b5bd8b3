#pragma once
// Word-oriented parsing of command-like text, bounded copying and line reading.
// A word ends at a blank, tab, line feed or the end of the text.

#include <cstdio>

const char* next_arg(const char* text);  // start of the second word, or nullptr
const char* last_arg(const char* text);
bool word_equals(const char* text, const char* word);  // first words, case-insensitive
int word_is_abbrev(const char* abbreviation, const char* word);
bool word_is_abbrev_min(const char* abbreviation, const char* word, int minimum);
bool word_in_list(const char* word, const char* list);
bool word_abbrev_in_list(const char* abbreviation, const char* list, int minimum);
// [+-]?digit digits...; saturates at the int limits instead of overflowing.
int parse_integer(const char* text, int* out_value);
const char* next_line(const char* text);

int safe_strcpy(char* destination, const char* source, int size);
int fget_line(std::FILE* file, char* buffer, int size);
