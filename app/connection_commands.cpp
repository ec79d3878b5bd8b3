/*
 * Null-safe wrappers over the connection interface: a send first checks that a connection exists
 * and is connected, and logs at level 1 and returns false otherwise.
 */
#include "app/connection_commands.h"

#include "core/log.h"

bool kesl_is_connected(const kesl_connection_commands* connection) { return connection && connection->connected(); }

bool kesl_send_command(kesl_connection_commands* connection, const char* text) {
  if (!kesl_is_connected(connection)) {
    kesl_log_at(1, "Error in send_command(), no connection available?\n");
    return false;
  }
  // A null text goes out as an empty command instead of being passed on.
  return connection->send_command(text ? text : "");
}
