/*
 * Builds the main window's session ports: four adapters over the main display, the input line and
 * the window, all owned here, and a kesl_session_ports table whose slots point at them. The use_*
 * and set_* methods then add the other features' ports to that table and give the adapters their
 * flash callbacks and the popup and channel displays. The displays adapter passes received-text
 * calls on to the main display, the popups and the channels, skipping whichever is still unset.
 * The table's pointers stay valid only while this object lives.
 */
#include "app/wx/mw_session_ports.h"

#include <wx/utils.h>

#include "app/pass_stats.h"
#include "app/wx/kesl_mw.h"
#include "app/wx/mw_channels.h"
#include "app/wx/mw_confirmations.h"
#include "app/wx/session_display_forwarder.h"
#include "core/log.h"
#include "display/wx/ansi_display.h"
#include "display/wx/command_line_input.h"

// The main display as the session, the commands and the keys see it.
class kesl_mw_session_ports::main_display_view : public kesl_session_display_forwarder<kesl_main_display_port> {
 public:
  // The display is kept here as well as in the forwarder, for the scrolling and selection calls
  // this view adds.
  explicit main_display_view(kesl_main_ansi_display& display)
      : kesl_session_display_forwarder(display), display_(display) {}
  // Game text is what the pass statistics time.
  void xdisplay_ansi_text(const char* data, std::size_t length) override {
    // Only game text is timed: the scope lasts until the forwarded call returns.
    kesl_pass_stats_text_scope timed(data, length);
    kesl_session_display_forwarder::xdisplay_ansi_text(data, length);
  }

  void lock_scroll() override { display_.lock_scroll(); }
  // Any view that is not following the newest text counts as locked, whether or not lock_scroll
  // was called.
  bool locked() const override { return !display_.is_following(); }
  void scroll_up(int lines) override { display_.scroll_up(lines); }
  void scroll_down(int lines) override { display_.scroll_down(lines); }
  int visible_rows() const override { return display_.visible_rows(); }
  bool has_selection() const override { return display_.has_selection(); }
  void clear_selection() override {
    // The selection lives in the display's model; the refresh after it repaints the view.
    display_.model().clear_selection();
    display_.refresh();
  }
  void set_line_wrap(bool on) override { display_.set_line_wrap(on); }
  bool has_unfinished_line() const override { return display_.has_unfinished_line(); }
  void debug_fill() override { display_.debug_fill(); }

 private:
  kesl_main_ansi_display& display_;
};

// The main display, and the popup windows' displays once popups exist.
class kesl_mw_session_ports::displays : public kesl_text_displays_port {
 public:
  explicit displays(main_display_view& main) : main_(main) {}
  kesl_session_text_display* main_display() override { return &main_; }
  // Null until use_popups sets the pointer, so looking up a popup display fails before then.
  kesl_session_text_display* find_popup_display(const char* name) override {
    return popups ? popups->find_popup_display(name) : nullptr;
  }
  // The main display has no flag to clear here; only the popups and the channel tabs are reset.
  void clear_text_received_flags() override {
    if (popups) popups->clear_text_received_flags();
    if (channels) channels->clear_text_received_flags();
  }
  void refresh_displays_with_new_text() override {
    // The main display is refreshed every time; the popups and the channel tabs only once
    // use_popups and use_channels have set their pointers.
    main_.refresh();
    if (popups) popups->refresh_displays_with_new_text();
    if (channels) channels->refresh_tabs_with_new_text();
  }

  // Non-owning pointers that nothing here clears, so the objects behind them must stay alive while
  // the session can call through.
  kesl_text_displays_port* popups = nullptr;
  kesl_mw_channels* channels = nullptr;

 private:
  main_display_view& main_;
};

class kesl_mw_session_ports::input_line : public kesl_input_line_port {
 public:
  explicit input_line(kesl_input_window& input) : input_(input) {}
  void set_history(const char* name) override {
    if (input_.editor()) input_.editor()->set_history(name);
  }
  void set_keep_last_command(bool on) override {
    if (input_.editor()) input_.editor()->set_select_last_command(on);
  }
  void set_hidden(bool on) override {
    if (!input_.editor()) return;
    if (on)
      input_.editor()->set_hidden_input();
    else
      input_.editor()->set_normal_input();
  }

  // From here on the editor is used without a null check, so these calls need it to exist.
  bool hidden() const override { return input_.editor()->hidden_input(); }
  void erase() override { input_.editor()->clear_input(); }
  bool has_selection() const override { return input_.editor()->has_selection(); }
  void copy_selection() override { input_.editor()->copy_selection(); }
  void paste() override { input_.editor()->manual_clipboard_paste(); }
  std::string history_text() const override { return input_.editor()->list_history(); }

