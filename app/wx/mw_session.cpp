/*
 * Connects the server message dispatch to the main window. The dispatch is built with this object
 * as its owner, so the window operations it asks for arrive at the overrides below. Each override
 * forwards to the window, to its input editor or to the wrapped main display. The main display is
 * wrapped only if the window already has one at construction; otherwise main_display() hands the
 * session null and refreshes do nothing. The input-line calls return quietly while the input
 * window or its editor is missing.
 */
#include "app/wx/mw_session.h"

#include <wx/utils.h>

#include "app/pass_stats.h"
#include "app/wx/kesl_mw.h"
#include "config/system_config.h"
#include "config/tessel_config.h"
#include "display/wx/ansi_display.h"
#include "display/wx/command_line_input.h"

// The main display as the session sees it.
class kesl_mw_session::main_display_view : public kesl_session_text_display {
 public:
  // Holds only a reference, so the display must outlive this view; every call is passed on
  // unchanged.
  explicit main_display_view(kesl_main_ansi_display& display) : display_(display) {}
  void xdisplay_ansi_text(const char* data, std::size_t length) override {
    // The scope object lives until the forwarded call returns, so the pass statistics time the
    // display of this game text; tilde text and the calls below are not timed.
    kesl_pass_stats_text_scope timed(data, length);
    display_.xdisplay_ansi_text(data, length);
  }
  void xdisplay_tilde_text(const char* data, std::size_t length) override {
    display_.xdisplay_tilde_text(data, length);
  }
  void display_text(const char* text) override { display_.display_text(text); }
  void reset_attributes() override { display_.reset_attributes(); }
  void clear_all() override { display_.clear_all(); }
  void suspend_updates() override { display_.suspend_updates(); }
  void resume_updates() override { display_.resume_updates(); }
  void follow_end() override { display_.follow_end(); }
  void refresh() override { display_.refresh(); }
  void parse_colorflash(const char* text) override { display_.parse_colorflash(text); }

 private:
  kesl_main_ansi_display& display_;
};

// dispatch_ is built from this object, and its member is declared after main_view_, so the view is
// already in place when the dispatch receives its owner.
kesl_mw_session::kesl_mw_session(kesl_mw& window)
    : window_(window),
      main_view_(window.main_display() ? std::make_unique<main_display_view>(*window.main_display()) : nullptr),
      dispatch_(*this, TesselConfig::instance(), kesl_client_system_config::instance()) {}

kesl_mw_session::~kesl_mw_session() = default;

// A null title becomes an empty one instead of reaching the UTF-8 conversion.
void kesl_mw_session::set_title(const char* title) { window_.SetTitle(wxString::FromUTF8(title ? title : "")); }

void kesl_mw_session::set_session_state(int state) { window_.session_state = state; }

void kesl_mw_session::set_input_history(const char* name) {
  // Does nothing while there is no input window or no editor; the same holds for the next two
  // setters.
  if (window_.input_window() && window_.input_window()->editor()) window_.input_window()->editor()->set_history(name);
}

void kesl_mw_session::set_input_keep_last_command(bool on) {
  if (window_.input_window() && window_.input_window()->editor())
    window_.input_window()->editor()->set_select_last_command(on);
}

void kesl_mw_session::set_hidden_input(bool on) {
  if (!window_.input_window() || !window_.input_window()->editor()) return;
  if (on)
    window_.input_window()->editor()->set_hidden_input();
  else
    window_.input_window()->editor()->set_normal_input();
}

void kesl_mw_session::alert_sound() { wxBell(); }

void kesl_mw_session::request_relayout() { window_.request_relayout(); }

kesl_session_text_display* kesl_mw_session::main_display() { return main_view_.get(); }

void kesl_mw_session::refresh_displays_with_new_text() {
  if (main_view_) main_view_->refresh();
}
