/*
 * Gives each test a fresh configuration directory. SetUp points APPDATA at a new temporary folder,
 * drops USERPROFILE and any cached directory, then sets up and records the directory. TearDown
 * restores the default write function and forgets the directory, so later tests start clean.
 */
#pragma once
// A fresh configuration directory under a temporary APPDATA for each test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "config/config_directory.h"
#include "core/atomic_file.h"
#include "core/test_xml_support.h"

class config_dir_test : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("APPDATA", appdata.path().c_str(), 1);
    unsetenv("USERPROFILE");
    kesl_client_forget_config_directory();
    ASSERT_TRUE(kesl_client_set_up_config_directory("Vellmoor"));
    dir = kesl_client_get_config_directory();
  }
  void TearDown() override {
    kesl_atomic_file::set_write_function({});
    kesl_client_forget_config_directory();
  }

  std::string path(const std::string& relative) const { return dir + "/" + relative; }

  temp_dir appdata;
  std::string dir;
};

// Makes every atomic-file write fail once `budget` bytes have been written.
inline void fail_writes_after(long budget) {
  // Shared so that every call of the copied lambda draws down one budget.
  auto remaining = std::make_shared<long>(budget);
  kesl_atomic_file::set_write_function([remaining](int fd, const void* data, std::size_t count) -> long {
    if (*remaining <= 0) {
      errno = ENOSPC;
      return -1;
    }
    // Partial writes count: with 100 bytes left and a 4096-byte request, 100 bytes are written and
    // the next call fails with ENOSPC.
    long n = static_cast<long>(count) < *remaining ? static_cast<long>(count) : *remaining;
    *remaining -= n;
    return ::write(fd, data, static_cast<std::size_t>(n));
  });
}
