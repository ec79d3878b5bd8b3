#pragma once
// Tagged data found in the game text: map and group data, experience values,
// the diversion of text into popup windows, and button definitions. Tags are
// compared exactly; unknown tags are logged and skipped.

#include <cstddef>

#include "session/dispatch_context.h"

// `data` is NUL-terminated after `length` bytes.
void kesl_process_tagged_data(kesl_session_context& context, const char* tag, const char* data, std::size_t length);
