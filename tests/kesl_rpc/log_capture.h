#pragma once
// Sends the debug log to a private temporary file for the life of the object,
// so that a test can read back what the code reported.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/log.h"

class log_capture {
 public:
  log_capture() {
    char name[] = "/tmp/vellmoor_rpc_log_XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path_ = name;
    kesl_log_open(path_.c_str());
  }
  ~log_capture() {
    kesl_log_close();
    std::remove(path_.c_str());
  }
  log_capture(const log_capture&) = delete;
  log_capture& operator=(const log_capture&) = delete;

  std::string text() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  bool contains(const std::string& needle) const { return text().find(needle) != std::string::npos; }

 private:
  std::string path_;
};
