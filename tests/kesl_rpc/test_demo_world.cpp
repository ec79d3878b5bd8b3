// The demo world end to end: the world listens on a free loopback port, and
// client stacks built from the RPC library (client role, development keys)
// connect through TLS, negotiation and the key handshake, then play: the
// welcome screen, the login dialogue with hidden password input, walking,
// "look", "who", "say", "flood" and "quit". Also the world's command line,
// its key folder and the executable itself under SIGTERM.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/string_buffer.h"
#include "kesl_rpc/builtin_keys.h"
#include "kesl_rpc/proto/kesl_client_rpc.pb.h"
#include "kesl_rpc/proto/tessel_rpc.pb.h"
#include "kesl_rpc/server_rpc_socket.h"
#include "tools/demo/demo_channels.h"
#include "tools/demo/demo_options.h"
#include "tools/demo/demo_player.h"
#include "tools/demo/demo_server.h"
#include "tools/demo/demo_world.h"
#include "tools/dev_keys/dev_server_key.h"

// The tests drive a demo world and the players that connect to it, on four levels: sockets, a
// single player, the world's data, and the real executable. The socket tests run
// `kesl_demo_server` and `demo_client` sockets in one thread. `DemoWorldTest::drive_until`
// alternates passes of the server and of the client registry, and the tests read what each client
// has gathered. The `DemoPlayer` tests skip the network: a `kesl_demo_player` writes into a bare
// `kesl_rpc_channel_interface`, and `take_packets` drains and decodes what it queued. Later
// sections check the room graph, direction and name parsing, the command-line table, key folders,
// and a spawned executable stopped by SIGTERM.
extern char** environ;

namespace {

using text_block = kesl_client_rpc::text_block;
using kv_event = kesl_client_rpc::generic_kv_event;

// One record per "kvp" packet, kept in arrival order: the key, the text value and the integer
// value.
struct event_seen {
  std::string key;
  std::string value;
  int number = 0;
};

// Counts matches that do not overlap, because each search resumes just past the end of the last
// match. With the needle "aa", the text "aaaa" counts 2 and "aaa" counts 1.
int count_of(const std::string& text, const std::string& needle) {
  int count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
    ++count;
  return count;
}

// The telnet echo commands in a stream, in order: "on" for hidden input on
// (0xFF 0xFE 0x01), "off" for hidden input off (0xFF 0xFD 0x01).
std::vector<std::string> echo_switches(const std::string& text) {
  // Each match is read in place and nothing is consumed. "\xff\xfe\x01" followed by "\xff\xfd\x01"
  // gives {"on", "off"}, and a byte 0xFF followed by any other pair is ignored.
  std::vector<std::string> switches;
  // The bound `i + 2 < size` keeps `text[i + 2]` inside the string, so a sequence cut off at the
  // very end is not counted.
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) != 0xFF || text[i + 2] != '\x01') continue;
    if (static_cast<unsigned char>(text[i + 1]) == 0xFE) switches.push_back("on");
    if (static_cast<unsigned char>(text[i + 1]) == 0xFD) switches.push_back("off");
  }
  return switches;
}

// The client reads one parameter per escape sequence: every ESC "[" must be
// followed by digits and "m" alone.
bool every_escape_has_one_parameter(const std::string& text) {
  // "\x1b[1m\x1b[33m" passes. "\x1b[1;33m" fails at the ';'. "\x1b[m" also passes, since zero
  // digits are allowed before the 'm'. An ESC "[" as the last two bytes fails, because `end`
  // reaches the size.
  for (std::size_t at = text.find("\x1b["); at != std::string::npos; at = text.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end >= text.size() || text[end] != 'm') return false;
  }
  return true;
}

// A player's end: an RPC socket in the client role that records what the
// world sends.
class demo_client : public kesl_server_rpc_socket {
 public:
  // The base constructor receives the client development key, `role_client`, a status callback
  // bound to this object and the registry. The callback runs only once the handshake finishes, so
  // the object is fully built by then.
  explicit demo_client(kesl_socket_registry* registry)
      : kesl_server_rpc_socket(0, kesl_rpc_client_key(), role_client, status_function(this), nullptr, registry) {}

  // Counts status callbacks. A finished handshake is expected to give exactly one.
  int status_calls = 0;
  // Reflects only the latest status callback: true when it reported no failure.
  bool authenticated_ok = false;
  std::string server_name;
  // Only grows, so the tests record its size as an offset and search only the text that arrives
  // after it.
  std::string text;  // every text block, joined
  int text_blocks = 0;
  std::vector<event_seen> events;
  std::vector<tessel_rpc::hpbar_data> points;
  std::vector<tessel_rpc::sky_and_time> skies;
  int icon_packets = 0;
  int enemy_packets = 0;
  std::vector<tessel_rpc::popup_window> popups;
  // Set by either close path below. The fixture's waits use it to see that the connection has
  // ended.
  bool closed = false;

  // The newline matters. The world acts only on whole lines, and a block without a line end waits
  // for more text.
  void send_line(const std::string& line) {
    text_block message;
    message.set_text(line + "\n");
    channel_interface().tx_send_packet("text_block", message);
  }
  // True if any recorded event has this key, however old.
  bool has_event(const std::string& key) const {
    for (const auto& event : events)
      if (event.key == key) return true;
    return false;
  }
  // Searches from the back, so the most recent event with the key is returned. The pointer refers
  // into `events` and becomes invalid after the next push_back, so it should be read at once.
  const event_seen* last_event(const std::string& key) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->key == key) return &*it;
    return nullptr;
  }

 protected:
  // Marks the socket closed before handing the close to the base class. Together with the
  // transport-failure override, this sets `closed` on either way a connection ends.
  void do_delayed_close(const char* reason) override {
    closed = true;
    kesl_server_rpc_socket::do_delayed_close(reason);
  }
  void do_transport_failed_close(const char* reason) override {
    closed = true;
    kesl_server_rpc_socket::do_transport_failed_close(reason);
  }

 private:
  // Wraps a handler that takes only the message into the channel's handler type, dropping the
  // channel and frame arguments, and registers it under the service name.
  template <class message_type>
  void listen(const char* service, std::function<void(const message_type&)> handle) {
    channel_interface().register_packet_handler(new kesl_rpc_channel_packet_handler<message_type>(
        service, [handle](kesl_rpc_channel_interface*, const kesl_rpc_frame_info&, const message_type& message) {
          handle(message);
        }));
  }

  // Registers one handler per service the world sends. Text is appended, events and status
  // messages are stored, and icon and enemy packets are only counted.
  void register_services() {
    // Every text block is appended with no separator. A line can arrive split across blocks, so
    // the tests search the joined text.
    listen<text_block>("text_block", [this](const text_block& m) {
      text += m.text();
      ++text_blocks;
    });
    listen<kv_event>("kvp", [this](const kv_event& m) { events.push_back({m.key(), m.kvalue(), m.ivalue()}); });
    listen<tessel_rpc::hpbar_data>("hpbar", [this](const tessel_rpc::hpbar_data& m) { points.push_back(m); });
    listen<tessel_rpc::sky_and_time>("skystate", [this](const tessel_rpc::sky_and_time& m) { skies.push_back(m); });
    listen<tessel_rpc::icon_bar_data>("iconbar", [this](const tessel_rpc::icon_bar_data&) { ++icon_packets; });
    listen<tessel_rpc::enemy_hp_data>("enemyhp", [this](const tessel_rpc::enemy_hp_data&) { ++enemy_packets; });
    listen<tessel_rpc::popup_window>("popup_window_create",
                                     [this](const tessel_rpc::popup_window& m) { popups.push_back(m); });
  }

  // Static because the callback is needed in the base-class initializer, before the object is
  // fully built. The lambda keeps only the raw pointer and does not use it until the status call
  // comes.
  static status_callback status_function(demo_client* self) {
    return [self](kesl_server_rpc_socket*, const char* peer, const char* failure) {
      ++self->status_calls;
      // Every call overwrites both fields. A failed handshake leaves `server_name` as the peer
      // name given, or empty when it is null.
      self->authenticated_ok = failure == nullptr;
      self->server_name = peer ? peer : "";
      // Packet handlers are registered only after a successful handshake. On a failure nothing is
      // ever recorded, and waits for text simply time out.
      if (!failure) self->register_services();
    };
  }
};

