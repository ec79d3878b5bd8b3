#pragma once
// The client's start-up, run by the application object's OnInit: one function
// per step, in the order they run. A step that cannot be survived ends the
// process with status 1. Steps whose subsystem is not built in yet are named
// hooks that do nothing so far.

#include "app/gl_config_probe.h"

void kesl_run_startup_sequence(int argc, char** argv);

// The steps, in order.
void startup_enter_config_directory();
void startup_open_debug_log();
void startup_load_system_config();
void startup_log_boot_start();
void startup_init_tls();
void startup_register_png_decoder();
void startup_probe_opengl();
void startup_decode_builtin_images();
void startup_select_character_config();
void startup_read_command_line(int argc, char** argv);
void startup_delete_bootname();
void startup_server_main_startup();
void startup_apply_color_themes();
void startup_build_main_window();

// The TLS library's initialisation, shared by the TLS step and the main-loop start.
bool startup_tls_library_ready();

// The OpenGL attribute list the probe preferred (all zero when none worked).
const kesl_gl_attribute_list& kesl_preferred_gl_attributes();
