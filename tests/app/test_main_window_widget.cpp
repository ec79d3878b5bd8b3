// The main window under a real toolkit (run under xvfb-run): it is built with
// its title and size, its timer drives the main loop and the deferred work,
// and the exit countdown closes it.
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/weakref.h>
#include <wx/wx.h>

#include <string>
#include <vector>

#include "app/browser_request.h"
#include "support/log_capture.h"
#include "app/main_loop.h"
#include "app/wx/builtin_images.h"
#include "app/wx/exit_timer.h"
#include "app/wx/kesl_mw.h"
#include "app/wx/kesl_wx.h"
#include "app/wx/startup_sequence.h"
#include "core/http_fork.h"
#include "core/tick_timer.h"
#include "display/wx/ansi_display.h"
#include "widgets/wx/kesl_frame.h"

#include "support/wx_test_environment.h"

namespace {

// The client's own application object, without its start-up sequence.
const auto* const environment = ::testing::AddGlobalTestEnvironment(
    new wx_test_environment([] { return new kesl_wx; }, false, startup_register_png_decoder));

// Reaches the application object the environment created; the cast holds because the environment's
// factory returns a kesl_wx.
kesl_wx& app() { return *static_cast<kesl_wx*>(wxTheApp); }

// Stands in for the main loop's sockets. Each pass counts one read and one write, and the input
// and once-a-second hooks do nothing.
class counting_sockets : public kesl_main_loop_sockets {
 public:
  void read_all() override { reads++; }
  void process_input_all() override {}
  void once_a_second_all() override {}
  void write_all() override { writes++; }
  int reads = 0;
  int writes = 0;
};

// Builds the application's main window the way start-up does, and tears it
// down through the toolkit's deferred deletion.
class main_window_test : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counting sockets go into the main loop before the window is built, so every pass is
    // counted from the start.
    kesl_the_main_loop().set_sockets(&sockets);
    window = new kesl_mw("Vellmoor", wxDefaultPosition, wxSize(kesl_mw::start_width, kesl_mw::start_height));
    window->Show(true);
    // The end-process hook records exit statuses instead of ending the test process, which makes
    // the countdown's forced end observable.
    window->exit_countdown().set_end_process([this](int status) { end_statuses.push_back(status); });
    // A weak reference that becomes null once the toolkit deletes the window, which lets the tests
    // and TearDown tell whether the window still exists.
    watched = window;
  }
  void TearDown() override {
    // Destroy is only called on a window that is still alive; after the countdown has destroyed
    // it, watched is null.
    if (watched) watched->Destroy();
    // Idle processing lets the toolkit carry out the deferred deletion. The sockets and spawn
    // function are then reset so that no later test sees this one's.
    flush_deletions();
    kesl_the_main_loop().set_sockets(nullptr);
    kesl_set_spawn_function({});
    // It outlives windows and tests; nothing of this test may tick later.
    kesl_exit_timer::instance().Stop();
  }

  // Delivers one main loop timer event straight to the window instead of waiting for the 20 ms
  // timer, so each call is exactly one pass.
  void tick() {
    wxTimerEvent event(window->main_loop_timer());
    watched->ProcessWindowEvent(event);
  }
  // Five idle passes, so that deletions queued during an earlier pass are carried out as well.
  static void flush_deletions() {
    for (int i = 0; i < 5; i++) wxTheApp->ProcessIdle();
  }

  counting_sockets sockets;
  kesl_mw* window = nullptr;
  wxWeakRef<kesl_mw> watched;
  std::vector<int> end_statuses;
};

}  // namespace

// The start size gives a 984 by 728 window. The timer ids 114 and 115 and the intervals of 20 ms
// and 300000 ms (five minutes) are checked as they stand.
TEST_F(main_window_test, is_built_with_its_title_size_and_running_timers) {
  EXPECT_EQ(window->GetTitle(), "Vellmoor");
  EXPECT_EQ(window->GetSize(), wxSize(984, 728));
  EXPECT_EQ(window->GetName(), "kesl frame main window");
  EXPECT_EQ(kesl_main_window(), window);
  EXPECT_TRUE(window->construction_finished());
  EXPECT_EQ(window->session_state(), kesl_session_state::not_logged_in);

  EXPECT_TRUE(window->main_loop_timer().IsRunning());
  EXPECT_EQ(window->main_loop_timer().GetId(), 114);
  EXPECT_EQ(window->main_loop_timer().GetInterval(), 20);
  EXPECT_TRUE(window->save_timer().IsRunning());
  EXPECT_EQ(window->save_timer().GetId(), 115);
  EXPECT_EQ(window->save_timer().GetInterval(), 300000);
  EXPECT_EQ(app().running_tick_interval(), 20);
  EXPECT_TRUE(app().app_timer().IsRunning());
}

