/*
 * Runs the client's start-up as a fixed chain of steps that kesl_run_startup_sequence calls in
 * order; several steps work on process-wide singletons (system config, character config, main
 * loop). A step that cannot go on ends the process through end_start_up with status 1, while a
 * missing system config only prints a line and continues. The OpenGL probe writes its choice into
 * a file-local list that kesl_preferred_gl_attributes hands out afterwards. The main window is
 * built and started last.
 */
#include "app/wx/startup_sequence.h"

#include <wx/glcanvas.h>
#include <wx/image.h>

#include <cstdio>
#include <cstdlib>

#include "app/command_line.h"
#include "app/main_loop.h"
#include "app/wx/builtin_images.h"
#include "app/wx/kesl_mw.h"
#include "config/character_config.h"
#include "config/config_directory.h"
#include "config/system_config.h"
#include "config/tessel_config.h"
#include "core/log.h"
#include "core/random.h"
#include "core/string_buffer.h"
#include "kesl_rpc/builtin_keys.h"
#include "kesl_rpc/socket_registry.h"
#include "kesl_rpc/ssl_init.h"
#include "widgets/themes.h"
#include "widgets/wx/font.h"
#include "widgets/wx/kesl_frame.h"

namespace {

// Filled by the OpenGL probe step and read through kesl_preferred_gl_attributes.
kesl_gl_attribute_list preferred_gl_attributes{};

[[noreturn]] void end_start_up() {
  // Passing null flushes every output stream, so printed reasons and buffered output are written
  // before the process ends.
  std::fflush(nullptr);
  std::exit(1);
}

}  // namespace

void kesl_run_startup_sequence(int argc, char** argv) {
  // The directory step comes first; the log and the system config are then opened by bare file
  // names.
  startup_enter_config_directory();
  startup_open_debug_log();
  startup_load_system_config();
  startup_log_boot_start();
  startup_init_tls();
  startup_register_png_decoder();
  startup_probe_opengl();
  startup_decode_builtin_images();
  startup_select_character_config();
  startup_read_command_line(argc, argv);
  startup_delete_bootname();
  startup_server_main_startup();
  startup_apply_color_themes();
  startup_build_main_window();
}

void startup_enter_config_directory() {
  string_buffer reason;
  if (!kesl_client_cd_to_config_directory("Vellmoor", reason)) {
    // The reason goes to standard output, since the log is not open yet.
    std::printf("Sorry, unable to set up or get access to the configuration/data directory.\n");
    std::printf("Reason:  %s\n", reason.c_str());
    end_start_up();
  }
  // keys/trust.pub and keys/client.key here replace the built-in key set.
  kesl_rpc_set_key_directory(kesl_client_get_config_directory());
}

void startup_open_debug_log() { kesl_log_open("tessel_log.txt"); }

void startup_load_system_config() {
  // A missing or unreadable system config is not fatal.
  if (!kesl_client_system_config::instance().load_system_config_file("vellmoor.cfg"))
    std::printf("Unable to load initial config.  Starting from scratch.\n");
}

void startup_log_boot_start() {
  kesl_log_at(2, "--------------------------- BOOT START --------------------------\n");
}

// init_ssl reports success only as 1; any other value counts as failure.
bool startup_tls_library_ready() { return init_ssl() == 1; }

void startup_init_tls() {
  if (startup_tls_library_ready()) return;
  kesl_log_at(1, "Boot failed, SSL startup is broken.\n");
  end_start_up();
}

void startup_register_png_decoder() {
  // The PNG handler is added only when none is registered yet, so no duplicate handler is added.
  if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) != nullptr) return;
  auto* handler = new wxPNGHandler;
  handler->SetName("PNG file");
  handler->SetExtension("png");
  handler->SetMimeType("image/png");
  wxImage::AddHandler(handler);
}

void startup_probe_opengl() {
  // The probe gets these attribute codes and asks wxGLCanvas whether the display supports each
  // candidate list, storing its pick in preferred_gl_attributes.
  const kesl_gl_attribute_codes codes{WX_GL_RGBA, WX_GL_DOUBLEBUFFER, WX_GL_SAMPLE_BUFFERS, WX_GL_SAMPLES,
                                      WX_GL_DEPTH_SIZE};
  autodetect_gl_config(
      codes, [](const int* attributes) { return wxGLCanvas::IsDisplaySupported(attributes); },
      &preferred_gl_attributes);
}

void startup_decode_builtin_images() {
  kesl_decode_builtin_images();
  const wxBitmap& logo = kesl_builtin_images().logo;
  // The application icon is set only when the logo decoded.
  if (logo.IsOk()) {
    wxIcon icon;
    icon.CopyFromBitmap(logo);
    kesl_frame::set_application_icon(icon);
  }
}

void startup_select_character_config() {
  // Records built from now on take the toolkit's fonts as their defaults.
  const kesl_font& text = kesl_text_font();
  const kesl_font& interface = kesl_interface_font();
  character_config::set_default_fonts(text.GetFaceName().utf8_str(), text.GetPointSize(),
                                      interface.GetFaceName().utf8_str(), interface.GetPointSize());
  // The defaults are set from the system config's current config.
  TesselConfig::instance().setup_default_config(kesl_client_system_config::instance().curr_config());
}

void startup_read_command_line(int argc, char** argv) {
  kesl_read_command_line(argc, argv, &kesl_app_command_line());
}

void startup_delete_bootname() { kesl_client_delete_boot_name_file(); }

void startup_server_main_startup() {
  // The random generator is seeded before the main loop starts.
  Random::seed_from_clock();
  kesl_the_main_loop().set_sockets(&kesl_socket_registry::process());
  // The main loop's start-up gets the TLS check as a callback and may run it again; a false result
  // ends the process.
  if (kesl_the_main_loop().server_main_startup(startup_tls_library_ready)) return;
  end_start_up();
}

void startup_apply_color_themes() {
  // Reads the character config made active by the earlier steps.
  const character_config& config = TesselConfig::instance().active();
  set_background_theme_color(config.current_background_theme());
  set_background_style(config.theme_bg_setting());
  set_button_theme_color(config.current_theme());
}

void startup_build_main_window() {
  // The window is created at the start size kesl_mw declares and becomes the application's top
  // window.
  auto* window = new kesl_mw("Vellmoor", wxDefaultPosition, wxSize(kesl_mw::start_width, kesl_mw::start_height));
  window->Show(true);
  wxTheApp->SetTopWindow(window);
  // The last step: only a finished start-up connects.
  window->start();
}

const kesl_gl_attribute_list& kesl_preferred_gl_attributes() { return preferred_gl_attributes; }
