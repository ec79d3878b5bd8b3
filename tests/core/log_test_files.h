#pragma once
// Temporary log files for the logging tests: a private directory per test and
// a way to read a file back whole.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/log.h"

class temporary_log_dir : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vellmoor_log_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    saved_level_ = kesl_debug_level();
  }
  void TearDown() override {
    if (kesl_log_is_open()) kesl_log_close();
    kesl_set_debug_level(saved_level_);
    std::string command = "rm -rf '" + dir_ + "'";
    (void)std::system(command.c_str());
  }
  std::string path(const char* name) const { return dir_ + "/" + name; }
  static std::string read_file(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string dir_;
  int saved_level_ = 1;
};
