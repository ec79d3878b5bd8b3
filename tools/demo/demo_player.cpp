/*
 * Runs one connection of the demo world. Bytes arrive through receive_text, which cuts them into
 * lines and hands each line to the handler of the current stage_: the name, password and
 * new-character stages lead to enter_world, after which handle_command runs the game commands.
 * Every answer leaves through output_ as a named packet, such as text_block, kvp, hpbar or
 * skystate. All players share a kesl_demo_roster, joined in the constructor and left in the
 * destructor, and room talk, who, the map and the channels walk it. tick_second moves the
 * per-second state on, flood_some sends queued flood lines in blocks, and quit sets wants_close_.
 */
#include "tools/demo/demo_player.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "core/log.h"
#include "core/words.h"
#include "kesl_rpc/proto/kesl_client_rpc.pb.h"
#include "kesl_rpc/proto/tessel_rpc.pb.h"
#include "kesl_rpc/proto/kesl_soundpack_rpc.pb.h"
#include "tools/demo/demo_colours.h"
#include "tools/demo/demo_map.h"
#include "tools/demo/demo_sounds.h"
#include "tools/demo/demo_world.h"

namespace {

constexpr const char* reset = DEMO_RESET;
constexpr const char* green = DEMO_GREEN;
constexpr const char* yellow = DEMO_YELLOW;
// cyan and red are the bright codes of demo_colours.h.
constexpr const char* cyan = DEMO_BRIGHT_CYAN;
constexpr const char* white = DEMO_WHITE;
constexpr const char* red = DEMO_BRIGHT_RED;
// Move points per step; tick_second gives one back each second, so each step costs two seconds of
// rest.
constexpr int walk_cost = 2;
constexpr int companion_max_hp = 90;
constexpr int companion_max_mana = 60;
// From 100 the dummy goes to 75, 50, 25 and then 0: four rounds.
constexpr int spar_damage = 25;  // percent of the dummy per round

// The casts to unsigned char keep isspace defined for bytes above 127.
std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// Splits off the first word; `rest` gets what follows, trimmed.
std::string_view first_word(std::string_view text, std::string_view* rest) {
  // "  say  hi there " gives the word "say" with rest "hi there".
  text = trim(text);
  std::size_t end = 0;
  while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
  if (rest) *rest = trim(text.substr(end));
  return text.substr(0, end);
}

// Only `word` is lowered, so the candidates must be lower case. A match needs the whole word and
// the whole candidate: "LOOK" matches "look" but "lo" does not, and an empty word matches no
// candidate given in this file.
bool is_word(std::string_view word, std::initializer_list<const char*> accepted) {
  for (const char* candidate : accepted) {
    std::size_t i = 0;
    for (; i < word.size() && candidate[i] != '\0'; ++i) {
      if (std::tolower(static_cast<unsigned char>(word[i])) != candidate[i]) break;
    }
    if (i == word.size() && candidate[i] == '\0') return true;
  }
  return false;
}

// Tagged data embedded in the game text: ";s<tag>;<data>;e<tag>;".
std::string tagged(const char* tag, const std::string& data) {
  // tagged("map", "x") gives ";smap;x;emap;".
  return std::string(";s") + tag + ";" + data + ";e" + tag + ";";
}

}  // namespace

// --- roster -------------------------------------------------------------------

void kesl_demo_roster::add(kesl_demo_player* player) {
  // Adding the same player twice keeps a single entry.
  if (std::find(players_.begin(), players_.end(), player) == players_.end()) players_.push_back(player);
}

void kesl_demo_roster::remove(kesl_demo_player* player) {
  players_.erase(std::remove(players_.begin(), players_.end(), player), players_.end());
}

kesl_demo_player* kesl_demo_roster::find_playing(std::string_view name) const {
  for (kesl_demo_player* player : players_) {
    // Only players in the world hold a name. Names picked during login are not reserved, which is
    // why handle_password checks again.
    if (player->stage() != kesl_demo_player::stage_playing) continue;
    const std::string& other = player->name();
    if (other.size() != name.size()) continue;
    bool same = true;
    // Case-insensitive, so "GUEST" finds "Guest".
    for (std::size_t i = 0; i < name.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(other[i])) == std::tolower(static_cast<unsigned char>(name[i]));
    if (same) return player;
  }
  return nullptr;
}

int kesl_demo_roster::playing_count() const {
  return static_cast<int>(std::count_if(players_.begin(), players_.end(), [](const kesl_demo_player* player) {
    return player->stage() == kesl_demo_player::stage_playing;
  }));
}

// --- player -------------------------------------------------------------------

