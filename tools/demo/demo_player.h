#pragma once
// One player of the demo world, from the welcome screen to "quit": the login
// dialogue in the game text (name, then password with hidden input switched
// on and off by telnet echo commands), the "login" keyed event, status
// packets, sound and music (demo_sounds.h), walking between the rooms of the
// world script and the replies to the commands. Everything the player is sent goes out as packets through a
// channel interface; the socket that owns the interface moves them.
//
// Single-threaded, like the socket passes that drive it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kesl_rpc/channel_interface.h"
#include "tools/demo/demo_popups.h"
#include "tools/demo/demo_channels.h"
#include "tools/demo/demo_sounds.h"

class kesl_demo_player;

// Everyone in the world: the players add and remove themselves.
class kesl_demo_roster {
 public:
  void add(kesl_demo_player* player);
  void remove(kesl_demo_player* player);
  const std::vector<kesl_demo_player*>& players() const { return players_; }
  // The player of that name who is playing now, or null (letter case ignored).
  kesl_demo_player* find_playing(std::string_view name) const;
  int playing_count() const;

 private:
  std::vector<kesl_demo_player*> players_;
};

class kesl_demo_player {
 public:
  enum stage_value : int {
    stage_connected = 0,  // authenticated, nothing sent yet
    stage_name = 1,       // asked for a name
    stage_password = 2,   // asked for the password, hidden input on
    stage_playing = 3,
    stage_gone = 4,       // quit or lost; nothing more is sent
    stage_new_name = 5,   // creating a character: asked for its name
    stage_new_class = 6,  // creating a character: asked for its class
  };

  // Telnet echo commands as the client reads them: hidden input on and off.
  static constexpr const char* hidden_input_on = "\xff\xfe\x01";
  static constexpr const char* hidden_input_off = "\xff\xfd\x01";
  // Longest flood one command may ask for, and lines per text block.
  static constexpr int max_flood_lines = 1000000;
  static constexpr int flood_lines_per_block = 200;
  // Input kept while waiting for the end of a line.
  static constexpr std::size_t max_pending_input = 6000;

  // `output` and `roster` are not owned and outlive the player.
  kesl_demo_player(kesl_rpc_channel_interface* output, kesl_demo_roster* roster, bool allow_flood);
  ~kesl_demo_player();
  kesl_demo_player(const kesl_demo_player&) = delete;
  kesl_demo_player& operator=(const kesl_demo_player&) = delete;

  // The connection is authenticated: welcome screen and the name prompt.
  void begin();
  // Instead of begin(): no dialogue, the player is in the world as a guest
  // and the first text sent is a flood of `lines` lines (1 to max_flood_lines).
  void begin_with_flood(int lines);
  // Text of one "text_block" from the client: one or more lines, each ended by
  // a line feed (a carriage return before it is dropped).
  void receive_text(std::string_view text);
  // Once a second: movement points come back, the sky moves on, a sparring
  // round is fought.
  void tick_second();
  // 0 to 1439 stops the game clock at that minute (tests); -1 lets it run.
  void set_clock_minute(int minute) { clock_minute_ = minute; }
  // The connection ended without "quit": the others hear of it.
  void lost_link();

  // Whether the player asked to leave; the connection then closes once the
  // farewell has been written.
  bool wants_close() const { return wants_close_; }
  // Lines of a running flood still to send, and sending up to `max_blocks`
  // more text blocks of them.
  int flood_remaining() const { return flood_remaining_; }
  void flood_some(int max_blocks);

  // Text from what another player did, followed by a fresh prompt.
  void hear(const std::string& text);

  int stage() const { return stage_; }
  const std::string& name() const { return name_; }
  int room() const { return room_; }
  int move_points() const { return move_; }
  bool companion_present() const { return companion_present_; }
  // Percent of health the training dummy has left; -1 outside a spar.
  int dummy_percent() const { return dummy_percent_; }

  // The sparring partner's name, as the opponent bar shows it.
  static constexpr const char* dummy_name = "a training dummy";
  static constexpr const char* companion_name = "Bran";
  static constexpr const char* wisp_name = "lantern wisp";

  // Game time: one game day every 24 minutes of wall time.
  static int minute_of_day(int64_t wall_seconds);
  static std::string time_of_day_text(int minute_of_day);

 private:
  void handle_line(std::string_view line);
  void handle_name(std::string_view line);
  void handle_password(std::string_view line);
  void handle_command(std::string_view line);
  void handle_new_name(std::string_view line);
  void handle_new_class(std::string_view line);
  // A name that is no name or already playing: says why and returns empty.
  std::string accept_name(std::string_view word, const char* prompt_again);

  void enter_world();
  // The room, its exits, hint buttons and the map; `slide` is the map's
  // letter for the step that led here ('-' for none), `effect` its effect.
  void show_room(std::string& out, char slide = '-', int effect = 0) const;
  void send_room_state() const;
  void walk(int direction);
  void scan(std::string& out) const;
  void who(std::string& out) const;
  void say(std::string_view words);
  // "chat" and "trade": the line goes to every player in the world.
  void channel_say(const char* channel, std::string_view words);
  void flood(std::string_view argument, std::string& out);
  void quit_command(std::string_view argument, std::string& out);
  void recall(std::string& out);
  void quit();
  void tell_room(const std::string& text, int room) const;

  std::string prompt() const;
  void send_text(const std::string& text) const;
  void send_event(const char* key, const std::string& value, int number = 0) const;
  void send_channel(const char* channel, const std::string& text) const;
  void send_points() const;
  void send_sky() const;
  void send_icons() const;
  void send_no_enemy() const;
  void send_cues(const std::vector<kesl_demo_sound_cue>& cues) const;
  // The player's group: the player, and while called the companion with its wisp.
  std::string group_tag() const;
  std::string experience_tag() const;
  void group_command(bool call, std::string& out);
  void spar(std::string& out);
  void spar_round();
  // Something for each announcement a client may speak: the companion leaves
  // and returns, health drops under a quarter (or, when it is low already, is
  // restored), and a channel message arrives.
  void announce(std::string& out);
  int current_minute() const;

  kesl_rpc_channel_interface* output_;
  kesl_demo_roster* roster_;
  bool allow_flood_;
  int stage_ = stage_connected;
  std::string pending_input_;
  bool discarding_long_line_ = false;
  std::string name_;
  std::string class_;  // chosen while creating a character
  int room_ = 0;
  int hp_ = 120, max_hp_ = 120;
  int mana_ = 80, max_mana_ = 100;
  int move_ = 110, max_move_ = 110;
  mutable int last_sky_minute_ = -1;
  int clock_minute_ = -1;
  bool companion_present_ = true;
  int companion_hp_ = 90, companion_mana_ = 60;
  int dummy_percent_ = -1;
  int experience_ = 250;  // tenths of a percent towards the next level  // the minute last sent, to send the sky once a minute
  bool wants_close_ = false;
  int flood_remaining_ = 0;
  // A connection that began with a flood takes "probe" silently.
  bool silent_probes_ = false;
  int flood_total_ = 0;
  kesl_demo_pack pack_;
  kesl_demo_trade_schedule trade_schedule_;
  int trade_offers_sent_ = 0;
};
