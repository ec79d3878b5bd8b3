// Every check and radio item of the menus reaches its own setting through
// the configuration manager's setter (so a wrong pairing in the one switch
// that maps them shows here), and a change made there is heard by the
// manager's subscribers, which is how the marks follow.
#include "app/menu_settings.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/menu_table.h"
#include "config/system_config.h"
#include "config/tessel_config.h"

namespace {

struct change_recorder : kesl_config_subscriber {
  std::vector<kesl_setting_change> changes;
  void setting_changed(const kesl_setting_change& change) override { changes.push_back(change); }
};

TEST(menu_settings, each_item_sets_its_own_setting_and_subscribers_hear_it) {
  kesl_client_system_config system;
  TesselConfig config(system);
  change_recorder heard;
  config.subscribe(heard);
  int items = 0;
  for (const kesl_menu& menu : kesl_menu_bar_table()) {
    for (const kesl_menu_item& item : menu.items) {
      if (item.key == kesl_config_key::count) continue;
      if (item.kind != kesl_menu_kind::check && item.kind != kesl_menu_kind::radio) continue;
      SCOPED_TRACE(item.label);
      items++;
      // A check item both ways; a radio item to its value from some other one.
      const std::vector<int> values =
          item.kind == kesl_menu_kind::check ? std::vector<int>{1 - config.active().get(item.key), config.active().get(item.key)}
                                             : std::vector<int>{item.value};
      if (item.kind == kesl_menu_kind::radio) config.active().set(item.key, item.value == 0 ? 1 : 0);
      for (int value : values) {
        heard.changes.clear();
        ASSERT_TRUE(kesl_set_menu_setting(config, item.key, value));
        EXPECT_EQ(config.active().get(item.key), value);
        ASSERT_EQ(heard.changes.size(), 1u);
        EXPECT_EQ(heard.changes[0].setting, kesl_setting_of(item.key));
        EXPECT_EQ(heard.changes[0].value, value);
      }
    }
  }
  // Layout 3, group display 3 and its bar inversion, 20 preference switches,
  // 24 colour and style items, 4 font colours, compact font, automap and
  // docking, speech output and reader mode.
  EXPECT_EQ(items, 60);
  config.unsubscribe(heard);
}

TEST(menu_settings, a_setting_no_item_shows_is_refused) {
  kesl_client_system_config system;
  TesselConfig config(system);
  const int height = config.get_input_height();
  EXPECT_FALSE(kesl_set_menu_setting(config, kesl_config_key::input_height, height + 12));
  EXPECT_EQ(config.get_input_height(), height);
}

}  // namespace