kesl_demo_player::kesl_demo_player(kesl_rpc_channel_interface* output, kesl_demo_roster* roster, bool allow_flood)
    : output_(output), roster_(roster), allow_flood_(allow_flood), room_(kesl_demo_start_room) {
  // The roster keeps the raw pointer until the destructor removes it, so the roster must outlive
  // every player.
  roster_->add(this);
}

kesl_demo_player::~kesl_demo_player() { roster_->remove(this); }

int kesl_demo_player::minute_of_day(int64_t wall_seconds) {
  // One real second is one game minute, so a game day lasts 24 real minutes: 3000 seconds gives
  // 120, and -1 gives -1 + 1440 = 1439.
  int64_t minute = wall_seconds % 1440;
  return static_cast<int>(minute < 0 ? minute + 1440 : minute);
}

std::string kesl_demo_player::time_of_day_text(int minute_of_day) {
  int hour = minute_of_day / 60;
  int minute = minute_of_day % 60;
  // 0 gives "12:00 am", 750 gives hour 12 and "12:30 pm", and 1439 gives "11:59 pm".
  int twelve = hour % 12 == 0 ? 12 : hour % 12;
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d %s", twelve, minute, hour < 12 ? "am" : "pm");
  return text;
}

void kesl_demo_player::begin() {
  // Only a fresh connection starts the login; a second call does nothing.
  if (stage_ != stage_connected) return;
  stage_ = stage_name;
  send_text(std::string(kesl_demo_welcome_screen()) + kesl_demo_name_prompt());
}

void kesl_demo_player::begin_with_flood(int lines) {
  if (stage_ != stage_connected) return;
  // Skips the login and every packet of enter_world: the player is at once in the world as
  // "Guest", the count is clamped to 1..max_flood_lines, and probe commands get no answer.
  stage_ = stage_playing;
  name_ = "Guest";
  flood_total_ = std::clamp(lines, 1, max_flood_lines);
  flood_remaining_ = flood_total_;
  silent_probes_ = true;
}

void kesl_demo_player::receive_text(std::string_view text) {
  for (char c : text) {
    // Checked for each byte because a handled line may quit, and the rest of the buffer is then
    // dropped.
    if (stage_ == stage_gone) return;
    if (c == '\n') {
      if (!discarding_long_line_) {
        std::string line;
        // swap moves the line out, so pending_input_ is already empty while the line is handled.
        line.swap(pending_input_);
        // CRLF and LF both end a line: one trailing carriage return is removed.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        handle_line(line);
      }
      pending_input_.clear();
      discarding_long_line_ = false;
      continue;
    }
    if (discarding_long_line_) continue;
    // A line of exactly max_pending_input bytes followed by a newline is still handled. Only one
    // byte more starts discarding up to the next newline, and that newline then only clears the
    // flag.
    if (pending_input_.size() >= max_pending_input) {
      // No command is that long: drop the whole line rather than act on a piece.
      pending_input_.clear();
      discarding_long_line_ = true;
      continue;
    }
    pending_input_ += c;
  }
}

void kesl_demo_player::handle_line(std::string_view line) {
  // When each line arrived, on the clock the client's timing uses, so the
  // flood benchmark can tell how long a command took; never the line itself,
  // which may be a password.
  kesl_log("kesl_demo_player - line of %zu bytes received at %lld us\n", line.size(),
              static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count()));
  // Lines before begin() (stage_connected) and after leaving (stage_gone) fall to default and are
  // ignored.
  switch (stage_) {
    case stage_name: handle_name(line); break;
    case stage_password: handle_password(line); break;
    case stage_playing: handle_command(line); break;
    case stage_new_name: handle_new_name(line); break;
    case stage_new_class: handle_new_class(line); break;
    default: break;
  }
}

void kesl_demo_player::handle_name(std::string_view line) {
  std::string_view word = trim(line);
  if (is_word(word, {"quit"})) {
    quit();
    return;
  }
  if (is_word(word, {"new"})) {
    // The client treats leaving now as losing a character being made.
    stage_ = stage_new_name;
    send_event("event", "newcreate");
    send_text(std::string("\n") + green + "Let us make a new character.\n" + reset + kesl_demo_new_name_prompt());
    return;
  }
  // accept_name has already sent the reason and the prompt again, so an empty name leaves the
  // stage as it is.
  std::string name = accept_name(word, kesl_demo_name_prompt());
  if (name.empty()) return;
  name_ = name;
  stage_ = stage_password;
  // hidden_input_on goes after the prompt; both ways out of handle_password send hidden_input_off
  // first.
  send_text(std::string("\nWelcome, ") + yellow + name_ + reset + ".\n" + kesl_demo_password_prompt() +
            hidden_input_on);
}

