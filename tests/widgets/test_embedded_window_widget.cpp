// Embedded windows in a real frame: back buffer geometry, painting through
// render(), the registry and its broadcasts, and tooltips.

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <string>
#include <vector>

#include "pixel_picture.h"
#include "widgets/themes.h"
#include "widgets/wx/embedded_window.h"
#include "widgets/wx/font.h"
#include "wx_environment.h"

namespace {

// Draws a blue field with a red square at (2, 2)-(5, 5) and a white frame,
// and records every call the base makes.
class recording_window : public kesl_embedded_window {
 public:
  // The default size is 30 x 20 at the parent's origin.
  explicit recording_window(wxWindow* parent, const wxSize& size = wxSize(30, 20))
      : kesl_embedded_window(parent, wxID_ANY, "recording window", wxPoint(0, 0), size) {}

  // Each call records whether the size actually changed.
  void resized(bool size_changed) override { resizes.push_back(size_changed); }
  void render(kesl_bitmap& bitmap) override {
    ++renders;
    rendered_size = bitmap.GetSize();
    bitmap.Clear({0, 0, 255});
    // The second pair is an inclusive corner: the expected picture shows red in columns and rows 2
    // to 5.
    bitmap.DrawFilledRectangle(2, 2, 5, 5, {255, 0, 0});
    bitmap.DrawFrame({255, 255, 255});
  }
  void interface_font_changed() override { calls += "interface;"; }
  void color_theme_changed() override { calls += "theme;"; }
  void text_font_changed() override { calls += "text;"; }
  void repaint_requested() override { calls += "repaint;"; }

  std::vector<bool> resizes;
  int renders = 0;
  kesl_size rendered_size;
  std::string calls;
};

class embedded_window_test : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "embedded window test", wxDefaultPosition,
                        wxSize(200, 150));
    frame->Show();
  }
  void TearDown() override {
    frame->Destroy();
    drain_events();
  }
  wxFrame* frame = nullptr;
};

TEST_F(embedded_window_test, painting_renders_the_whole_picture_into_the_back_buffer) {
  auto* window = new recording_window(frame);
  window->set_rect(10, 10, 12, 9);
  // The test waits for the toolkit's first paint before painting by hand.
  ASSERT_TRUE(run_events_until([&] { return window->painted_once(); }));
  // The toolkit may also paint on its own, so only a lower bound on the render count is checked.
  window->paint_now();
  EXPECT_GE(window->renders, 1);
  // render receives a bitmap of the client size set by set_rect, not the 30 x 20 default.
  EXPECT_EQ(window->rendered_size, (kesl_size{12, 9}));

  const kesl_bitmap& buffer = window->back_buffer();
  ASSERT_EQ(buffer.GetSize(), (kesl_size{12, 9}));
  const picture_legend legend = {
      {{0, 0, 255}, 'b'}, {{255, 0, 0}, 'R'}, {{255, 255, 255}, 'W'}};
  EXPECT_EQ(picture(buffer, legend),
            (std::vector<std::string>{".WWWWWWWWWW.", "WbbbbbbbbbbW", "WbRRRRbbbbbW",
                                      "WbRRRRbbbbbW", "WbRRRRbbbbbW", "WbRRRRbbbbbW",
                                      "WbbbbbbbbbbW", "WbbbbbbbbbbW", ".WWWWWWWWWW."}));
}

TEST_F(embedded_window_test, a_hidden_window_is_not_rendered) {
  auto* window = new recording_window(frame);
  window->Hide();
  window->paint_now();
  window->refresh();
  drain_events();
  EXPECT_EQ(window->renders, 0);
  EXPECT_FALSE(window->painted_once());
}

TEST_F(embedded_window_test, geometry_replaces_the_buffer_only_on_a_size_change) {
  auto* window = new recording_window(frame);
  window->set_size(40, 30);
  EXPECT_EQ(window->back_buffer().GetSize(), (kesl_size{40, 30}));
  EXPECT_EQ(window->GetClientSize(), wxSize(40, 30));
  // Repeating the size, and then moving without resizing, both report false.
  window->set_size(40, 30);
  window->set_rect(5, 6, 40, 30);
  EXPECT_EQ(window->GetPosition(), wxPoint(5, 6));
  // relayout reports a size change (true) even though the size is the same.
  window->relayout();
  window->set_rect(0, 0, 0, 0);  // clamps to 1 x 1
  EXPECT_EQ(window->back_buffer().GetSize(), (kesl_size{1, 1}));
  // A negative width clamps to 1, while the valid height is kept.
  window->set_size(-5, 3);
  EXPECT_EQ(window->back_buffer().GetSize(), (kesl_size{1, 3}));
  EXPECT_EQ(window->resizes, (std::vector<bool>{true, false, false, true, true, true}));
}

