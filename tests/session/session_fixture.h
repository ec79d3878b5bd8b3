#pragma once
// A dispatch wired to recording ports and a configuration of its own (no
// configuration directory unless the test sets one up).

#include <string>
#include <vector>

#include "config/system_config.h"
#include "config/tessel_config.h"
#include "session/dispatch.h"
#include "session/recording_ports.h"

struct session_fixture {
  kesl_client_system_config system;
  TesselConfig config{system};
  recording_ports ports;
  kesl_session_dispatch dispatch{ports.ports(), config, system};

  int state() const { return kesl_state_number(dispatch.state()); }

  // The ports' calls, then the main display's, each prefixed "main: ", then
  // "state N" when the session left its first state.
  std::vector<std::string> everything() const {
    std::vector<std::string> all = ports.log;
    for (const std::string& c : ports.displays.main.calls) all.push_back("main: " + c);
    if (dispatch.state() != kesl_session_state::not_logged_in) all.push_back("state " + std::to_string(state()));
    return all;
  }
};
