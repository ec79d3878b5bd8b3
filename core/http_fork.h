#pragma once
// Opens a web address in the user's default browser by starting "xdg-open"
// with the address as its one argument; no shell ever sees it.

#include <functional>
#include <sys/types.h>

// Returns 1 when the browser was started; 0 for a null address, an address
// that is not http://, https:// or ftp:// (one without "://" counts as http://),
// or a failed start, so the caller can tell the player.
int kesl_http_fork(const char* address);

// Test seam: replaces the process spawner. It receives the program name and
// its null-terminated argument list and returns the child's id, or -1.
// Empty restores posix_spawnp.
using kesl_spawn_function = std::function<pid_t(const char* program, char* const argv[])>;
void kesl_set_spawn_function(kesl_spawn_function spawner);
