#include "session/connection_key.h"

#include "config/config_directory.h"
#include "core/log.h"
#include "kesl_rpc/builtin_keys.h"
#include "kesl_rpc/rk_keys.h"

const kesl_rk* kesl_game_connection_client_key() {
  // Only the GUI thread connects, so no lock is needed. Kept until exit:
  // sockets that live as long as the process refer to it.
  static kesl_rk* key = nullptr;
  if (key) return key;
  auto* loaded = new kesl_rk;
  if (!kesl_rpc_load_client_key(kesl_client_get_config_directory(), *loaded)) {
    delete loaded;
    kesl_log_at(1, "Error in kesl_game_connection_client_key(), unable to load the client key.\n");
    return nullptr;
  }
  key = loaded;
  return key;
}
