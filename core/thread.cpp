/*
 * Starts a detached std::thread that sets its own name and then calls function(argument). A
 * failure to create the thread arrives as std::system_error, and it becomes a notification and a
 * false result.
 */
#include "core/thread.h"

#include <pthread.h>

#include <string>
#include <system_error>
#include <thread>

#include "core/log.h"
#include "core/string_buffer.h"

namespace {

constexpr std::size_t max_thread_name = 15;

}  // namespace

bool kesl_start_thread(const char* label, void (*function)(void*), void* argument) {
  if (!function) {
    library_code_notify("Error in kesl_start_thread(), NULL function.", KESL_SANITY, KESL_MOD_THREADS);
    return false;
  }
  std::string name = label ? label : "";
  // Names longer than 15 characters are cut, since pthread_setname_np on Linux refuses longer
  // names.
  if (name.size() > max_thread_name) name.resize(max_thread_name);
  try {
    // The name is captured by value, so the caller's label may go away once this returns.
    std::thread worker([name, function, argument] {
      if (!name.empty()) pthread_setname_np(pthread_self(), name.c_str());
      function(argument);
    });
    worker.detach();
  } catch (const std::system_error&) {
    string_buffer message(400);
    message.append("Error in kesl_start_thread(), could not start thread '").append(label).append("'.");
    library_code_notify(message.c_str(), KESL_SOFTFAIL, KESL_MOD_THREADS);
    return false;
  }
  return true;
}
