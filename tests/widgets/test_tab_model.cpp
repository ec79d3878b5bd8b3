// The tabbed window's bookkeeping: insertion around references, the current
// tab across the two pages, what is shown, and where everything is placed.

#include <gtest/gtest.h>

#include <vector>

#include "widgets/tab_model.h"

namespace {

// Fixture with four tab entries and a placeholder, all on page 0 as constructed, and one model
// that is handed their addresses.
class tab_model_test : public ::testing::Test {
 protected:
  kesl_tab_entry a, b, c, d, placeholder;
  kesl_tab_model model;
  // Copies the model's tab pointers in list order, so a whole ordering can be compared with one
  // EXPECT_EQ against a list literal.
  std::vector<const kesl_tab_entry*> order() const { return {model.tabs().begin(), model.tabs().end()}; }
  using list = std::vector<const kesl_tab_entry*>;
};

TEST_F(tab_model_test, insertion_follows_the_reference_and_survives_a_stranger) {
  // A null reference appends at the end, which is how every later test builds its list.
  EXPECT_TRUE(model.add_after(&a, nullptr));
  EXPECT_TRUE(model.add_after(&c, &a));
  EXPECT_TRUE(model.add_before(&b, &c));
  EXPECT_EQ(order(), (list{&a, &b, &c}));
  // A null tab is not reported as a failure: the call returns true and the count stays at three.
  EXPECT_TRUE(model.add_after(nullptr, &a)) << "a null tab inserts nothing";
  EXPECT_EQ(model.tabs().size(), 3u);

  kesl_tab_entry stranger;
  // With an unknown reference the call returns false but still inserts, at the front for
  // add_before and at the end for add_after, so no tab is dropped.
  EXPECT_FALSE(model.add_before(&d, &stranger)) << "the caller reports the unknown reference";
  EXPECT_EQ(order(), (list{&d, &a, &b, &c})) << "before an unknown reference: the front";
  kesl_tab_entry e;
  EXPECT_FALSE(model.add_after(&e, &stranger));
  EXPECT_EQ(order().back(), &e) << "after an unknown reference: the end";
}

TEST_F(tab_model_test, relayout_of_three_tabs_in_a_400_pixel_window) {
  for (auto* t : {&a, &b, &c}) model.add_after(t, nullptr);
  model.add_after(&d, nullptr);
  d.page = 1;  // a tab on the other page takes no room
  // Trace: bar_height is the measure's 13 plus 4 = 17. The panel area starts below the bar at 20 +
  // 17 = 37 and keeps 200 - 17 = 183 rows. The content is inset by 2 columns and 1 row, giving 400
  // - 4 = 396 by 183 - 2 = 181. The page button sits at the right edge (410 - 17 = 393), 2 rows
  // down.
  const kesl_tab_layout l = model.layout({10, 20, 400, 200}, {160, 13});
  EXPECT_EQ(l.bar_height, 17);
  EXPECT_EQ(l.tab_width, 124);
  EXPECT_EQ(l.page_button, (kesl_rect{10 + 383, 22, 13, 13}));
  EXPECT_EQ(l.panel_area, (kesl_rect{10, 37, 400, 183}));
  EXPECT_EQ(l.content, (kesl_rect{2, 1, 396, 181}));
  ASSERT_EQ(l.tabs.size(), 4u);
  // Visible tabs start one pixel in from the window's left edge and step by 126, which is the
  // 124-pixel width plus a 2-pixel gap.
  EXPECT_EQ(l.tabs[0], (kesl_rect{11, 20, 124, 17}));
  EXPECT_EQ(l.tabs[1], (kesl_rect{11 + 126, 20, 124, 17}));
  EXPECT_EQ(l.tabs[2], (kesl_rect{11 + 252, 20, 124, 17}));
  // d is on the other page, so its slot keeps an entry but gets zero width.
  EXPECT_EQ(l.tabs[3].width, 0);

  // The width is capped at the measure's 100 even though the window has room for wider tabs.
  EXPECT_EQ(model.layout({0, 0, 400, 200}, {100, 13}).tab_width, 100) << "never wider than the measure";
  EXPECT_EQ(model.layout({0, 0, 5, 5}, {100, 13}).tab_width, -2)
      << "too narrow: the window layer raises it to 1 pixel";
}

TEST_F(tab_model_test, an_empty_page_shows_the_placeholder_in_the_first_tab_position) {
  model.set_placeholder(&placeholder);
  const kesl_tab_layout l = model.layout({0, 0, 400, 200}, {160, 13});
  // With no tabs on the page, the placeholder tab takes the first tab's x of 1, the full measured
  // width of 160 and the bar's height of 17.
  EXPECT_EQ(l.placeholder_tab, (kesl_rect{1, 0, 160, 17}));
  // The flag passed to visibility matters: with false, even an empty page does not show the
  // placeholder.
  EXPECT_TRUE(model.visibility(true).placeholder_shown);
  EXPECT_FALSE(model.visibility(false).placeholder_shown);
  model.add_after(&a, nullptr);
  EXPECT_FALSE(model.visibility(true).placeholder_shown);
  // Adding a tab to an empty page also makes it current and opened.
  EXPECT_EQ(model.current(), &a) << "the first tab of the page became current";
  EXPECT_EQ(model.opened_tab(), &a);
}

TEST_F(tab_model_test, swapping_twice_gives_back_the_page_and_its_current_tab) {
  for (auto* t : {&a, &b, &c, &d}) model.add_after(t, nullptr);
  c.page = d.page = 1;
  // b, selected on page 0, is remembered when that page is swapped away, and this is what brings b
  // back on the second swap.
  model.select(&b);
  model.swap_pages();
  EXPECT_EQ(model.page(), 1);
  EXPECT_EQ(model.current(), &c) << "nothing remembered there: the first tab of the page";
  model.select(&d);
  model.swap_pages();
  EXPECT_EQ(model.page(), 0);
  EXPECT_EQ(model.current(), &b);
  model.swap_pages();
  EXPECT_EQ(model.current(), &d);

  const kesl_tab_visibility v = model.visibility(true);
  ASSERT_EQ(v.tabs.size(), 4u);
  // After three swaps the page is 1 and d is current. a, on page 0, is fully hidden; c shows only
  // its tab; d shows both its tab and its content.
  EXPECT_FALSE(v.tabs[0].tab_shown || v.tabs[0].content_shown) << "other page: hidden";
  EXPECT_TRUE(v.tabs[2].tab_shown && !v.tabs[2].content_shown && !v.tabs[2].current);
  EXPECT_TRUE(v.tabs[3].tab_shown && v.tabs[3].content_shown && v.tabs[3].current);
}

TEST_F(tab_model_test, moving_the_current_tab_away_makes_the_next_of_the_page_current) {
  model.set_placeholder(&placeholder);
  for (auto* t : {&a, &b}) model.add_after(t, nullptr);
  model.select(&a);
  // The static call only changes the entry's page. The model's current tab stays a until
  // make_current_valid picks the next tab of the page, b.
  kesl_tab_model::move_to_other_page(&a);
  model.make_current_valid();
  EXPECT_EQ(model.current(), &b);
  // Moving b leaves page 0 empty. visibility then shows the placeholder and opened_tab reports it,
  // while current is left on b.
  kesl_tab_model::move_to_other_page(&b);
  const kesl_tab_visibility v = model.visibility(true);
  EXPECT_TRUE(v.placeholder_shown) << "nothing left on the page";
  EXPECT_EQ(model.current(), &b) << "an empty page leaves the current tab as it was";
  EXPECT_EQ(model.opened_tab(), &placeholder);
}

TEST_F(tab_model_test, select_ignores_strangers_and_remove_all_forgets_everything) {
  for (auto* t : {&a, &b}) model.add_after(t, nullptr);
  model.select(&b);
  // c was never added, so select leaves b current.
  model.select(&c);
  EXPECT_EQ(model.current(), &b);
  model.swap_pages();
  // remove_all hands back both entries and clears current and remembered, including the state left
  // by the swap.
  const std::vector<kesl_tab_entry*> removed = model.remove_all();
  EXPECT_EQ(removed.size(), 2u);
  EXPECT_TRUE(model.tabs().empty());
  EXPECT_EQ(model.current(), nullptr);
  EXPECT_EQ(model.remembered(), nullptr);
}

}  // namespace
