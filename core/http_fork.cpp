/*
 * Turns an address into the single argument of xdg-open and starts it through either the installed
 * spawner or posix_spawnp. A real child is waited for on a separate thread so the caller is never
 * blocked. The spawner is shared between threads, so it is set and read only under spawner_lock.
 */
#include "core/http_fork.h"

#include <errno.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <strings.h>

#include "core/log.h"
#include "core/string_buffer.h"
#include "core/thread.h"

extern char** environ;

namespace {

std::mutex spawner_lock;
kesl_spawn_function& installed_spawner() {
  static kesl_spawn_function spawner;
  return spawner;
}

pid_t system_spawn(const char* program, char* const argv[]) {
  pid_t child = -1;
  if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0) return -1;
  return child;
}

// The browser opener may outlive a tick by far, so a waiting thread collects it.
void reap_child(void* pid_value) {
  pid_t child = static_cast<pid_t>(reinterpret_cast<intptr_t>(pid_value));
  // Retries a wait cut short by a signal; any other failure ends the thread.
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

bool has_web_scheme(const std::string& address) {
  for (const char* scheme : {"http://", "https://", "ftp://"}) {
    if (strncasecmp(address.c_str(), scheme, std::char_traits<char>::length(scheme)) == 0) return true;
  }
  return false;
}

}  // namespace

void kesl_set_spawn_function(kesl_spawn_function spawner) {
  std::lock_guard<std::mutex> guard(spawner_lock);
  installed_spawner() = std::move(spawner);
}

int kesl_http_fork(const char* address) {
  {
    string_buffer message;
    message.set_quiet(true);
    message.append("kesl_http_fork() - '").append(address).append("'.");
    library_code_notify(message.c_str(), KESL_INFO, KESL_MOD_CORE);
  }
  if (!address) return 0;
  std::string target = address;
  if (target.find("://") == std::string::npos) target = "http://" + target;
  if (!has_web_scheme(target)) {
    string_buffer message;
    message.set_quiet(true);
    message.append("Warning in kesl_http_fork(), refused to open '").append(address).append("', not a web address.");
    library_code_notify(message.c_str(), KESL_SOFTFAIL, KESL_MOD_CORE);
    return 0;
  }
  char program[] = "xdg-open";
  char* argv[] = {program, target.data(), nullptr};
  kesl_spawn_function spawner;
  {
    std::lock_guard<std::mutex> guard(spawner_lock);
    // Copied under the lock so the spawn itself runs unlocked, and a concurrent replacement cannot
    // change the spawner mid-call.
    spawner = installed_spawner();
  }
  pid_t child = spawner ? spawner(program, argv) : system_spawn(program, argv);
  if (child <= 0) {
    library_code_notify("Error in kesl_http_fork(), could not start xdg-open.", KESL_SOFTFAIL, KESL_MOD_CORE);
    return 0;
  }
  // A child from an installed spawner is not waited for here; only a posix_spawnp child gets a
  // reaper thread.
  if (!spawner && !kesl_start_thread("browser reaper", reap_child,
                                     reinterpret_cast<void*>(static_cast<intptr_t>(child)))) {
    waitpid(child, nullptr, WNOHANG);  // never block the tick; a late exit stays a zombie until we end
  }
  return 1;
}
