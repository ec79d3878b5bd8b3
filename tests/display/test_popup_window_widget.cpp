// A popup window as a window: its display's name and scroll lock, a display
// that fills the client area, and a close box that only hides it.

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "display/wx/popup_window.h"
#include "support/wx_test_environment.h"

namespace {

// Registered at static initialisation so the toolkit environment exists before any fixture builds
// a window.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new wx_test_environment);

class popup_window_widget : public ::testing::Test {
 protected:
  void SetUp() override { main = new wxFrame(nullptr, wxID_ANY, "main", wxDefaultPosition, wxSize(500, 400)); }
  void TearDown() override {
    main->Destroy();
    // Destroying a top-level window is deferred, so pending events are processed to let it finish
    // before the next test.
    drain_events();
  }
  wxFrame* main = nullptr;
};

TEST_F(popup_window_widget, the_display_is_named_after_the_title_and_never_locks) {
  // Built with an empty third argument and no close controller.
  auto* popup = new kesl_popup_window(main, "Inventory", {}, nullptr);
  EXPECT_FALSE(popup->IsShown()) << "built hidden";
  EXPECT_EQ(popup->GetTitle(), "Inventory");
  ASSERT_NE(popup->display(), nullptr);
  EXPECT_EQ(popup->display()->GetName(), "popup window Inventory display");
  EXPECT_TRUE(popup->display()->model().lock_disabled());
  // A client height of 10 is below min_display_height, so the display must keep at least that
  // height while still taking the client's full width.
  popup->SetClientSize(300, 10);
  popup->show_restored();
  drain_events();
  const wxSize shown = popup->display()->GetSize();
  EXPECT_EQ(shown.GetWidth(), popup->GetClientSize().GetWidth());
  EXPECT_GE(shown.GetHeight(), kesl_popup_window::min_display_height);
  popup->Destroy();
}

TEST_F(popup_window_widget, the_close_box_hides_through_its_controller_and_keeps_the_window) {
  int closes = 0;
  // The controller reaches the window through the weak reference; wxWeakRef turns null if the
  // window is destroyed, which the checks below rely on.
  wxWeakRef<kesl_popup_window> popup = new kesl_popup_window(main, "Quest log", {}, [&] {
    ++closes;
    popup->Hide();
  });
  popup->show_restored();
  drain_events();
  EXPECT_TRUE(popup->IsShown());
  // Close returns false because the close is refused and handed to the controller, which hides the
  // window instead.
  EXPECT_FALSE(popup->Close()) << "a close that can be refused is refused";
  drain_events();
  ASSERT_TRUE(popup) << "not destroyed";
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(popup->IsShown());

  wxWeakRef<kesl_popup_window> orphan = new kesl_popup_window(main, "Orphan", {}, nullptr);
  orphan->show_restored();
  drain_events();
  orphan->Close();
  drain_events();
  ASSERT_TRUE(orphan) << "without a controller it is hidden, not destroyed";
  EXPECT_FALSE(orphan->IsShown());
  popup->Destroy();
  orphan->Destroy();
}

}  // namespace
