#pragma once
// Starts the toolkit once for a widget test executable (run under xvfb-run),
// turns toolkit assertions into test failures instead of modal dialogs that
// would hang the run, and lets tests run pending window events for a bounded
// time.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <chrono>
#include <functional>
#include <thread>

class wx_test_environment : public ::testing::Environment {
 public:
  // make_app builds the application object; call_on_init runs its OnInit
  // (a plain wxApp's; the client's own would run the whole start-up).
  explicit wx_test_environment(std::function<wxApp*()> make_app = [] { return new wxApp; },
                               bool call_on_init = true, std::function<void()> after_start = {})
      : make_app_(std::move(make_app)), call_on_init_(call_on_init), after_start_(std::move(after_start)) {}

  void SetUp() override {
    wxSetAssertHandler(fail_on_assert);
    // A busy X server can refuse a connection now and then; a failed start
    // deletes the application object, so each attempt makes a new one.
    for (int attempt = 0; attempt < 5 && !started_; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));
      wxApp::SetInstance(make_app_());
      static char name[] = "widget_test";
      static char* argv[] = {name, nullptr};
      int argc = 1;
      started_ = wxEntryStart(argc, argv);
    }
    ASSERT_TRUE(started_) << "no display: run under xvfb-run";
    if (call_on_init_) {
      ASSERT_TRUE(wxTheApp->CallOnInit());
    }
    if (after_start_) after_start_();
  }
  void TearDown() override {
    if (!started_) return;  // nothing to clean up, and no application object left
    if (call_on_init_) wxTheApp->OnExit();
    wxEntryCleanup();
  }

 private:
  static void fail_on_assert(const wxString& file, int line, const wxString& function,
                             const wxString& condition, const wxString& message) {
    ADD_FAILURE() << "toolkit assertion " << condition << " in " << function << " (" << file << ":" << line
                  << "): " << message;
  }

  std::function<wxApp*()> make_app_;
  bool call_on_init_;
  std::function<void()> after_start_;
  bool started_ = false;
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
