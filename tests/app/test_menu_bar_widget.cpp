// The menu bar built from the table under a real toolkit (run under
// xvfb-run): every menu, submenu, separator and item in table order with its
// label, command number and kind; marks from the settings; greyed items.
#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/wx.h>

#include <map>
#include <memory>
#include <string>

#include "app/wx/menu_bar.h"
#include "support/wx_test_environment.h"

namespace {

// The default environment is enough here; building the menu bar needs none of the client's
// start-up.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new wx_test_environment);

using kind = kesl_menu_kind;

// Settings the marks are read from; missing keys are 0.
struct settings {
  // Config keys to setting values. Audio and music are kept apart because their items are read by
  // action rather than by key.
  std::map<kesl_config_key, int> values;
  int sounds = 1;
  int music = 0;
  // Returns a lambda that captures this, so it sees later changes to values, sounds and music. The
  // settings object must therefore outlive every use of the reader.
  kesl_menu_setting_value reader() const {
    return [this](const kesl_menu_item& item) {
      if (item.action == kesl_menu_action::system_audio) return sounds;
      if (item.action == kesl_menu_action::system_music) return music;
      auto at = values.find(item.key);
      return at == values.end() ? 0 : at->second;
    };
  }
};

// Converts a toolkit label to UTF-8 so that it compares with the table's narrow strings.
std::string text(const wxString& s) { return s.utf8_string(); }

// Walks a wx menu along the table's entries from `at`, up to the end of the
// menu or of the submenu being walked.
void expect_same(const wxMenu& menu, std::span<const kesl_menu_item> items, size_t& at) {
  const wxMenuItemList& list = menu.GetMenuItems();
  size_t index = 0;
  for (; at < items.size(); at++) {
    const kesl_menu_item& entry = items[at];
    // An end_submenu ends this level without being consumed; the caller's loop steps over it. For
    // example, a submenu at 4 with items 5 and 6 and its end at 7 returns with at 7, and the
    // parent goes on at 8.
    if (entry.kind == kind::end_submenu) break;
    ASSERT_LT(index, list.size()) << "wx menu ends before " << entry.label;
    const wxMenuItem* item = list[index++];
    switch (entry.kind) {
      case kind::separator: EXPECT_TRUE(item->IsSeparator()) << "after " << items[at - 1].label; break;
      case kind::submenu:
        ASSERT_TRUE(item->IsSubMenu()) << entry.label;
        EXPECT_EQ(text(item->GetItemLabel()), entry.label);
        // Steps past the submenu entry itself, so the recursive walk starts at the submenu's first
        // item.
        at++;
        expect_same(*item->GetSubMenu(), items, at);
        break;
      default:
        EXPECT_EQ(item->GetId(), entry.id) << entry.label;
        EXPECT_EQ(text(item->GetItemLabel()), entry.label);
        // Check and radio kinds map to the toolkit's check and radio items; every other table kind
        // must be a normal item.
        EXPECT_EQ(item->GetKind(), entry.kind == kind::check   ? wxITEM_CHECK
                                   : entry.kind == kind::radio ? wxITEM_RADIO
                                                               : wxITEM_NORMAL)
            << entry.label;
        break;
    }
  }
  // Checked after the loop, so extra toolkit items beyond the table are caught as well.
  EXPECT_EQ(index, list.size()) << "wx menu has more items than the table";
}

class menu_bar_test : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "menus");
    // These values pick non-first choices in several radio groups; for example, layout 1 checks
    // item 8 rather than item 7.
    s.values = {{kesl_config_key::current_layout, 1},      {kesl_config_key::group_status_display, 2},
                {kesl_config_key::status_bar, 1},          {kesl_config_key::hpbar_enable, 0},
                {kesl_config_key::theme_bg_setting, 5},    {kesl_config_key::current_theme, 80},
                {kesl_config_key::automap_display, 0},     {kesl_config_key::font_colors_setting, 3}};
  }
  void TearDown() override { frame->Destroy(); }

  bool checked(int id) const { return frame->GetMenuBar()->IsChecked(id); }
  bool enabled(int id) const { return frame->GetMenuBar()->IsEnabled(id); }

  wxFrame* frame = nullptr;
  settings s;
};

}  // namespace

TEST_F(menu_bar_test, menus_items_and_kinds_follow_the_table) {
  frame->SetMenuBar(kesl_build_menu_bar(s.reader(), false));
  wxMenuBar* bar = frame->GetMenuBar();
  auto table = kesl_menu_bar_table();
  ASSERT_EQ(bar->GetMenuCount(), table.size());
  for (size_t m = 0; m < table.size(); m++) {
    SCOPED_TRACE(table[m].title);
    EXPECT_EQ(text(bar->GetMenuLabel(m)), table[m].title);
    // Each menu's walk starts at 0 and must end exactly at the table's size, which proves every
    // entry was matched.
    size_t at = 0;
    expect_same(*bar->GetMenu(m), table[m].items, at);
    EXPECT_EQ(at, table[m].items.size());
  }
}

TEST_F(menu_bar_test, marks_follow_the_settings_and_map_items_follow_the_automap) {
  frame->SetMenuBar(kesl_build_menu_bar(s.reader(), false));
  EXPECT_FALSE(checked(7));
  EXPECT_TRUE(checked(8));  // Left Top
  EXPECT_FALSE(checked(9));
  EXPECT_TRUE(checked(20));  // group Horizontal
  EXPECT_FALSE(checked(21));
  EXPECT_TRUE(checked(14));
  EXPECT_FALSE(checked(16));
  EXPECT_TRUE(checked(60));  // style Maze3 is value 5
  EXPECT_TRUE(checked(54));  // button colour Purple
  EXPECT_TRUE(checked(65));  // GMud font colours
  EXPECT_TRUE(checked(35));
  EXPECT_FALSE(checked(36));
  // The five map-size items start disabled because the bar was built with false; item 71 stays
  // enabled.
  for (int id = 73; id <= 77; id++) EXPECT_FALSE(enabled(id)) << id;
  EXPECT_TRUE(enabled(71));
  EXPECT_FALSE(enabled(kesl_menu_popups_not_connected));

  s.values[kesl_config_key::current_layout] = 0;
  s.values[kesl_config_key::hpbar_enable] = 1;
  s.values[kesl_config_key::status_bar] = 0;
  s.music = 1;
  // Values changed after the build reach the marks through refresh without rebuilding the bar,
  // since the reader still looks at s.
  kesl_refresh_menu_marks(*frame->GetMenuBar(), s.reader());
  EXPECT_TRUE(checked(7));
  EXPECT_FALSE(checked(8));
  EXPECT_TRUE(checked(16));
  EXPECT_FALSE(checked(14));
  EXPECT_TRUE(checked(36));

  // Enabling the map items turns on 73 to 77, and disabling them turns them off again.
  kesl_enable_map_items(*frame->GetMenuBar(), true);
  for (int id = 73; id <= 77; id++) EXPECT_TRUE(enabled(id)) << id;
  kesl_enable_map_items(*frame->GetMenuBar(), false);
  EXPECT_FALSE(enabled(75));
}
