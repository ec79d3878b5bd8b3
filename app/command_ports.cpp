/*
 * Points every slot of a new kesl_command_ports at a shared do-nothing port defined here, so a
 * caller only replaces the slots it implements.
 */
#include "app/command_ports.h"

#include "core/log.h"

namespace {

// Stateless, so one of each serves every command processor.
kesl_main_display_port no_display;
kesl_input_line_port no_input;
kesl_command_window_port no_window;
kesl_channel_view_port no_channels;
kesl_automap_view_port no_automap;
kesl_popups_port no_popups;
kesl_reading_port no_reading;

}  // namespace

// Drops the data and logs the tag at level 2, a null tag as "(null)".
void kesl_command_window_port::process_tagged_data(const char* tag, const char* data) {
  (void)data;
  kesl_log_at(2, "Warning in kesl_mw::process_tagged_data(), no handler for tag '%s'.\n", tag ? tag : "(null)");
}

kesl_command_ports::kesl_command_ports()
    : display(&no_display),
      input(&no_input),
      window(&no_window),
      channels(&no_channels),
      automap(&no_automap),
      popups(&no_popups),
      reading(&no_reading) {}
