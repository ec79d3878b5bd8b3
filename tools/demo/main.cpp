// vellmoor-demo: a small game world for the client to connect to.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/log.h"
#include "tools/demo/demo_options.h"
#include "tools/demo/demo_server.h"
#include "tools/demo/demo_soundpack_server.h"

namespace {

// Written only by request_stop and read by the main loop. A volatile sig_atomic_t is the type a
// signal handler may safely write.
volatile sig_atomic_t stop_requested = 0;

void request_stop(int) { stop_requested = 1; }

// One handler covers both SIGINT and SIGTERM. sa_flags stays zero from the {} initialiser, so
// SA_RESTART is not set and an interrupted blocking call fails with EINTR instead of restarting.
bool install_stop_handlers() {
  struct sigaction action {};
  action.sa_handler = request_stop;
  sigemptyset(&action.sa_mask);
  return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  kesl_demo_settings settings;
  std::string error;
  // Exit codes: 0 after help or a normal stop, 2 for bad arguments, 1 when startup fails.
  switch (kesl_demo_parse_arguments(arguments, &settings, &error)) {
    case demo_parse_help: std::fputs(kesl_demo_usage(), stdout); return 0;
    case demo_parse_error:
      std::fprintf(stderr, "vellmoor-demo: %s\n%s", error.c_str(), kesl_demo_usage());
      return 2;
    default: break;
  }
  // Diagnostics never mix into standard output, whose first line scripts read.
  const char* log_file = settings.log_file.empty() ? "standard error" : settings.log_file.c_str();
  // Either way of opening the log is checked, and a failure exits before any socket is opened or
  // any handler is installed.
  if (settings.log_file.empty() ? !kesl_log_open_standard_error() : !kesl_log_open(log_file)) {
    std::fprintf(stderr, "vellmoor-demo: cannot open the log file %s\n", log_file);
    return 1;
  }
  if (!install_stop_handlers()) {
    std::fprintf(stderr, "vellmoor-demo: cannot install the signal handlers\n");
    return 1;
  }

  kesl_demo_server server;
  if (!server.start(settings, &error)) {
    std::fprintf(stderr, "vellmoor-demo: %s\n", error.c_str());
    return 1;
  }
  std::printf("listening on %s:%d\n", settings.address.c_str(), server.port());
  kesl_demo_soundpack_server soundpack;
  // A negative http_port leaves the sound pack server unstarted, but the loop still calls its
  // run_pass on each pass.
  if (settings.http_port >= 0) {
    const std::string pack = settings.soundpack_dir.empty() ? VELLMOOR_DEMO_SOUNDPACK_DIR : settings.soundpack_dir;
    if (!soundpack.start(pack, settings.address, settings.http_port, &error)) {
      std::fprintf(stderr, "vellmoor-demo: %s\n", error.c_str());
      return 1;
    }
    if (!settings.stall_soundpack_file.empty()) soundpack.stall_file(settings.stall_soundpack_file);
    std::printf("sound pack on http://%s:%d/soundpack/\n", settings.address.c_str(), soundpack.port());
  }
  // Standard output to a pipe is fully buffered, so without this flush a reading script would not
  // see the listening lines until exit.
  std::fflush(stdout);

  // Only a signal ends the loop. Each pass gives both servers a turn before any pause.
  while (!stop_requested) {
    server.run_pass();
    soundpack.run_pass();
    // Idle passes pause briefly; a running flood goes flat out.
    if (!server.busy()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The result of stop changes only the message; the exit code stays 0.
  bool clean = server.stop();
  std::printf("stopped%s\n", clean ? "" : " (some connections did not close in time)");
  std::fflush(stdout);
  kesl_log_close();
  return 0;
}
