#pragma once
// The one writer behind the debug log. It never allocates and guards itself
// against recursion, so any error path, including its own, may call it. Each
// text goes out in a single system write. A recursive mutex keeps texts and
// file switches from several threads apart while still letting the writer
// report its own failures through the log on the same thread.

#include <cstddef>
#include <mutex>

#include "core/log.h"

class kesl_signal_safe_logfile {
 public:
  static constexpr int max_name_length = 5999;
  static constexpr int recursion_limit = 25;

  // The process-wide writer.
  static kesl_signal_safe_logfile& instance();

  // Writes the bytes of the text up to its terminator. Without a handle the
  // process's standard output is taken first. Returns success; a dropped text
  // (no handle, recursion too deep) or a failed write returns false.
  bool write(const char* text);

  // Switches to the named file (standard output for a null name), announcing
  // the switch in the old and the new file when the announce flag is set. The
  // file is created with mode 0600, emptied or appended to as `mode` says, and
  // never opened through a symbolic link (a link planted at the log's name
  // must not redirect what the client writes). On failure no file is held and
  // the stored name is left as it was.
  bool open(const char* file_name, kesl_log_open_mode mode = kesl_log_open_mode::truncate);
  // Switches to standard error, as open() with a null name does to standard
  // output (its name reached through /dev is a link, which open() refuses).
  bool open_standard_error();
  // Lets go of the handle (standard output's descriptor is never closed) and
  // empties the name. Returns whether a handle was held.
  bool close();

  bool is_open();
  bool is_stdout();
  // Copies the current name (empty for none or standard output) into the
  // buffer, cut to fit. Returns the length copied.
  int copy_current_name(char* buffer, int size);
  // The stored name itself; it stays valid until the next switch of file.
  const char* current_name() const { return name_; }

  void set_announce(bool announce);

  // Holds the writer across several writes so that they stay together (a
  // time-stamped line is four writes). Recursive, so writing while held works.
  void lock() { mutex_.lock(); }
  void unlock() { mutex_.unlock(); }

  // Test seam: replaces the system write(2) (returns bytes written or -1).
  // Null restores it.
  using write_function = long (*)(int fd, const void* data, std::size_t count);
  void set_write_function(write_function fn);

 private:
  kesl_signal_safe_logfile() = default;
  // Takes a standard stream's descriptor (never closed by the writer).
  bool take_standard(int fd);
  bool switch_to(const char* file_name, int standard_fd, kesl_log_open_mode mode);
  bool open_file(const char* file_name, kesl_log_open_mode mode);
  void release_handle();
  bool raw_write(const char* text);

  std::recursive_mutex mutex_;
  write_function write_fn_ = nullptr;
  bool announce_ = true;
  int fd_ = -1;
  int depth_ = 0;
  bool write_failed_ = false;
  bool stdout_ = false;
  char name_[max_name_length + 1] = {};
};
