// The sound pack updater's side of the real main window (run under
// xvfb-run): its lines for the player land at the end of the main display
// without moving a view the player has scrolled back; the test-only first
// wait is taken only as a whole number of milliseconds within bounds.

#include <gtest/gtest.h>
#include <wx/weakref.h>
#include <wx/wx.h>

#include <optional>
#include <string>

#include "app/wx/kesl_mw.h"
#include "app/wx/kesl_wx.h"
#include "app/wx/mw_soundpack_updater.h"
#include "app/wx/startup_sequence.h"
#include "display/wx/ansi_display.h"

namespace {

class toolkit_environment : public ::testing::Environment {
 public:
  // The application object must be installed before wxEntryStart; argc and argv are static so they
  // stay valid after SetUp returns.
  void SetUp() override {
    wxApp::SetInstance(new kesl_wx);
    static int argc = 1;
    static char name[] = "test_main_window_soundpack";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(wxEntryStart(argc, argv));
    startup_register_png_decoder();
  }
  void TearDown() override { wxEntryCleanup(); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new toolkit_environment);

class main_window_soundpack_test : public ::testing::Test {
 protected:
  // Each test gets a fresh window of the start size, shown and sized before any text arrives.
  void SetUp() override {
    window = new kesl_mw("Vellmoor", wxDefaultPosition, wxSize(kesl_mw::start_width, kesl_mw::start_height));
    window->Show(true);
    watched = window;
    window->notify_of_resize();
  }
  void TearDown() override {
    // The weak reference is empty if the window is already gone; idling afterwards lets the
    // toolkit carry out the deferred deletion.
    if (watched) watched->Destroy();
    for (int i = 0; i < 5; i++) wxTheApp->ProcessIdle();
  }

  std::string all_shown() {
    std::string text;
    // Each render list entry's text is taken by its length, not up to a terminator.
    for (const kesl_render_list* r = window->main_display()->render_list().first(); r; r = r->next)
      text.append(r->text, r->length);
    return text;
  }

  kesl_mw* window = nullptr;
  wxWeakRef<kesl_mw> watched;
};

TEST_F(main_window_soundpack_test, player_lines_keep_a_scrolled_back_view_where_it_is) {
  kesl_main_ansi_display& display = *window->main_display();
  for (int i = 0; i < 300; ++i) display.display_text(("line " + std::to_string(i) + "\n").c_str());
  display.scroll_up(50);
  ASSERT_FALSE(display.is_following());
  const size_t view = display.model().view_position();

  // A line added while the view is scrolled back must keep following off and leave the view
  // position where it was.
  kesl_show_player_line(*window->command_host(), "Sound pack: 7 files updated.");

  EXPECT_FALSE(display.is_following());
  EXPECT_EQ(display.model().view_position(), view);
  const std::string text = all_shown();
  // 29 characters are the 28-character message and the newline after it.
  EXPECT_EQ(text.substr(text.size() - 29), "Sound pack: 7 files updated.\n");
}

// Null, empty, negative, suffixed, above-5000 and overflowing values give no delay; 0 and 5000 are
// both accepted, so the bounds are inclusive.
TEST(soundpack_test_first_delay, only_whole_milliseconds_in_bounds_count) {
  const struct {
    const char* value;
    std::optional<int64_t> expected;
  } cases[] = {
      {nullptr, std::nullopt}, {"", std::nullopt},     {"0", 0},           {"250", 250},
      {"5000", 5000},          {"5001", std::nullopt}, {"-1", std::nullopt}, {"12ms", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) {
    // A null value cannot be printed, so it is labelled "(unset)".
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    EXPECT_EQ(kesl_soundpack_test_first_delay(c.value), c.expected);
  }
}

}  // namespace
