#pragma once
// An ANSI display that feeds a bare text model instead of a window: for
// tests, benchmarks and anything that wants the coloured scrollback without
// a screen.

#include "display/ansi_text.h"
#include "display/text_model.h"

class kesl_ansi_model_text : public kesl_ansi_text {
 public:
  explicit kesl_ansi_model_text(kesl_text_model& model) : model_(model) { reset_attributes(); }
  kesl_text_model& model() { return model_; }

 protected:
  void output_text(const char* text) override { model_.append_text(text); }
  void output_text(const char* text, size_t length) override { model_.append_text(text, length); }
  void output_colors(const kesl_color& foreground, const kesl_color& background) override {
    model_.set_text_colors(foreground, background);
  }
  void output_clear() override { model_.clear_text(); }
  void output_show_end() override { model_.show_end(); }
  int output_visible_rows() const override { return model_.visible_rows(); }
  kesl_text_model* output_model() override { return &model_; }
  bool line_hook_in_use() const override { return false; }

 private:
  kesl_text_model& model_;
};
