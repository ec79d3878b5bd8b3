// The tabbed window as windows: tabs placed by the layout, clicked to become
// current, marked for unseen text, moved between the two pages, the
// placeholder on an empty page, the panel area opened under the current tab,
// and every window destroyed exactly once whoever goes first.

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <memory>

#include "pixel_picture.h"
#include "support/log_capture.h"
#include "synthetic_font.h"
#include "widgets/wx/tabbed_window.h"
#include "wx_environment.h"

namespace {

// Counts live test_panel objects: the constructor raises it and the destructor lowers it. TearDown
// expects zero, so every panel must have been destroyed by then.
int live_panels = 0;

// A tab whose content is a plain child window of the panel area.
class test_panel : public kesl_tabbed_window_single_panel {
 public:
  // The content window is a child of the panel area, so it can go either through this destructor
  // or together with that area.
  test_panel(kesl_tabbed_window* owner, const char* name, int page = 0)
      : kesl_tabbed_window_single_panel(owner, name, page) {
    content = new wxWindow(owner->panel_area(), wxID_ANY);
    ++live_panels;
  }
  // content is a weak reference. If the panel area has already taken the content window down with
  // it, the check skips a second Destroy.
  ~test_panel() override {
    if (content) content->Destroy();
    --live_panels;
  }
  void place(int x, int y, int width, int height) override { content->SetSize(x, y, width, height); }
  // Keeps the base class's handling of the flag, then shows or hides the content window itself.
  void show(bool flag) override {
    kesl_tabbed_window_single_panel::show(flag);
    content->Show(flag);
  }
  wxWeakRef<wxWindow> content;
};

// Sends a left-button-down event straight through the window's own handlers, so clicks are tested
// without a real pointer.
void left_press(wxWindow* window) {
  wxMouseEvent event(wxEVT_LEFT_DOWN);
  event.SetEventObject(window);
  window->ProcessWindowEvent(event);
}

class tabbed_window_test : public ::testing::Test {
 protected:
  // The frame is shown before the tabbed window is built inside it. The placeholder is in place
  // before any tab is added.
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "tabbed window test", wxDefaultPosition, wxSize(500, 300));
    frame->Show();
    tabs = std::make_unique<kesl_tabbed_window>(frame);
    tabs->set_font(&font);
    tabs->set_placeholder(new test_panel(tabs.get(), "(none)"));
    tabs->set_rect(10, 20, 400, 200);
    tabs->set_visible(true);
  }
  // The tabbed window is destroyed while the frame still exists, and live_panels is checked before
  // the frame goes. drain_events then lets the deferred frame destruction finish.
  void TearDown() override {
    tabs.reset();
    EXPECT_EQ(live_panels, 0);
    frame->Destroy();
    drain_events();
  }
  // A null reference appends the panel at the end of the list.
  test_panel* add(const char* name, int page = 0) {
    auto* panel = new test_panel(tabs.get(), name, page);
    tabs->add_tab_after_linkage(panel, nullptr);
    return panel;
  }
  // The tab button's state number is how these tests read the label colour, as the messages on
  // those checks describe.
  static int state(test_panel* panel) { return panel->tab_button()->state(); }

  wxFrame* frame = nullptr;
  std::unique_ptr<kesl_tabbed_window> tabs;
  // 20 characters measure 160 x 13.
  static inline const kesl_glyph_table font = synthetic_font(8, 13);
};

TEST_F(tabbed_window_test, three_tabs_are_placed_by_the_layout) {
  test_panel* a = add("alpha");
  test_panel* b = add("beta");
  test_panel* c = add("gamma");
  // The three tabs share the 400-pixel window exactly as in the model test: 124 wide, at x 11, 137
  // and 263.
  EXPECT_EQ(a->tab_button()->GetRect(), wxRect(11, 20, 124, 17));
  EXPECT_EQ(b->tab_button()->GetRect(), wxRect(137, 20, 124, 17));
  EXPECT_EQ(c->tab_button()->GetRect(), wxRect(263, 20, 124, 17));
  // This rectangle is relative to the tab button: x = 124 - 17 + 1 = 108 from the tab's left edge,
  // 3 rows down, 12 by 12.
  EXPECT_EQ(c->tab_button()->page_move_button()->GetRect(), wxRect(124 - 17 + 1, 3, 12, 12));
  EXPECT_EQ(tabs->page_button()->GetRect(), wxRect(393, 22, 13, 13));
  EXPECT_EQ(tabs->panel_area()->GetRect(), wxRect(10, 37, 400, 183));
  // The content rectangle is in panel-area coordinates: 2 in and 1 down, 396 by 181 of the 400 by
  // 183 area.
  EXPECT_EQ(b->content->GetRect(), wxRect(2, 1, 396, 181));
  // The first tab added becomes current. The page is not empty, so the placeholder and its tab
  // stay hidden.
  EXPECT_EQ(tabs->current(), a);
  EXPECT_TRUE(a->shown() && a->content->IsShown());
  EXPECT_FALSE(b->shown());
  EXPECT_FALSE(tabs->placeholder()->shown());
  EXPECT_FALSE(tabs->placeholder()->tab_button()->IsShown());
  EXPECT_TRUE(b->tab_button()->IsShown());
}