// The first tick makes one read and one write and shows the deferred text; the second tick only
// adds another read.
TEST_F(main_window_test, each_tick_runs_one_main_loop_pass_and_shows_deferred_text) {
  window->append_deferred_text("composed elsewhere");
  tick();
  EXPECT_EQ(sockets.reads, 1);
  EXPECT_EQ(sockets.writes, 1);
  EXPECT_FALSE(window->deferred_text().pending());
  tick();
  EXPECT_EQ(sockets.reads, 2);
}

// Spawning is replaced by a function that records the URL argument and fails with -1, so no
// browser opens.
TEST_F(main_window_test, a_browser_that_cannot_be_opened_is_reported_at_the_next_tick) {
  std::vector<std::string> opened;
  kesl_set_spawn_function([&](const char*, char* const argv[]) {
    opened.push_back(argv[1]);
    return pid_t{-1};
  });
  open_url("www.vellmoor.example/help");
  EXPECT_TRUE(opened.empty());  // never inside the asking event
  tick();
  EXPECT_EQ(opened, (std::vector<std::string>{"http://www.vellmoor.example/help"}));
  EXPECT_FALSE(kesl_app_browser_request().pending());
  ASSERT_TRUE(window->deferred_text().pending());
  EXPECT_STREQ(window->deferred_text().text(),
               "\n\nSorry, but I can't seem open your browser.\n\nwww.vellmoor.example/help\n\n");
  tick();
  EXPECT_FALSE(window->deferred_text().pending());
}

// The shutdown handler starts the exit countdown. After 18 ticks the window still exists; the 19th
// destroys it, with no forced end.
TEST_F(main_window_test, the_exit_countdown_destroys_the_window_at_the_19th_tick) {
  window->system_shutdown_handler();
  for (int i = 0; i < 18; i++) tick();
  flush_deletions();
  ASSERT_TRUE(watched);
  tick();  // the 19th
  EXPECT_TRUE(end_statuses.empty());
  flush_deletions();
  // Once the idle passes have run, the weak reference is null and the main window pointer is
  // cleared.
  EXPECT_FALSE(watched);
  EXPECT_EQ(kesl_main_window(), nullptr);
  EXPECT_EQ(app().running_tick_interval(), 0);  // the widget animation stops with it
}

// Twenty ticks with no flush between them: the 20th reaches the end hook and records a single
// status of 0.
TEST_F(main_window_test, the_countdown_forces_the_end_one_tick_after_the_window_should_have_gone) {
  window->system_shutdown_handler();
  for (int i = 0; i < 20; i++) tick();  // deletion is pending, so the timer still reaches tick 20
  EXPECT_EQ(end_statuses, (std::vector<int>{0}));
}

// Here the window really goes after tick 19, and the exit timer singleton carries the count on at
// the main loop interval with 1 left. Its next Notify ends the process with status 0 and stops the
// timer.
TEST_F(main_window_test, the_forced_end_still_comes_when_the_process_outlives_the_window) {
  window->system_shutdown_handler();
  for (int i = 0; i < 19; i++) tick();
  flush_deletions();
  ASSERT_FALSE(watched);
  // The window's timer went with it; another carries the countdown on.
  kesl_exit_timer& timer = kesl_exit_timer::instance();
  EXPECT_TRUE(timer.IsRunning());
  EXPECT_EQ(timer.GetInterval(), kesl_mw::main_loop_interval_ms);
  EXPECT_EQ(timer.countdown().value(), 1);
  EXPECT_TRUE(end_statuses.empty());
  timer.Notify();  // tick 20
  EXPECT_EQ(end_statuses, (std::vector<int>{0}));
  EXPECT_FALSE(timer.IsRunning());
}

// Destroying a window that never started a countdown must not leave the exit timer running.
TEST_F(main_window_test, a_window_without_an_exit_under_way_leaves_no_countdown_behind) {
  watched->Destroy();
  flush_deletions();
  EXPECT_FALSE(kesl_exit_timer::instance().IsRunning());
}

// A tick on a window that start-up has not started shows no Connecting text. The render list is
// walked through its next links and its text joined.
TEST_F(main_window_test, building_the_window_connects_nothing_until_start_up_starts_it) {
  tick();
  std::string shown;
  for (const kesl_render_list* r = window->main_display()->render_list().first(); r; r = r->next)
    shown.append(r->text, r->length);
  EXPECT_EQ(shown.find("Connecting"), std::string::npos);
}

// The close box, sent as a vetoable close event, is refused and starts the countdown at 20. The
// log shows the plain OnClose line but not the final one.
TEST_F(main_window_test, the_close_box_asks_for_an_orderly_exit_instead_of_closing) {
  log_capture log(2);
  wxCloseEvent close(wxEVT_CLOSE_WINDOW, window->GetId());
  close.SetEventObject(window);
  close.SetCanVeto(true);
  window->ProcessWindowEvent(close);
  EXPECT_TRUE(close.GetVeto());
  EXPECT_EQ(window->exit_countdown().value(), 20);
  EXPECT_TRUE(log.contains("kesl_mw::OnClose\n"));
  EXPECT_FALSE(log.contains("kesl_mw::OnClose() final"));
}

