/*
 * Wraps POSIX file calls: building a directory path one component at a time, testing that a
 * directory is writable by creating and removing a probe file, reading file status through statx,
 * and holding an advisory lock through a file descriptor. Failures return 0, or -1 for the lock.
 * Where a string_buffer is given, the path that failed is appended to it.
 */
#include "core/files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "core/log.h"
#include "core/random.h"
#include "core/string_buffer.h"

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

void note(string_buffer* message, const char* text) {
  if (message) message->append(text);
}

// The part of the path that is kept as it stands and never created: the root,
// a network share "//server/" or a drive "X:" (with "/" when one follows).
// Returns false for a share prefix without its closing separator.
bool split_prefix(const char* path, std::string& prefix, const char*& rest) {
  // "//srv/a/b" gives prefix "//srv/" and rest "a/b"; "C:\x" gives "C:/" and "x"; "a/b" gives an
  // empty prefix.
  const char* p = path;
  if (is_separator(p[0]) && is_separator(p[1])) {
    p += 2;
    prefix = "//";
    while (*p && !is_separator(*p)) prefix += *p++;
    if (!*p) return false;
    prefix += '/';
    rest = p + 1;
    return true;
  }
  if (is_separator(p[0])) {
    prefix = "/";
    rest = p + 1;
    return true;
  }
  if (((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':') {
    prefix.assign(p, 2);
    p += 2;
    if (is_separator(*p)) {
      prefix += '/';
      ++p;
    }
    rest = p;
    return true;
  }
  prefix.clear();
  rest = p;
  return true;
}

}  // namespace

// A component is created only when a separator ends it, so "a/b/c" creates a and a/b but not c. A
// directory that already exists counts as success, so repeated calls pass.
int kesl_recursive_mkdir(const char* path, int mode, string_buffer* message) {
  if (!path) {
    library_code_notify("Error in kesl_recursive_mkdir(), NULL path.", KESL_SOFTFAIL, KESL_MOD_CORE);
    return 0;
  }
  std::string built;
  const char* rest = nullptr;
  if (!split_prefix(path, built, rest)) {
    note(message, path);
    return 0;
  }
  std::string component;
  for (const char* p = rest; *p; ++p) {
    if (!is_separator(*p)) {
      component += *p;
      continue;
    }
    if (component.empty()) continue;  // doubled separators add nothing
    built += component;
    component.clear();
    if (::mkdir(built.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
      note(message, built.c_str());
      return 0;
    }
    built += '/';
  }
  return 1;
}

// Adds a trailing separator so the last component is created too. An empty path skips creation and
// probes the current directory. Writability is shown by creating, closing and deleting a file with
// a random name.
int kesl_create_and_check_writeable_directory(const char* path, int /*mode*/, string_buffer* message) {
  if (!path) {
    library_code_notify("Error in kesl_create_and_check_writeable_directory(), NULL path.", KESL_SOFTFAIL,
                        KESL_MOD_CORE);
    return 0;
  }
  std::string directory = path;
  if (!directory.empty()) {
    if (!is_separator(directory.back())) directory += '/';
    if (!kesl_recursive_mkdir(directory.c_str(), 0700, message)) return 0;
  }
  char random_part[7];
  Random::text(random_part, 6);
  std::string probe = directory + "xx" + random_part + ".qqq";
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    note(message, probe.c_str());
    return 0;
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return 1;
}

int kesl_filename_get_file_info(const char* name, kesl_file_info* info) {
  if (!info) {
    library_code_notify("Error in kesl_filename_get_file_info(), NULL dest.", KESL_SANITY, KESL_MOD_CORE);
    return 0;
  }
  if (!name) return 0;
  struct statx status {};
  if (::statx(AT_FDCWD, name, 0, STATX_BASIC_STATS | STATX_BTIME, &status) != 0) return 0;
  info->is_directory = S_ISDIR(status.stx_mode);
  info->is_regular_file = S_ISREG(status.stx_mode);
  info->size = static_cast<int64_t>(status.stx_size);
  info->modified = status.stx_mtime.tv_sec;
  // Birth time is used only when the file system reports it; otherwise the status-change time is
  // reported as created.
  info->created = (status.stx_mask & STATX_BTIME) ? status.stx_btime.tv_sec : status.stx_ctime.tv_sec;
  return 1;
}

// Opens or creates the file and takes a non-blocking write lock on its first 256 bytes, so a lock
// held elsewhere fails at once with -1. flock is used where the kernel rejects
// open-file-description locks. The returned descriptor must stay open for the lock to last.
int kesl_lock_file_create(const char* path) {
  if (!path) return -1;
  int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct flock region {};
  region.l_type = F_WRLCK;
  region.l_whence = SEEK_SET;
  region.l_start = 0;
  region.l_len = 256;
  int locked = ::fcntl(fd, F_OFD_SETLK, &region);
  if (locked != 0 && errno == EINVAL) locked = ::flock(fd, LOCK_EX | LOCK_NB);  // no OFD locks here
  if (locked != 0) {
    ::close(fd);
    return -1;
  }
  // Emptied only once it is ours, so a holder's file is never touched.
  if (::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void kesl_lock_file_release(int fd) {
  if (fd < 0) return;
  struct flock region {};
  region.l_type = F_UNLCK;
  region.l_whence = SEEK_SET;
  region.l_start = 0;
  region.l_len = 256;
  // Uses flock when the OFD unlock fails, matching the choice made when the lock was taken;
  // closing the descriptor then ends the lock.
  if (::fcntl(fd, F_OFD_SETLK, &region) != 0) ::flock(fd, LOCK_UN);
  ::close(fd);
}

// Returns 0 when getcwd fails, for example when the path is longer than PATH_MAX. A null out still
// reports success or failure.
int kesl_get_current_directory(string_buffer* out) {
  char path[PATH_MAX];
  if (!::getcwd(path, sizeof path)) return 0;
  if (out) out->append(path);
  return 1;
}

int kesl_change_directory(const char* path) { return path && ::chdir(path) == 0 ? 1 : 0; }

int kesl_unlink(const char* path) { return path && ::unlink(path) == 0 ? 1 : 0; }