std::string kesl_demo_player::accept_name(std::string_view word, const char* prompt_again) {
  // An empty result from kesl_demo_make_name means the word is refused; otherwise that result, not
  // the typed word, becomes the name.
  std::string name = kesl_demo_make_name(word);
  if (name.empty()) {
    send_text(std::string(red) + "That is not a name this world accepts: letters only, 2 to 16 of them.\n" + reset +
              prompt_again);
    return {};
  }
  if (roster_->find_playing(name)) {
    send_text(std::string(red) + "Someone called " + name + " is already in the world. Pick another name.\n" + reset +
              prompt_again);
    return {};
  }
  return name;
}

void kesl_demo_player::handle_new_name(std::string_view line) {
  std::string_view word = trim(line);
  if (is_word(word, {"quit"})) {
    quit();
    return;
  }
  std::string name = accept_name(word, kesl_demo_new_name_prompt());
  if (name.empty()) return;
  name_ = name;
  stage_ = stage_new_class;
  send_text(std::string("\n") + yellow + name_ + reset + " it is.\n" + kesl_demo_class_prompt());
}

void kesl_demo_player::handle_new_class(std::string_view line) {
  std::string_view word = trim(line);
  if (is_word(word, {"quit"})) {
    quit();
    return;
  }
  // Only new characters set class_; a returning name goes from handle_name straight to the
  // password and keeps class_ as it was.
  std::string chosen = kesl_demo_make_class(word);
  if (chosen.empty()) {
    send_text(std::string(red) + "There is no such class here.\n" + reset + kesl_demo_class_prompt());
    return;
  }
  class_ = chosen;
  stage_ = stage_password;
  send_text(std::string("\nA ") + chosen + " then. Now a password for " + yellow + name_ + reset + ".\n" +
            kesl_demo_password_prompt() + hidden_input_on);
}

void kesl_demo_player::handle_password(std::string_view line) {
  // The password is neither checked nor kept: the demo world has no accounts.
  if (trim(line).empty()) {
    // Whitespace alone counts as empty, and the hidden input stays on for the next try.
    send_text(std::string("\n") + red + "A password cannot be empty.\n" + reset + kesl_demo_password_prompt());
    return;
  }
  if (roster_->find_playing(name_)) {
    // Someone took the name while the password was typed.
    name_.clear();
    stage_ = stage_name;
    send_text(std::string(hidden_input_off) + "\n" + red + "That name was taken a moment ago. Pick another name.\n" +
              reset + kesl_demo_name_prompt());
    return;
  }
  enter_world();
}

void kesl_demo_player::enter_world() {
  stage_ = stage_playing;
  room_ = kesl_demo_start_room;
  // Hidden input goes off first, so the client shows typed text again before anything else
  // arrives.
  send_text(std::string(hidden_input_off) + "\n");
  send_event("login", name_);
  send_event("config", "direction_buttons enable");
  kesl_demo_send_popup_windows(output_);
  // The first trade offer is due on the third tick_second from here.
  trade_schedule_.start();
  send_cues(kesl_demo_login_cues(room_));
  send_points();
  send_icons();
  send_no_enemy();
  send_sky();
  output_->tx_send_packet("room_terrain_metadata", kesl_demo_terrain_metadata());
  std::string out = std::string("\n") + green + "You step into the world. Type " + yellow + "help" + green +
                    " for the commands.\n" + reset + "\n";
  show_room(out);
  // Sent before the text, because its bclear empties the hint buttons that the tags in `out` then
  // fill.
  send_room_state();
  out += group_tag();
  out += kesl_demo_fkey_tags();
  send_text(out + prompt());
  // Other players in the start room hear the arrival only after this player has been sent
  // everything.
  tell_room(std::string(yellow) + name_ + reset + " appears in a shimmer of lantern light.\n", room_);
}

