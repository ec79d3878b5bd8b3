#pragma once
// A dispatch wired to a recording window and a configuration of its own (no
// configuration directory unless the test sets one up).

#include <string>
#include <vector>

#include "config/system_config.h"
#include "config/tessel_config.h"
#include "session/dispatch.h"
#include "session/recording_session_owner.h"

struct session_fixture {
  kesl_client_system_config system;
  TesselConfig config{system};
  recording_session_owner owner;
  kesl_session_dispatch dispatch{owner, config, system};

  // The window's calls followed by the main display's, each prefixed "main: ".
  std::vector<std::string> everything() const {
    std::vector<std::string> all = owner.calls;
    for (const std::string& c : owner.main.calls) all.push_back("main: " + c);
    return all;
  }
};
