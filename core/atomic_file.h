#pragma once
// Writes a file so that a crash or a full disk never leaves it truncated: the
// bytes go to a temporary file beside the target, every write and the close
// are checked, and only then is the temporary renamed over the target. A
// failed commit leaves the old file as it was and says why.

#include <cstddef>
#include <functional>
#include <string>

class kesl_atomic_file {
 public:
  // Test seam: replaces the system write(2) for every atomic file in the
  // process (returns bytes written or -1 with errno set). Empty restores it.
  using write_function = std::function<long(int fd, const void* data, std::size_t count)>;
  static void set_write_function(write_function fn);

  explicit kesl_atomic_file(std::string target_path, int mode = 0600);
  ~kesl_atomic_file();  // an uncommitted temporary file is removed
  kesl_atomic_file(const kesl_atomic_file&) = delete;
  kesl_atomic_file& operator=(const kesl_atomic_file&) = delete;

  bool open();
  bool write(const void* data, std::size_t count);
  bool write(const char* text);
  bool commit();  // flush, close, rename into place
  const std::string& error() const { return error_; }  // why it failed, for messages

 private:
  std::string target_;
  std::string temp_;
  std::string error_;
  int mode_;
  int fd_ = -1;
  bool failed_ = false;
};