void kesl_demo_player::handle_command(std::string_view line) {
  std::string_view rest;
  std::string_view word = first_word(line, &rest);
  std::string out;
  // An empty or blank line just gets a fresh prompt.
  if (word.empty()) {
    send_text(prompt());
    return;
  }
  // The flood benchmark's probes only need to arrive (their arrival is
  // logged); an answer would be text after the flood.
  if (silent_probes_ && is_word(word, {"probe"})) return;
  // Directions are tried first, so no other command can share a direction word.
  int direction = kesl_demo_parse_direction(word);
  if (direction >= 0) {
    walk(direction);
    return;
  }
  if (const char* command = kesl_demo_fkey_command(word)) {
    // The function-key word stands for a command line, which goes through this whole dispatch
    // again.
    handle_command(command);
    return;
  }
  // The client tells which popups the player opens and closes; nothing to answer.
  if (is_word(word, {"tesselwindow"})) return;
  // Commands that answer in `out` share the single text packet at the end; walk, say, chat and
  // trade send their own packets and return.
  if (is_word(word, {"inventory", "i"})) {
    out = pack_.inventory_text();
  } else if (is_word(word, {"notes"})) {
    out = pack_.notes_text();
  } else if (is_word(word, {"forage"})) {
    out = pack_.forage();
    // The inventory changed: the popup buttons flash for attention.
    send_event("config", "popup_buttons flash");
  } else if (is_word(word, {"look", "l"})) {
    show_room(out);
    send_room_state();
  } else if (is_word(word, {"help", "?"})) {
    out = is_word(rest, {"me"}) ? kesl_demo_more_help_text() : kesl_demo_help_text();
  } else if (is_word(word, {"recall"})) {
    recall(out);
  } else if (is_word(word, {"who"})) {
    who(out);
  } else if (is_word(word, {"scan"})) {
    scan(out);
  } else if (is_word(word, {"say", "'"})) {
    say(rest);
    return;
  } else if (is_word(word, {"chat"})) {
    channel_say(kesl_demo_chat_channel, rest);
    return;
  } else if (is_word(word, {"trade"})) {
    channel_say(kesl_demo_trade_channel, rest);
    return;
  } else if (is_word(word, {"dismiss"})) {
    group_command(false, out);
  } else if (is_word(word, {"call"})) {
    group_command(true, out);
  } else if (is_word(word, {"spar"})) {
    spar(out);
  } else if (is_word(word, {"announce"})) {
    announce(out);
  } else if (is_word(word, {"flood"})) {
    flood(rest, out);
  } else if (is_word(word, {"quit"})) {
    quit_command(rest, out);
    // quit has sent the farewell already, and a prompt would follow the logoff.
    if (stage_ == stage_gone) return;
  } else {
    out = "Huh? Type " + std::string(yellow) + "help" + reset + " for the commands of this world.\n";
  }
  send_text("\n" + out + prompt());
}

// Appends the title, the description, the exits in direction order ("none" when there are none)
// and the other players here. Then come the tags: b1 Look, one hint button per exit from b2 to at
// most b12, the experience figures and the map, whose slide letter and effect the caller chooses.
void kesl_demo_player::show_room(std::string& out, char slide, int effect) const {
  const kesl_demo_room& room = kesl_demo_room_at(room_);
  out += std::string(cyan) + room.title + reset + "\n";
  out += room.description;
  out += std::string(green) + "[Exits:";
  bool any = false;
  for (int direction = 0; direction < demo_direction_count; ++direction) {
    if (room.exits[direction] < 0) continue;
    out += " ";
    out += kesl_demo_direction_of(direction).name;
    any = true;
  }
  if (!any) out += " none";
  out += std::string("]") + reset + "\n";
  for (const kesl_demo_player* other : roster_->players()) {
    if (other != this && other->stage() == stage_playing && other->room() == room_)
      out += std::string(yellow) + other->name() + reset + " is here.\n";
  }
  // Hint buttons for the way on, and the experience figures.
  std::string tags = tagged("b1", "Look\nlook") + kesl_demo_hint_tooltip(1, "Look");
  int button = 2;
  for (int direction = 0; direction < demo_direction_count && button <= 12; ++direction) {
    if (room.exits[direction] < 0) continue;
    std::string label = kesl_demo_direction_of(direction).name;
    // "north" becomes the label "North".
    label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
    tags += tagged(("b" + std::to_string(button)).c_str(), label + "\n" + kesl_demo_direction_of(direction).command);
    tags += kesl_demo_hint_tooltip(button, label);
    ++button;
  }
  tags += experience_tag();
  // Collects the rooms of every other player in the world, on any level; the map text marks those
  // of them that it draws.
  std::vector<int> others;
  for (const kesl_demo_player* other : roster_->players())
    if (other != this && other->stage() == stage_playing) others.push_back(other->room());
  tags += tagged("map", kesl_demo_map_text(room_, slide, others, effect));
  out += tags;
}

// Keyed events that go with the room: exits for the direction buttons, the
// area name for the map title, and fresh hint buttons (set by the tags that
// follow in the text).
void kesl_demo_player::send_room_state() const {
  const kesl_demo_room& room = kesl_demo_room_at(room_);
  // The exit mask travels in the number of the event, not in its text.
  send_event("dirs", "", kesl_demo_exit_mask(room));
  send_event("areaname", room.area);
  send_event("bclear", "");
}