TEST_F(embedded_window_test, registry_holds_live_windows_and_broadcasts_reach_only_them) {
  auto* first = new recording_window(frame);
  auto* second = new recording_window(frame);
  auto registered = kesl_embedded_window::registry_snapshot();
  EXPECT_NE(std::find(registered.begin(), registered.end(), first), registered.end());
  EXPECT_NE(std::find(registered.begin(), registered.end(), second), registered.end());

  // Each setter broadcasts at once. Size and compact both reach the text-font hook, which gives
  // two "text;" entries, in call order.
  kesl_set_interface_font_size(10);
  kesl_set_text_font_size(11);
  kesl_set_text_font_compact(1);
  set_button_theme_color(KESL_THEME_GREEN);
  kesl_broadcast_repaint_request();
  EXPECT_EQ(first->calls, "interface;text;text;theme;repaint;");
  EXPECT_EQ(second->calls, first->calls);
  EXPECT_EQ(kesl_text_font().compact(), 1);
  EXPECT_EQ(kesl_text_font().GetPointSize(), 11);
  EXPECT_EQ(kesl_interface_font().GetPointSize(), 10);

  // Deleting a window removes it from the registry, so later broadcasts skip it.
  delete second;
  registered = kesl_embedded_window::registry_snapshot();
  EXPECT_EQ(std::find(registered.begin(), registered.end(), second), registered.end());
  first->calls.clear();
  kesl_broadcast_color_theme_changed();
  EXPECT_EQ(first->calls, "theme;");

  // These settings are process-wide, so they are put back for later tests.
  kesl_set_text_font_compact(0);
  kesl_set_text_font_size(9);
  kesl_set_interface_font_size(9);
  set_button_theme_color(KESL_THEME_GREY);
}

// A window whose theme hook destroys another registered window.
class destroying_window : public recording_window {
 public:
  destroying_window(wxWindow* parent, recording_window** victim)
      : recording_window(parent), victim_(victim) {}
  void color_theme_changed() override {
    recording_window::color_theme_changed();
    // The deletion happens inside the broadcast that is still iterating over the registry.
    delete *victim_;
    *victim_ = nullptr;
  }

 private:
  recording_window** victim_;
};

TEST_F(embedded_window_test, a_window_destroyed_during_a_broadcast_is_not_called) {
  recording_window* victim = nullptr;
  auto* killer = new destroying_window(frame, &victim);
  // The victim is registered after the killer. If the broadcast follows registration order, the
  // victim is still pending when the killer deletes it.
  victim = new recording_window(frame);
  kesl_broadcast_color_theme_changed();
  // The null pointer shows the killer's hook ran. The broadcast must then skip the deleted window.
  EXPECT_EQ(victim, nullptr);
  EXPECT_EQ(killer->calls, "theme;");
}

TEST_F(embedded_window_test, tooltips_follow_the_process_wide_switch) {
  auto* window = new recording_window(frame);
  window->set_tooltip("Health: 10 of 20");
  EXPECT_EQ(window->tooltip(), "Health: 10 of 20");
  EXPECT_EQ(window->GetToolTipText(), "Health: 10 of 20");

  kesl_set_tooltips_enabled(false);
  EXPECT_FALSE(kesl_tooltips_enabled());
  // Turning the switch off hides tips on windows that already exist.
  EXPECT_EQ(window->GetToolTipText(), "");
  window->set_tooltip("Mana");
  // A tip set while tips are off is still stored and shown once they are turned back on.
  EXPECT_EQ(window->GetToolTipText(), "");
  kesl_set_tooltips_enabled(true);
  EXPECT_EQ(window->GetToolTipText(), "Mana");

  // A null tip clears both the stored text and the shown one.
  window->set_tooltip(nullptr);
  EXPECT_EQ(window->tooltip(), "");
  EXPECT_EQ(window->GetToolTipText(), "");
}

}  // namespace
