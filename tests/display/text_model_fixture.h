#pragma once
// A text model with a fixed-pitch font of 10 x 10 pixel characters, no frame
// and no scroll bar, so a client `columns` characters wide wraps after
// exactly that many characters.

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/log.h"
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

// The debug log goes to a temporary file while the object lives.
class text_log_capture {
 public:
  text_log_capture() : old_level_(kesl_debug_level()) {
    char name[] = "/tmp/vellmoor_textctrl_log_XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path_ = name;
    kesl_log_open(path_.c_str());
    kesl_set_debug_level(2);
  }
  ~text_log_capture() {
    kesl_log_close();
    kesl_set_debug_level(old_level_);
    std::remove(path_.c_str());
  }
  std::string text() const {
    std::ifstream in(path_);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

 private:
  std::string path_;
  int old_level_;
};