// Owns one in-process world, a registry for the client sockets, and one reference per client. The
// client pointers the tests hold stay valid until TearDown.
class DemoWorldTest : public ::testing::Test {
 protected:
  // Every client not already closing is closed first, then the world is stopped. Only after that
  // are the references dropped and the registry destroyed. Resetting the registry before clearing
  // `holds_` would let it destroy sockets that references still point at.
  void TearDown() override {
    for (auto& hold : holds_) {
      auto* client = static_cast<demo_client*>(hold->get());
      if (!client->is_closing()) client->close_delayed("test over");
    }
    if (server_) server_->stop(2000);
    holds_.clear();
    clients_.reset();  // destroys whatever is left of the clients
    server_.reset();
  }

  // Port 0 lets the world take a free port, and `port()` then reports the one chosen. A failed
  // ASSERT here returns only from this helper, so the test body carries on.
  void start_world(bool allow_flood = false) {
    kesl_demo_settings settings;
    settings.port = 0;
    settings.allow_flood = allow_flood;
    server_ = std::make_unique<kesl_demo_server>();
    std::string error;
    ASSERT_TRUE(server_->start(settings, &error)) << error;
    ASSERT_GT(server_->port(), 0);
  }

  // Passes of the world and the clients until `done` holds; bounded in
  // passes and time.
  bool drive_until(const std::function<bool()>& done, int max_ms = 8000) {
    // The condition is checked before each pass, so a condition that already holds costs no pass
    // at all. The first 21 passes spin, and later passes sleep 500 µs each, so the 8000 ms limit
    // normally ends the loop long before 100000 passes (100000 × 0.5 ms is about 50 s). The final
    // `done()` catches a condition met in the last pass.
    auto start = std::chrono::steady_clock::now();
    for (int pass = 0; pass < 100000; ++pass) {
      if (done()) return true;
      server_->run_pass();
      clients_->run_pass();
      if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(max_ms)) break;
      if (pass > 20) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return done();
  }

  // The new socket is held by a reference in `holds_` and lives in the client registry. A return
  // of 1 from `start_connection` is what the tests expect when a connection starts.
  demo_client* connect() {
    auto* client = new demo_client(clients_.get());
    holds_.push_back(std::make_unique<kesl_server_socket_ref>(client));
    EXPECT_EQ(client->start_connection("127.0.0.1", server_->port()), 1);
    return client;
  }

  // Connects and waits for the name prompt.
  demo_client* connect_to_prompt() {
    demo_client* client = connect();
    EXPECT_TRUE(drive_until([&] { return client->text.find("By what name") != std::string::npos; }))
        << "authenticated: " << client->authenticated_ok << ", text: " << client->text;
    return client;
  }

  // Connects and logs in under `name`; waits for the first room.
  demo_client* log_in(const std::string& name) {
    demo_client* client = connect_to_prompt();
    client->send_line(name);
    EXPECT_TRUE(drive_until([&] { return client->text.find("Password: ") != std::string::npos; })) << client->text;
    client->send_line("hunter2");
    EXPECT_TRUE(drive_until([&] { return client->has_event("login") && client->text.find("[Exits:") != std::string::npos; }))
        << client->text;
    return client;
  }

  // Sends a command and waits until `expected` appears in the text after it.
  bool command(demo_client* client, const std::string& line, const std::string& expected) {
    std::size_t from = client->text.size();
    client->send_line(line);
    return drive_until([&] { return client->text.find(expected, from) != std::string::npos; });
  }

  std::string text_since(demo_client* client, std::size_t from) { return client->text.substr(from); }

  // Null until a test starts a world. `drive_until` dereferences it, so every test that drives
  // clients must start a world first.
  std::unique_ptr<kesl_demo_server> server_;
  std::unique_ptr<kesl_socket_registry> clients_ = std::make_unique<kesl_socket_registry>();
  // One reference per client made by `connect`, in connection order.
  std::vector<std::unique_ptr<kesl_server_socket_ref>> holds_;
};

TEST_F(DemoWorldTest, WelcomeScreenArrivesAsColouredTextBlocksAfterTheHandshake) {
  start_world();
  demo_client* client = connect_to_prompt();
  // Exactly one status callback, with no failure, shows the whole handshake ran once.
  EXPECT_EQ(client->status_calls, 1);
  EXPECT_TRUE(client->authenticated_ok);
  EXPECT_EQ(client->server_name, "vellmoor-server");
  EXPECT_GE(client->text_blocks, 1);
  EXPECT_NE(client->text.find("V E L L M O O R"), std::string::npos);
  // "\x1b[1m\x1b[33m" is two escapes in a row, each with a single parameter, in the form
  // `every_escape_has_one_parameter` requires.
  EXPECT_NE(client->text.find("\x1b[1m\x1b[33m"), std::string::npos) << "the welcome is in colour";
  EXPECT_TRUE(echo_switches(client->text).empty()) << "no hidden input before the password";
  EXPECT_FALSE(client->has_event("login"));
}

TEST_F(DemoWorldTest, LoginDialogueHidesOnlyThePasswordAndSendsTheLoginEvent) {
  start_world();
  demo_client* client = connect_to_prompt();
  // The mixed-case "aLDo" checks the normalisation: the login event below reports "Aldo".
  client->send_line("aLDo");
  ASSERT_TRUE(drive_until([&] { return client->text.find("Password: ") != std::string::npos; })) << client->text;
  EXPECT_EQ(echo_switches(client->text), std::vector<std::string>{"on"});
  // The text's length at the password prompt. The "off" switch must begin exactly here, before any
  // other text after the password.
  std::size_t password_prompt_end = client->text.size();

  client->send_line("correct horse");
  ASSERT_TRUE(drive_until([&] { return client->has_event("login") && client->text.find("[Exits:") != std::string::npos; }));
  EXPECT_EQ(echo_switches(client->text), (std::vector<std::string>{"on", "off"}));
  EXPECT_EQ(client->text.find("\xff\xfd\x01"), password_prompt_end) << "hidden input goes off first thing after the password";
  EXPECT_EQ(client->text.find("correct horse"), std::string::npos) << "the password is never sent back";
  EXPECT_EQ(client->last_event("login")->value, "Aldo");

  // Status packets and the room's keyed events come with the first room.
  ASSERT_FALSE(client->points.empty());
  // The status numbers belong to the starting character as the world creates it: 120 maximum
  // points and 110 movement. The walking test counts down from the 110.
  EXPECT_EQ(client->points.back().max_hp(), 120);
  EXPECT_EQ(client->points.back().move(), 110);
  ASSERT_FALSE(client->skies.empty());
  EXPECT_EQ(client->skies.back().outdoors(), 1);
  EXPECT_GE(client->skies.back().minute_of_day(), 0);
  EXPECT_LT(client->skies.back().minute_of_day(), 1440);
  // Exactly one icon packet and one enemy packet arrive with the first room.
  EXPECT_EQ(client->icon_packets, 1);
  EXPECT_EQ(client->enemy_packets, 1);
  ASSERT_NE(client->last_event("dirs"), nullptr);
  // The exit mask is compared as the same four flags the recall test expects back at the square.
  EXPECT_EQ(client->last_event("dirs")->number, 0x01 | 0x04 | 0x10 | 0x40);
  EXPECT_EQ(client->last_event("areaname")->value, "Vellmoor Town");
  EXPECT_NE(client->text.find("Lantern Square"), std::string::npos);
  EXPECT_NE(client->text.find(";sb2;North\nnorth;eb2;"), std::string::npos) << "hint buttons for the exits";
  EXPECT_NE(client->text.find(";sxpp;"), std::string::npos);
  // Checked over the whole session so far: welcome, prompts and first room.
  EXPECT_TRUE(every_escape_has_one_parameter(client->text)) << client->text;
}

