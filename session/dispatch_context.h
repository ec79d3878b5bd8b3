#pragma once
// What every handler of server messages works with: the ports of the window
// it drives, the session state and status values it keeps up to date, the
// configuration it reads and changes, and the current output target.

#include "session/session_ports.h"
#include "session/session_state.h"

class TesselConfig;
class kesl_client_system_config;
class kesl_output_target;

struct kesl_session_context {
  const kesl_session_ports& ports;
  kesl_session_state& state;
  kesl_status_values& values;
  TesselConfig& config;
  kesl_client_system_config& system;
  kesl_output_target& target;
};
