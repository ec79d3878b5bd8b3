/*
 * Default tagged-data handler: no tag is handled, so each call only logs the tag at level 2, a
 * null tag as "(null)".
 */
#include "app/command_host.h"

#include "core/log.h"

void kesl_command_host::process_tagged_data(const char* tag, const char* data) {
  (void)data;
  kesl_log_at(2, "Warning in kesl_mw::process_tagged_data(), no handler for tag '%s'.\n", tag ? tag : "(null)");
}
