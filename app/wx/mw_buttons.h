#pragma once
// The main window's game buttons: the direction block, the function keys
// and the hint column. This object builds them as children of the main
// window, fills the session's buttons port with them, places them where
// the layout says, and follows the settings that show them and switch
// their tooltips.

#include <array>
#include <cstddef>
#include <functional>

#include "app/component_list.h"
#include "app/window_layout.h"
#include "config/config_subscriber.h"
#include "session/session_ports.h"
#include "widgets/hint_buttons_model.h"
#include "widgets/wx/command_buttons.h"

class TesselConfig;
class kesl_fkey_button;
class wxWindow;

class kesl_mw_buttons : public kesl_buttons_port, public kesl_component, public kesl_config_subscriber {
 public:
  static constexpr int direction_count = 11;
  static constexpr int fkey_count = 8;

  // `actions` run the buttons' commands; `logged_in` tells whether a
  // character is in the game; `relayout` asks for a layout at the next tick.
  kesl_mw_buttons(wxWindow& parent, TesselConfig& config, kesl_button_actions actions,
                  std::function<bool()> logged_in, std::function<void()> relayout);
  ~kesl_mw_buttons() override;
  kesl_mw_buttons(const kesl_mw_buttons&) = delete;
  kesl_mw_buttons& operator=(const kesl_mw_buttons&) = delete;

  // Puts the three groups where the layout says; a hidden tile hides its group.
  void apply_layout(const kesl_layout::result& layout);
  void flash_hint_buttons();

  // For tests and the control pipe: the buttons by their labels and numbers.
  kesl_command_button* direction_button(const char* label) const;
  kesl_fkey_button* fkey_button(int number) const;  // 1 to 8
  kesl_command_button* hint_button(int number) const;  // 1 to 12
  const kesl_hint_buttons_model& hints() const { return hints_; }

  // kesl_buttons_port
  void enable_direction_buttons(bool on) override;
  void light_direction_buttons(int exit_mask) override;
  void enable_fkey_buttons(bool on) override;
  void clear_hint_buttons() override;
  void setup_fkey_button(int n, const char* data, std::size_t length) override;
  void setup_hint_button(int n, const char* data, std::size_t length) override;
  void set_hint_tooltip(int n, const char* data, std::size_t length) override;
  void show_disconnected() override;

  // kesl_config_subscriber
  void setting_changed(const kesl_setting_change& change) override;

 private:
  // Copies the hint model onto the buttons and lays them out again.
  void apply_hints();
  void place_hints();

  TesselConfig& config_;
  std::function<void()> relayout_;
  std::array<kesl_command_button*, direction_count> directions_{};
  std::array<kesl_fkey_button*, fkey_count> fkeys_{};
  std::array<kesl_command_button*, kesl_hint_buttons_model::count> hint_buttons_{};
  kesl_hint_buttons_model hints_;
  kesl_layout::tile hint_area_;
};
