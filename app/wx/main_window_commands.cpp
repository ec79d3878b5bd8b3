/*
 * Builds the main window's text column, the ANSI main display and the input window with the
 * client's command-line editor, and wires the commands to it. kesl_mw_commands gathers the
 * session's ports and a window_view into one kesl_command_ports, builds the processor and key
 * hooks on them, and points the editor's hooks at the key hooks for its lifetime. layout_window
 * reads the settings and the widgets that exist into a kesl_layout::input, runs the pure layout,
 * and hands the tiles to each widget.
 */
#include "app/wx/main_window_commands.h"

#include <algorithm>

#include "app/browser_request.h"
#include "app/command_line.h"
#include "app/text_screens.h"
#include "app/window_layout.h"
#include "app/wx/kesl_mw.h"
#include "app/wx/mw_automap.h"
#include "app/wx/mw_buttons.h"
#include "app/wx/mw_channels.h"
#include "app/wx/mw_popups.h"
#include "app/wx/mw_session_ports.h"
#include "app/wx/mw_status_widgets.h"
#include "config/config_directory.h"
#include "config/tessel_config.h"
#include "core/log.h"
#include "display/wx/ansi_display.h"
#include "widgets/wx/status_bar.h"

namespace {

// This cast holds because every input window here is built with make_client_editor, whose editor
// is this type.
tessel_command_line_editor& editor_of(kesl_input_window& input) {
  return *static_cast<tessel_command_line_editor*>(input.editor());
}

kesl_command_line_input* make_client_editor(wxWindow* parent, const wxString& name, int history_size) {
  return new tessel_command_line_editor(parent, name, history_size);
}

}  // namespace

// The main window as the commands see it.
class kesl_mw_commands::window_view : public kesl_command_window_port {
 public:
  explicit window_view(kesl_mw& window) : window_(window) {}
  kesl_session_state session_state() const override { return window_.session_state(); }
  void system_shutdown_handler() override { window_.system_shutdown_handler(); }
  const char* launcher_version() const override { return kesl_launcher_version(); }
  const char* config_directory() const override { return kesl_client_get_config_directory(); }

 private:
  kesl_mw& window_;
};

namespace {

// The display comes from the session ports' own main display. The reading slot is copied only when
// one is set, and otherwise keeps its default.
kesl_command_ports command_ports(kesl_mw_session_ports& session_ports, kesl_command_window_port& window) {
  const kesl_session_ports& shared = session_ports.ports();
  kesl_command_ports ports;
  ports.display = &session_ports.main_display();
  ports.input = shared.input;
  ports.window = &window;
  ports.channels = shared.channels;
  ports.automap = shared.automap;
  ports.popups = shared.popups;
  if (session_ports.reading()) ports.reading = session_ports.reading();
  return ports;
}

}  // namespace

// Members start in declaration order. window_ exists before ports_ takes its address, and
// processor_ and key_hooks_ are built on the finished ports_.
kesl_mw_commands::kesl_mw_commands(kesl_mw& window, kesl_mw_session_ports& session_ports, kesl_input_window& input,
                                   kesl_connection_commands& connection)
    : input_(input),
      window_(std::make_unique<window_view>(window)),
      ports_(command_ports(session_ports, *window_)),
      processor_(ports_, TesselConfig::instance(), &connection),
      key_hooks_(ports_, processor_, TesselConfig::instance()) {
  editor_of(input_).set_target(&key_hooks_);
}

// Unhooks the editor before key_hooks_ is destroyed, so a late key cannot reach it.
kesl_mw_commands::~kesl_mw_commands() { editor_of(input_).set_target(nullptr); }

bool transfer_focus_main(wxWindow* window) {
  if (!window) {
    kesl_log_at(2, "Error in transfer_focus_main() - null w?\n");
    return false;
  }
  kesl_log_at(2, "transfer_focus_main()\n");
  kesl_mw* main = kesl_main_window();
  // Walks up the parents. Reaching the main window focuses the input line; reaching another
  // top-level window first gives false.
  for (wxWindow* w = window; w; w = w->GetParent()) {
    if (main && w == main) {
      if (main->input_window()) main->input_window()->editor()->SetFocus();
      kesl_mw::request_focus_return();
      return true;
    }
    if (w->IsTopLevel()) return false;
  }
  // Reached only when the parent chain ends without any top-level window; focus then goes to the
  // immediate parent.
  wxWindow* parent = window->GetParent();
  if (!parent) return false;
  parent->SetFocus();
  return true;
}

// ---- the main window's text column ----

void kesl_mw::create_text_windows() {
  main_display_ = new kesl_main_ansi_display(this, wxID_ANY);
  input_window_ = new kesl_input_window(this, wxID_ANY, "main", &make_client_editor);
  input_window_->editor()->set_keypad_walking(TesselConfig::instance().get_keypad_walking() != 0);
  tessel_ansi_window_hooks hooks;
  hooks.open_url = [](const char* url) { open_url(url); };
  hooks.paste_clipboard = [this] { input_window_->editor()->manual_clipboard_paste(); };
  // The status bar's lock shows whenever the display has stopped following the newest text.
  hooks.scroll_lock_changed = [this] {
    if (status_widgets_) status_widgets_->scroll_lock_changed(!main_display_->is_following());
  };
  main_display_->set_hooks(std::move(hooks));
}