// After 18 ticks the count is 2, so the 19th leaves 1. A close arriving then is not vetoed and
// takes the final path; the event is only sent if the window still exists.
TEST_F(main_window_test, with_the_countdown_at_1_a_close_goes_straight_to_the_final_path) {
  log_capture log(2);
  window->system_shutdown_handler();
  for (int i = 0; i < 18; i++) tick();
  ASSERT_EQ(window->exit_countdown().value(), 2);
  tick();  // now 1: destroyed by the countdown, and a close arriving now is not refused
  wxCloseEvent close(wxEVT_CLOSE_WINDOW, window->GetId());
  close.SetEventObject(window);
  close.SetCanVeto(true);
  if (watched) watched->ProcessWindowEvent(close);
  EXPECT_FALSE(close.GetVeto());
  EXPECT_TRUE(log.contains("kesl_mw::OnClose() final\n"));
}

// A resize to the size the window already holds is logged as a double resize and ignored, so the
// requested relayout stays pending until the next tick performs it.
TEST_F(main_window_test, a_resize_to_the_stored_size_changes_nothing) {
  log_capture log(2);
  window->notify_of_resize();
  window->request_relayout();
  window->notify_of_resize();
  EXPECT_TRUE(log.contains("kesl_mw::notify_of_resize() - ignoring double resize.\n"));
  EXPECT_TRUE(window->relayout_pending());  // only a real resize lays out
  tick();
  EXPECT_FALSE(window->relayout_pending());
}

// A focus event sent to the window must write its log line.
TEST_F(main_window_test, gaining_the_focus_is_logged) {
  log_capture log(2);
  wxFocusEvent focus(wxEVT_SET_FOCUS, window->GetId());
  focus.SetEventObject(window);
  window->ProcessWindowEvent(focus);
  EXPECT_TRUE(log.contains("main window got focus\n"));
}

// After start(timer, 3, 20), five application timer events give exactly 3 fires. Restarting the
// tick timer and setting the interval to 0 stops the application timer, so a further event adds
// none.
TEST(application_timer, drives_the_tick_timers_until_the_interval_is_set_to_0) {
  int fires = 0;
  tick_timer* timer = kesl_tick_timers().create([](void* count, tick_timer*) { ++*static_cast<int*>(count); }, &fires);
  kesl_tick_timers().start(timer, 3, 20);
  app().set_tick_interval(20);
  for (int i = 0; i < 5; i++) {
    wxTimerEvent event(app().app_timer());
    app().ProcessEvent(event);
  }
  EXPECT_EQ(fires, 3);

  kesl_tick_timers().start(timer, 20);
  app().set_tick_interval(0);
  EXPECT_FALSE(app().app_timer().IsRunning());
  wxTimerEvent event(app().app_timer());
  app().ProcessEvent(event);
  EXPECT_EQ(fires, 3);
  kesl_tick_timers().destroy(timer);
}

// The decoded logo is wider than 40 pixels, the scroll lock image is 21 pixels square, and each
// status icon is 17 pixels square; all of them except the logo must carry alpha.
TEST(builtin_images, all_seven_decode_with_their_sizes) {
  ASSERT_TRUE(kesl_decode_builtin_images());
  const kesl_builtin_bitmaps& images = kesl_builtin_images();
  EXPECT_TRUE(images.logo.IsOk());
  EXPECT_GT(images.logo.GetWidth(), 40);
  EXPECT_EQ(images.scroll_lock.GetSize(), wxSize(21, 21));
  EXPECT_TRUE(images.scroll_lock.ConvertToImage().HasAlpha());
  for (const wxBitmap& icon : images.status_icons) {
    EXPECT_EQ(icon.GetSize(), wxSize(17, 17));
    EXPECT_TRUE(icon.ConvertToImage().HasAlpha());
  }
}

// The frame's name is a prefix plus the given internal name, and the icon set before construction
// is its only icon. The icon is reset afterwards so later frames start without one.
TEST(kesl_frame, carries_its_internal_name_and_the_application_icon) {
  ASSERT_TRUE(kesl_decode_builtin_images());
  wxIcon icon;
  icon.CopyFromBitmap(kesl_builtin_images().status_icons[0]);
  kesl_frame::set_application_icon(icon);
  auto* frame = new kesl_frame(nullptr, "map", "Vellmoor Map");
  EXPECT_EQ(frame->GetName(), "kesl frame map");
  EXPECT_EQ(frame->GetTitle(), "Vellmoor Map");
  ASSERT_EQ(frame->GetIcons().GetIconCount(), 1u);
  EXPECT_EQ(frame->GetIcons().GetIconByIndex(0).GetWidth(), 17);
  frame->Destroy();
  kesl_frame::set_application_icon(wxIcon());
}
