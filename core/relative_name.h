#pragma once
// Names that other parties choose (the server's sound and music names, the
// sound pack manifest) become paths below a root we choose. A name is only
// accepted as a plain relative path: components separated by "/", none of them
// empty, "." or "..", and no "\", ":" or control byte anywhere. Such a name can
// never step out of the root it is appended to.

#include <cstddef>

class string_buffer;

bool kesl_relative_name_is_safe(const char* name);
bool kesl_relative_name_is_safe(const char* name, std::size_t length);

// out = root + middle + name + suffix, for a name accepted by the check above.
// False, with `out` cleared, for a refused name or when the path would not fit
// into `out` whole (a cut path could name another file).
bool kesl_build_confined_path(string_buffer& out, const char* root, const char* middle, const char* name,
                              const char* suffix);

// Opens an existing regular file for reading without ever blocking on a FIFO or
// device: the type is checked on the opened descriptor, so the file cannot be
// swapped in between. Returns the descriptor (close-on-exec), or -1.
int kesl_open_regular_file(const char* path);