const kesl_command_ports* kesl_mw::command_ports() const { return commands_ ? &commands_->ports() : nullptr; }

void kesl_mw::process_command(const char* text, bool echo, kesl_command_origin origin) {
  if (commands_) commands_->processor().process_command(text, echo, origin);
}

void kesl_mw::focus_input_window() {
  if (input_window_) input_window_->editor()->SetFocus();
}

void kesl_mw::show_deferred_text(const char* text) {
  if (!main_display_) return;
  // Jumps to the end and resets colours first, so the text starts on a new line below whatever
  // came before, a waiting prompt included, in the default colours.
  main_display_->follow_end();
  kesl_reset_colors(session_ports_->main_display());
  main_display_->display_text("\n");
  main_display_->display_text(text);
  main_display_->refresh();
}

void kesl_mw::create_status_widgets() {
  // Relayout is asked of the window. The widgets count as logged in only while a session exists
  // and is logged in.
  status_widgets_ = std::make_unique<kesl_mw_status_widgets>(
      *this, TesselConfig::instance(), [this] { request_relayout(); },
      [this] { return session_ && session_state() == kesl_session_state::logged_in; });
  // A click on the lock icon lets the main display follow the newest text again.
  status_widgets_->status_bar()->set_unlock_handler([this] { main_display_->follow_end(); });
}

kesl_layout::input kesl_mw::layout_input() const {
  const TesselConfig& config = TesselConfig::instance();
  kesl_layout::input in;
  GetClientSize(&in.client_width, &in.client_height);
  in.last_width = last_client_width_;
  in.last_height = last_client_height_;
  kesl_layout::settings& s = in.config;
  s.current_layout = config.get_current_layout();
  s.automap_docked = config.get_automap_docked() != 0;
  s.automap_display = config.get_automap_display() != 0;
  s.group_status_display = config.get_group_status_display();
  s.direction_button_enable = config.get_direction_button_enable() != 0;
  s.hint_button_enable = config.get_hint_button_enable() != 0;
  s.fkey_button_display = config.get_fkey_button_display() != 0;
  s.popup_display = config.get_popup_display() != 0;
  s.status_bar = config.get_status_bar() != 0;
  s.hpbar_enable = config.get_hpbar_enable() != 0;
  s.exp_display = config.get_exp_display() != 0;
  s.enemy_hpbar_enable = config.get_enemy_hpbar_enable() != 0;
  s.channel_window_enable = config.get_channel_window_enable() != 0;
  s.channel_window_height = config.get_channel_window_height();
  s.input_height = config.get_input_height();
  s.mw_scrollbar_enable = config.get_mw_scrollbar_enable() != 0;
  // Only the widgets built so far take room.
  in.present.status_bar = status_widgets_ != nullptr;
  // status_widgets_ covers the status bar, the status display and the group display together.
  in.present.status_display = status_widgets_ != nullptr;
  in.present.group_display = status_widgets_ != nullptr;
  in.present.channel_window = channels_ != nullptr;
  in.group_height = status_widgets_ ? status_widgets_->group_height() : 0;
  // One buttons_ object covers the direction buttons, the hint buttons and the function-key bar.
  in.present.direction_buttons = in.present.hint_buttons = in.present.fkey_bar = buttons_ != nullptr;
  in.present.popup_bar = popups_ != nullptr;
  // 0 stands for no session yet.
  in.session_state = session_ ? kesl_state_number(session_state()) : 0;
  // The automap adds its own size and margin when it exists.
  if (automap_) automap_->fill_layout_input(in);
  return in;
}

// Tiles the client area as the pure layout says, for the widgets that exist.
void kesl_mw::layout_window() {
  // Nothing is laid out until both text widgets exist, nor while the client area has no width or
  // no height.
  if (!main_display_ || !input_window_) return;
  int width = 0;
  int height = 0;
  GetClientSize(&width, &height);
  if (width <= 0 || height <= 0) return;
  kesl_layout::input in = layout_input();
  // The input line never takes the whole window.
  in.config.input_height = std::clamp(in.config.input_height, 1, std::max(1, height - 1));
  const kesl_layout::result tiles = kesl_layout::layout(in);
  const kesl_layout::rect& input = tiles.input_window.r;
  input_window_->set_rect(input.x, input.y, input.width, input.height);
  const kesl_layout::rect& main = tiles.main_display.r;
  main_display_->set_rect(main.x, main.y, main.width, main.height);
  if (status_widgets_) status_widgets_->apply_layout(tiles);
  if (automap_) automap_->apply_layout(tiles);
  if (buttons_) buttons_->apply_layout(tiles);
  if (popups_) popups_->apply_layout(tiles);
  if (channels_) channels_->apply_layout(tiles);
  // After the new tiling, the main display goes back to showing its newest line.
  main_display_->follow_end();
}
