#pragma once
// Read access to the scrollback's source lines (the text as it arrived, one
// entry per line feed, before wrapping), for the parts that walk or search
// it without caring how it is stored or drawn.

#include <cstddef>
#include <string_view>

#include "display/text_model.h"

class kesl_source_lines {
 public:
  virtual ~kesl_source_lines() = default;
  virtual size_t line_count() const = 0;
  // Empty for a line past the end.
  virtual std::string_view line_text(size_t line) const = 0;
};

// The source lines of a text model, without the line feed that ends each
// complete one: a line of only a line feed is a blank line to the review
// cursor, and nothing is spoken or matched past the line's end.
class kesl_text_model_lines : public kesl_source_lines {
 public:
  explicit kesl_text_model_lines(const kesl_text_model& model) : model_(model) {}
  size_t line_count() const override { return model_.source_line_count(); }
  std::string_view line_text(size_t line) const override {
    std::string_view text = model_.source_line_text(line);
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    return text;
  }

 private:
  const kesl_text_model& model_;
};
