#pragma once
// The main window's side of the preferences: every setting whose widget
// exists takes effect the moment it changes, whoever changed it. The text
// font's face and size (the text windows measure and wrap again), the input
// window's height and the window layout (both retile), the button font, and
// the colour themes and palette.

#include "config/config_subscriber.h"

class kesl_mw;
class TesselConfig;

class kesl_mw_settings_view : public kesl_config_subscriber {
 public:
  // Subscribes to `config` until destroyed.
  kesl_mw_settings_view(kesl_mw& window, TesselConfig& config);
  ~kesl_mw_settings_view() override;
  kesl_mw_settings_view(const kesl_mw_settings_view&) = delete;
  kesl_mw_settings_view& operator=(const kesl_mw_settings_view&) = delete;

  void setting_changed(const kesl_setting_change& change) override;

 private:
  kesl_mw& window_;
  TesselConfig& config_;
};
