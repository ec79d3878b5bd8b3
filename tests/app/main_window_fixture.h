#pragma once
// A whole main window for widget tests (run under xvfb-run): built with the
// default character settings, shown and laid out, and destroyed again with
// those settings restored, so each test starts from the same window. The
// test executable starts the client's toolkit environment itself.

#include <gtest/gtest.h>
#include <wx/weakref.h>
#include <wx/wx.h>

#include "app/wx/kesl_mw.h"
#include "config/tessel_config.h"
#include "display/wx/command_line_input.h"

// Builds the main window with the default character settings, shows it and
// lays it out. `watched` follows it, so a test may let the window go first.
inline kesl_mw* open_main_window(wxWeakRef<kesl_mw>* watched) {
  TesselConfig::instance().setup_default_config(nullptr);
  TesselConfig::instance().reset_to_defaults();
  kesl_mw* window =
      new kesl_mw("Vellmoor", wxDefaultPosition, wxSize(kesl_mw::start_width, kesl_mw::start_height));
  window->Show(true);
  *watched = window;
  window->notify_of_resize();
  return window;
}

// Destroys the window unless it is gone already, and lets the toolkit finish
// the deferred deletion.
inline void close_main_window(const wxWeakRef<kesl_mw>& watched) {
  if (watched) watched->Destroy();
  for (int i = 0; i < 5; i++) wxTheApp->ProcessIdle();
}

// A key with Control (and Shift) as the toolkit delivers it to the input line.
inline void press_control_key(kesl_mw* window, int code, bool shift = false) {
  wxKeyEvent down(wxEVT_KEY_DOWN);
  down.m_keyCode = code;
  down.m_controlDown = true;
  down.m_shiftDown = shift;
  window->input_window()->editor()->ProcessWindowEvent(down);
  wxKeyEvent up(wxEVT_KEY_UP);  // released, so the next press is no auto-repeat
  up.m_keyCode = code;
  window->input_window()->editor()->ProcessWindowEvent(up);
}

class main_window_test : public ::testing::Test {
 protected:
  static TesselConfig& config() { return TesselConfig::instance(); }

  void SetUp() override { window = open_main_window(&watched); }
  void TearDown() override {
    close_main_window(watched);
    config().setup_default_config(nullptr);
    config().reset_to_defaults();
  }

  // One tick of the main-loop timer.
  void tick() {
    wxTimerEvent event(window->main_loop_timer());
    window->ProcessWindowEvent(event);
  }
  void control_key(int code, bool shift = false) { press_control_key(window, code, shift); }

  kesl_mw* window = nullptr;
  wxWeakRef<kesl_mw> watched;
};
