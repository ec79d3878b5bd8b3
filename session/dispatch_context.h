#pragma once
// What every handler of server messages works with: the window it drives,
// the configuration it reads and changes, and the current output target.

class kesl_session_owner;
class TesselConfig;
class kesl_client_system_config;
class kesl_output_target;

struct kesl_session_context {
  kesl_session_owner& owner;
  TesselConfig& config;
  kesl_client_system_config& system;
  kesl_output_target& target;
};
