/*
 * Keeps the debug log's single descriptor, which is either a file the writer opened itself or a
 * borrowed standard stream, together with the name it was opened under. Every public method
 * defined here except instance() locks the recursive mutex. The private helpers take_standard,
 * open_file, release_handle and raw_write rely on the caller already holding it. write() borrows
 * standard output when nothing is open, and switch_to() does the work of both open() and
 * open_standard_error(), announcing each switch through write() on the same thread.
 */
#include "core/log_writer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "core/log.h"

namespace {

// Repeats the system write only when a signal interrupted it; a short count or any other error
// goes back to the caller unchanged.
long system_write(int fd, const void* data, std::size_t count) {
  for (;;) {
    long n = ::write(fd, data, count);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

// Copies at most size - 1 characters and always writes a terminator, so size must be at least 1; a
// null source gives an empty name. Example: size 4 and "debug.log" give "deb".
void copy_name(char* destination, const char* source, int size) {
  int i = 0;
  for (; source && source[i] && i < size - 1; ++i) destination[i] = source[i];
  destination[i] = 0;
}

}  // namespace

kesl_signal_safe_logfile& kesl_signal_safe_logfile::instance() {
  static kesl_signal_safe_logfile writer;
  return writer;
}

void kesl_signal_safe_logfile::set_write_function(write_function fn) {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  write_fn_ = fn;
}

void kesl_signal_safe_logfile::set_announce(bool announce) {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  announce_ = announce;
}

bool kesl_signal_safe_logfile::is_open() {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  return fd_ >= 0;
}

bool kesl_signal_safe_logfile::is_stdout() {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  return fd_ >= 0 && stdout_;
}

int kesl_signal_safe_logfile::copy_current_name(char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  copy_name(buffer, name_, size);
  return static_cast<int>(std::strlen(buffer));
}

bool kesl_signal_safe_logfile::take_standard(int fd) {
  // F_GETFD fails on a descriptor that is not open, so a closed standard stream is refused and the
  // writer's state is left as it was.
  if (fcntl(fd, F_GETFD) < 0) return false;
  fd_ = fd;
  stdout_ = true;
  name_[0] = 0;
  return true;
}

void kesl_signal_safe_logfile::release_handle() {
  // Only descriptors the writer opened itself are closed; a borrowed standard stream stays open
  // for the rest of the process.
  if (fd_ >= 0 && !stdout_) ::close(fd_);
  fd_ = -1;
  stdout_ = false;
}

bool kesl_signal_safe_logfile::raw_write(const char* text) {
  std::size_t length = std::strlen(text);
  long written = write_fn_ ? write_fn_(fd_, text, length) : system_write(fd_, text, length);
  // A partial write counts as a failure, and nothing retries the rest of the text.
  if (written >= 0 && static_cast<std::size_t>(written) == length) {
    write_failed_ = false;
    return true;
  }
  // The flag is set before the notice, so if the notice writes back into this failing log, the
  // nested failure does not report again. Only the first failure of a run is reported, and any
  // successful write re-arms the report.
  if (!write_failed_) {
    write_failed_ = true;
    library_code_notify("Error in kesl_signal_safe_logfile::write(), write failed.", KESL_SOFTFAIL,
                        KESL_MOD_SIGSAFE_LOGFILE);
  }
  return false;
}

bool kesl_signal_safe_logfile::write(const char* text) {
  if (!text) text = "(null)";
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  if (fd_ < 0) {
    if (!take_standard(STDOUT_FILENO)) return false;
    if (announce_) write("(warning - auto open of stdout for logging)\n");
  }
  // Example with the limit of 25: the call entering at depth 24 raises depth_ to 25, sends the
  // notice and still writes. Any call nested under it reaches 26 and is dropped.
  int before = depth_++;
  if (before == recursion_limit - 1) {
    library_code_notify("Error in kesl_signal_safe_logfile::write(), recursion limiter triggered.",
                        KESL_SOFTFAIL, KESL_MOD_SIGSAFE_LOGFILE);
  }
  if (depth_ > recursion_limit) {
    --depth_;
    return false;
  }
  // The limiter's notice runs nested calls, which may have switched or closed
  // the file; write only while a handle is held.
  bool ok = fd_ >= 0 && raw_write(text);
  --depth_;
  return ok;
}

bool kesl_signal_safe_logfile::open_file(const char* file_name, kesl_log_open_mode mode) {
  if (!file_name) {
    library_code_notify("Error in kesl_signal_safe_logfile::open(), NULL filename.", KESL_SANITY,
                        KESL_MOD_SIGSAFE_LOGFILE);
    return false;
  }
  const int how = mode == kesl_log_open_mode::append ? O_APPEND : O_TRUNC;
  int fd = ::open(file_name, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | how, 0600);
  if (fd < 0) return false;
  fd_ = fd;
  stdout_ = false;
  return true;
}

bool kesl_signal_safe_logfile::open(const char* file_name, kesl_log_open_mode mode) {
  return switch_to(file_name, file_name ? -1 : STDOUT_FILENO, mode);
}

bool kesl_signal_safe_logfile::open_standard_error() {
  return switch_to(nullptr, STDERR_FILENO, kesl_log_open_mode::append);
}

bool kesl_signal_safe_logfile::switch_to(const char* file_name, int standard_fd, kesl_log_open_mode mode) {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  bool had_file = fd_ >= 0;
  bool had_stdout = had_file && stdout_;
  // The old name is needed for the announcement in the new file.
  char old_name[max_name_length + 1];
  copy_name(old_name, name_, sizeof old_name);

  if (had_file) {
    if (announce_) {
      write("(warning - opening new logfile '");
      write(file_name ? file_name : "(null)");
      write("', automatically closing this one)\n");
    }
    release_handle();
  }

  // On failure fd_ is already -1 from release_handle, so the next write() falls back to standard
  // output.
  bool opened = standard_fd < 0 ? open_file(file_name, mode) : take_standard(standard_fd);
  if (!opened) return false;

  if (had_file && announce_) {
    if (had_stdout) {
      write("(warning - output redirected from previously opened stdout)\n");
    } else {
      write("(warning - output redirected from previous logfile '");
      write(old_name);
      write("')\n");
    }
  }
  // The stored name changes only after a successful open; a standard stream leaves it empty.
  if (file_name)
    copy_name(name_, file_name, sizeof name_);
  else
    name_[0] = 0;
  return true;
}

bool kesl_signal_safe_logfile::close() {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  bool was_open = fd_ >= 0;
  release_handle();
  name_[0] = 0;
  return was_open;
}
