#pragma once
// Directory creation and checks, file status, the exclusive lock file and thin
// wrappers of the current-directory and unlink system calls. Paths use "/";
// a "\" is accepted as a separator as well.

#include <cstdint>

class string_buffer;

// Creates every directory of the path that is followed by a separator (a last
// component without one is left alone). Returns 1, or 0 with the failing
// directory appended to `message` (which may be null).
int kesl_recursive_mkdir(const char* path, int mode, string_buffer* message);

// Creates the directory and proves it writable by creating and removing a
// probe file in it. Returns 1, or 0 with what failed appended to `message`.
int kesl_create_and_check_writeable_directory(const char* path, int mode, string_buffer* message);

struct kesl_file_info {
  bool is_directory = false;
  bool is_regular_file = false;
  int64_t size = 0;
  int64_t modified = 0;  // seconds since the epoch
  int64_t created = 0;   // birth time where the file system records it, else the status change time
};

// 0 when the name does not exist; otherwise fills `info` and returns 1.
int kesl_filename_get_file_info(const char* name, kesl_file_info* info);

// Creates (or truncates) the file for reading and writing and locks its first
// 256 bytes for this open file only. Returns the descriptor, or -1 when the file
// cannot be created or another holder has it locked.
int kesl_lock_file_create(const char* path);
// Unlocks and closes a descriptor from kesl_lock_file_create (ignores -1).
void kesl_lock_file_release(int fd);

// The current directory appended to `out`; returns 1 or 0.
int kesl_get_current_directory(string_buffer* out);
int kesl_change_directory(const char* path);
int kesl_unlink(const char* path);
