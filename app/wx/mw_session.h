#pragma once
// The main window's side of the server message dispatch: the dispatch
// itself (which the game's packet services of every connection refer to)
// and the window operations it asks for that exist so far: title, session
// state, the input line's history and hidden mode, relayout, the bell and
// the main display. The widgets built later (status bars, buttons, automap,
// popups, group and channel windows, audio) keep the owner's defaults until
// they land.

#include "session/dispatch.h"
#include "session/session_owner.h"

class kesl_mw;

class kesl_mw_session : public kesl_session_owner {
 public:
  explicit kesl_mw_session(kesl_mw& window);
  ~kesl_mw_session() override;
  kesl_mw_session(const kesl_mw_session&) = delete;
  kesl_mw_session& operator=(const kesl_mw_session&) = delete;

  kesl_session_dispatch& dispatch() { return dispatch_; }

  void set_title(const char* title) override;
  void set_session_state(int state) override;
  void set_input_history(const char* name) override;
  void set_input_keep_last_command(bool on) override;
  void set_hidden_input(bool on) override;
  void alert_sound() override;
  void request_relayout() override;
  kesl_session_text_display* main_display() override;
  void refresh_displays_with_new_text() override;

 private:
  class main_display_view;

  kesl_mw& window_;
  std::unique_ptr<main_display_view> main_view_;
  kesl_session_dispatch dispatch_;
};
