#pragma once
// Prompts end without a line feed ("Password: "), and the player must hear
// them while the game waits for an answer. So the text after the last line
// feed is spoken once it has stood for a pass; when its line is completed
// later (by the answer's echo or more text), only what was not said yet is
// spoken. Each method returns the text to hand to the speech feed, or empty.

#include <string>
#include <string_view>

class kesl_open_line_speech {
 public:
  // At the end of a pass: the text after the last line feed now.
  std::string open_line(std::string_view text);
  // A line was completed (without its line feed); a view into `line`.
  std::string_view completed(std::string_view line);

 private:
  // What of the open line was handed on already.
  std::string said_;
};