TEST_F(DemoWorldTest, NamesThatAreNotNamesAreAskedAgain) {
  start_world();
  demo_client* client = connect_to_prompt();
  // The refused names are one letter, a name with digits, a name with spaces, 17 letters, and an
  // empty line.
  for (const char* bad : {"x", "R2D2", "Aldo the Bold", "abcdefghijklmnopq", ""}) {
    SCOPED_TRACE(bad);
    std::size_t from = client->text.size();
    // An empty line gets the name prompt again, but the test does not expect the "not a name" text
    // for it, so it only waits for the prompt.
    if (*bad == '\0') {
      client->send_line(bad);
      ASSERT_TRUE(drive_until([&] { return client->text.find("By what name", from) != std::string::npos; }));
    } else {
      ASSERT_TRUE(command(client, bad, "By what name"));
      EXPECT_NE(text_since(client, from).find("not a name"), std::string::npos);
    }
  }
  // No name was accepted, so hidden input was never switched on and no password was asked for.
  EXPECT_TRUE(echo_switches(client->text).empty());
  EXPECT_EQ(client->text.find("Password"), std::string::npos);
}

TEST_F(DemoWorldTest, PopupsFunctionKeysAndHintTooltipsComeWithTheGame) {
  start_world();
  demo_client* client = log_in("Brannoc");
  // Waits for exactly two popups. They may arrive after the first room, so `log_in` alone does not
  // guarantee them.
  ASSERT_TRUE(drive_until([&] { return client->popups.size() == 2; }));
  const tessel_rpc::popup_window& inventory = client->popups[0];
  EXPECT_EQ(inventory.name(), "inventory");
  EXPECT_EQ(inventory.display_name(), "Inventory");
  EXPECT_EQ(inventory.width(), 40);
  EXPECT_EQ(inventory.height(), 12);
  EXPECT_EQ(inventory.command(), "inventory");
  EXPECT_EQ(client->popups[1].name(), "notes");
  EXPECT_EQ(client->popups[1].command(), "notes");
  EXPECT_EQ(client->popups[1].options(), "menuonly");
  ASSERT_TRUE(client->last_event("config"));
  EXPECT_EQ(client->last_event("config")->value, "direction_buttons enable");
  // The ";sbf4;" tag is waited for separately, because the function-key tags may come after the
  // popups.
  ASSERT_TRUE(drive_until([&] { return client->text.find(";sbf4;") != std::string::npos; }));
  EXPECT_NE(client->text.find(";sbf1;Look around;ebf1;"), std::string::npos);
  EXPECT_NE(client->text.find(";sb1t;Look at the room again.;eb1t;"), std::string::npos);
  EXPECT_NE(client->text.find(";sb2t;Walk North from here.;eb2t;"), std::string::npos);

  // `from` is left unchanged across both commands, so the notes check below searches the answers
  // to both inventory and notes.
  std::size_t from = client->text.size();
  ASSERT_TRUE(command(client, "inventory", ";sundivert;;eundivert;"));
  const std::string list = text_since(client, from);
  EXPECT_NE(list.find(";sdivert;inventory;edivert;"), std::string::npos);
  // The item list has to come before the undivert tag, so the client shows it inside the popup.
  EXPECT_LT(list.find("a lantern"), list.find(";sundivert;")) << "the list goes into the popup";
  ASSERT_TRUE(command(client, "notes", ";sunappend;;eunappend;"));
  EXPECT_NE(text_since(client, from).find(";sappend;notes;eappend;"), std::string::npos);

  // The client's word on opening a popup gets no answer at all.
  from = client->text.size();
  // Sent without waiting. The F1 command right after it gives a known answer, and `from` still
  // covers both, so an answer of "Huh?" to this line would be seen.
  client->send_line("tesselwindow open inventory");
  ASSERT_TRUE(command(client, "f01", "[Exits:")) << "F1 looks";
  EXPECT_EQ(text_since(client, from).find("Huh?"), std::string::npos);

  // The event count before foraging, so the wait below covers only events that arrive after it.
  const std::size_t events_before = client->events.size();
  ASSERT_TRUE(command(client, "forage", "You search the ground"));
  ASSERT_TRUE(drive_until([&] { return client->events.size() > events_before; }));
  EXPECT_EQ(client->events.back().key, "config");
  EXPECT_EQ(client->events.back().value, "popup_buttons flash");
  // "i" works as a short form of inventory. The list now holds the item that foraging found.
  ASSERT_TRUE(command(client, "i", "a handful of blackberries"));
}

TEST_F(DemoWorldTest, LookWalkAndWallsBehave) {
  start_world();
  demo_client* client = log_in("Brannoc");
  ASSERT_TRUE(command(client, "look", "[Exits: north east south west]"));
  // Twice: once from the login's first room and once from this "look".
  EXPECT_EQ(count_of(client->text, "Lantern Square"), 2);

  std::size_t from = client->text.size();
  ASSERT_TRUE(command(client, "north", "Temple Steps"));
  // Movement text can arrive before the new exit mask, so the test waits for the mask to change.
  ASSERT_TRUE(drive_until([&] { return client->last_event("dirs")->number == (0x10 | 0x20 | 0x100); }));
  EXPECT_NE(text_since(client, from).find("You walk north."), std::string::npos);
  // Movement falls from the starting 110 to 108, so one step north costs 2 points.
  EXPECT_EQ(client->points.back().move(), 108) << "walking costs movement points";

  ASSERT_TRUE(command(client, "w", "You cannot go west from here."));
  ASSERT_TRUE(drive_until([&] { return client->has_event("walkfail"); }));
  // The "walkfail" event carries a number for the direction that failed.
  EXPECT_EQ(client->last_event("walkfail")->number, 3) << "the map bumps towards the west";

  // Upper case checks that commands are not case sensitive.
  ASSERT_TRUE(command(client, "UP", "The Bell Tower"));
  // The sky packets report 1 outdoors at the square, and 0 here.
  ASSERT_TRUE(drive_until([&] { return client->skies.back().outdoors() == 0; })) << "indoors now";
  ASSERT_TRUE(command(client, "d", "Temple Steps"));
  ASSERT_TRUE(command(client, "swest", "Market Row"));
  // The scan line shows the neighbouring room's title inside colour escapes.
  ASSERT_TRUE(command(client, "scan", "east: \x1b[1m\x1b[36mLantern Square"));
  ASSERT_TRUE(command(client, "help", "flood"));
  ASSERT_TRUE(command(client, "dance", "Huh?"));
  EXPECT_FALSE(client->closed);
  EXPECT_TRUE(every_escape_has_one_parameter(client->text));
}

TEST_F(DemoWorldTest, QuitSaysFarewellAndTheWorldClosesTheConnection) {
  start_world();
  demo_client* client = log_in("Wren");
  // One connection before the quit and none after it, so the world itself closes the connection.
  ASSERT_EQ(server_->connection_count(), 1);
  ASSERT_TRUE(command(client, "quit", "Farewell, \x1b[1m\x1b[33mWren"));
  ASSERT_TRUE(drive_until([&] { return client->closed && server_->connection_count() == 0; }));
  ASSERT_NE(client->last_event("event"), nullptr);
  EXPECT_EQ(client->last_event("event")->value, "logoff");
  // The roster keeps no player once the one who quit is gone.
  EXPECT_EQ(server_->roster().players().size(), 0u);
}

