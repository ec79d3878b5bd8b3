#pragma once
// The report the client sends once its connection is authenticated: which
// client this is, which installation, and which game protocol it speaks.

#include "kesl_rpc/proto/kesl_client_rpc.pb.h"

class kesl_rpc_channel_interface;

inline constexpr const char* kesl_client_version_text = "1.102-w32-rc1";
inline constexpr const char* kesl_client_protocol_text = "tessel";
inline constexpr const char* kesl_version_info_service = "versioninfo";

// The report for the installation identifier `uuid` (null counts as empty).
void kesl_fill_version_info(const char* uuid, kesl_client_rpc::version_info* report);

// Queues the report as a packet on the "versioninfo" service; 1 when queued.
int kesl_send_version_info(kesl_rpc_channel_interface* services, const char* uuid);
