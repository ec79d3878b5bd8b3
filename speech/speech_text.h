#pragma once
// What is spoken for one line of game text: the line without its colour
// codes, blanks run together, and in reader mode without decoration.

#include <string>
#include <string_view>

// How colour is coded in the line: ANSI escape codes (game text), tilde codes
// (channel text), or none.
enum class kesl_speech_source { ansi, tilde, plain };

struct kesl_speech_text_options {
  // Lines without a letter or digit (rules, box drawing) are not spoken, and
  // a run of three or more of the same sign is spoken as one.
  bool reader_mode = false;
  // The line holds what the player typed while input was hidden: never
  // spoken.
  bool hidden_input = false;
};

// The text to speak for `line` (without its line feed); empty when there is
// nothing to say. Bytes the display shows as "." (128..255) are spoken as a
// blank: they are seldom valid UTF-8, which the speech service requires.
std::string kesl_speech_text(std::string_view line, kesl_speech_source source,
                             const kesl_speech_text_options& options = {});

// The line's text with the colour codes removed, exactly as the display
// shows it, but with bytes 128..255 as blanks.
std::string kesl_strip_colour_codes(std::string_view line, kesl_speech_source source);
