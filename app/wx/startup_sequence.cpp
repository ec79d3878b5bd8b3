#include "app/wx/startup_sequence.h"

#include <wx/glcanvas.h>
#include <wx/image.h>

#include <cstdio>
#include <cstdlib>

#include "app/command_line.h"
#include "app/main_loop.h"
#include "app/wx/builtin_images.h"
#include "app/wx/kesl_mw.h"
#include "core/log.h"
#include "widgets/wx/kesl_frame.h"

namespace {

kesl_gl_attribute_list preferred_gl_attributes{};

[[noreturn]] void end_start_up() {
  std::fflush(nullptr);
  std::exit(1);
}

}  // namespace

void kesl_run_startup_sequence(int argc, char** argv) {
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
  // Hook: will find or create the "Vellmoor" configuration directory and make it
  // current, or print the two "Sorry, unable to set up..." lines and exit 1.
}

void startup_open_debug_log() { kesl_log_open("tessel_log.txt"); }

void startup_load_system_config() {
  // Hook: will load "vellmoor.cfg", printing "Unable to load initial config.
  // Starting from scratch." and going on with defaults when it cannot.
}

void startup_log_boot_start() {
  kesl_log_at(2, "--------------------------- BOOT START --------------------------\n");
}

bool startup_tls_library_ready() {
  // Hook: will initialise the TLS library of the socket layer and report
  // whether it works; OpenSSL 3 needs no explicit set-up until then.
  return true;
}

void startup_init_tls() {
  if (startup_tls_library_ready()) return;
  kesl_log_at(1, "Boot failed, SSL startup is broken.\n");
  end_start_up();
}

void startup_register_png_decoder() {
  if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) != nullptr) return;
  auto* handler = new wxPNGHandler;
  handler->SetName("PNG file");
  handler->SetExtension("png");
  handler->SetMimeType("image/png");
  wxImage::AddHandler(handler);
}

void startup_probe_opengl() {
  const kesl_gl_attribute_codes codes{WX_GL_RGBA, WX_GL_DOUBLEBUFFER, WX_GL_SAMPLE_BUFFERS, WX_GL_SAMPLES,
                                      WX_GL_DEPTH_SIZE};
  autodetect_gl_config(
      codes, [](const int* attributes) { return wxGLCanvas::IsDisplaySupported(attributes); },
      &preferred_gl_attributes);
}

void startup_decode_builtin_images() {
  kesl_decode_builtin_images();
  const wxBitmap& logo = kesl_builtin_images().logo;
  if (logo.IsOk()) {
    wxIcon icon;
    icon.CopyFromBitmap(logo);
    kesl_frame::set_application_icon(icon);
  }
}

void startup_select_character_config() {
  // Hook: will make the character configuration named in the system
  // configuration the current one.
}

void startup_read_command_line(int argc, char** argv) {
  kesl_read_command_line(argc, argv, &kesl_app_command_line());
}

void startup_delete_bootname() {
  // Hook: will delete "bootname.txt" in the configuration directory once the
  // directory step makes it current (a missing file is no error).
}

void startup_server_main_startup() {
  if (kesl_the_main_loop().server_main_startup(startup_tls_library_ready)) return;
  end_start_up();
}

void startup_apply_color_themes() {
  // Hook: will apply the character configuration's background colour theme,
  // background style and button colour theme.
}

void startup_build_main_window() {
  auto* window = new kesl_mw("Vellmoor", wxDefaultPosition, wxSize(kesl_mw::start_width, kesl_mw::start_height));
  window->Show(true);
  wxTheApp->SetTopWindow(window);
}

const kesl_gl_attribute_list& kesl_preferred_gl_attributes() { return preferred_gl_attributes; }
