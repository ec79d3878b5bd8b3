#pragma once
// Every background thread of the client starts here: detached, named after
// its label (cut to the 15 characters the system keeps) for debuggers and logs.

// Runs function(argument) on a new detached thread. Returns true when the
// thread was started; false (and a notification) when it could not be.
bool kesl_start_thread(const char* label, void (*function)(void*), void* argument);
