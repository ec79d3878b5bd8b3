// The popup windows as data: which definitions make a popup, the two lists,
// the menu with its ids (also past 16 popups and with menu-only ones mixed
// in), closing all, the cap, and the size and position arithmetic.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "widgets/popup_manager_model.h"

namespace {

// Builds a popup definition; a width or height of 0 asks for the default size.
kesl_popup_request request(const std::string& name, const std::string& title = "Title",
                           const std::string& options = "", int32_t width = 0, int32_t height = 0) {
  kesl_popup_request r;
  r.name = name;
  r.display_name = title;
  r.options = options;
  r.width = width;
  r.height = height;
  return r;
}

// Lists the entry names in the order the list holds them.
std::vector<std::string> names(const std::vector<kesl_popup_entry*>& list) {
  std::vector<std::string> out;
  for (const kesl_popup_entry* e : list) out.push_back(e->name);
  return out;
}

using strings = std::vector<std::string>;

TEST(popup_manager_model, which_definitions_make_a_popup) {
  struct creation_case {
    const char* what;
    kesl_popup_request r;
    kesl_popup_create_result expected;
  };
  kesl_popup_manager_model model;
  // The first popup is there so the known-name cases have a name to collide with.
  ASSERT_NE(model.create(request("inventory", "Inventory")), nullptr);
  const std::vector<creation_case> cases = {
      {"no name", request("", "Title"), kesl_popup_create_result::no_name},
      {"no title", request("quests", ""), kesl_popup_create_result::no_title},
      {"a known name, even with another title", request("inventory", "Other"), kesl_popup_create_result::known_name},
      {"a known name without a title", request("inventory", ""), kesl_popup_create_result::known_name},
  };
  for (const creation_case& c : cases) {
    kesl_popup_create_result result = kesl_popup_create_result::created;
    // Each refused definition returns null and reports its reason through the result argument.
    EXPECT_EQ(model.create(c.r, &result), nullptr) << c.what;
    EXPECT_EQ(result, c.expected) << c.what;
  }
  ASSERT_EQ(model.size(), 1u);
  // Failed definitions add nothing, and a known name never replaces the first title.
  EXPECT_EQ(model.find("inventory")->title, "Inventory") << "the first definition stays";
}

TEST(popup_manager_model, sizes_and_options_of_a_new_popup) {
  kesl_popup_manager_model model;
  // Width 0 and height -5 fall back to the default 80 columns by 24 rows.
  const kesl_popup_entry* plain = model.create(request("a", "A", "", 0, -5));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->columns, 80);
  EXPECT_EQ(plain->rows, 24);
  EXPECT_FALSE(plain->noscroll || plain->nowrap || plain->menu_only);

  // Options are matched without regard to case, split on any whitespace, and unknown words are
  // ignored.
  const kesl_popup_entry* options = model.create(request("b", "B", "  NoScroll junk\tnowrap MENUONLY", 40, 12));
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->columns, 40);
  EXPECT_EQ(options->rows, 12);
  EXPECT_TRUE(options->noscroll && options->nowrap && options->menu_only);

  kesl_popup_request long_one = request(std::string(150, 'n'));
  long_one.command = std::string(300, 'c');
  const kesl_popup_entry* cut = model.create(long_one);
  ASSERT_NE(cut, nullptr);
  // The 150-character name and the 300-character command are cut to their limits.
  EXPECT_EQ(cut->name.size(), kesl_popup_manager_model::max_name);
  EXPECT_EQ(cut->command.size(), kesl_popup_manager_model::max_command);
}

TEST(popup_manager_model, lists_are_newest_first_and_menu_ids_stay_with_their_popup) {
  kesl_popup_manager_model model;
  model.create(request("a"));
  model.create(request("b", "B", "menuonly"));
  model.create(request("c"));
  EXPECT_EQ(names(model.button_list()), (strings{"c", "a"}));
  EXPECT_EQ(names(model.menu_only_list()), (strings{"b"}));
  // Menu ids count up from 96 in creation order, menu-only popups included.
  EXPECT_EQ(model.find("a")->menu_id, 96);
  EXPECT_EQ(model.find("b")->menu_id, 97);
  EXPECT_EQ(model.find("c")->menu_id, 98);
  // A position in the lists would give "a" for item 97 here.
  EXPECT_EQ(model.find_by_menu_id(97)->name, "b");
  EXPECT_EQ(model.find_by_menu_id(96)->name, "a");
  // 112 belongs to the "Not Connected" item, not to any popup.
  EXPECT_EQ(model.find_by_menu_id(112), nullptr);
  // Control + digit counts from the newest, buttons before menu-only.
  EXPECT_EQ(model.nth_from_newest(1)->name, "c");
  EXPECT_EQ(model.nth_from_newest(2)->name, "a");
  EXPECT_EQ(model.nth_from_newest(3)->name, "b");
  // Positions past the last popup, and position 0, give null.
  EXPECT_EQ(model.nth_from_newest(4), nullptr);
  EXPECT_EQ(model.nth_from_newest(0), nullptr);
}

