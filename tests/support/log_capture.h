#pragma once
// Collects everything the debug log writes while the object lives, at a
// chosen debug level, so tests can check the exact diagnostics. It hooks the
// log writer itself (no file involved) and is safe when several threads log.

#include <cstddef>
#include <mutex>
#include <string>

#include "core/log.h"
#include "core/log_writer.h"

class log_capture {
 public:
  explicit log_capture(int debug_level = 2) : old_level_(kesl_debug_level()) {
    kesl_set_debug_level(debug_level);
    kesl_signal_safe_logfile::instance().set_write_function(&collect);
    // Without a log file the writer first announces standard output; let
    // that happen before collecting.
    kesl_signal_safe_logfile::instance().write("");
    clear();
  }
  ~log_capture() {
    kesl_signal_safe_logfile::instance().set_write_function(nullptr);
    kesl_set_debug_level(old_level_);
  }
  log_capture(const log_capture&) = delete;
  log_capture& operator=(const log_capture&) = delete;

  std::string text() const {
    std::lock_guard<std::mutex> guard(lock());
    return collected();
  }
  bool contains(const std::string& part) const { return text().find(part) != std::string::npos; }
  int count(const std::string& part) const {
    const std::string all = text();
    int n = 0;
    for (auto at = all.find(part); at != std::string::npos; at = all.find(part, at + part.size())) ++n;
    return n;
  }
  void clear() {
    std::lock_guard<std::mutex> guard(lock());
    collected().clear();
  }

 private:
  static std::mutex& lock() {
    static std::mutex m;
    return m;
  }
  static std::string& collected() {
    static std::string text;
    return text;
  }
  static long collect(int, const void* data, std::size_t count) {
    std::lock_guard<std::mutex> guard(lock());
    collected().append(static_cast<const char*>(data), count);
    return static_cast<long>(count);
  }
  int old_level_;
};
