/*
 * Gives every slot of kesl_session_ports a shared do-nothing instance of its base port. A window
 * that fills no slot still leaves each pointer non-null, so the session calls ports without null
 * checks.
 */
#include "session/session_ports.h"

namespace {

// Stateless, so one of each serves every session.
kesl_text_displays_port no_displays;
kesl_input_line_port no_input;
kesl_window_effects_port no_window;
kesl_status_view_port no_status;
kesl_automap_view_port no_automap;
kesl_popups_port no_popups;
kesl_buttons_port no_buttons;
kesl_channel_view_port no_channels;
kesl_group_view_port no_group;
kesl_audio_port no_audio;
kesl_announcements_port no_announcements;

}  // namespace

// Every slot starts pointing at its default port; a window replaces only the slots of the features
// it has.
kesl_session_ports::kesl_session_ports()
    : displays(&no_displays),
      input(&no_input),
      window(&no_window),
      status(&no_status),
      automap(&no_automap),
      popups(&no_popups),
      buttons(&no_buttons),
      channels(&no_channels),
      group(&no_group),
      audio(&no_audio),
      announcements(&no_announcements) {}