void kesl_demo_player::walk(int direction) {
  const kesl_demo_room& here = kesl_demo_room_at(room_);
  const kesl_demo_direction_info& info = kesl_demo_direction_of(direction);
  int target = here.exits[direction];
  if (target < 0) {
    // A bump is signalled only for directions whose wall_bump is not negative.
    if (info.wall_bump >= 0) send_event("walkfail", "", info.wall_bump);
    send_text(std::string("\nYou cannot go ") + info.name + " from here.\n" + prompt());
    return;
  }
  // With 1 move point left the step is refused and nothing moves; with 2 it goes and leaves 0.
  if (move_ < walk_cost) {
    send_text("\nYou are too tired to walk on. Catch your breath for a moment.\n" + prompt());
    return;
  }
  move_ -= walk_cost;
  int from = room_;
  // The old room hears the leaving before room_ changes and the new room hears the arrival after,
  // so each line reaches the right players.
  tell_room(std::string(yellow) + name_ + reset + " leaves " + info.name + ".\n", from);
  room_ = target;
  tell_room(std::string(yellow) + name_ + reset + " arrives.\n", room_);
  send_cues(kesl_demo_move_cues(from, room_, true));
  // The sky is sent again only when the walk crosses between indoors and outdoors.
  bool sky_changed = kesl_demo_room_at(from).outdoors != kesl_demo_room_at(room_).outdoors;
  std::string out = std::string("\nYou walk ") + info.name + ".\n\n";
  // The slide letter lets the map slide the step's way, or not at all when the level changes.
  show_room(out, kesl_demo_slide_letter(from, room_));
  send_points();
  if (sky_changed) send_sky();
  send_room_state();
  send_text(out + prompt());
}

void kesl_demo_player::scan(std::string& out) const {
  const kesl_demo_room& here = kesl_demo_room_at(room_);
  out += "You look around.\n";
  for (int direction = 0; direction < demo_direction_count; ++direction) {
    if (here.exits[direction] < 0) continue;
    out += std::string("  ") + kesl_demo_direction_of(direction).name + ": " + cyan +
           kesl_demo_room_at(here.exits[direction]).title + reset + "\n";
  }
}

void kesl_demo_player::who(std::string& out) const {
  out += std::string(white) + "Players in the demo world\n" + reset;
  int count = 0;
  // Counts only players in the world, this one included; a count of 1 gives the singular "1
  // player.".
  for (const kesl_demo_player* player : roster_->players()) {
    if (player->stage() != stage_playing) continue;
    out += std::string("  ") + yellow + player->name() + reset + " - " + kesl_demo_room_at(player->room()).title + "\n";
    ++count;
  }
  out += std::to_string(count) + (count == 1 ? " player.\n" : " players.\n");
}

void kesl_demo_player::say(std::string_view words) {
  // `words` comes trimmed from first_word, so blank words arrive here empty.
  if (words.empty()) {
    send_text("\nSay what?\n" + prompt());
    return;
  }
  std::string text(words);
  send_text(std::string("\nYou say '") + white + text + reset + "'\n" + prompt());
  // The speaker sees "You say", while the others in the room see the name.
  tell_room(std::string(yellow) + name_ + reset + " says '" + white + text + reset + "'\n", room_);
}

void kesl_demo_player::channel_say(const char* channel, std::string_view words) {
  if (words.empty()) {
    const bool chat = std::string_view(channel) == kesl_demo_chat_channel;
    send_text(std::string("\n") + (chat ? "Chat" : "Trade") + " what?\n" + prompt());
    return;
  }
  // kesl_demo_channel_line doubles any tilde in the typed words, so they cannot carry colour
  // codes.
  const std::string line = kesl_demo_channel_line(channel, name_, words);
  // Every player in the world gets the line as a channelsend packet, the speaker too; the
  // speaker's text gets only a prompt.
  for (const kesl_demo_player* player : roster_->players())
    if (player->stage() == stage_playing) player->send_channel(channel, line);
  send_text("\n" + prompt());
}

void kesl_demo_player::flood(std::string_view argument, std::string& out) {
  if (!allow_flood_) {
    out = "Flooding is switched off in this world.\n";
    return;
  }
  std::string count_text(argument);
  int count = 0;
  // "flood 0" and a missing count are refused, and anything above max_flood_lines is cut down to
  // it below. The lines themselves go out later, from flood_some.
  if (count_text.empty() || !parse_integer(count_text.c_str(), &count) || count < 1) {
    out = "Flood how many lines? Give a count from 1 to " + std::to_string(max_flood_lines) + ".\n";
    return;
  }
  count = std::min(count, max_flood_lines);
  flood_total_ = count;
  flood_remaining_ = count;
  out = "Flooding " + std::to_string(count) + " lines.\n";
}