TEST_F(tabbed_window_test, the_placeholder_stands_in_on_an_empty_page) {
  test_panel* placeholder = static_cast<test_panel*>(tabs->placeholder());
  EXPECT_TRUE(placeholder->shown());
  // Alone on the empty page, the placeholder tab takes the full measured width of 160 at the first
  // tab's position.
  EXPECT_EQ(placeholder->tab_button()->GetRect(), wxRect(11, 20, 160, 17));
  EXPECT_EQ(placeholder->tab_button()->state(), KESL_BUTTON_NORMAL);
  EXPECT_FALSE(placeholder->tab_button()->page_move_button()->IsShown());
  tabs->set_visible(false);
  EXPECT_FALSE(placeholder->shown());
  EXPECT_FALSE(tabs->panel_area()->IsShown());
  EXPECT_FALSE(tabs->page_button()->IsShown());
}

TEST_F(tabbed_window_test, a_click_selects_a_tab_and_clears_its_mark) {
  test_panel* a = add("alpha");
  test_panel* b = add("beta");
  EXPECT_EQ(state(a), KESL_BUTTON_NORMAL);
  EXPECT_EQ(state(b), KESL_BUTTON_DISABLED) << "other tabs: grey label";
  b->tab_button()->set_new_text(true);
  // Marking unseen text puts both the label and its page-move button into the pressed state.
  EXPECT_EQ(state(b), KESL_BUTTON_PRESSED) << "unseen text: red label";
  EXPECT_EQ(b->tab_button()->page_move_button()->state(), KESL_BUTTON_PRESSED);
  // One click makes b current, clears its mark, and swaps which content window is shown.
  left_press(b->tab_button());
  EXPECT_EQ(tabs->current(), b);
  EXPECT_FALSE(b->tab_button()->new_text());
  EXPECT_EQ(state(b), KESL_BUTTON_NORMAL);
  EXPECT_EQ(state(a), KESL_BUTTON_DISABLED);
  EXPECT_TRUE(b->content->IsShown());
  EXPECT_FALSE(a->content->IsShown());

  // The panel area's top row is open under the current tab only.
  kesl_bitmap area(400, 183);
  tabs->panel_area()->render(area);
  // White pixels become 'W'. The frame is white, and the opening under the current tab is the run
  // of '.' pixels.
  const std::string row0 = picture(area, {{{255, 255, 255}, 'W'}})[0];
  // d is the tab's x in panel-area coordinates, because the area starts at x 10. w is the tab's
  // width.
  const int d = b->tab_button()->GetPosition().x - 10, w = b->tab_button()->GetSize().GetWidth();
  ASSERT_EQ(w, 160);
  // Row 0 is white up to d, open from d + 1 through d + w - 2, and white again from d + w - 1. So
  // the opening lies under the tab minus one pixel at each side, and nothing before d + 1 is open.
  EXPECT_EQ(row0.substr(d - 1, 3), "WW.");
  EXPECT_EQ(row0.substr(d + w - 2, 3), ".WW");
  EXPECT_EQ(row0.find('.'), static_cast<size_t>(d + 1));
  EXPECT_EQ(picture(area, {{{255, 255, 255}, 'W'}})[1].substr(0, 3), "WW.") << "frame of two columns";
}

