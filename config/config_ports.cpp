/*
 * Each slot of a newly built kesl_config_ports points at one of these file-level do-nothing ports,
 * which last for the whole program.
 */
#include "config/config_ports.h"

namespace {

// Stateless, so one of each serves every configuration manager.
kesl_menu_marks_port no_menus;
kesl_config_window_port no_window;
kesl_input_options_port no_input;
kesl_text_options_port no_text;
kesl_fonts_themes_port no_fonts;
kesl_config_automap_port no_automap;
kesl_config_audio_port no_audio;

}  // namespace

kesl_config_ports::kesl_config_ports()
    : menus(&no_menus),
      window(&no_window),
      input(&no_input),
      text(&no_text),
      fonts(&no_fonts),
      automap(&no_automap),
      audio(&no_audio) {}