void kesl_demo_player::flood_some(int max_blocks) {
  static const char* const colours[] = {DEMO_RED,  DEMO_GREEN, DEMO_BROWN, DEMO_BLUE,
                                        DEMO_PURPLE, DEMO_CYAN, DEMO_WHITE, DEMO_YELLOW};
  // Sends at most max_blocks text packets of flood_lines_per_block lines per call. Once stage_ is
  // no longer playing, the flood stops between blocks.
  for (int block = 0; block < max_blocks && flood_remaining_ > 0 && stage_ == stage_playing; ++block) {
    std::string text;
    text.reserve(flood_lines_per_block * 96);
    for (int line = 0; line < flood_lines_per_block && flood_remaining_ > 0; ++line) {
      int number = flood_total_ - flood_remaining_ + 1;
      char buffer[160];
      std::snprintf(buffer, sizeof buffer,
                    "%sFlood line %7d%s of %d: the quick brown fox jumps over the lazy dog.\n",
                    colours[number % 8], number, reset, flood_total_);
      text += buffer;
      --flood_remaining_;
    }
    // The done message and the prompt go in the same packet as the last line.
    if (flood_remaining_ == 0) text += "Flood of " + std::to_string(flood_total_) + " lines done.\n" + prompt();
    send_text(text);
  }
}

// "quit" and "quit -f" leave; "quit -check" only answers whether the player
// could leave here, which the client asks before it offers to log off.
void kesl_demo_player::quit_command(std::string_view argument, std::string& out) {
  // A bare "quit" and "quit -f" both leave at once.
  if (argument.empty() || is_word(argument, {"-f"})) {
    quit();
  } else if (is_word(argument, {"-check"})) {
    out = std::string("You could leave here: ") + yellow + "quit" + reset + " logs you off.\n";
  } else {
    out = std::string("Quit how? ") + yellow + "quit" + reset + ", " + yellow + "quit -f" + reset + " or " + yellow +
          "quit -check" + reset + ".\n";
  }
}

void kesl_demo_player::recall(std::string& out) {
  out = "You pray, and the world folds around you.\n\n";
  // Already at the start room means no cues and no sky, and the map gets effect 0 instead of 2.
  const bool moved = room_ != kesl_demo_start_room;
  // Recall costs no move points, unlike walk.
  if (moved) {
    tell_room(std::string(yellow) + name_ + reset + " vanishes in a flash of light.\n", room_);
    send_cues(kesl_demo_move_cues(room_, kesl_demo_start_room, false));
    room_ = kesl_demo_start_room;
    tell_room(std::string(yellow) + name_ + reset + " appears in a flash of light.\n", room_);
    send_sky();
  }
  show_room(out, '-', moved ? 2 : 0);  // the map folds in on itself
  send_room_state();
}

void kesl_demo_player::quit() {
  // Before a name is given, the farewell says "stranger".
  std::string farewell = name_.empty() ? std::string("\nFarewell, stranger.\n")
                                       : std::string("\nFarewell, ") + yellow + name_ + reset + ". Come back soon!\n";
  bool was_playing = stage_ == stage_playing;
  if (was_playing) {
    // Cues and the logoff event go out only for a player who was in the world, not during login.
    send_cues(kesl_demo_quit_cues());
    send_event("event", "logoff");
  }
  send_text(farewell);
  // stage_gone ends receive_text's loop and flood_some, and wants_close_ is set. The room still
  // hears the leaving, because tell_room checks the stage of the listeners, not of the speaker.
  stage_ = stage_gone;
  flood_remaining_ = 0;
  wants_close_ = true;
  if (was_playing) tell_room(std::string(yellow) + name_ + reset + " fades away.\n", room_);
}

// Unlike quit, this sends nothing to this player and leaves wants_close_ as it is.
void kesl_demo_player::lost_link() {
  bool was_playing = stage_ == stage_playing;
  stage_ = stage_gone;
  flood_remaining_ = 0;
  if (was_playing) tell_room(std::string(yellow) + name_ + reset + " has lost the link.\n", room_);
}

void kesl_demo_player::tell_room(const std::string& text, int room) const {
  for (kesl_demo_player* other : roster_->players()) {
    // Each listener gets its own fresh prompt through hear.
    if (other != this && other->stage() == stage_playing && other->room() == room) other->hear(text);
  }
}

void kesl_demo_player::hear(const std::string& text) {
  if (stage_ != stage_playing) return;
  send_text("\n" + text + prompt());
}

