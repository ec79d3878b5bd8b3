/*
 * Builds the main window and its parts in dependency order, then drives the client from two
 * repeating timers. Three file-level variables track the live window, whether its construction has
 * finished and a pending focus return; the timer and resize handlers do nothing until construction
 * is done. Every orderly exit reaches shut_down, either from the exit countdown's callback or from
 * a close that cannot be refused. The destructor hands an unfinished countdown to the process-wide
 * exit timer.
 */
#include "app/wx/kesl_mw.h"

#include <cstdio>

#include "app/browser_request.h"
#include "app/command_line.h"
#include "app/game_connection_commands.h"
#include "app/main_loop.h"
#include "app/wx/exit_timer.h"
#include "app/wx/kesl_wx.h"
#include "app/wx/main_window_commands.h"
#include "app/wx/mw_audio.h"
#include "app/wx/mw_automap.h"
#include "app/wx/mw_buttons.h"
#include "app/wx/mw_catch_up_passes.h"
#include "app/wx/mw_channels.h"
#include "app/wx/mw_confirmations.h"
#include "app/wx/mw_flood_report.h"
#include "app/wx/mw_menus.h"
#include "app/wx/mw_popups.h"
#include "app/wx/mw_session_ports.h"
#include "app/wx/mw_settings_view.h"
#include "app/wx/mw_soundpack_updater.h"
#include "app/wx/mw_speech.h"
#include "app/wx/mw_status_widgets.h"
#include "app/wx/test_control.h"
#include "config/config_directory.h"
#include "config/system_config.h"
#include "config/tessel_config.h"
#include "core/http_fork.h"
#include "core/log.h"
#include "kesl_rpc/builtin_keys.h"
#include "kesl_rpc/socket_registry.h"
#include "session/game_session.h"

namespace {

// Set by the constructor and cleared only by that same window's destructor.
kesl_mw* live_main_window = nullptr;
bool construction_done = false;
bool focus_return_pending = false;

}  // namespace

kesl_mw* kesl_main_window() { return live_main_window; }

// Static so callers need no window; the flag is acted on by the next main-loop tick.
void kesl_mw::request_focus_return() { focus_return_pending = true; }

kesl_mw::kesl_mw(const wxString& title, const wxPoint& position, const wxSize& size)
    : kesl_frame(nullptr, "main window", title, position, size),
      main_loop_timer_(this, main_loop_timer_id),
      save_timer_(this, save_timer_id) {
  live_main_window = this;
  construction_done = false;
  // When the countdown asks for the exit, the window shuts itself down.
  exit_countdown_.set_requested_exit([this] { shut_down(); });

  // Both timers send wxEVT_TIMER to this window, so each handler is bound by its timer id.
  Bind(wxEVT_TIMER, &kesl_mw::OnTimer, this, main_loop_timer_id);
  Bind(wxEVT_TIMER, &kesl_mw::OnSaveTimer, this, save_timer_id);
  Bind(wxEVT_CLOSE_WINDOW, &kesl_mw::OnClose, this);
  Bind(wxEVT_SET_FOCUS, &kesl_mw::on_set_focus, this);
  Bind(wxEVT_ACTIVATE, &kesl_mw::on_activate, this);
  Bind(wxEVT_SIZE, &kesl_mw::on_size, this);

  // The text windows come first: the automap, the session ports and the commands below take
  // main_display_ and input_window_ by reference.
  create_text_windows();
  settings_view_ = std::make_unique<kesl_mw_settings_view>(*this, TesselConfig::instance());
  audio_ = std::make_unique<kesl_mw_audio>(TesselConfig::instance(), kesl_the_main_loop());
  components_.add(*audio_);
  create_status_widgets();
  // The session does not exist yet here, so the state hook reports not_logged_in until session_ is
  // built further down.
  automap_ = std::make_unique<kesl_mw_automap>(
      *this, *main_display_, TesselConfig::instance(),
      kesl_mw_automap::hooks{[this] { return session_ ? session_state() : kesl_session_state::not_logged_in; },
                             [this](const char* text, bool echo) { process_command(text, echo); },
                             [this] { request_relayout(); }, [this] { audio_->play_wall_bump(); }});
  components_.add(*automap_);
  channels_ =
      std::make_unique<kesl_mw_channels>(*this, TesselConfig::instance(), [this] { request_relayout(); });
  session_ports_ = std::make_unique<kesl_mw_session_ports>(*this, *main_display_, *input_window_);
  session_ports_->use_audio(audio_->session_port());
  session_ports_->set_automap(*automap_, [this] { automap_->flash(); });
  session_ports_->use_channels(*channels_);
  session_ports_->set_status_views(*status_widgets_, *status_widgets_,
                                   [this] { status_widgets_->flash_status_display(); });
  create_buttons_and_popups();
  create_speech();
  // The session is built from the ports gathered above, and the connection commands and the client
  // commands are built from it.
  session_ = std::make_unique<kesl_game_session>(session_ports_->ports(), TesselConfig::instance(),
                                                 kesl_client_system_config::instance());
  connection_commands_ = std::make_unique<kesl_game_connection_commands>(session_->connection());
  commands_ = std::make_unique<kesl_mw_commands>(*this, *session_ports_, *input_window_, *connection_commands_);
  soundpack_updater_ = std::make_unique<kesl_mw_soundpack_updater>(
      soundpack(), [this](const std::string& line) { kesl_show_player_line(session_ports_->main_display(), line); });
  components_.add(*soundpack_updater_);
  build_menus();
  flood_report_ = std::make_unique<kesl_mw_flood_report>(*main_display_);
  components_.add(*flood_report_);
  catch_up_passes_ = std::make_unique<kesl_mw_catch_up_passes>(kesl_the_main_loop());
  components_.add(*catch_up_passes_);

  SetBackgroundColour(*wxBLACK);
  focus_input_window();
  // Marked finished before the timers start, so no tick runs on a half-built window.
  construction_done = true;
  start_timers();
}

