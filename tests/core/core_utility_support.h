/*
 * Each test gets a fresh directory from mkdtemp, with the debug level raised to 3 and the log
 * opened on test_log.txt inside it. TearDown closes the log, restores the saved level and deletes
 * the directory. This lets path, read_file, write_file and log_text work on files that disappear
 * after the test.
 */
#pragma once
// Fixtures for the core utility tests: a private temporary directory, and the
// debug log redirected into it so tests can read what was reported.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/log.h"

class core_utility_test : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vellmoor_core_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    saved_level_ = kesl_debug_level();
    kesl_set_debug_level(3);
    log_path_ = dir_ + "/test_log.txt";
    ASSERT_TRUE(kesl_log_open(log_path_.c_str()));
  }
  void TearDown() override {
    if (kesl_log_is_open()) kesl_log_close();
    kesl_set_debug_level(saved_level_);
    std::string command = "rm -rf '" + dir_ + "'";
    (void)std::system(command.c_str());
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string log_text() const { return read_file(log_path_); }
  static std::string read_file(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void write_file(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
  }

  std::string dir_;
  std::string log_path_;
  // Holds the level found at SetUp, and TearDown writes it back, so one test's level 3 does not
  // carry into the next test.
  int saved_level_ = 1;
};
