/*
 * Builds the version report from the client's fixed version and protocol texts plus the given
 * installation identifier, and queues it on the version service of an RPC channel.
 */
#include "session/version_report.h"

#include "kesl_rpc/channel_interface.h"

void kesl_fill_version_info(const char* uuid, kesl_client_rpc::version_info* report) {
  report->set_client_version(kesl_client_version_text);
  report->set_client_uuid(uuid ? uuid : "");
  report->set_client_protocol(kesl_client_protocol_text);
}

int kesl_send_version_info(kesl_rpc_channel_interface* services, const char* uuid) {
  // Without a channel nothing is sent and 0 is returned.
  if (!services) return 0;
  kesl_client_rpc::version_info report;
  kesl_fill_version_info(uuid, &report);
  return services->tx_send_packet(kesl_version_info_service, report);
}