kesl_soundpack& kesl_mw::soundpack() { return audio_->soundpack(); }

// Features are stopped first, then the parts are released in this order, then both timers stop and
// the tick interval is set to 0.
kesl_mw::~kesl_mw() {
  components_.stop_all();
  menus_.reset();
  confirmations_.reset();
  commands_.reset();
  connection_commands_.reset();
  session_.reset();
  automap_.reset();
  status_widgets_.reset();
  popups_.reset();
  buttons_.reset();
  settings_view_.reset();
  main_loop_timer_.Stop();
  save_timer_.Stop();
  kesl_set_tick_interval(0);
  // An exit under way must still reach its forced end if the process lingers.
  if (exit_countdown_.value() > 0) kesl_exit_timer::instance().take_over(exit_countdown_, main_loop_interval_ms);
  // Only the live window clears the shared state, so a newer window that has already taken its
  // place keeps it.
  if (live_main_window == this) {
    live_main_window = nullptr;
    construction_done = false;
  }
}

bool kesl_mw::construction_finished() const { return construction_done && live_main_window == this; }

void kesl_mw::start() {
  // Later calls return at once, so the features start and the connection is made only once.
  if (started_) return;
  started_ = true;
  components_.start_all();
  connect_to_game_server();
}

void kesl_mw::connect_to_game_server() {
  kesl_main_loop& loop = kesl_the_main_loop();
  if (!loop.sockets()) loop.set_sockets(&kesl_socket_registry::process());
  // The trust key and the client key share one override folder.
  kesl_rpc_set_key_directory(kesl_client_get_config_directory());
  const kesl_server_address& server = kesl_app_command_line().game_server;
  game_connection& connection = session_->connection();
  // An empty host from the command line leaves the connection's server as it is.
  if (!server.host.empty()) connection.set_server(server.host.c_str(), server.port);
  connection.connect(0);
}

kesl_session_state kesl_mw::session_state() const { return session_->state(); }

void kesl_mw::start_timers() {
  // One main-loop pass every 20 ms; the save timer fires every 300000 ms, which is five minutes.
  main_loop_timer_.Start(main_loop_interval_ms, wxTIMER_CONTINUOUS);
  kesl_set_tick_interval(main_loop_interval_ms);
  save_timer_.Start(save_interval_ms, wxTIMER_CONTINUOUS);
}

void kesl_mw::system_shutdown_handler() { exit_countdown_.system_shutdown_handler(); }

void kesl_mw::append_deferred_text(const char* text) { deferred_text_.append(text); }

