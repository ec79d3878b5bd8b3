// A speech service for the flood benchmark: it answers the service's line
// protocol on a Unix socket of its own, as the e2e tests' scripted server
// does, so the client speaks a flood for real without a sound card or the
// desktop's own service. Prints "speech service on ADDRESS" (the value for
// SPEECHD_ADDRESS) and, when stopped with SIGTERM or SIGINT, what it was
// given: texts spoken, cancels, and the skip counts among the texts.

#include <signal.h>

#include <cstdio>
#include <string>

#include "tests/speech/scripted_speech_server.h"

int main() {
  // Blocked before the server's thread starts, so only sigwait sees them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  scripted_speech_server server;
  if (!server.listening()) {
    std::fprintf(stderr, "speech sink: cannot listen\n");
    return 1;
  }
  std::printf("speech service on %s\n", server.address().c_str());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stop, &signal);

  const std::vector<std::string> spoken = server.spoken();
  size_t cancels = 0;
  for (const std::string& command : server.commands())
    if (command.rfind("CANCEL", 0) == 0) ++cancels;
  size_t skip_notices = 0;
  size_t skipped = 0;
  for (const std::string& text : spoken) {
    unsigned long count = 0;
    char rest[32] = "";
    if (std::sscanf(text.c_str(), "%lu line%31[^\n]", &count, rest) == 2 &&
        (std::string(rest) == " skipped." || std::string(rest) == "s skipped.")) {
      ++skip_notices;
      skipped += count;
    }
  }
  std::printf("speech: %zu connections, %zu texts spoken, %zu cancels, %zu skip counts spoken (%zu lines skipped)\n",
              static_cast<size_t>(server.connections()), spoken.size(), cancels, skip_notices, skipped);
  if (!spoken.empty()) std::printf("speech: last text spoken: %s\n", spoken.back().c_str());
  return 0;
}