// The client asks "quit -check" before it offers to log off: the world
// answers and the player stays. "quit -f" is the log-off the client sends.
TEST_F(DemoWorldTest, QuitCheckAnswersWithoutLeavingAndQuitForceLeaves) {
  start_world();
  demo_client* client = log_in("Wren");
  ASSERT_TRUE(command(client, "quit -check", "You could leave here"));
  ASSERT_TRUE(command(client, "quit sideways", "Quit how?"));
  ASSERT_TRUE(command(client, "look", "[Exits:"));
  EXPECT_FALSE(client->closed);
  // Null means no "event" packet ever came, so nothing like a log-off was sent.
  EXPECT_EQ(client->last_event("event"), nullptr) << "no logoff event";
  // The player is still counted as playing after both "quit" variants that do not leave.
  EXPECT_EQ(server_->roster().playing_count(), 1);

  ASSERT_TRUE(command(client, "quit -f", "Farewell, \x1b[1m\x1b[33mWren"));
  ASSERT_TRUE(drive_until([&] { return client->closed && server_->connection_count() == 0; }));
  EXPECT_EQ(client->last_event("event")->value, "logoff");
}

TEST_F(DemoWorldTest, RecallReturnsToTheSquareAndHelpMeShowsMoreCommands) {
  start_world();
  demo_client* client = log_in("Brannoc");
  ASSERT_TRUE(command(client, "north", "Temple Steps"));
  std::size_t from = client->text.size();
  // Recall sends the player back to the square: the same exit line and exit mask as at login.
  ASSERT_TRUE(command(client, "recall", "[Exits: north east south west]"));
  EXPECT_NE(text_since(client, from).find("Lantern Square"), std::string::npos);
  EXPECT_EQ(client->last_event("dirs")->number, 0x01 | 0x04 | 0x10 | 0x40);
  // Recalling where one stands does no harm.
  ASSERT_TRUE(command(client, "recall", "Lantern Square"));

  from = client->text.size();
  // "help me" is a second help page. It mentions "quit -check" and is told apart from the first
  // page by not mentioning flood.
  ASSERT_TRUE(command(client, "help me", "quit -check"));
  EXPECT_NE(text_since(client, from).find("More commands"), std::string::npos);
  EXPECT_EQ(text_since(client, from).find("flood"), std::string::npos) << "not the first help page";
  EXPECT_FALSE(client->closed);
}

// "new" at the name prompt creates a character: the world sends the event
// "newcreate" first, then asks for a name, a class and a password, and the
// login follows as for anyone else. Leaving during creation is allowed.
TEST_F(DemoWorldTest, NewCharacterPathSendsNewcreateThenLogsIn) {
  start_world();
  demo_client* client = connect_to_prompt();
  EXPECT_NE(client->text.find("create a character"), std::string::npos) << "the welcome tells how";
  ASSERT_TRUE(command(client, "new", "What name shall your new character have?"));
  ASSERT_NE(client->last_event("event"), nullptr);
  EXPECT_EQ(client->last_event("event")->value, "newcreate");
  EXPECT_FALSE(client->has_event("login"));

  // A one-letter name is refused during creation as at login, and the name question is asked
  // again.
  ASSERT_TRUE(command(client, "x", "What name shall your new character have?"));
  ASSERT_TRUE(command(client, "tamsin", "Choose a class"));
  ASSERT_TRUE(command(client, "bard", "There is no such class"));
  // An unknown class asks again, and the class is taken case-insensitively. Only then is the
  // password asked for, with hidden input switched on once.
  ASSERT_TRUE(command(client, "MAGE", "Password: "));
  EXPECT_EQ(echo_switches(client->text), std::vector<std::string>{"on"});
  client->send_line("hunter2");
  ASSERT_TRUE(drive_until([&] { return client->has_event("login") && client->text.find("[Exits:") != std::string::npos; }));
  // The created name is capitalised as at login: "tamsin" becomes "Tamsin".
  EXPECT_EQ(client->last_event("login")->value, "Tamsin");

  // A second connection starts creation and quits at the name question. It gets the same farewell
  // as at the name prompt, and the world closes it.
  demo_client* second = connect_to_prompt();
  ASSERT_TRUE(command(second, "new", "What name"));
  ASSERT_TRUE(command(second, "quit", "Farewell, stranger."));
  ASSERT_TRUE(drive_until([&] { return second->closed; }));
}

TEST_F(DemoWorldTest, QuitAtTheNamePromptLeavesToo) {
  start_world();
  demo_client* client = connect_to_prompt();
  ASSERT_TRUE(command(client, "quit", "Farewell, stranger."));
  ASSERT_TRUE(drive_until([&] { return client->closed; }));
}

TEST_F(DemoWorldTest, SeveralPlayersSeeAndHearEachOther) {
  start_world();
  demo_client* aldo = log_in("Aldo");
  // Both logins run in the same passes, so the first player's socket also receives what the world
  // sends while the second logs in.
  demo_client* wren = log_in("Wren");
  ASSERT_TRUE(drive_until([&] { return aldo->text.find("Wren\x1b[0m appears") != std::string::npos; }));

  ASSERT_TRUE(command(aldo, "who", "2 players."));
  // Only the last who list is checked, starting at its heading, so names seen elsewhere in the
  // text do not count.
  std::string who = aldo->text.substr(aldo->text.rfind("Players in the demo world"));
  EXPECT_NE(who.find("Aldo"), std::string::npos);
  EXPECT_NE(who.find("Wren"), std::string::npos);

  ASSERT_TRUE(command(aldo, "say well met", "You say '"));
  ASSERT_TRUE(drive_until([&] { return wren->text.find("Aldo\x1b[0m says '\x1b[1m\x1b[37mwell met") != std::string::npos; }));

  // The name is taken while Aldo plays.
  demo_client* third = connect_to_prompt();
  // The name is given in lower case and still matches the player who is logged in.
  ASSERT_TRUE(command(third, "aldo", "already in the world"));

  // Walking away is seen by who stays.
  ASSERT_TRUE(command(wren, "east", "The Copper Kettle"));
  ASSERT_TRUE(drive_until([&] { return aldo->text.find("Wren\x1b[0m leaves east.") != std::string::npos; }));

  // A player who drops without "quit" is gone from the world.
  wren->transport_failed("pulled the plug");
  ASSERT_TRUE(drive_until([&] { return server_->roster().playing_count() == 1; }));
  ASSERT_TRUE(command(aldo, "who", "1 player."));
}

TEST_F(DemoWorldTest, FloodIsRefusedUnlessTheWorldAllowsIt) {
  start_world();
  demo_client* client = log_in("Aldo");
  // The world was started without `allow_flood`, so the command only gets the refusal text and
  // sends no flood lines.
  ASSERT_TRUE(command(client, "flood 10", "Flooding is switched off in this world."));
  EXPECT_EQ(client->text.find("Flood line"), std::string::npos);
}

TEST_F(DemoWorldTest, FloodSendsExactlyTheLinesAskedForInOrder) {
  start_world(true);
  demo_client* client = log_in("Aldo");
  // Both a missing count and a negative count get the question again.
  ASSERT_TRUE(command(client, "flood", "Flood how many lines?"));
  ASSERT_TRUE(command(client, "flood -3", "Flood how many lines?"));
  std::size_t from = client->text.size();
  client->send_line("flood 1234");
  ASSERT_TRUE(drive_until([&] { return client->text.find("Flood of 1234 lines done.", from) != std::string::npos; }));
  std::string flood = text_since(client, from);
  EXPECT_EQ(count_of(flood, "Flood line"), 1234);
  // Line numbers are right-aligned in seven columns: "      1" and "   1234" both fill the space
  // between "Flood line " and the reset escape.
  std::size_t first = flood.find("Flood line       1\x1b[0m of 1234");
  std::size_t last = flood.find("Flood line    1234\x1b[0m of 1234");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(last, std::string::npos);
  EXPECT_LT(first, last);
  EXPECT_NE(flood.find("\x1b[0m\x1b[31m"), std::string::npos) << "coloured lines";
  EXPECT_TRUE(every_escape_has_one_parameter(flood));
  // Once the last line and the "done" message have arrived, the world has nothing left to send.
  EXPECT_FALSE(server_->busy());
  // The world takes commands again after a flood.
  ASSERT_TRUE(command(client, "look", "Lantern Square"));
}