void kesl_demo_player::tick_second() {
  if (stage_ != stage_playing) return;
  // Adds one move point a second up to max_move_; the hpbar goes out only when the value has
  // changed.
  if (move_ < max_move_) {
    ++move_;
    send_points();
  }
  // On the wall clock the game minute changes every second, so the sky goes out each tick; with a
  // fixed clock_minute_ it stays as sent.
  if (current_minute() != last_sky_minute_) send_sky();
  if (dummy_percent_ >= 0) spar_round();
  // trade_offers_sent_ counts up, so successive offers run through the table and start again after
  // the last.
  if (trade_schedule_.tick())
    send_channel(kesl_demo_trade_channel, kesl_demo_trade_offer(trade_offers_sent_++));
}

int kesl_demo_player::current_minute() const {
  // A clock_minute_ of 0 or more fixes the game clock; a negative one follows the wall clock.
  return clock_minute_ >= 0 ? clock_minute_ : minute_of_day(static_cast<int64_t>(std::time(nullptr)));
}

// --- group and sparring ---------------------------------------------------------

// One line per member: hp, max, mana, max, move, max, then the name; the
// wisp is a "-" marked member, shown in a compact row.
std::string kesl_demo_player::group_tag() const {
  // A member at 90/90 hp, 60/60 mana and 100/100 move gives the line "90 90 60 60 100 100 name".
  // The companion's move is always 100/100, and the wisp's figures are fixed.
  auto line = [](int hp, int max_hp, int mana, int max_mana, int move, int max_move, const std::string& name) {
    return std::to_string(hp) + " " + std::to_string(max_hp) + " " + std::to_string(mana) + " " +
           std::to_string(max_mana) + " " + std::to_string(move) + " " + std::to_string(max_move) + " " + name +
           "\n";
  };
  std::string data = line(hp_, max_hp_, mana_, max_mana_, move_, max_move_, name_);
  if (companion_present_) {
    data += line(companion_hp_, companion_max_hp, companion_mana_, companion_max_mana, 100, 100, companion_name);
    data += line(20, 20, 50, 50, 0, 0, std::string("-") + wisp_name + "-");
  }
  return tagged("group", data);
}

std::string kesl_demo_player::experience_tag() const {
  // experience_ followed by the fixed figures 250 and 40.
  return tagged("xpp", std::to_string(experience_) + " 250 40");
}

void kesl_demo_player::group_command(bool call, std::string& out) {
  // Calling a present companion or dismissing an absent one changes nothing and sends no group
  // tag.
  if (call == companion_present_) {
    out = call ? std::string(companion_name) + " is already at your side.\n"
               : std::string("You have nobody to dismiss.\n");
    return;
  }
  companion_present_ = call;
  out = call ? std::string(yellow) + companion_name + reset + " hurries back, the " + wisp_name + " bobbing after.\n"
             : std::string(yellow) + companion_name + reset + " nods and wanders off with the " + wisp_name + ".\n";
  out += group_tag();
}

void kesl_demo_player::announce(std::string& out) {
  std::string leaves;
  // Dismissing first when present means the companion always ends at the player's side, and `out`
  // tells of both the leaving and the return.
  if (companion_present_) group_command(false, leaves);
  std::string returns;
  group_command(true, returns);
  out = leaves + returns;
  // Health below a quarter heals fully, otherwise it drops to a fifth. With max 100, hp 100 falls
  // to 20, and the next announce heals, since 20 * 4 = 80 < 100.
  if (hp_ * 4 < max_hp_) {
    hp_ = max_hp_;
    out += "A warm light washes over you: your wounds close.\n";
  } else {
    hp_ = max_hp_ / 5;
    out += std::string(red) + "A falling slate strikes you hard!" + reset + "\n";
  }
  send_points();
  kesl_client_rpc::channel_send_data message;
  message.set_channel_name("gossip");
  // The gossip line uses the channels' tilde codes: the name in yellow, then plain text.
  message.set_sent_message(std::string("~Y") + companion_name + "~O: Did you hear the tower bell?");
  output_->tx_send_packet("channelsend", message);
}

void kesl_demo_player::spar(std::string& out) {
  // dummy_percent_ below zero means no fight. Setting it to 100 starts one, and tick_second runs a
  // round each second while it is 0 or more.
  if (dummy_percent_ >= 0) {
    out = "You are already sparring.\n";
    return;
  }
  dummy_percent_ = 100;
  send_event("combat", "");
  tessel_rpc::enemy_hp_data enemy;
  enemy.set_enemy_name(dummy_name);
  enemy.set_enemy_hp_percent(dummy_percent_);
  output_->tx_send_packet("enemyhp", enemy);
  out = std::string(red) + "You square up to " + dummy_name + "." + reset + "\n";
}

