#include "app/connection_commands.h"

#include "core/log.h"

namespace {
kesl_connection_commands* registered_connection = nullptr;
}

kesl_connection_commands* kesl_the_connection_commands() { return registered_connection; }

void kesl_set_connection_commands(kesl_connection_commands* connection) { registered_connection = connection; }

bool kesl_is_connected() { return registered_connection && registered_connection->connected(); }

bool kesl_send_command(const char* text) {
  if (!kesl_is_connected()) {
    kesl_log_at(1, "Error in send_command(), no connection available?\n");
    return false;
  }
  return registered_connection->send_command(text ? text : "");
}
