/*
 * Writes to a temporary file and renames it over the target: open creates the temporary file
 * beside the target, write pushes bytes through a replaceable write function, and commit flushes,
 * closes and renames. Calls must come as open, writes, then commit. After any failure, failed_
 * stays set, later writes do nothing, and commit throws the temporary file away, so a caller can
 * check only commit's result. The write function is shared by every instance and guarded by one
 * mutex.
 */
#include "core/atomic_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

std::mutex write_function_lock;
kesl_atomic_file::write_function& installed_write_function() {
  static kesl_atomic_file::write_function fn;
  return fn;
}

long system_write(int fd, const void* data, std::size_t count) {
  // The function is copied under the lock and called outside it, so a slow replacement never holds
  // the mutex and a concurrent set_write_function cannot change it mid-call.
  kesl_atomic_file::write_function replacement;
  {
    std::lock_guard<std::mutex> guard(write_function_lock);
    replacement = installed_write_function();
  }
  if (replacement) return replacement(fd, data, count);
  return static_cast<long>(::write(fd, data, count));
}

std::string describe(const char* what, const std::string& path, int error_number) {
  return std::string(what) + " '" + path + "': " + std::strerror(error_number);
}

// For example, "a/b.txt" gives "a", "/x" gives "/", and a bare "x" gives ".".
std::string directory_of(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

void kesl_atomic_file::set_write_function(write_function fn) {
  std::lock_guard<std::mutex> guard(write_function_lock);
  installed_write_function() = std::move(fn);
}

kesl_atomic_file::kesl_atomic_file(std::string target_path, int mode)
    : target_(std::move(target_path)), mode_(mode) {}

kesl_atomic_file::~kesl_atomic_file() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

bool kesl_atomic_file::open() {
  // A second open while a temporary file exists is refused and marks the file failed, so its
  // commit will not rename anything.
  if (fd_ >= 0 || !temp_.empty()) {
    error_ = "'" + target_ + "' is already open for writing";
    failed_ = true;
    return false;
  }
  if (target_.empty()) {
    error_ = "no file name given";
    failed_ = true;
    return false;
  }
  // A unique name beside the target, so the final rename stays on one file
  // system. The name is short and fixed rather than derived from the target,
  // so a target whose own name is near the 255-byte limit still gets one.
  std::string pattern = directory_of(target_) + "/.kesl-tmp.XXXXXX";
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    error_ = describe("cannot create temporary file for", target_, errno);
    failed_ = true;
    return false;
  }
  fd_ = fd;
  temp_ = pattern;
  // fd_ and temp_ are already set here, so after a failure commit or the destructor still removes
  // the temporary file.
  if (::fchmod(fd_, static_cast<mode_t>(mode_)) != 0) {
    error_ = describe("cannot set permissions of", temp_, errno);
    failed_ = true;
    return false;
  }
  failed_ = false;
  error_.clear();
  return true;
}

bool kesl_atomic_file::write(const void* data, std::size_t count) {
  if (failed_) return false;
  if (fd_ < 0) {
    error_ = "'" + target_ + "' was not opened for writing";
    failed_ = true;
    return false;
  }
  const char* bytes = static_cast<const char*>(data);
  while (count > 0) {
    long written = system_write(fd_, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    // A write that returns 0 sets no errno, so it is reported as ENOSPC.
    if (written <= 0) {
      int error_number = written < 0 ? errno : ENOSPC;
      error_ = describe("cannot write", temp_, error_number);
      failed_ = true;
      return false;
    }
    // Partial writes are normal, and the loop continues with the rest.
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

bool kesl_atomic_file::write(const char* text) {
  // A null text writes the six bytes "(null)" rather than failing.
  if (!text) return write("(null)", 6);
  return write(text, std::strlen(text));
}

bool kesl_atomic_file::commit() {
  if (fd_ < 0) {
    // An earlier error message is kept rather than overwritten.
    if (!failed_) error_ = "'" + target_ + "' was not opened for writing";
    failed_ = true;
  }
  // On this path the target is never touched: the old file stays as it was.
  if (failed_) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    return false;
  }
  bool ok = true;
  if (::fsync(fd_) != 0) {
    error_ = describe("cannot flush", temp_, errno);
    ok = false;
  }
  // A close error is recorded only when fsync succeeded, so the first cause is the one reported.
  if (::close(fd_) != 0 && ok) {
    error_ = describe("cannot close", temp_, errno);
    ok = false;
  }
  fd_ = -1;
  if (ok && ::rename(temp_.c_str(), target_.c_str()) != 0) {
    error_ = describe("cannot replace", target_, errno);
    ok = false;
  }
  // The temporary file is removed whether the flush, the close or the rename failed.
  if (!ok) {
    ::unlink(temp_.c_str());
    temp_.clear();
    failed_ = true;
    return false;
  }
  temp_.clear();
  // Make the rename itself durable; a failure here no longer risks the data.
  int dir = ::open(directory_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}
