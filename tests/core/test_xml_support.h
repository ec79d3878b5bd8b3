#pragma once
// Helpers shared by the XML and configuration tests: a captured debug log and
// a temporary directory that is removed again.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/log.h"

// Sends the debug log to a temporary file at level 3 (so info notifications
// appear) for the life of the object.
class captured_log {
 public:
  captured_log() {
    char name[] = "/tmp/vellmoor_test_log_XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path_ = name;
    previous_level_ = kesl_debug_level();
    kesl_log_open(path_.c_str());
    kesl_set_debug_level(3);
  }
  ~captured_log() {
    kesl_log_close();
    kesl_set_debug_level(previous_level_);
    std::filesystem::remove(path_);
  }
  std::string text() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  bool contains(const std::string& needle) const { return text().find(needle) != std::string::npos; }
  int count(const std::string& needle) const {
    std::string all = text();
    int n = 0;
    for (std::size_t at = all.find(needle); at != std::string::npos; at = all.find(needle, at + 1)) ++n;
    return n;
  }

 private:
  std::string path_;
  int previous_level_ = 1;
};

class temp_dir {
 public:
  temp_dir() {
    char name[] = "/tmp/vellmoor_test_dir_XXXXXX";
    path_ = mkdtemp(name) ? name : "";
  }
  ~temp_dir() {
    std::error_code ignored;
    // A test may have made a folder read-only; give write access back first.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_directory(ignored)) chmod(it->path().c_str(), 0700);
    }
    chmod(path_.c_str(), 0700);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

 private:
  std::string path_;
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline bool file_exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}
