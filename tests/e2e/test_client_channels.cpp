// The real client's channel window against the demo world, with the
// character's settings saying channel window on and no copies in the main
// display: a chat line and the world's trade offer open the tabs "(all)",
// "chat" and "trade" in that order, "(all)" current and the others marked,
// and the chat line stays out of the main display; a click on a tab makes it
// current; "//cclear" leaves the placeholder; and the client quits cleanly
// with tabs open.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/client_harness.h"
#include "tools/demo/demo_channels.h"

namespace {

constexpr int step_ms = 8000;
// The world's first trade offer comes a few seconds after the login.
constexpr int trade_ms = step_ms + kesl_demo_trade_schedule::first_after_seconds * 1000;

struct tab_entry {
  std::string state;  // current, marked or plain
  std::string name;
  std::vector<std::string> lines;
};

struct channel_dump {
  bool window_shown = false;
  std::vector<tab_entry> tabs;
  bool placeholder_shown = false;
};

// The channel lines of a dump (app/wx/test_control_channels.h).
channel_dump channels_of(const std::string& dump) {
  channel_dump out;
  std::istringstream in(dump);
  std::string line;
  std::vector<std::string>* lines = nullptr;
  while (std::getline(in, line) && line != "text") {
    if (line.rfind("channel_window ", 0) == 0) {
      out.window_shown = line == "channel_window 1";
    } else if (line.rfind("tab ", 0) == 0) {
      std::istringstream fields(line.substr(4));
      int page = 0;
      tab_entry tab;
      fields >> page >> tab.state;
      std::getline(fields, tab.name);
      if (!tab.name.empty()) tab.name.erase(0, 1);
      out.tabs.push_back(tab);
      lines = &out.tabs.back().lines;
    } else if (line.rfind("placeholder ", 0) == 0) {
      out.placeholder_shown = line.rfind("placeholder 1 ", 0) == 0;
      lines = nullptr;
    } else if (line.rfind("tab_line ", 0) == 0 && lines) {
      lines->push_back(line.substr(9));
    }
  }
  return out;
}

std::vector<std::string> names_of(const channel_dump& channels) {
  std::vector<std::string> names;
  for (const tab_entry& tab : channels.tabs) names.push_back(tab.name);
  return names;
}

const tab_entry* tab_named(const channel_dump& channels, const std::string& name) {
  for (const tab_entry& tab : channels.tabs)
    if (tab.name == name) return &tab;
  return nullptr;
}

bool tab_shows(const tab_entry* tab, const std::string& text) {
  if (!tab) return false;
  for (const std::string& line : tab->lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// Aldo's settings file: channel window on, channel text only there.
void write_character_settings(const std::string& config_dir) {
  ::mkdir(config_dir.c_str(), 0700);
  ::mkdir((config_dir + "/char_configs").c_str(), 0700);
  std::ofstream(config_dir + "/char_configs/Aldo.cfg")
      << "<single_config>\n<name>Aldo</name>\n<channel_window_enable>1</channel_window_enable>\n"
         "<channel_window_dupe>0</channel_window_dupe>\n</single_config>\n";
}

TEST(ClientChannels, ChatAndTradeOpenTabsClickSelectsClearLeavesThePlaceholderAndQuitIsClean) {
  e2e_client_harness run;
  write_character_settings(run.config_dir());
  std::string dump;
  ASSERT_TRUE(run.start_at_name_prompt(&dump));
  // Nobody plays yet: the window stays hidden.
  EXPECT_FALSE(channels_of(dump).window_shown) << dump;

  ASSERT_TRUE(run.log_in_as("aldo", "hunter2", &dump));
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return channels_of(d).window_shown; }, step_ms, &dump))
      << dump;
  EXPECT_EQ(e2e_field(dump, "session_state"), "2");

  ASSERT_TRUE(run.type("chat hello"));
  ASSERT_TRUE(
      run.wait_dump([](const std::string& d) { return channels_of(d).tabs.size() == 3; }, trade_ms, &dump))
      << dump;
  channel_dump channels = channels_of(dump);
  EXPECT_EQ(names_of(channels), (std::vector<std::string>{"(all)", "chat", "trade"})) << dump;
  ASSERT_EQ(channels.tabs.size(), 3u);
  EXPECT_EQ(channels.tabs[0].state, "current");
  EXPECT_EQ(channels.tabs[1].state, "marked");
  EXPECT_EQ(channels.tabs[2].state, "marked");
  EXPECT_FALSE(channels.placeholder_shown);
  const std::string chat_line = "[chat] Aldo: hello";
  EXPECT_TRUE(tab_shows(tab_named(channels, "chat"), chat_line)) << dump;
  EXPECT_TRUE(tab_shows(tab_named(channels, "(all)"), chat_line)) << dump;
  EXPECT_TRUE(tab_shows(tab_named(channels, "trade"), "[trade]")) << dump;
  EXPECT_TRUE(tab_shows(tab_named(channels, "(all)"), "[trade]")) << dump;
  EXPECT_FALSE(tab_shows(tab_named(channels, "trade"), chat_line)) << dump;
  EXPECT_FALSE(e2e_shows(dump, "Aldo: hello")) << dump;
  EXPECT_FALSE(e2e_shows(dump, "[trade]")) << dump;

  // Looking at a tab makes it current and takes its mark away.
  ASSERT_TRUE(run.send_control("click tab chat"));
  ASSERT_TRUE(run.wait_dump(
      [](const std::string& d) {
        const channel_dump now = channels_of(d);
        const tab_entry* chat = tab_named(now, "chat");
        return chat && chat->state == "current";
      },
      step_ms, &dump))
      << dump;
  channels = channels_of(dump);
  EXPECT_EQ(tab_named(channels, "(all)")->state, "plain");
  EXPECT_EQ(tab_named(channels, "trade")->state, "marked");

  ASSERT_TRUE(run.type("//cclear"));
  ASSERT_TRUE(run.wait_dump([](const std::string& d) { return channels_of(d).tabs.empty(); }, step_ms, &dump))
      << dump;
  EXPECT_TRUE(channels_of(dump).placeholder_shown) << dump;
  EXPECT_TRUE(channels_of(dump).window_shown) << dump;

  // New tabs after the clear, then the orderly exit with them open: the
  // process ends by itself with status 0 (a sanitizer build fails it on any
  // window destroyed twice or used after its end).
  ASSERT_TRUE(run.type("chat once more"));
  ASSERT_TRUE(
      run.wait_dump([](const std::string& d) { return channels_of(d).tabs.size() >= 2; }, step_ms, &dump))
      << dump;
  ASSERT_TRUE(run.send_control("quit"));
  int status = -1;
  ASSERT_TRUE(run.wait_client_exit(step_ms, &status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
