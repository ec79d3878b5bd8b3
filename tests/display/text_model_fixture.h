#pragma once
// A text model with a fixed-pitch font of 10 x 10 pixel characters, no frame
// and no scroll bar, so a client `columns` characters wide wraps after
// exactly that many characters.


#include <cstdio>
#include <string>
#include <vector>

#include "core/log.h"
#include "support/log_capture.h"
#include "display/text_model.h"

constexpr int test_char_width = 10;
constexpr int test_line_height = 10;

inline void setup_test_model(kesl_text_model& model, int columns, int rows = 10) {
  int widths[256] = {};
  for (int c = 32; c <= 126; ++c) widths[c] = test_char_width;
  model.set_font_metrics(widths, test_line_height);
  model.set_frame_enabled(false);
  model.set_scrollbar(false, 0);
  // A row holds text narrower than the wrap width, so one pixel more than
  // the columns themselves.
  model.set_client_size(columns * test_char_width + 1, rows * test_line_height);
}

inline std::vector<std::string> rows_of(const kesl_text_model& model) {
  std::vector<std::string> rows;
  for (size_t i = 0; i < model.row_count(); ++i) rows.emplace_back(model.row_text(i));
  return rows;
}

