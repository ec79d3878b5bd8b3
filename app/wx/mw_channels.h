#pragma once
// The main window's channel window: the tabbed pane of channel chat above
// the main display. This object builds it as a child of the main window,
// is the session's and the commands' channel view port, takes its tile from
// the window layout (shown only while a character plays with the window
// switched on), and asks for a new layout when its settings change.
//
// The button colour theme needs nothing here: the theme change is broadcast
// to every button, and the tab, page-move and page buttons rebuild their
// pictures from it like any other button.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "app/window_layout.h"
#include "config/config_subscriber.h"
#include "session/session_ports.h"

class TesselConfig;
class kesl_channel_window;
class wxWindow;

class kesl_mw_channels : public kesl_channel_view_port, public kesl_config_subscriber {
 public:
  // `relayout` asks the window for a layout at its next tick.
  kesl_mw_channels(wxWindow& parent, TesselConfig& config, std::function<void()> relayout);
  ~kesl_mw_channels() override;
  kesl_mw_channels(const kesl_mw_channels&) = delete;
  kesl_mw_channels& operator=(const kesl_mw_channels&) = delete;

  kesl_channel_window& window() const { return *window_; }

  // Places and shows the window where the layout says, or hides it.
  void apply_layout(const kesl_layout::result& layout);

  // The session's received-text flags, for the tabs: cleared before a block
  // of game text, and the tabs that received text repainted after it.
  void clear_text_received_flags();
  void refresh_tabs_with_new_text();

  // kesl_channel_view_port
  void tilde_text(const std::string& channel, const char* data, std::size_t length) override;
  void repaint_tabs_with_new_text() override;
  void clear_tabs() override;
  bool following() const override;
  void follow_end() override;
  void clear_selection() override;

  // kesl_config_subscriber
  void setting_changed(const kesl_setting_change& change) override;

 private:
  TesselConfig& config_;
  std::function<void()> relayout_;
  std::unique_ptr<kesl_channel_window> window_;
  kesl_layout::rect placed_{-1, -1, -1, -1};
};
