#pragma once
// Sends the debug log to a fresh temporary file for the life of the object
// and reads back what was written, so tests can check the client's log lines.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/log.h"

class log_capture {
 public:
  explicit log_capture(int debug_level = 2) : old_level_(kesl_debug_level()) {
    char name[] = "/tmp/vellmoor_test_log_XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path_ = name;
    kesl_log_open(path_.c_str());
    kesl_set_debug_level(debug_level);
  }
  ~log_capture() {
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
  bool contains(const std::string& part) const { return text().find(part) != std::string::npos; }
  int count(const std::string& part) const {
    std::string all = text();
    int n = 0;
    for (auto at = all.find(part); at != std::string::npos; at = all.find(part, at + part.size())) n++;
    return n;
  }

 private:
  std::string path_;
  int old_level_;
};