 private:
  kesl_input_window& input_;
};

class kesl_mw_session_ports::window_effects : public kesl_window_effects_port {
 public:
  explicit window_effects(kesl_mw& window) : window_(window) {}
  // The title is taken as UTF-8 text.
  void set_title(const char* title) override { window_.SetTitle(wxString::FromUTF8(title)); }
  void request_relayout() override { window_.request_relayout(); }
  void layout_and_refresh_now() override { window_.layout_now(); }
  void alert_sound() override { wxBell(); }
  // A widget flashes only if its callback was supplied through the matching setter; otherwise the
  // request does nothing.
  void flash_widget(kesl_session_widget which) override {
    if (which == kesl_session_widget::status_display && flash_status_display) flash_status_display();
    if (which == kesl_session_widget::automap && flash_automap) flash_automap();
    if (which == kesl_session_widget::hint_buttons && flash_hint_buttons) flash_hint_buttons();
    if (which == kesl_session_widget::popup_buttons && flash_popup_buttons) flash_popup_buttons();
  }
  void run_menu_command(const char* text) override { window_.process_command(text, false); }
  void update_map_menu_items() override { window_.update_map_menu_and_tooltips(); }
  void confirm_disconnect(kesl_session_state state) override {
    // Nothing is shown while the window has no confirmations object; the dialog receives the state
    // as its number.
    if (kesl_mw_confirmations* confirmations = window_.confirmations())
      confirmations->show_disconnect_dialog(kesl_state_number(state));
  }

  std::function<void()> flash_status_display;
  std::function<void()> flash_automap;
  std::function<void()> flash_hint_buttons;
  std::function<void()> flash_popup_buttons;

 private:
  kesl_mw& window_;
};

// The adapters are created in member order, so displays_ can wrap the main view made just before
// it; the table's three slots then point at adapters owned here.
kesl_mw_session_ports::kesl_mw_session_ports(kesl_mw& window, kesl_main_ansi_display& display,
                                             kesl_input_window& input)
    : main_view_(std::make_unique<main_display_view>(display)),
      displays_(std::make_unique<displays>(*main_view_)),
      input_(std::make_unique<input_line>(input)),
      window_(std::make_unique<window_effects>(window)) {
  ports_.displays = displays_.get();
  ports_.input = input_.get();
  ports_.window = window_.get();
}

kesl_mw_session_ports::~kesl_mw_session_ports() = default;

kesl_main_display_port& kesl_mw_session_ports::main_display() { return *main_view_; }

// Only the pointer is kept, so the audio object must outlive these ports.
void kesl_mw_session_ports::use_audio(kesl_audio_port& audio) { ports_.audio = &audio; }

void kesl_mw_session_ports::set_automap(kesl_automap_view_port& automap, std::function<void()> flash_automap) {
  ports_.automap = &automap;
  window_->flash_automap = std::move(flash_automap);
}

void kesl_mw_session_ports::set_status_views(kesl_status_view_port& status, kesl_group_view_port& group,
                                             std::function<void()> flash_status_display) {
  ports_.status = &status;
  ports_.group = &group;
  window_->flash_status_display = std::move(flash_status_display);
}

void kesl_mw_session_ports::use_buttons(kesl_buttons_port& buttons, std::function<void()> flash_hint_buttons) {
  ports_.buttons = &buttons;
  window_->flash_hint_buttons = std::move(flash_hint_buttons);
}

void kesl_mw_session_ports::use_popups(kesl_popups_port& popups, kesl_text_displays_port& popup_displays,
                                       std::function<void()> flash_popup_buttons) {
  ports_.popups = &popups;
  // The popups port and the display lookup can be one object, as kesl_mw_popups is by inheriting
  // both ports.
  displays_->popups = &popup_displays;
  window_->flash_popup_buttons = std::move(flash_popup_buttons);
}

void kesl_mw_session_ports::use_channels(kesl_mw_channels& channels) {
  ports_.channels = &channels;
  // The same channel object fills the session slot and the displays adapter, so its tabs join the
  // clear and refresh passes.
  displays_->channels = &channels;
}

void kesl_mw_session_ports::use_speech(kesl_announcements_port& announcements, kesl_reading_port& reading) {
  ports_.announcements = &announcements;
  // The reading port is not part of the session table; it is kept apart and handed out by
  // reading().
  reading_ = &reading;
}
