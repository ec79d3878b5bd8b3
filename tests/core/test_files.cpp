/*
 * Tests the file helpers inside a scratch directory, dir_, where path(name) names an entry. Most
 * calls return 1 on success and 0 on failure. Those that take a message buffer append the path
 * that failed, and null arguments are refused and logged. Lock creation returns a descriptor
 * instead, or -1.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "core/files.h"
#include "core/string_buffer.h"
#include "core_utility_support.h"

using files_test = core_utility_test;

namespace {

// stat follows links; the result is true only when the call succeeds and the mode is a directory.
bool is_directory(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

TEST_F(files_test, recursive_mkdir_creates_every_directory_followed_by_a_separator) {
  string_buffer message;
  // Backslashes and doubled slashes both act as separators, so a, b and c are created.
  std::string target = path("a\\b//c/d");
  ASSERT_EQ(kesl_recursive_mkdir(target.c_str(), 0700, &message), 1) << message.c_str();
  EXPECT_TRUE(is_directory(path("a/b/c")));
  EXPECT_FALSE(is_directory(path("a/b/c/d"))) << "the last component has no separator after it";
  EXPECT_EQ(kesl_recursive_mkdir((target + "/").c_str(), 0700, &message), 1) << "existing directories are fine";
  EXPECT_TRUE(is_directory(path("a/b/c/d")));
  struct stat status {};
  ASSERT_EQ(::stat(path("a").c_str(), &status), 0);
  // The requested mode is kept on the created directories, checked here on the first one.
  EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(files_test, recursive_mkdir_names_the_directory_it_could_not_create) {
  write_file(path("plain"), "x");
  string_buffer message;
  message.append("failed: ");
  EXPECT_EQ(kesl_recursive_mkdir(path("plain/sub/").c_str(), 0700, &message), 0);
  // The message keeps its earlier text and gains the directory that failed, without a trailing
  // separator.
  EXPECT_EQ(std::string(message.c_str()), "failed: " + path("plain/sub"));

  EXPECT_EQ(kesl_recursive_mkdir(nullptr, 0700, nullptr), 0);
  EXPECT_NE(log_text().find("Error in kesl_recursive_mkdir(), NULL path."), std::string::npos);
  EXPECT_EQ(kesl_recursive_mkdir("//server-without-separator", 0700, nullptr), 0);
}

TEST_F(files_test, relative_paths_start_in_the_current_directory) {
  string_buffer before;
  ASSERT_EQ(kesl_get_current_directory(&before), 1);
  ASSERT_EQ(kesl_change_directory(dir_.c_str()), 1);
  EXPECT_EQ(kesl_recursive_mkdir("rel/inner/", 0700, nullptr), 1);
  ASSERT_EQ(kesl_change_directory(before.c_str()), 1);
  EXPECT_TRUE(is_directory(path("rel/inner")));
  EXPECT_EQ(kesl_change_directory(path("missing").c_str()), 0);
}

TEST_F(files_test, writable_directory_is_created_and_probed_without_leftovers) {
  string_buffer message;
  std::string target = path("config/dir");
  ASSERT_EQ(kesl_create_and_check_writeable_directory(target.c_str(), 0700, &message), 1) << message.c_str();
  EXPECT_TRUE(is_directory(target));
  // rmdir succeeds only on an empty directory, so success shows the probe file was deleted.
  EXPECT_EQ(::rmdir(target.c_str()), 0) << "the probe file was removed";
}

TEST_F(files_test, unwritable_directory_names_the_probe_file) {
  // No one, not even root, can create a file in /proc.
  string_buffer message;
  EXPECT_EQ(kesl_create_and_check_writeable_directory("/proc", 0700, &message), 0);
  std::string text = message.c_str();
  EXPECT_EQ(text.rfind("/proc/xx", 0), 0u) << text;
  // The probe name is /proc/xx, six more characters and .qqq, 18 characters in all.
  EXPECT_EQ(text.size(), std::string("/proc/xx").size() + 6 + 4) << text;
  EXPECT_EQ(text.substr(text.size() - 4), ".qqq");
}

TEST_F(files_test, file_info_of_files_directories_and_missing_names) {
  write_file(path("five"), "12345");
  kesl_file_info info;
  ASSERT_EQ(kesl_filename_get_file_info(path("five").c_str(), &info), 1);
  EXPECT_TRUE(info.is_regular_file);
  EXPECT_FALSE(info.is_directory);
  EXPECT_EQ(info.size, 5);
  // Times are counts of seconds, compared against a fixed lower bound.
  EXPECT_GT(info.modified, 1600000000);
  EXPECT_GT(info.created, 1600000000);

  ASSERT_EQ(kesl_filename_get_file_info(dir_.c_str(), &info), 1);
  EXPECT_TRUE(info.is_directory);
  EXPECT_FALSE(info.is_regular_file);

  EXPECT_EQ(kesl_filename_get_file_info(path("missing").c_str(), &info), 0);
  EXPECT_EQ(kesl_filename_get_file_info(path("five").c_str(), nullptr), 0);
  EXPECT_NE(log_text().find("Error in kesl_filename_get_file_info(), NULL dest."), std::string::npos);
}

TEST_F(files_test, lock_file_is_exclusive_until_released) {
  std::string lock = path("download.lck");
  write_file(lock, "stale contents");
  int first = kesl_lock_file_create(lock.c_str());
  ASSERT_GE(first, 0);
  kesl_file_info info;
  ASSERT_EQ(kesl_filename_get_file_info(lock.c_str(), &info), 1);
  // Taking the lock truncates the file, dropping the stale contents.
  EXPECT_EQ(info.size, 0) << "a lock file we hold is emptied";
  // -1 signals that the lock was not taken, here even within the same process.
  EXPECT_EQ(kesl_lock_file_create(lock.c_str()), -1) << "a second open of the same file must not get the lock";
  kesl_lock_file_release(first);
  int again = kesl_lock_file_create(lock.c_str());
  EXPECT_GE(again, 0);
  kesl_lock_file_release(again);
  // A missing parent directory also yields -1.
  EXPECT_EQ(kesl_lock_file_create(path("no/such/dir/x.lck").c_str()), -1);
}

TEST_F(files_test, unlink_removes_a_file) {
  write_file(path("gone"), "x");
  EXPECT_EQ(kesl_unlink(path("gone").c_str()), 1);
  // A second unlink of the same name fails and returns 0.
  EXPECT_EQ(kesl_unlink(path("gone").c_str()), 0);
  EXPECT_EQ(kesl_unlink(nullptr), 0);
}
