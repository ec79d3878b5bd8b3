#pragma once
// Collects what the debug log writes while it is alive, at a chosen debug
// level, so drawing tests can check the exact diagnostics.

#include <cstddef>
#include <string>

#include "core/log.h"
#include "core/log_writer.h"

class log_capture {
 public:
  explicit log_capture(int level = 2) : saved_level_(kesl_debug_level()) {
    text().clear();
    kesl_set_debug_level(level);
    kesl_signal_safe_logfile::instance().set_write_function(&collect);
    // Without a log file the writer first announces standard output; let
    // that happen before collecting.
    kesl_signal_safe_logfile::instance().write("");
    text().clear();
  }
  ~log_capture() {
    kesl_signal_safe_logfile::instance().set_write_function(nullptr);
    kesl_set_debug_level(saved_level_);
  }
  log_capture(const log_capture&) = delete;
  log_capture& operator=(const log_capture&) = delete;

  const std::string& written() const { return text(); }

 private:
  static std::string& text() {
    static std::string collected;
    return collected;
  }
  static long collect(int, const void* data, std::size_t count) {
    text().append(static_cast<const char*>(data), count);
    return static_cast<long>(count);
  }
  int saved_level_;
};
