#include "speech/open_line.h"

namespace {

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

std::string kesl_open_line_speech::open_line(std::string_view text) {
  // Another line than the one said before (the display was cleared) is new
  // from its start.
  const std::string fresh(starts_with(text, said_) ? text.substr(said_.size()) : text);
  said_.assign(text);
  return fresh;
}

std::string_view kesl_open_line_speech::completed(std::string_view line) {
  if (said_.empty()) return line;
  const std::string_view rest = starts_with(line, said_) ? line.substr(said_.size()) : line;
  said_.clear();
  return rest;
}