TEST_F(tabbed_window_test, tabs_move_between_pages_and_the_page_button_swaps) {
  test_panel* a = add("alpha");
  test_panel* b = add("beta");
  // Clicking a's page-move button sends it to page 1. Since a was current, the first tab left on
  // page 0 replaces it.
  left_press(a->tab_button()->page_move_button());
  EXPECT_EQ(a->page, 1);
  EXPECT_EQ(tabs->current(), b) << "the first remaining tab of the page";
  EXPECT_FALSE(a->tab_button()->IsShown());
  // Alone on the page, b's width is capped at the measured 160.
  EXPECT_EQ(b->tab_button()->GetRect(), wxRect(11, 20, 160, 17)) << "one tab on the page";
  left_press(b->tab_button()->page_move_button());
  EXPECT_TRUE(tabs->placeholder()->shown()) << "nothing left: the placeholder";
  EXPECT_TRUE(tabs->placeholder()->tab_button()->IsShown());

  // The page button swaps to page 1, where both moved tabs now are, so the placeholder is no
  // longer needed.
  left_press(tabs->page_button());
  EXPECT_EQ(tabs->page(), 1);
  EXPECT_EQ(tabs->page_button()->state(), 1) << "second-page picture";
  EXPECT_TRUE(a->tab_button()->IsShown() && b->tab_button()->IsShown());
  EXPECT_FALSE(tabs->placeholder()->shown());
  // b is selected on page 1 before the two swaps, so that page's current tab must survive the
  // round trip.
  left_press(b->tab_button());
  left_press(tabs->page_button());
  left_press(tabs->page_button());
  EXPECT_EQ(tabs->current(), b) << "swapping twice keeps the page's current tab";
}

TEST_F(tabbed_window_test, references_outside_the_list_are_reported_and_still_inserted) {
  // Collects logged text for the checks below.
  log_capture log(1);
  test_panel* a = add("alpha");
  // stranger is built against the tabbed window but never inserted, so the list does not contain
  // it. It lives on the stack and goes at the end of the test.
  test_panel stranger(tabs.get(), "stranger");
  auto* front = new test_panel(tabs.get(), "front");
  // Both calls log an error and still insert: front at the start of the list, back at the end.
  tabs->insert_tab_before(front, &stranger);
  EXPECT_TRUE(log.contains("Error in kesl_tabbed_window::add_tab_before_linkage(), ref not found in tab list.\n"));
  auto* back = new test_panel(tabs.get(), "back");
  tabs->add_tab_after_linkage(back, &stranger);
  EXPECT_TRUE(log.contains("Error in kesl_tabbed_window::add_tab_after_linkage(), ref not found in tab list.\n"));
  EXPECT_EQ(tabs->tabs(), (std::vector<kesl_tabbed_window_single_panel*>{front, a, back}));
}

TEST_F(tabbed_window_test, every_window_is_destroyed_once_whoever_goes_first) {
  add("alpha");
  // A weak reference to beta's tab button, which should be destroyed together with its panel.
  wxWeakRef<wxWindow> tab = add("beta")->tab_button();
  const int before = live_panels;
  // Removing all tabs destroys both panels, and the placeholder then fills the empty page.
  tabs->remove_all_tabs();
  EXPECT_EQ(live_panels, before - 2);
  EXPECT_FALSE(tab) << "the tab button went with its panel";
  EXPECT_TRUE(tabs->placeholder()->shown());

  wxWeakRef<wxWindow> old_placeholder_tab = tabs->placeholder()->tab_button();
  // Replacing the placeholder destroys the old one and its tab button, leaving only the new
  // placeholder alive.
  tabs->set_placeholder(new test_panel(tabs.get(), "other"));
  EXPECT_FALSE(old_placeholder_tab);
  EXPECT_EQ(live_panels, 1);

  // The parent goes first: the tabbed window then finds its windows gone.
  add("gamma");
  wxWeakRef<wxWindow> area = tabs->panel_area();
  frame->Destroy();
  // TearDown destroys frame, so a replacement is created once the original has gone.
  frame = new wxFrame(nullptr, wxID_ANY, "replacement");
  wxTheApp->ProcessIdle();  // top-level windows go at idle time
  EXPECT_FALSE(area);
  // These calls run after the panel area went with the frame and must cope with windows already
  // gone. reset then still destroys the remaining panels, bringing live_panels to zero.
  tabs->relayout();
  tabs->show(true);
  tabs.reset();
  EXPECT_EQ(live_panels, 0);
}

}  // namespace
