#pragma once
// An ANSI display whose view is a transcript: the text it was handed, with
// "<rrggbb>" before text whose foreground differs from the text before it and
// "<bg:rrggbb>" likewise for the background, plus marks for clears and jumps
// to the end. The render list reads back as "text|rrggbb|flags|code" lines.

#include <cstdio>
#include <string>
#include <vector>

#include "display/ansi_palette.h"
#include "display/ansi_text.h"

inline std::string hex_color(const kesl_color& c) {
  char text[16];
  std::snprintf(text, sizeof text, "%02x%02x%02x", c.r & 255, c.g & 255, c.b & 255);
  return text;
}

class ansi_recorder : public kesl_ansi_text {
 public:
  explicit ansi_recorder(int rows = 10) : rows_(rows) { reset_attributes(); }

  std::string view;
  std::vector<std::string> lines;
  int show_end_calls = 0;

  void line_completed(const char* line) override { lines.emplace_back(line); }

  std::vector<std::string> records() {
    std::vector<std::string> out;
    for (const kesl_render_list* r = render_list().first(); r; r = r->next) {
      char attrs[64];
      std::snprintf(attrs, sizeof attrs, "|%02x%02x%02x|%d|%d", r->red, r->green, r->blue, r->flags,
                    r->color_code);
      out.push_back(std::string(r->text, r->length) + attrs);
    }
    return out;
  }
  void feed_ansi(const std::string& s) { xdisplay_ansi_text(s.data(), s.size()); }
  void feed_tilde(const std::string& s) { xdisplay_tilde_text(s.data(), s.size()); }

 protected:
  void output_text(const char* text) override {
    if (!(foreground_ == shown_foreground_) || first_) view += "<" + hex_color(foreground_) + ">";
    if (!(background_ == shown_background_)) view += "<bg:" + hex_color(background_) + ">";
    first_ = false;
    shown_foreground_ = foreground_;
    shown_background_ = background_;
    view += text;
  }
  void output_colors(const kesl_color& foreground, const kesl_color& background) override {
    foreground_ = foreground;
    background_ = background;
  }
  void output_clear() override {
    view += "<clear>";
    first_ = true;
  }
  void output_show_end() override { ++show_end_calls; }
  int output_visible_rows() const override { return rows_; }

 private:
  int rows_;
  bool first_ = true;
  kesl_color foreground_, background_, shown_foreground_, shown_background_;
};

// Restores the default palette after a test that selects another.
struct palette_restorer {
  ~palette_restorer() { kesl_ansi_select_palette(KESL_PALETTE_DEFAULT); }
};
