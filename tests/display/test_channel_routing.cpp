// Channel text routing: one tab per channel in unsigned byte order of the
// names, "(all)" with everything, marks on tabs that are not current, names
// cut to 39 bytes for storing and lookup, and a cap on the number of tabs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/log_capture.h"
#include "tab_model_channel_host.h"

namespace {

using names = std::vector<std::string>;

class channel_routing_test : public ::testing::Test {
 protected:
  void say(const std::string& channel, const std::string& text) {
    // The channel name and text go to the routing with the text's length.
    host.routing.display_tilde_text(channel, text.data(), text.size());
  }
  // Gives nullptr when no tab has that name.
  model_channel_tab* tab(const std::string& name) { return host.find(name); }
  tab_model_channel_host host;
};

TEST_F(channel_routing_test, the_first_message_makes_all_then_the_channel) {
  say("chat", "hello");
  EXPECT_EQ(host.names(), (names{"(all)", "chat"}));
  ASSERT_NE(tab("chat"), nullptr);
  // "(all)" is made first and becomes current, so only the channel tab is marked as having new
  // text.
  EXPECT_EQ(host.tabs.current(), tab("(all)"));
  EXPECT_EQ(tab("(all)")->text, "hello");
  EXPECT_FALSE(tab("(all)")->new_text);
  EXPECT_TRUE(tab("(all)")->combined);
  EXPECT_EQ(tab("chat")->text, "hello");
  EXPECT_TRUE(tab("chat")->new_text);
}

TEST_F(channel_routing_test, the_current_tab_is_never_marked) {
  say("chat", "one");
  host.select(tab("chat"));
  say("chat", "two");
  EXPECT_FALSE(tab("chat")->new_text);
  EXPECT_EQ(tab("chat")->text, "onetwo");
  // "(all)" is no longer current, so it is marked when the same text reaches it.
  EXPECT_TRUE(tab("(all)")->new_text);
}

TEST_F(channel_routing_test, odd_channel_names) {
  say("", "nameless");
  EXPECT_EQ(host.names(), (names{"(all)"})) << "an empty name goes to (all) only";
  say("(all)", "twice");
  // Text for a channel named "(all)" reaches the combined tab twice, once as the channel and once
  // as everything.
  EXPECT_EQ(tab("(all)")->text, "namelesstwicetwice") << "a channel named (all) is the combined tab";
  EXPECT_EQ(host.names(), (names{"(all)"}));
  say(std::string("ab\0cd", 5), "x");
  EXPECT_NE(tab("ab"), nullptr) << "a name ends at its first NUL";
  say(std::string("\0zz", 3), "y");
  EXPECT_EQ(host.names().size(), 2u) << "a name that starts with NUL is empty";
}

TEST_F(channel_routing_test, tabs_follow_unsigned_byte_order) {
  for (const char* channel : {"beta", "Alpha", "alpha", " x", "\xe9t\xe9", "zeta", "alph"}) say(channel, "t");
  // Unsigned byte order puts space (0x20) before "(" (0x28), capitals before lower case, a prefix
  // before longer names, and 0xe9 after "zeta".
  EXPECT_EQ(host.names(), (names{" x", "(all)", "Alpha", "alph", "alpha", "beta", "zeta", "\xe9t\xe9"}));
  EXPECT_EQ(host.tabs.current(), tab("(all)")) << "made first, it stays current";
  EXPECT_TRUE(tab(" x")->new_text);
  EXPECT_TRUE(kesl_channel_routing::name_less("alph", "alpha"));
  EXPECT_FALSE(kesl_channel_routing::name_less("alpha", "alpha"));
  EXPECT_TRUE(kesl_channel_routing::name_less("z", "\x80"));
}

TEST_F(channel_routing_test, long_names_are_cut_to_39_bytes_for_storing_and_lookup) {
  const std::string common(39, 'n');
  log_capture log(2);
  // 39 "n" bytes plus six more are cut to 39; the second name shares those 39 bytes and so finds
  // the same tab.
  say(common + "AAAAAA", "first ");
  EXPECT_EQ(log.count("overflow of dest"), 1) << "the cut is reported when the name is stored";
  say(common + "BBBBBB", "second");
  EXPECT_EQ(host.names(), (names{"(all)", common}));
  EXPECT_EQ(tab(common)->text, "first second") << "both reach one tab";
  EXPECT_EQ(log.count("overflow of dest"), 1) << "and not on every lookup";
}

TEST_F(channel_routing_test, the_65th_channel_goes_to_all_only) {
  // 64 channels plus "(all)" make 65 tabs, the cap: the next new channel is logged and its text
  // goes to "(all)" alone.
  for (int i = 0; i < 64; ++i) say("c" + std::to_string(100 + i), "t");
  EXPECT_EQ(host.names().size(), 65u);
  log_capture log(2);
  say("extra", "overflow");
  EXPECT_EQ(host.names().size(), 65u);
  EXPECT_EQ(tab("extra"), nullptr);
  EXPECT_NE(tab("(all)")->text.find("overflow"), std::string::npos);
  EXPECT_TRUE(log.contains("text for 'extra' goes to (all) only"));
  say("c100", "known");
  EXPECT_EQ(tab("c100")->text, "tknown") << "existing channels still get their text";

  // Clearing removes every tab, so a new channel fits again.
  host.clear_all();
  say("extra", "fresh");
  EXPECT_EQ(host.names(), (names{"(all)", "extra"})) << "clearing frees the room";
}

TEST_F(channel_routing_test, after_clearing_the_next_message_makes_all_again) {
  say("chat", "a");
  host.clear_all();
  // After a clear there is no combined tab, so the next message builds "(all)" again and makes it
  // current.
  EXPECT_EQ(host.routing.combined(), nullptr);
  EXPECT_TRUE(host.routing.channels().empty());
  say("trade", "b");
  EXPECT_EQ(host.names(), (names{"(all)", "trade"}));
  EXPECT_EQ(host.tabs.current(), tab("(all)"));
}

}  // namespace
