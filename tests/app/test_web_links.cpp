/*
 * Checks the web link table alone and against the menu bar table. Each link turns into a URL from
 * its port, host and path. The menu check runs both ways: links are looked up by menu item id, and
 * web_link items are looked up by link id.
 */
#include "app/web_links.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/menu_table.h"

TEST(web_links, urls_use_the_host_of_their_port) {
  struct url_case {
    int id;
    const char* url;
  };
  // Links on port 80 show a www host and no port number, and links on 8080 show another host with
  // ":8080" after it.
  const url_case cases[] = {
      {81, "http://www.vellmoor.example/?dc"},
      {82, "http://www.vellmoor.example/forum"},
      {83, "http://www.vellmoor.example/guides?dc"},
      {84, "http://vellmoor.example:8080/help"},
      {89, "http://vellmoor.example:8080/areas"},
      {94, "http://vellmoor.example:8080/changes"},
  };
  for (const url_case& c : cases) {
    const kesl_web_link* link = kesl_find_web_link(c.id);
    ASSERT_NE(link, nullptr) << c.id;
    EXPECT_EQ(kesl_web_link_url(*link), c.url);
  }
  // Ids 80 and 95, one past each end of the ids above, find no link.
  EXPECT_EQ(kesl_find_web_link(80), nullptr);
  EXPECT_EQ(kesl_find_web_link(95), nullptr);
}

// Links 83 and 89 have no menu item; every other link has one, and every
// web link item has its link.
TEST(web_links, every_link_item_has_a_link_and_two_links_have_no_item) {
  std::set<int> without_item;
  for (const kesl_web_link& link : kesl_web_links()) {
    // Every link uses one of the two ports and a path starting with '/'. A link without a menu
    // item is collected here instead of failing.
    EXPECT_TRUE(link.port == 80 || link.port == 8080) << link.id;
    EXPECT_EQ(link.path[0], '/') << link.id;
    const kesl_menu_item* item = kesl_find_menu_item(link.id);
    if (!item) {
      without_item.insert(link.id);
    } else {
      EXPECT_EQ(item->action, kesl_menu_action::web_link) << link.id;
    }
  }
  EXPECT_EQ(without_item, (std::set<int>{83, 89}));
  // In the other direction, every web_link item in any menu must find a link with its own id.
  for (const kesl_menu& menu : kesl_menu_bar_table())
    for (const kesl_menu_item& item : menu.items)
      if (item.action == kesl_menu_action::web_link) {
        EXPECT_NE(kesl_find_web_link(item.id), nullptr) << item.id;
      }
}
