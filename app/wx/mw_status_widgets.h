#pragma once
// The main window's status widgets: the status bar (with the sky bar inside
// it), the status display and the group display. This object builds them as
// children of the main window, fills the session's status view and group
// view ports with them, and follows the settings that show or shape them,
// whoever changes those (menu, key, server command).

#include <cstddef>
#include <functional>

#include "app/window_layout.h"
#include "config/config_subscriber.h"
#include "session/session_ports.h"

class TesselConfig;
class kesl_status_bar;
class kesl_sky_bar;
class kesl_status_display;
class kesl_group_display;
class wxWindow;

class kesl_mw_status_widgets : public kesl_status_view_port,
                               public kesl_group_view_port,
                               public kesl_config_subscriber {
 public:
  // `relayout` asks the window for a layout at its next tick; `logged_in`
  // tells whether a character is in the game (the bars show only then).
  kesl_mw_status_widgets(wxWindow& parent, TesselConfig& config, std::function<void()> relayout,
                         std::function<bool()> logged_in);
  ~kesl_mw_status_widgets() override;
  kesl_mw_status_widgets(const kesl_mw_status_widgets&) = delete;
  kesl_mw_status_widgets& operator=(const kesl_mw_status_widgets&) = delete;

  kesl_status_bar* status_bar() const { return status_bar_; }
  kesl_sky_bar* sky_bar() const;
  kesl_status_display* status_display() const { return status_display_; }
  kesl_group_display* group_display() const { return group_display_; }

  // The group display's height for the layout: 0 while it has no members.
  int group_height() const;
  // Puts the widgets where the layout says; a tile the layout does not show
  // hides its widget. `main_display` is the main display's rectangle, which
  // holds the embedded group display in layout 0.
  void apply_layout(const kesl_layout::result& layout);

  // The main display's scrollback was held or released.
  void scroll_lock_changed(bool locked);
  void flash_status_display();

  // kesl_status_view_port
  void show_status_bar(bool on) override;
  void show_sky_bar(bool on) override;
  void show_status_display(bool on) override;
  void status_display_settings_changed() override;
  void hide_opponent_bar() override;
  void repaint_status_display(const kesl_status_values& values) override;
  void set_sky_and_time(const tessel_rpc::sky_and_time& sky) override;
  void set_status_icons(const int (&icons)[5]) override;
  void repaint_status_bar() override;
  void show_ping(int my_latency) override;
  void reset() override;

  // kesl_group_view_port
  void parse(const char* data, std::size_t length) override;
  void clear() override;

  // kesl_config_subscriber
  void setting_changed(const kesl_setting_change& change) override;

 private:
  bool status_display_wanted() const;

  TesselConfig& config_;
  std::function<void()> relayout_;
  std::function<bool()> logged_in_;
  kesl_status_bar* status_bar_ = nullptr;
  kesl_status_display* status_display_ = nullptr;
  kesl_group_display* group_display_ = nullptr;
};
