#pragma once
// The demo world's channels: "chat", where players talk to everyone in the
// world, and "trade", where they and the world's merchants post offers. A
// channel line goes out as a "channelsend" packet with tilde colour codes,
// which the client shows in the channel's tab.

#include <string>
#include <string_view>

inline constexpr const char* kesl_demo_chat_channel = "chat";
inline constexpr const char* kesl_demo_trade_channel = "trade";

// A line on a channel: the channel and the speaker in colour, then the text
// as it was typed. A "~" in the text is sent as "~~", so a player shows
// tildes and cannot colour other players' tabs.
std::string kesl_demo_channel_line(std::string_view channel, std::string_view speaker, std::string_view text);

// The world's own trade offers, one after the other, from the first again
// after the last; each is a whole channel line.
std::string kesl_demo_trade_offer(int number);

// When the world posts its trade offer to a player: a few seconds after the
// login, then once a minute.
struct kesl_demo_trade_schedule {
  static constexpr int first_after_seconds = 3;
  static constexpr int every_seconds = 60;

  // The player entered the world.
  void start() { seconds_ = 0; }
  // One second more in the world; true when an offer is due now.
  bool tick();

 private:
  int seconds_ = -1;  // -1: not in the world
};