TEST(popup_manager_model, the_menu_model) {
  kesl_popup_manager_model model;
  using kind = kesl_popup_menu_kind;
  // An empty model shows one disabled "Not Connected" item.
  EXPECT_EQ(model.menu(), (std::vector<kesl_popup_menu_item>{{112, "Not Connected", kind::normal, false, false}}));

  model.create(request("bag"));
  model.create(request("R&D\tCtrl+Q"));
  model.find("bag")->open = true;
  // Items come newest first; the ampersand is doubled and the text after the tab dropped from the
  // label, only the open popup is checked, and a separator and the reset item with id 113 end the
  // menu.
  EXPECT_EQ(model.menu(), (std::vector<kesl_popup_menu_item>{
                              {97, "R&&D", kind::check, true, false},
                              {96, "bag", kind::check, true, true},
                              {0, "", kind::separator, true, false},
                              {113, "&Reset Window Positions", kind::normal, true, false},
                          }));
}

TEST(popup_manager_model, a_seventeenth_popup_has_no_menu_item_but_exists) {
  kesl_popup_manager_model model;
  // The seventeen creations all succeed; the first sixteen take ids 96 to 111.
  for (int i = 1; i <= 17; ++i) ASSERT_NE(model.create(request("p" + std::to_string(i))), nullptr) << i;
  const kesl_popup_entry* last = model.find("p17");
  // With the ids used up, the newest popup gets id 0, yet it still leads the button list and the
  // Control + digit order.
  EXPECT_EQ(last->menu_id, 0);
  EXPECT_EQ(model.button_list().front(), last);
  EXPECT_EQ(model.nth_from_newest(1), last);
  const auto menu = model.menu();
  ASSERT_EQ(menu.size(), 18u) << "16 items, separator, reset";
  // The menu lists the sixteen popups that have ids, newest first, so it starts with p16 and
  // leaves out p17.
  EXPECT_EQ(menu.front().label, "p16");
  EXPECT_EQ(menu.front().id, 111);
}

TEST(popup_manager_model, close_all_starts_the_menu_over) {
  kesl_popup_manager_model model;
  model.create(request("a"));
  model.create(request("b", "B", "menuonly"));
  model.close_all();
  EXPECT_EQ(model.size(), 0u);
  EXPECT_TRUE(model.all().empty());
  // After closing all, the menu is back to the lone "Not Connected" item.
  ASSERT_EQ(model.menu().size(), 1u);
  EXPECT_EQ(model.menu().front().id, 112);
  EXPECT_EQ(model.create(request("b"))->menu_id, 96) << "the item count starts again";
}

TEST(popup_manager_model, at_most_64_popups_per_connection) {
  kesl_popup_manager_model model;
  // Creating max_popups entries fills the model; the next definition is refused and not stored,
  // and close_all() makes room again.
  for (int i = 0; i < kesl_popup_manager_model::max_popups; ++i)
    ASSERT_NE(model.create(request("p" + std::to_string(i))), nullptr);
  kesl_popup_create_result result = kesl_popup_create_result::created;
  EXPECT_EQ(model.create(request("one too many"), &result), nullptr);
  EXPECT_EQ(result, kesl_popup_create_result::too_many);
  EXPECT_EQ(model.find("one too many"), nullptr);
  model.close_all();
  EXPECT_NE(model.create(request("after a close")), nullptr);
}

TEST(popup_manager_model, sizes_are_capped_to_the_display_without_overflow) {
  const kesl_popup_display screen{1280, 1024};
  // Width is columns × glyph width and height is rows × glyph height plus 7: 80 × 8 = 640 and 24 ×
  // 15 + 7 = 367.
  EXPECT_EQ(kesl_popup_size_from_font(80, 24, 8, 15, screen), (kesl_popup_size{640, 367}));
  // Counts below 1 are raised to one cell: 8 wide and 15 + 7 = 22 high.
  EXPECT_EQ(kesl_popup_size_from_font(0, -5, 8, 15, screen), (kesl_popup_size{8, 22})) << "at least 1 x 1 cells";
  // Products far past the int range still end at the display size.
  EXPECT_EQ(kesl_popup_size_from_font(INT_MAX, INT_MAX, INT_MAX, INT_MAX, screen), (kesl_popup_size{1280, 1024}));
  // A stored size is kept between 1 and the display size on each axis.
  EXPECT_EQ(kesl_popup_stored_size(5000, -3, screen), (kesl_popup_size{1280, 1}));
  EXPECT_EQ(kesl_popup_stored_size(300, 200, screen), (kesl_popup_size{300, 200}));

  // A display with no positive size falls back to 640 by 480.
  const kesl_popup_display bogus = kesl_popup_display_size(0, -7);
  EXPECT_EQ(bogus.width, 640);
  EXPECT_EQ(bogus.height, 480);
}

TEST(popup_manager_model, positions_too_near_an_edge_go_back_to_48) {
  struct edge_case {
    int x, y;
    kesl_popup_position expected;
  };
  const kesl_popup_display screen{1280, 1024};
  // A window 400 wide: x from 1 - 200 to 1280 - 200 - 1 keeps half of it on the display.
  const std::vector<edge_case> cases = {
      {100, 100, {100, 100, false, false}},
      {-199, 0, {-199, 0, false, false}},
      {-200, 0, {48, 0, true, false}},
      {1079, 1003, {1079, 1003, false, false}},
      {1080, 1004, {48, 48, true, true}},
      {5000, -1, {48, 48, true, true}},
      {INT_MIN, INT_MAX, {48, 48, true, true}},
      {INT_MAX, INT_MIN, {48, 48, true, true}},
  };
  for (const edge_case& c : cases)
    EXPECT_EQ(kesl_popup_edge_reset(c.x, c.y, 400, screen), c.expected) << c.x << ", " << c.y;
}

}  // namespace
