#pragma once
// Keeps the sound pack current while the main window is open: once start-up
// has finished it points the window's sound pack at the configuration
// directory and starts the background updater of that folder, which it owns,
// against the sound pack server of the command line (--soundpack-server).
// The updater's lines for the player are added to the main display without
// moving a view the player has scrolled back (the updater also writes them to
// the debug log). Stopping tells the updater to stop and waits briefly, so
// closing the window during a wait or a download neither hangs nor leaves the
// thread using freed state. The window builds this component after its audio,
// so the updater is gone before the sound pack is.
//
// For tests only: VELLMOOR_TEST_SOUNDPACK_DELAY_MS (0 to 5000) replaces the
// few seconds the updater waits before its first pass.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/component_list.h"
#include "app/player_line.h"
#include "updater/soundpack_updater_owner.h"

class kesl_soundpack;

class kesl_mw_soundpack_updater : public kesl_component {
 public:
  static constexpr const char* remote_path = "soundpack";
  static constexpr const char* manifest_name = "file_manifest_audio.txt.gz";
  static constexpr const char* first_delay_variable = "VELLMOOR_TEST_SOUNDPACK_DELAY_MS";
  static constexpr int64_t longest_test_delay_ms = 5000;
  static constexpr int stop_wait_ms = 1000;

  // `show_line` puts one line for the player into the main display.
  kesl_mw_soundpack_updater(kesl_soundpack& soundpack, std::function<void(const std::string&)> show_line);

  void start() override;
  void stop() override;

 private:
  kesl_soundpack& soundpack_;
  std::function<void(const std::string&)> show_line_;
  kesl_soundpack_updater_owner updater_;
};

// The first delay a test asked for through the variable's value; nothing
// when unset or not a whole number from 0 to the longest test delay.
std::optional<int64_t> kesl_soundpack_test_first_delay(const char* value);
