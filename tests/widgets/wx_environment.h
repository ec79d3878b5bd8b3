#pragma once
// Starts the toolkit once for a widget test executable (under xvfb-run) and
// gives tests a way to let pending window events run for a bounded time.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <chrono>
#include <functional>
#include <thread>

class wx_environment : public ::testing::Environment {
 public:
  void SetUp() override {
    wxApp::SetInstance(new wxApp());
    static char name[] = "widget_test";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    ASSERT_TRUE(wxEntryStart(argc, argv)) << "no display: run under xvfb-run";
    ASSERT_TRUE(wxTheApp->CallOnInit());
  }
  void TearDown() override {
    wxTheApp->OnExit();
    wxEntryCleanup();
  }
};

// Runs pending events until the condition holds or about two seconds pass.
inline bool run_events_until(const std::function<bool()>& condition) {
  wxEventLoop loop;
  wxEventLoopActivator active(&loop);
  for (int i = 0; i < 200; ++i) {
    wxTheApp->ProcessPendingEvents();
    for (int n = 0; n < 1000 && loop.Pending(); ++n) loop.Dispatch();
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

// Lets pending events run for a short while (window destruction, repaints).
inline void drain_events() {
  int rounds = 0;
  run_events_until([&rounds] { return ++rounds > 5; });
}

inline ::testing::Environment* const wx_environment_registered =
    ::testing::AddGlobalTestEnvironment(new wx_environment);