// One round a second: the dummy loses health, the player gains experience,
// the companion spends mana and takes a knock; at 0 the fight ends.
void kesl_demo_player::spar_round() {
  dummy_percent_ = std::max(dummy_percent_ - spar_damage, 0);
  // Each round gives 50 experience, capped at 999. The companion loses 10 mana, down to no less
  // than 0, and 5 hp, but never drops below 1.
  experience_ = std::min(experience_ + 50, 999);
  if (companion_present_) {
    companion_mana_ = std::max(companion_mana_ - 10, 0);
    companion_hp_ = std::max(companion_hp_ - 5, 1);
  }
  std::string out = experience_tag();
  // Rounds at 75, 50 and 25 percent update the enemy bar. The round that reaches 0 ends the fight,
  // clears the bar, sets dummy_percent_ back to -1 and restores the companion.
  if (dummy_percent_ > 0) {
    tessel_rpc::enemy_hp_data enemy;
    enemy.set_enemy_name(dummy_name);
    enemy.set_enemy_hp_percent(dummy_percent_);
    output_->tx_send_packet("enemyhp", enemy);
    out += group_tag() + "You strike " + dummy_name + ".\n";
  } else {
    send_event("ncombat", "");
    output_->tx_send_packet("enemyhp", tessel_rpc::enemy_hp_data());  // no name: no opponent
    dummy_percent_ = -1;
    companion_hp_ = companion_max_hp;
    companion_mana_ = companion_max_mana;
    out += group_tag() + green + "The training dummy topples over and rights itself. The fight is over." + reset +
           "\n";
  }
  send_text("\n" + out + prompt());
}

std::string kesl_demo_player::prompt() const {
  // hp 100, mana 50 and move 80 give "<100hp 50m 80mv> " on a line of its own.
  return std::string("\n") + green + "<" + std::to_string(hp_) + "hp " + std::to_string(mana_) + "m " +
         std::to_string(move_) + "mv> " + reset;
}

// --- packets ------------------------------------------------------------------

void kesl_demo_player::send_text(const std::string& text) const {
  kesl_client_rpc::text_block message;
  message.set_text(text);
  // Every text goes out as a text_block packet, with colour codes and tags travelling inside the
  // text.
  output_->tx_send_packet("text_block", message);
}

void kesl_demo_player::send_event(const char* key, const std::string& value, int number) const {
  kesl_client_rpc::generic_kv_event message;
  message.set_key(key);
  message.set_kvalue(value);
  message.set_ivalue(number);
  output_->tx_send_packet("kvp", message);
}

void kesl_demo_player::send_channel(const char* channel, const std::string& text) const {
  kesl_client_rpc::channel_send_data message;
  message.set_channel_name(channel);
  message.set_sent_message(text);
  output_->tx_send_packet("channelsend", message);
}

void kesl_demo_player::send_points() const {
  tessel_rpc::hpbar_data message;
  message.set_hp(hp_);
  message.set_max_hp(max_hp_);
  message.set_mana(mana_);
  message.set_max_mana(max_mana_);
  message.set_move(move_);
  message.set_max_move(max_move_);
  output_->tx_send_packet("hpbar", message);
}

void kesl_demo_player::send_sky() const {
  // The sky state is per player (indoors or out), the clock is the world's.
  int minute = current_minute();
  // Recorded even though the method is const, so tick_second sends the sky again only when the
  // minute changes.
  last_sky_minute_ = minute;
  const kesl_demo_room& room = kesl_demo_room_at(room_);
  tessel_rpc::sky_and_time message;
  message.set_outdoors(room.outdoors ? 1 : 0);
  message.set_sky_visible(1);
  message.set_overcast(0);
  message.set_minute_of_day(minute);
  message.set_printed_time_of_day_string(time_of_day_text(minute));
  output_->tx_send_packet("skystate", message);
}

void kesl_demo_player::send_icons() const {
  tessel_rpc::icon_bar_data message;
  message.set_icon_1(1);
  message.set_icon_3(1);
  output_->tx_send_packet("iconbar", message);
}

void kesl_demo_player::send_cues(const std::vector<kesl_demo_sound_cue>& cues) const {
  for (const kesl_demo_sound_cue& cue : cues) {
    // A cue without a sound file is a music cue, and its music message goes out as it stands.
    if (cue.sound.empty()) {
      output_->tx_send_packet("music", cue.music);
      continue;
    }
    kesl_client_rpc::audio_playout_data message;
    message.set_short_clip_filename(cue.sound);
    output_->tx_send_packet("sound", message);
  }
}

void kesl_demo_player::send_no_enemy() const {
  // The same empty packet that ends a sparring fight.
  tessel_rpc::enemy_hp_data message;  // an empty name: no opponent
  output_->tx_send_packet("enemyhp", message);
}
