#include "app/menu_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "config/system_config.h"
#include "config/tessel_config.h"

namespace {

using kind = kesl_menu_kind;

std::vector<const kesl_menu_item*> all_items() {
  std::vector<const kesl_menu_item*> items;
  for (const kesl_menu& menu : kesl_menu_bar_table())
    for (const kesl_menu_item& item : menu.items) items.push_back(&item);
  return items;
}

struct mark_recorder : kesl_menu_marks_port {
  std::map<int, bool> marks;
  void check_menu_item(int id, bool checked) override { marks[id] = checked; }
};

}  // namespace

TEST(menu_table, menus_from_left_to_right) {
  std::vector<std::string> titles;
  for (const kesl_menu& menu : kesl_menu_bar_table()) titles.push_back(menu.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Preferences", "&Themes", "&Popups", "&Maps", "Online &Info",
                                              "&Help"}));
}

TEST(menu_table, every_command_number_names_one_action) {
  std::map<int, std::vector<const kesl_menu_item*>> by_id;
  for (const kesl_menu_item* item : all_items()) {
    if (item->kind == kind::separator || item->kind == kind::submenu || item->kind == kind::end_submenu) {
      EXPECT_EQ(item->id, 0) << item->label;
      continue;
    }
    EXPECT_GT(item->id, 0) << item->label;
    EXPECT_STRNE(item->label, "");
    by_id[item->id].push_back(item);
  }
  for (const auto& [id, items] : by_id) {
    SCOPED_TRACE(id);
    // Only the maps page sits in two menus ("&Maps" and "Online &Info").
    EXPECT_EQ(items.size(), id == 85 ? 2u : 1u);
    for (const kesl_menu_item* item : items) EXPECT_EQ(item->action, items.front()->action);
    EXPECT_EQ(kesl_find_menu_item(id), items.front());
  }
  // 1 to 95 without command 5 (the close box) and links 83 and 89 (no item),
  // and the popup placeholder.
  std::set<int> expected;
  for (int id = 1; id <= 95; id++)
    if (id != 5 && id != 83 && id != 89) expected.insert(id);
  expected.insert(kesl_menu_popups_not_connected);
  // Speech output and reader mode, numbered after the window's own ids.
  expected.insert(120);
  expected.insert(121);
  std::set<int> ids;
  for (const auto& entry : by_id) ids.insert(entry.first);
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(kesl_find_menu_item(5), nullptr);
  EXPECT_EQ(kesl_find_menu_item(0), nullptr);
}

TEST(menu_table, submenus_close_and_hold_one_radio_group_each) {
  for (const kesl_menu& menu : kesl_menu_bar_table()) {
    SCOPED_TRACE(menu.title);
    bool open = false;
    const kesl_menu_item* group_first = nullptr;
    std::set<int> values;
    for (const kesl_menu_item& item : menu.items) {
      if (item.kind == kind::submenu) {
        ASSERT_FALSE(open) << "nested submenu " << item.label;
        open = true;
        group_first = nullptr;
        values.clear();
      } else if (item.kind == kind::end_submenu) {
        ASSERT_TRUE(open);
        open = false;
      } else if (item.kind == kind::radio) {
        ASSERT_TRUE(open) << "radio item outside a submenu: " << item.label;
        if (!group_first) group_first = &item;
        EXPECT_EQ(item.key, group_first->key) << item.label;
        EXPECT_TRUE(values.insert(item.value).second) << "value twice in one group: " << item.label;
        // Every choice is a value the configuration keeps when it is loaded.
        const kesl_config_key_info& info = kesl_config_key_info_of(item.key);
        EXPECT_EQ(kesl_config_checked_value(info, item.value), item.value) << item.label;
      }
    }
    EXPECT_FALSE(open);
  }
}

TEST(menu_table, map_size_items_follow_the_automap_and_popups_start_disabled) {
  std::set<int> needs_automap;
  for (const kesl_menu_item* item : all_items())
    if (item->needs_automap) needs_automap.insert(item->id);
  EXPECT_EQ(needs_automap, (std::set<int>{73, 74, 75, 76, 77}));
  const kesl_menu_item* placeholder = kesl_find_menu_item(kesl_menu_popups_not_connected);
  ASSERT_NE(placeholder, nullptr);
  EXPECT_STREQ(placeholder->label, "Not Connected");
  EXPECT_FALSE(placeholder->enabled);
}

// The configuration manager sets the marks by command number; the table says
// which setting an item shows. Both must agree: with the settings at their
// defaults, with each check setting flipped alone and with each radio choice.
TEST(menu_table, marks_the_manager_sets_agree_with_the_table) {
  kesl_client_system_config system;
  mark_recorder window;
  kesl_config_ports ports;
  ports.menus = &window;
  TesselConfig config{system, ports};
  character_config& active = config.active();
  // Items the window keeps right itself: the map items, the channel window
  // items and the font colours.
  const std::set<int> kept_by_window = {71, 72, 23, 24, 63, 64, 65, 66};

  std::vector<const kesl_menu_item*> changes = {nullptr};  // nullptr: the defaults
  for (const kesl_menu_item* item : all_items())
    if ((item->kind == kind::check || item->kind == kind::radio) && item->key != kesl_config_key::count)
      changes.push_back(item);
  for (const kesl_menu_item* change : changes) {
    SCOPED_TRACE(change ? change->label : "defaults");
    active.load_defaults();
    if (change && change->kind == kind::check) active.set(change->key, active.get(change->key) ? 0 : 1);
    if (change && change->kind == kind::radio) active.set(change->key, change->value);
    window.marks.clear();
    config.refresh_preference_menu();
    for (const kesl_menu_item* item : all_items()) {
      if (item->kind != kind::check && item->kind != kind::radio) continue;
      if (kept_by_window.count(item->id)) continue;
      SCOPED_TRACE(item->label);
      int value = item->action == kesl_menu_action::system_audio   ? system.system_audio_enable()
                  : item->action == kesl_menu_action::system_music ? system.system_music_enable()
                                                                   : active.get(item->key);
      bool expected = kesl_menu_item_marked(*item, value);
      auto mark = window.marks.find(item->id);
      // A radio group is set by checking its chosen item; the toolkit clears
      // the others.
      if (item->kind == kind::radio && !expected && mark == window.marks.end()) continue;
      ASSERT_NE(mark, window.marks.end()) << "never marked: " << item->id;
      EXPECT_EQ(mark->second, expected) << item->id;
    }
  }
}
