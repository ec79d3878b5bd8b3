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

class main_window_test : public ::testing::Test {
 protected:
  static TesselConfig& config() { return TesselConfig::instance(); }

  void SetUp() override {
    config().setup_default_config(nullptr);
    config().reset_to_defaults();
    window = new kesl_mw("Vellmoor", wxDefaultPosition, wxSize(kesl_mw::start_width, kesl_mw::start_height));
    window->Show(true);
    watched = window;
    window->notify_of_resize();
  }
  void TearDown() override {
    if (watched) watched->Destroy();
    for (int i = 0; i < 5; i++) wxTheApp->ProcessIdle();
    config().setup_default_config(nullptr);
    config().reset_to_defaults();
  }

  // One tick of the main-loop timer.
  void tick() {
    wxTimerEvent event(window->main_loop_timer());
    window->ProcessWindowEvent(event);
  }

  kesl_mw* window = nullptr;
  wxWeakRef<kesl_mw> watched;
};
