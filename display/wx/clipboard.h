#pragma once
// The system clipboard as plain 7-bit text. Text going either way passes
// through the UTF-8 to ASCII transliteration, so only TAB, LF, CR, printable
// ASCII and the ASCII spellings of other characters reach or leave it. The
// clipboard may be busy with another program: opening it is retried for up
// to three seconds before giving up with a log line.

#include <string>

// Places the text on the clipboard as Unicode text. Returns success.
bool set_clipboard_data(const char* text);
// Reads Unicode text from the clipboard; empty when it holds none.
bool get_clipboard_data(std::string* text);
