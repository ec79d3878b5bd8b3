#pragma once
// Source lines held in a vector, for tests of what walks or searches the
// scrollback.

#include <string>
#include <vector>

#include "display/source_lines.h"

class vector_lines : public kesl_source_lines {
 public:
  vector_lines() = default;
  explicit vector_lines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  size_t line_count() const override { return lines_.size(); }
  std::string_view line_text(size_t line) const override {
    return line < lines_.size() ? std::string_view(lines_[line]) : std::string_view();
  }
  void add(const std::string& line) { lines_.push_back(line); }
  void clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
};
