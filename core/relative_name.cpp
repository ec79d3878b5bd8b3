/*
 * Accepts an outside name only as a plain relative path, joins it below a caller's root only when
 * the whole result fits the buffer, and opens a file only after the open descriptor proves to be a
 * regular file. kesl_build_confined_path runs the name check before anything is appended, so a
 * refused name never reaches the buffer. The opener does not depend on the other two functions.
 */
#include "core/relative_name.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "core/string_buffer.h"

namespace {

// Control bytes below 0x20, DEL, backslash and colon are refused; bytes from 0x80 up pass, so
// UTF-8 names are kept.
bool byte_is_refused(unsigned char c) { return c < 0x20 || c == 0x7f || c == '\\' || c == ':'; }

}  // namespace

bool kesl_relative_name_is_safe(const char* name, std::size_t length) {
  if (!name || length == 0) return false;
  std::size_t start = 0;
  // The loop runs one step past the end so that i == length closes the last component like a '/'.
  // For "a/../b" the component at start 2 has size 2 and is "..", so the name fails there.
  for (std::size_t i = 0; i <= length; ++i) {
    if (i < length && name[i] != '/') {
      if (byte_is_refused(static_cast<unsigned char>(name[i]))) return false;
      continue;
    }
    const std::size_t size = i - start;
    if (size == 0) return false;  // leading "/", "//" or a trailing "/"
    if (name[start] == '.' && (size == 1 || (size == 2 && name[start + 1] == '.'))) return false;
    start = i + 1;
  }
  return true;
}

bool kesl_relative_name_is_safe(const char* name) {
  return name && kesl_relative_name_is_safe(name, std::strlen(name));
}

bool kesl_build_confined_path(string_buffer& out, const char* root, const char* middle, const char* name,
                              const char* suffix) {
  out.clear();
  if (!root || !middle || !suffix || !kesl_relative_name_is_safe(name)) return false;
  const std::size_t total = std::strlen(root) + std::strlen(middle) + std::strlen(name) + std::strlen(suffix);
  // The total is compared before anything is appended, because string_buffer would silently cut
  // the path. A total exactly equal to the capacity still fits.
  if (total > static_cast<std::size_t>(out.capacity())) return false;
  out.append(root).append(middle).append(name).append(suffix);
  return true;
}

int kesl_open_regular_file(const char* path) {
  if (!path) return -1;
  // O_NONBLOCK keeps open from waiting on a FIFO that has no writer. The file type is judged on
  // this descriptor, not on the path.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return -1;
  }
  // Regular files ignore O_NONBLOCK, but clear it so later readers see plain blocking reads.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}
