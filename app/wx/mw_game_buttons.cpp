// The main window builds its game buttons and popup windows here and hands
// them to the session; what they do lives in kesl_mw_buttons and
// kesl_mw_popups.

#include "app/browser_request.h"
#include "app/wx/kesl_mw.h"
#include "app/wx/main_window_commands.h"
#include "app/wx/mw_buttons.h"
#include "app/wx/mw_menus.h"
#include "app/wx/mw_popups.h"
#include "app/wx/mw_session_ports.h"
#include "config/tessel_config.h"
#include "display/wx/ansi_display.h"
#include "display/wx/command_line_input.h"

void kesl_mw::create_buttons_and_popups() {
  // Shared by the buttons and the popups. It stays false until the session exists, whatever state
  // is recorded.
  auto logged_in = [this] { return session_ && session_state() == kesl_session_state::logged_in; };
  auto relayout = [this] { request_relayout(); };

  kesl_button_actions actions;
  // Button commands pass true as process_command's second argument and carry whether the server or
  // the player is their origin.
  actions.run = [this](const char* command, bool server_origin) {
    process_command(command, true, server_origin ? kesl_command_origin::server : kesl_command_origin::player);
  };
  // After a click, focus goes back to the main window, and the main display, if there is one,
  // scrolls to its end.
  actions.after_click = [this](wxWindow* clicked) {
    transfer_focus_main(clicked);
    if (main_display_) main_display_->follow_end();
  };
  buttons_ = std::make_unique<kesl_mw_buttons>(*this, TesselConfig::instance(), actions, logged_in, relayout);
  components_.add(*buttons_);
  // The session ports receive the buttons together with a callback that flashes the hint buttons.
  session_ports_->use_buttons(*buttons_, [this] { buttons_->flash_hint_buttons(); });

  kesl_mw_popups::hooks hooks;
  // Popup commands pass false here and always count as coming from the server.
  hooks.run = [this](const char* command) { process_command(command, false, kesl_command_origin::server); };
  hooks.focus_back = [this] { transfer_focus_main(this); };
  hooks.logged_in = logged_in;
  hooks.relayout = relayout;
  // Before the menus exist this yields null, and the popups then skip filling their menu.
  hooks.menu = [this] { return menus_ ? menus_->popups_menu() : nullptr; };
  hooks.display_hooks.open_url = [](const char* url) { open_url(url); };
  hooks.display_hooks.paste_clipboard = [this] { input_window_->editor()->manual_clipboard_paste(); };
  popups_ = std::make_unique<kesl_mw_popups>(*this, TesselConfig::instance(), std::move(hooks));
  components_.add(*popups_);
  session_ports_->use_popups(*popups_, *popups_, [this] { popups_->flash_popup_buttons(); });
}