void kesl_mw::OnTimer(wxTimerEvent&) {
  // Ticks that arrive before construction finishes, or for a window that is no longer live, are
  // logged and skipped.
  if (!construction_finished()) {
    kesl_log_at(2, "kesl_mw::OnTimer() - constructor not finished?\n");
    return;
  }
  if (focus_return_pending) {
    focus_input_window();
    focus_return_pending = false;
  }

  kesl_the_main_loop().main_loop_pass();
  speech_->after_pass();
  kesl_test_control_poll(*this);  // off unless a test asked for it

  // Deferred text appears after the pass, so text composed during it is shown in the same tick.
  if (deferred_text_.pending()) {
    show_deferred_text(deferred_text_.text());
    deferred_text_.clear();
  }
  open_pending_browser();
  if (unfinished_line_.tick(main_display_has_unfinished_line())) show_unfinished_line();
  if (relayout_pending_) {
    layout_window();
    Refresh();
    relayout_pending_ = false;
  }
  // The countdown ticks last; when it calls for the exit, shut_down destroys the window.
  exit_countdown_.tick();
}

void kesl_mw::open_pending_browser() {
  kesl_browser_request& request = kesl_app_browser_request();
  if (!request.pending()) return;
  request.take();
  // A non-zero result from kesl_http_fork shows the request's message, if it has one; zero queues
  // an apology and the URL as deferred text.
  if (kesl_http_fork(request.url()) != 0) {
    if (!request.message().empty()) session_->connection().show_network_message(request.message().c_str());
    return;
  }
  // Shown at the next tick, like any other deferred text.
  append_deferred_text("\n");
  append_deferred_text("\n");
  append_deferred_text("Sorry, but I can't seem open your browser.\n");
  append_deferred_text("\n");
  append_deferred_text(request.url());
  append_deferred_text("\n");
  append_deferred_text("\n");
}

// Geometry is recorded before the features stop and the settings are saved. Then all C output
// streams are flushed and the timers stopped before Destroy.
void kesl_mw::shut_down() {
  components_.record_geometry_all();
  components_.stop_all();
  save_character_config();
  std::fflush(nullptr);
  main_loop_timer_.Stop();
  save_timer_.Stop();
  Destroy();
}

void kesl_mw::OnSaveTimer(wxTimerEvent&) {
  components_.record_geometry_all();
  save_character_config();
}

void kesl_mw::OnClose(wxCloseEvent& event) {
  kesl_log_at(2, "kesl_mw::OnClose\n");
  // Unless the countdown stands at exactly 1, a close that can be refused is vetoed and the exit
  // is put to the player instead. A countdown of 0 or 5 asks; 1 closes.
  if (exit_countdown_.value() != 1 && event.CanVeto()) {
    event.Veto();
    verify_program_exit();
    return;
  }
  kesl_log_at(2, "kesl_mw::OnClose() final\n");
  shut_down();
}

void kesl_mw::got_focus() {
  kesl_log_at(2, "main window got focus\n");
  focus_input_window();
}

void kesl_mw::on_set_focus(wxFocusEvent& event) {
  got_focus();
  event.Skip();
}

void kesl_mw::on_activate(wxActivateEvent& event) {
  if (event.GetActive()) got_focus();
  event.Skip();
}

void kesl_mw::on_size(wxSizeEvent& event) {
  notify_of_resize();
  event.Skip();
}

void kesl_mw::layout_now() {
  layout_window();
  Refresh();
  Update();
}

void kesl_mw::notify_of_resize() {
  if (!construction_finished()) {
    kesl_log_at(2,
                "kesl_mw::notify_of_resize() - windows bug triggered, constructor not yet finished.  Ignoring.\n");
    return;
  }
  int width = 0;
  int height = 0;
  GetClientSize(&width, &height);
  // Size events that repeat the last recorded client size cause no layout.
  if (width == last_client_width_ && height == last_client_height_) {
    kesl_log_at(2, "kesl_mw::notify_of_resize() - ignoring double resize.\n");
    return;
  }
  // A zero width or height still lays out, but it is not remembered as the last size.
  if (width != 0 && height != 0) {
    last_client_width_ = width;
    last_client_height_ = height;
  }
  layout_window();
  Refresh();
  // The layout just done covers any relayout requested for the next tick.
  relayout_pending_ = false;
}
