#pragma once
// A control channel for end-to-end tests of the real client executable.
//
// OFF unless the environment variable VELLMOOR_TEST_CONTROL names an existing
// named pipe (FIFO) when the main window first ticks; nothing else switches it
// on, and it never listens on the network. Only whoever starts the process
// (and so sets its environment) can use it. With the variable unset each
// poll is a single flag test.
//
// The main window polls it once per tick. Lines written into the pipe, one
// command each:
//   type <text>   puts <text> into the input line and submits it, as typing
//                 it and pressing Enter would (histories, hidden input and
//                 the client's own commands all apply)
//   dump <path>   writes the window's state and the main display's text to
//                 <path> (written beside it, then renamed, so a reader never
//                 sees half a file):
//                     session_state <n>
//                     title <window title>
//                     hidden_input <0|1>
//                     audio_output <0|1>         (the output stream runs)
//                     sounds_queued <n>          (sound effects handed to the mixer)
//                     music_channel <name> <file>  (one line per channel; file
//                                                 "-" when it plays nothing)
//                     window <shown 0|1> <x> <y> <width> <height> <name>
//                         one per embedded window (status display, status
//                         bar, sky bar, group display, ...), its rectangle
//                         in its parent's client coordinates
//                     group_members <n>
//                     status_enemy <percent> <name>   (the status display's opponent)
//                     status_icons <five 0|1>         (the status bar's icons)
//                     channel_window, tab, tab_line, placeholder
//                         the channel window's tabs, their state and text
//                         (app/wx/test_control_channels.h)
//                     text
//                     <every line of the main display>
//   seconds <n>   runs the sockets' once-a-second step <n> more times now
//                 (1 to 600), so keepalives and transaction time-outs that
//                 count those steps come due without waiting for the clock
//   shot <window name> <path>
//                 renders that embedded window (by its name, e.g. "main
//                 status bar") and writes its back buffer to <path> as a
//                 binary PPM (P6), written beside it and renamed
//   click <kind> <name>
//                 a left press and release on a named part of a feature;
//                 kinds: "tab" (a channel tab by its name)
//   click <window name> <x> <y>
//   move <window name> <x> <y>
//                 a left button press and release, or a pointer motion, at
//                 (x, y) of that window, sent through ProcessWindowEvent
//   quit          the orderly exit, as the window's close request takes it
//   menu, close, press, and the dump's dialog and checked lines:
//                 app/wx/test_control_menus.h
//   click for the game buttons and popups, and their dump lines:
//                 test_control_buttons.h
//   savelog:      test_control_log_save.h
//   key, and the dump's find and review lines: test_control_reading.h
// Unknown lines and lines longer than the limit are logged and ignored.

#include <string>

class kesl_mw;

// One tick's worth of commands from the control pipe, if it is switched on.
void kesl_test_control_poll(kesl_mw& window);

// The dump format above, for the window as it is now.
std::string kesl_test_control_dump_text(kesl_mw& window);

// How the dump writes a switch: "1" or "0".
inline std::string kesl_test_control_flag(bool on) { return on ? "1" : "0"; }