TEST_F(DemoWorldTest, FloodOnConnectSendsTheFloodAsTheFirstTextAndThenPlays) {
  kesl_demo_settings settings;
  settings.port = 0;
  settings.flood_on_connect = 700;
  server_ = std::make_unique<kesl_demo_server>();
  std::string error;
  ASSERT_TRUE(server_->start(settings, &error)) << error;
  demo_client* client = connect();
  ASSERT_TRUE(drive_until([&] { return client->text.find("Flood of 700 lines done.") != std::string::npos; }))
      << client->text.substr(0, 200);
  std::size_t first = client->text.find("Flood line       1\x1b[0m of 700");
  ASSERT_NE(first, std::string::npos);
  // Only ESC, '[', digits and 'm' may come before the first flood line: colour codes and nothing
  // else.
  EXPECT_EQ(client->text.substr(0, first).find_first_not_of("\x1b[0123456789m"), std::string::npos)
      << "nothing but colour codes before the first flood line";
  EXPECT_EQ(count_of(client->text, "Flood line"), 700);
  // The flood replaces the login: the session goes straight to play, so "look" works with no name
  // ever given.
  EXPECT_EQ(client->text.find("By what name"), std::string::npos) << "no login dialogue";
  EXPECT_FALSE(server_->busy());
  ASSERT_TRUE(command(client, "look", "Lantern Square"));

  kesl_demo_settings parsed;
  // 200000 is accepted, so the limit on the count lies above it.
  EXPECT_EQ(kesl_demo_parse_arguments({"--flood-on-connect", "200000"}, &parsed, &error), demo_parse_run);
  EXPECT_EQ(parsed.flood_on_connect, 200000);
  // Refused: zero, a negative number, trailing letters, an empty value, 1000001, and a number too
  // large for any integer type. Each must also leave an error text.
  for (const char* bad : {"0", "-5", "12x", "", "1000001", "99999999999999999999"}) {
    kesl_demo_settings rejected;
    error.clear();
    EXPECT_EQ(kesl_demo_parse_arguments({"--flood-on-connect", bad}, &rejected, &error), demo_parse_error) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST_F(DemoWorldTest, StoppingTheWorldTellsThePlayersAndClosesEverything) {
  start_world();
  demo_client* client = log_in("Aldo");
  // `stop` returns true and the world already reports no connections. The client sees its end only
  // once its own passes run.
  EXPECT_TRUE(server_->stop(3000));
  EXPECT_EQ(server_->connection_count(), 0);
  ASSERT_TRUE(drive_until([&] { return client->closed; }, 3000));
  EXPECT_NE(client->text.find("The demo world is shutting down."), std::string::npos);
}

// --- the player without a connection -------------------------------------------

// The packets a player queued, as service names and texts.
std::vector<std::pair<std::string, std::string>> take_packets(kesl_rpc_channel_interface& output) {
  // Drains every block the player queued, in order. Each block is decoded by service name into a
  // short text the tests can compare.
  std::vector<std::pair<std::string, std::string>> packets;
  std::unique_ptr<kesl_rpc_frame_info> info;
  std::unique_ptr<unsigned char[]> data;
  std::size_t size = 0;
  // `info` and `data` are replaced on each call, so each block's fields are read before the next
  // block is taken.
  while (output.take_outgoing_block(&info, &data, &size)) {
    std::string text;
    const int length = static_cast<int>(size);
    if (info->rpc_service_name() == "text_block") {
      text_block message;
      message.ParseFromArray(data.get(), length);
      text = message.text();
    } else if (info->rpc_service_name() == "kvp") {
      kv_event message;
      message.ParseFromArray(data.get(), length);
      text = message.key();
    } else if (info->rpc_service_name() == "enemyhp") {
      tessel_rpc::enemy_hp_data message;
      message.ParseFromArray(data.get(), length);
      // An enemy packet with an empty name gives an empty text. The sparring test uses this to see
      // the enemy cleared.
      text = message.enemy_name().empty() ? "" : message.enemy_name() + " " + std::to_string(message.enemy_hp_percent());
    } else if (info->rpc_service_name() == "skystate") {
      tessel_rpc::sky_and_time message;
      message.ParseFromArray(data.get(), length);
      text = std::to_string(message.minute_of_day()) + " " + message.printed_time_of_day_string();
    } else if (info->rpc_service_name() == "hpbar") {
      tessel_rpc::hpbar_data message;
      message.ParseFromArray(data.get(), length);
      text = std::to_string(message.hp()) + " " + std::to_string(message.max_hp());
    } else if (info->rpc_service_name() == "channelsend") {
      kesl_client_rpc::channel_send_data message;
      message.ParseFromArray(data.get(), length);
      text = message.channel_name() + " " + message.sent_message();
    }
    // Services not listed above are kept with an empty text, so counting packets still sees them.
    packets.emplace_back(info->rpc_service_name(), text);
  }
  return packets;
}

TEST(DemoPlayer, LinesSplitAcrossBlocksAndCarriageReturnsAreTakenWhole) {
  kesl_rpc_channel_interface output;
  kesl_demo_roster roster;
  // With no socket, the player writes its packets into `output`, and the tests read them with
  // `take_packets`.
  kesl_demo_player player(&output, &roster, false);
  player.begin();
  // Drops the welcome and the name prompt, so the next check sees only packets caused by the
  // partial line.
  take_packets(output);
  player.receive_text("al");
  EXPECT_TRUE(take_packets(output).empty()) << "nothing happens before the line ends";
  // The rest of the line completes "aldo". The "\r" before the newline is dropped, so the name
  // becomes "Aldo" and not "Aldo\r".
  player.receive_text("do\r\n");
  EXPECT_EQ(player.stage(), kesl_demo_player::stage_password);
  EXPECT_EQ(player.name(), "Aldo");
  // Two lines in one block: an empty password is refused, the next is taken.
  player.receive_text("\nsecret\n");
  EXPECT_EQ(player.stage(), kesl_demo_player::stage_playing);
  bool refused = false;
  for (const auto& packet : take_packets(output))
    refused = refused || packet.second.find("A password cannot be empty.") != std::string::npos;
  EXPECT_TRUE(refused);
}

TEST(DemoPlayer, AnOverlongLineIsDroppedWhole) {
  kesl_rpc_channel_interface output;
  kesl_demo_roster roster;
  kesl_demo_player player(&output, &roster, false);
  player.begin();
  // A name hidden at the end of a line far too long must not be acted on.
  player.receive_text(std::string(kesl_demo_player::max_pending_input + 10, ' ') + "aldo\n");
  EXPECT_EQ(player.stage(), kesl_demo_player::stage_name);
  // After the dropped line, a normal line is handled as usual.
  player.receive_text("aldo\n");
  EXPECT_EQ(player.stage(), kesl_demo_player::stage_password);
}

// The rows of the last "group" tag in the packets' text; empty when none came.
std::vector<std::string> last_group_rows(const std::vector<std::pair<std::string, std::string>>& packets) {
  // Every complete group tag replaces the rows found so far, so only the last one counts. Rows end
  // at a newline, and text after the last newline in a tag is not a row: "a\nb\n" gives {"a",
  // "b"}.
  std::vector<std::string> rows;
  for (const auto& packet : packets) {
    const std::string& text = packet.second;
    for (std::size_t at = text.find(";sgroup;"); at != std::string::npos; at = text.find(";sgroup;", at + 1)) {
      // The 8 skips the eight characters of ";sgroup;".
      const std::size_t begin = at + 8;
      const std::size_t end = text.find(";egroup;", begin);
      // A tag with no end stops the search in this text. Rows found earlier are kept.
      if (end == std::string::npos) break;
      rows.clear();
      std::string data = text.substr(begin, end - begin);
      for (std::size_t start = 0, nl; (nl = data.find('\n', start)) != std::string::npos; start = nl + 1)
        rows.push_back(data.substr(start, nl - start));
    }
  }
  return rows;
}

// A player in the world without a network: logged in as Aldo, packets taken.
struct offline_player {
  // Declared before `player`, so both the output and the roster exist when `player` is built with
  // pointers to them.
  kesl_rpc_channel_interface output;
  kesl_demo_roster roster;
  kesl_demo_player player{&output, &roster, false};
  // -1 is the default in the settings, where the clock runs; any other minute is set before
  // `begin`. Name and password go in one block, which takes the player straight into play.
  explicit offline_player(int clock_minute = -1) {
    player.set_clock_minute(clock_minute);
    player.begin();
    player.receive_text("aldo\nsecret\n");
  }
  std::vector<std::pair<std::string, std::string>> take() { return take_packets(output); }
};

// The decoded texts of one service, in queue order.
std::vector<std::string> values_of(const std::vector<std::pair<std::string, std::string>>& packets,
                                   const std::string& service) {
  std::vector<std::string> values;
  for (const auto& packet : packets)
    if (packet.first == service) values.push_back(packet.second);
  return values;
}

TEST(DemoPlayer, LeadsAGroupThatDismissShrinksAndCallRegrows) {
  offline_player aldo;
  // The login's group has three rows, one line per member, with six numbers before each name.
  EXPECT_EQ(last_group_rows(aldo.take()),
            (std::vector<std::string>{"120 120 80 100 110 110 Aldo", "90 90 60 60 100 100 Bran",
                                      "20 20 50 50 0 0 -lantern wisp-"}));
  aldo.player.receive_text("dismiss\n");
  EXPECT_EQ(last_group_rows(aldo.take()), (std::vector<std::string>{"120 120 80 100 110 110 Aldo"}));
  // The second dismiss sends no group tag, so `last_group_rows` comes back empty and not with the
  // single row again.
  aldo.player.receive_text("dismiss\n");  // nobody left to send away: no new group
  EXPECT_TRUE(last_group_rows(aldo.take()).empty());
  aldo.player.receive_text("call\n");
  // Calling brings the group back to three rows.
  EXPECT_EQ(last_group_rows(aldo.take()).size(), 3u);
}

TEST(DemoPlayer, AnnounceGivesEveryAnnouncementSomethingToSay) {
  offline_player aldo;
  aldo.take();
  aldo.player.receive_text("announce\n");
  auto packets = aldo.take();
  // The companion leaves and returns in one answer: two group tags, the last whole.
  const std::vector<std::string> texts = values_of(packets, "text_block");
  ASSERT_EQ(texts.size(), 1u);
  int groups = 0;
  for (std::size_t at = texts[0].find(";sgroup;"); at != std::string::npos; at = texts[0].find(";sgroup;", at + 1))
    ++groups;
  // The answer is a single text block with two group tags. `last_group_rows` takes the second,
  // which has all three members again.
  EXPECT_EQ(groups, 2);
  EXPECT_EQ(last_group_rows(packets).size(), 3u);
  // 24 of 120 is a fifth of the maximum, under the quarter named by the comment.
  EXPECT_EQ(values_of(packets, "hpbar"), std::vector<std::string>{"24 120"});  // under a quarter
  EXPECT_EQ(values_of(packets, "channelsend"), std::vector<std::string>{"gossip ~YBran~O: Did you hear the tower bell?"});

  aldo.player.receive_text("announce\n");  // low already: healed this time
  packets = aldo.take();
  // From the low value, the next announce heals to full. It still sends exactly one gossip line.
  EXPECT_EQ(values_of(packets, "hpbar"), std::vector<std::string>{"120 120"});
  EXPECT_EQ(values_of(packets, "channelsend").size(), 1u);
}

TEST(DemoPlayer, SparFightsTheDummyRoundByRoundUntilItFalls) {
  offline_player aldo;
  aldo.take();
  aldo.player.receive_text("spar\n");
  auto packets = aldo.take();
  // Starting the fight sends only the "combat" event and a full enemy bar.
  EXPECT_EQ(values_of(packets, "kvp"), (std::vector<std::string>{"combat"}));
  EXPECT_EQ(values_of(packets, "enemyhp"), (std::vector<std::string>{"a training dummy 100"}));

  std::vector<std::string> enemy;
  std::vector<std::string> events;
  std::vector<std::string> companion;
  int last_experience = 250;
  // Stops after ten seconds or as soon as the dummy reports -1. Packets are drained before each
  // tick, so every tick's packets are read alone.
  for (int second = 0; second < 10 && aldo.player.dummy_percent() >= 0; ++second) {
    packets = aldo.take();
    aldo.player.tick_second();
    packets = aldo.take();
    for (const std::string& v : values_of(packets, "enemyhp")) enemy.push_back(v);
    for (const std::string& v : values_of(packets, "kvp")) events.push_back(v);
    const std::vector<std::string> rows = last_group_rows(packets);
    // The companion is the second group row. Its rows are collected only from ticks that send a
    // group.
    if (rows.size() > 1) companion.push_back(rows[1]);
    for (const std::string& text : values_of(packets, "text_block")) {
      const std::size_t at = text.find(";sxpp;");
      if (at == std::string::npos) continue;
      // The 6 skips ";sxpp;". `atoi` then reads the number that follows.
      const int experience = std::atoi(text.c_str() + at + 6);
      EXPECT_GT(experience, last_experience);  // experience grows every round
      last_experience = experience;
    }
  }
  EXPECT_EQ(aldo.player.dummy_percent(), -1);
  // The dummy loses 25 per round over three rounds, and then an enemy packet with an empty name
  // clears the bar.
  EXPECT_EQ(enemy, (std::vector<std::string>{"a training dummy 75", "a training dummy 50", "a training dummy 25",
                                             ""}));
  // The only event during the rounds is "ncombat", sent when the fight ends.
  EXPECT_EQ(events, (std::vector<std::string>{"ncombat"}));
  ASSERT_GE(companion.size(), 2u);
  EXPECT_NE(companion[0], companion[1]);  // the companion's points change during the fight
  EXPECT_GT(last_experience, 250);
}

TEST(DemoPlayer, ChatAndTradeReachEveryPlayerInTildeColoursWithTypedTildesShownAsTyped) {
  kesl_demo_roster roster;
  kesl_rpc_channel_interface aldo_output, wren_output, guest_output;
  kesl_demo_player aldo(&aldo_output, &roster, false), wren(&wren_output, &roster, false);
  kesl_demo_player guest(&guest_output, &roster, false);  // still at the name prompt
  for (kesl_demo_player* player : {&aldo, &wren, &guest}) player->begin();
  aldo.receive_text("aldo\nsecret\n");
  wren.receive_text("wren\nsecret\n");
  // Drops the logins' packets. The guest has only the welcome and the name prompt to drop.
  for (auto* output : {&aldo_output, &wren_output, &guest_output}) take_packets(*output);

  aldo.receive_text("chat hello ~R there\n");
  wren.receive_text("trade rope, 3 silver\n");
  // The typed "~R" comes back as "~~R", so the client shows the tilde as typed and not as a
  // colour. Both senders' lines are in the order sent.
  const std::vector<std::string> heard = {"chat ~C[chat]~O ~YAldo~O: ~Whello ~~R there~O",
                                          "trade ~C[trade]~O ~YWren~O: ~Wrope, 3 silver~O"};
  EXPECT_EQ(values_of(take_packets(aldo_output), "channelsend"), heard);
  EXPECT_EQ(values_of(take_packets(wren_output), "channelsend"), heard);
  // A player at the name prompt gets no channel packets at all.
  EXPECT_TRUE(take_packets(guest_output).empty()) << "only who plays hears the channels";

  // "chat" with no text sends nothing to the channel, only the question back to the sender.
  aldo.receive_text("chat\n");
  const auto packets = take_packets(aldo_output);
  EXPECT_TRUE(values_of(packets, "channelsend").empty());
  ASSERT_FALSE(values_of(packets, "text_block").empty());
  EXPECT_NE(values_of(packets, "text_block")[0].find("Chat what?"), std::string::npos);

  aldo.receive_text("help\n");
  const std::string help = values_of(take_packets(aldo_output), "text_block").at(0);
  EXPECT_NE(help.find("chat"), std::string::npos) << help;
  EXPECT_NE(help.find("trade"), std::string::npos) << help;
}

TEST(DemoPlayer, TheWorldPostsATradeOfferShortlyAfterTheLoginThenEveryMinute) {
  offline_player aldo;
  aldo.take();
  std::vector<int> posted_at;
  std::vector<std::string> offers;
  // The loop runs two periods plus five seconds, so the third post at `first + 2 * every` falls
  // inside it only if `first_after_seconds` is five or less.
  for (int second = 1; second <= 2 * kesl_demo_trade_schedule::every_seconds + 5; ++second) {
    aldo.player.tick_second();
    for (const std::string& offer : values_of(aldo.take(), "channelsend")) {
      posted_at.push_back(second);
      offers.push_back(offer);
    }
  }
  const int first = kesl_demo_trade_schedule::first_after_seconds;
  const int every = kesl_demo_trade_schedule::every_seconds;
  EXPECT_EQ(posted_at, (std::vector<int>{first, first + every, first + 2 * every}));
  ASSERT_EQ(offers.size(), 3u);
  // Offers come in order from `kesl_demo_trade_offer`, prefixed by the channel name.
  EXPECT_EQ(offers[0], "trade " + kesl_demo_trade_offer(0));
  EXPECT_EQ(offers[1], "trade " + kesl_demo_trade_offer(1));
  EXPECT_NE(offers[0], offers[1]);
}

TEST(DemoPlayer, AFixedClockSendsTheSameMinuteEverySecond) {
  offline_player aldo(700);
  // 700 minutes is 11 × 60 + 40, so the text is "11:40 am".
  EXPECT_EQ(values_of(aldo.take(), "skystate"), (std::vector<std::string>{"700 11:40 am"}));
  aldo.player.tick_second();
  // With the clock fixed, the minute never changes, so no new sky packet is sent.
  EXPECT_TRUE(values_of(aldo.take(), "skystate").empty());  // the minute has not moved on
}

TEST(DemoPlayer, GameClockRunsOneDayIn24Minutes) {
  EXPECT_EQ(kesl_demo_player::minute_of_day(0), 0);
  // The minute wraps at 1440: 1515 gives 75.
  EXPECT_EQ(kesl_demo_player::minute_of_day(1440 + 75), 75);
  // Hour 0 is written as 12 am, and minute 75 as 1:15 am.
  EXPECT_EQ(kesl_demo_player::time_of_day_text(0), "12:00 am");
  EXPECT_EQ(kesl_demo_player::time_of_day_text(75), "1:15 am");
  // The hours from noon are pm, with 12 kept as 12 and not 0.
  EXPECT_EQ(kesl_demo_player::time_of_day_text(12 * 60 + 5), "12:05 pm");
  EXPECT_EQ(kesl_demo_player::time_of_day_text(23 * 60 + 59), "11:59 pm");
}

// --- the world script -----------------------------------------------------------

TEST(DemoWorldScript, EveryExitLeadsToARoomThatLeadsBack) {
  // Each exit must lead to a room in range, and that room must have some exit, in any direction,
  // back to the room it came from.
  for (int index = 0; index < kesl_demo_room_count(); ++index) {
    const kesl_demo_room& room = kesl_demo_room_at(index);
    for (int direction = 0; direction < demo_direction_count; ++direction) {
      int target = room.exits[direction];
      if (target < 0) continue;
      SCOPED_TRACE(std::string(room.title) + " " + kesl_demo_direction_of(direction).name);
      ASSERT_LT(target, kesl_demo_room_count());
      bool leads_back = false;
      // Only whether any exit of the target leads back is checked. The opposite direction is not
      // required.
      for (int back : kesl_demo_room_at(target).exits) leads_back = leads_back || back == index;
      EXPECT_TRUE(leads_back);
    }
  }
}

TEST(DemoWorldScript, DirectionWordsAndNames) {
  struct word_case {
    const char* word;
    int direction;
  };
  // Short and full forms, and any case, are accepted. A partial word, an empty word and a word
  // with extra letters give -1.
  const word_case cases[] = {
      {"n", demo_north},      {"NORTH", demo_north}, {"neast", demo_neast}, {"northeast", demo_neast},
      {"se", demo_seast},     {"swest", demo_swest}, {"nw", demo_nwest},    {"u", demo_up},
      {"down", demo_down},    {"out", demo_out},     {"nort", -1},          {"", -1},
      {"northwestx", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(kesl_demo_parse_direction(c.word), c.direction) << c.word;

  // The first letter is made upper case and the rest lower case. Two to sixteen letters are
  // allowed, and a hyphen, non-ASCII bytes or a path give an empty name.
  EXPECT_EQ(kesl_demo_make_name("aLDO"), "Aldo");
  EXPECT_EQ(kesl_demo_make_name("Bo"), "Bo");
  EXPECT_EQ(kesl_demo_make_name("B"), "");
  EXPECT_EQ(kesl_demo_make_name("Sixteen-letters"), "");
  EXPECT_EQ(kesl_demo_make_name("Abcdefghijklmnop"), "Abcdefghijklmnop");
  EXPECT_EQ(kesl_demo_make_name("Abcdefghijklmnopq"), "");
  EXPECT_EQ(kesl_demo_make_name("Al\xc3\xa9"), "");
  EXPECT_EQ(kesl_demo_make_name("../x"), "");
}

// --- command line and keys ------------------------------------------------------

TEST(DemoOptions, CommandLineTable) {
  struct option_case {
    std::vector<std::string> arguments;
    int result;
    int port;
    std::string address;
    std::string keys;
    bool flood;
  };
  // Each row holds the expected settings. They are compared only when the result is
  // `demo_parse_run`.
  const option_case cases[] = {
      {{}, demo_parse_run, 3103, "127.0.0.1", "", false},
      {{"--port", "0"}, demo_parse_run, 0, "127.0.0.1", "", false},
      {{"--port=4000", "--allow-flood"}, demo_parse_run, 4000, "127.0.0.1", "", true},
      {{"--keys", "/tmp/k", "--address", "127.0.0.2"}, demo_parse_run, 3103, "127.0.0.2", "/tmp/k", false},
      {{"--help"}, demo_parse_help, 3103, "127.0.0.1", "", false},
      {{"--port"}, demo_parse_error, 3103, "127.0.0.1", "", false},
      {{"--port", "65536"}, demo_parse_error, 3103, "127.0.0.1", "", false},
      {{"--port", "-1"}, demo_parse_error, 3103, "127.0.0.1", "", false},
      {{"--port", "99999999999999999999"}, demo_parse_error, 3103, "127.0.0.1", "", false},
      {{"--address", "localhost"}, demo_parse_error, 3103, "127.0.0.1", "", false},
      {{"--keys="}, demo_parse_error, 3103, "127.0.0.1", "", false},
      {{"--allow-flood=yes"}, demo_parse_error, 3103, "127.0.0.1", "", false},
      {{"--frobnicate"}, demo_parse_error, 3103, "127.0.0.1", "", false},
      {{"--clock-minute", "1440"}, demo_parse_error, 3103, "127.0.0.1", "", false},
      {{"--clock-minute", "-5"}, demo_parse_error, 3103, "127.0.0.1", "", false},
      {{"--clock-minute"}, demo_parse_error, 3103, "127.0.0.1", "", false},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& argument : c.arguments) joined += argument + " ";
    SCOPED_TRACE(joined);
    kesl_demo_settings settings;
    std::string error;
    int result = kesl_demo_parse_arguments(c.arguments, &settings, &error);
    EXPECT_EQ(result, c.result);
    // An error text has to come with every error result and with no other result.
    EXPECT_EQ(result == demo_parse_error, !error.empty());
    if (result != demo_parse_run) continue;
    EXPECT_EQ(settings.port, c.port);
    EXPECT_EQ(settings.address, c.address);
    EXPECT_EQ(settings.keys_dir, c.keys);
    EXPECT_EQ(settings.allow_flood, c.flood);
  }
  kesl_demo_settings settings;
  std::string error;
  EXPECT_EQ(settings.clock_minute, -1);  // the clock runs unless asked
  ASSERT_EQ(kesl_demo_parse_arguments({"--clock-minute", "700"}, &settings, &error), demo_parse_run) << error;
  EXPECT_EQ(settings.clock_minute, 700);
}

class DemoKeysTest : public DemoWorldTest {
 protected:
  void SetUp() override {
    // `mkdtemp` replaces the X's in the buffer with the folder's real name, so `dir_` is copied
    // from the buffer afterwards.
    char name[] = "/tmp/vellmoor_demo_keys_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  // The base TearDown runs first, so the world has stopped before its key files are removed.
  // `rmdir` only removes an empty folder, so only the two files named here are expected.
  void TearDown() override {
    DemoWorldTest::TearDown();
    std::remove((dir_ + "/trust.pub").c_str());
    std::remove((dir_ + "/server.key").c_str());
    rmdir(dir_.c_str());
  }
  void write(const std::string& file, const std::string& text) {
    // A newline is added after every text written.
    std::ofstream out(dir_ + "/" + file, std::ios::binary);
    out << text << "\n";
  }
  // Exports the key's public text into a 20000-byte buffer with `epkt` and copies it out as a
  // string.
  static std::string public_text(const kesl_rk& key) {
    string_buffer text(20000);
    key.epkt(text);
    return text.c_str();
  }
  std::string dir_;
};

TEST_F(DemoKeysTest, AKeyFolderWithTheDevelopmentSetServesTheClient) {
  kesl_rk trust;
  // The client also checks against the built-in trust key, so this folder gives the world the same
  // trust key and the development server key.
  ASSERT_TRUE(kesl_rpc_load_builtin_trust_key(trust));
  write("trust.pub", public_text(trust));
  write("server.key", kesl_dev_server_key_text);
  kesl_demo_settings settings;
  settings.port = 0;
  settings.keys_dir = dir_;
  server_ = std::make_unique<kesl_demo_server>();
  std::string error;
  ASSERT_TRUE(server_->start(settings, &error)) << error;
  demo_client* client = connect_to_prompt();
  EXPECT_EQ(client->server_name, "vellmoor-server");
}

TEST_F(DemoKeysTest, MissingOrMismatchedKeysStopTheStart) {
  kesl_rk trust, server_key;
  std::string error;
  // The folder is still empty, so loading fails at the first file, and the error names the path of
  // trust.pub.
  EXPECT_FALSE(kesl_demo_load_keys(dir_, &trust, &server_key, &error));
  EXPECT_NE(error.find("cannot read " + dir_ + "/trust.pub"), std::string::npos) << error;

  // A trust key that did not sign the server key.
  kesl_rk stranger;
  // A new 2048-bit key that signed nothing. The server key does not verify against it.
  ASSERT_TRUE(stranger.generate(2048, "stranger", "stranger-1"));
  write("trust.pub", public_text(stranger));
  write("server.key", kesl_dev_server_key_text);
  kesl_rk trust2, server_key2;
  EXPECT_FALSE(kesl_demo_load_keys(dir_, &trust2, &server_key2, &error));
  EXPECT_NE(error.find("not signed by the trust key"), std::string::npos) << error;

  // A public key where the private one belongs.
  kesl_rk trust3, server_key3;
  kesl_rk builtin;
  ASSERT_TRUE(kesl_rpc_load_builtin_trust_key(builtin));
  write("trust.pub", public_text(builtin));
  write("server.key", public_text(builtin));
  EXPECT_FALSE(kesl_demo_load_keys(dir_, &trust3, &server_key3, &error));
  EXPECT_NE(error.find("server.key does not hold a private key text"), std::string::npos) << error;
}

// --- the executable -------------------------------------------------------------

#ifdef VELLMOOR_DEMO_EXECUTABLE
// Reads one line from `fd` within `max_ms`.
std::string read_line(int fd, int max_ms) {
  // Reads one byte at a time, so nothing after the newline is consumed and a later call still
  // finds the next line. Each wait is at most 50 ms. End of file or a read error ends the line
  // early, and a timeout returns whatever has been read so far.
  std::string line;
  auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(max_ms)) {
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, 50) != 1) continue;
    char c;
    if (::read(fd, &c, 1) != 1) break;
    if (c == '\n') return line;
    line += c;
  }
  return line;
}

TEST_F(DemoWorldTest, TheExecutablePrintsItsPortServesAndStopsOnSigterm) {
  int out[2];
  // Closing the write end in the parent leaves the child as its only writer, so reads see end of
  // file once the child exits.
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  // The child's standard error goes to /dev/null. Standard output goes into the pipe, where the
  // port and "stopped" lines are read.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const char* path = VELLMOOR_DEMO_EXECUTABLE;
  char* const arguments[] = {const_cast<char*>(path), const_cast<char*>("--port"), const_cast<char*>("0"), nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, path, &actions, nullptr, arguments, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);

  std::string first = read_line(out[0], 15000);
  const std::string prefix = "listening on 127.0.0.1:";
  // `rfind(prefix, 0) == 0` is a starts-with test. If the line does not match, the port stays 0
  // and the child is only signalled.
  bool listening = first.rfind(prefix, 0) == 0;
  int port = listening ? std::atoi(first.c_str() + prefix.size()) : 0;
  EXPECT_TRUE(listening) << first;
  EXPECT_GT(port, 0);

  // The fixture's in-process world runs alongside; the client below talks
  // to the child's.
  start_world();
  if (port > 0) {
    auto* client = new demo_client(clients_.get());
    holds_.push_back(std::make_unique<kesl_server_socket_ref>(client));
    ASSERT_EQ(client->start_connection("127.0.0.1", port), 1);
    EXPECT_TRUE(drive_until([&] { return client->text.find("By what name") != std::string::npos; }));
    // After SIGTERM the child has to send its shutdown text and close the connection before the
    // wait gives up.
    kill(child, SIGTERM);
    EXPECT_TRUE(drive_until([&] { return client->closed; }));
    EXPECT_NE(client->text.find("The demo world is shutting down."), std::string::npos);
  } else {
    kill(child, SIGTERM);
  }

  int status = 0;
  pid_t done = 0;
  // 500 polls of 10 ms give the child about 5 s to exit. After that it is killed and the test
  // fails.
  for (int i = 0; i < 500 && done == 0; ++i) {
    done = waitpid(child, &status, WNOHANG);
    if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (done == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    ADD_FAILURE() << "the world did not stop within 5 s of SIGTERM";
  }
  // The child has to end through its own exit with code 0, not because of a signal.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // "stopped" has to be the next line after the port line.
  EXPECT_EQ(read_line(out[0], 1000), "stopped");
  close(out[0]);
}
#endif

}  // namespace
