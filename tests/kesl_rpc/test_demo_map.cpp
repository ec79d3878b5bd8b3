// The demo world's map: the rooms' places agree with their exits, the map
// text around each room reads back through the client's own map parser
// without a complaint and shows the rooms, doors, walls, roads, carets and
// markers of that spot, a walk sends the slide letter of its step, login
// sends the terrain table, and the fuzz seeds are this map text.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "kesl_rpc/channel_interface.h"
#include "kesl_rpc/proto/kesl_client_rpc.pb.h"
#include "kesl_rpc/proto/tessel_rpc.pb.h"
#include "support/log_capture.h"
#include "tools/demo/demo_map.h"
#include "tools/demo/demo_player.h"
#include "tools/demo/demo_world.h"
#include "widgets/automap_map.h"

namespace {

// The values are the room numbers that the demo world's functions take, so the tests pass these
// names wherever a room index is expected.
enum room_index { square = 0, temple = 1, kettle = 2, gate = 3, market = 4, tower = 5, willow = 6 };

// Gives the client's automap parser the string's bytes as unsigned chars, with an explicit length.
kesl_automap_parsed parse(const std::string& text) {
  return kesl_parse_automap(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// Grid cell of a room seen from the map's centre room.
struct cell {
  int x;
  int y;
};
// The centre room sits on cell (11,11), and each step between places spans two cells, so rooms
// land on odd cells and the cells between them hold links. For example, a room one place east and
// one place north of the centre gives (11+2, 11-2) = (13,9).
cell cell_of(int room, int centre_room) {
  const kesl_demo_map_place& here = kesl_demo_map_place_of(centre_room);
  const kesl_demo_map_place& there = kesl_demo_map_place_of(room);
  return {11 + 2 * (there.x - here.x), 11 + 2 * (there.y - here.y)};
}

// The link cell between two neighbouring rooms (straight or corner).
cell between(int a, int b, int centre_room) {
  const cell ca = cell_of(a, centre_room);
  const cell cb = cell_of(b, centre_room);
  // The midpoint of the two room cells is the cell that joins them. Straight neighbours (11,11)
  // and (13,11) give the link cell (12,11). Diagonal neighbours (11,11) and (13,9) give (12,10), a
  // corner cell that holds two diagonals.
  return {(ca.x + cb.x) / 2, (ca.y + cb.y) / 2};
}

TEST(DemoMap, EveryCompassExitLeadsOneStepThatWayOnTheSameLevelAndUpAndDownChangeLevel) {
  // Rows are indexed by the direction value, starting at north and going clockwise. North is a
  // step of y by -1, so y grows southwards.
  const int steps[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
  std::set<std::tuple<int, int, int>> places;
  std::set<int> seeds;
  for (int room = 0; room < kesl_demo_room_count(); ++room) {
    SCOPED_TRACE(kesl_demo_room_at(room).title);
    const kesl_demo_map_place& here = kesl_demo_map_place_of(room);
    // insert().second is false when the place is already in the set, which catches two rooms that
    // share a place.
    EXPECT_TRUE(places.insert({here.x, here.y, here.level}).second) << "two rooms share a place";
    EXPECT_TRUE(seeds.insert(here.seed).second);
    EXPECT_GE(here.seed, 1);
    EXPECT_LE(here.seed, 62);
    const int* exits = kesl_demo_room_at(room).exits;
    for (int direction = demo_north; direction <= demo_nwest; ++direction) {
      if (exits[direction] < 0) continue;
      const kesl_demo_map_place& there = kesl_demo_map_place_of(exits[direction]);
      EXPECT_EQ(there.x - here.x, steps[direction][0]) << kesl_demo_direction_of(direction).name;
      EXPECT_EQ(there.y - here.y, steps[direction][1]) << kesl_demo_direction_of(direction).name;
      EXPECT_EQ(there.level, here.level);
    }
    if (exits[demo_up] >= 0) {
      EXPECT_EQ(kesl_demo_map_place_of(exits[demo_up]).level, here.level + 1);
    }
    if (exits[demo_down] >= 0) {
      EXPECT_EQ(kesl_demo_map_place_of(exits[demo_down]).level, here.level - 1);
    }
    // Carets where the stairs are.
    EXPECT_EQ((here.room_flags & 8) != 0, exits[demo_up] >= 0);
    EXPECT_EQ((here.room_flags & 0x10) != 0, exits[demo_down] >= 0);
  }
}

// The letter depends only on the direction of the step. Market→temple and willow→gate are both
// 'E', and temple→market and gate→willow are both 'G'. '-' means no letter: stairs (temple→tower),
// staying put, and willow→square, which are not neighbours.
TEST(DemoMap, SlideLettersFollowTheStepAndNoneForStairsTheSameRoomOrAJump) {
  struct slide_case {
    int from;
    int to;
    char letter;
  };
  const slide_case cases[] = {
      {square, temple, 'A'}, {square, kettle, 'B'}, {square, gate, 'C'},   {square, market, 'D'},
      {market, temple, 'E'}, {temple, market, 'G'}, {gate, willow, 'G'},   {willow, gate, 'E'},
      {kettle, square, 'D'}, {temple, tower, '-'},  {tower, temple, '-'},  {square, square, '-'},
      {willow, square, '-'},
  };
  for (const slide_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    EXPECT_EQ(kesl_demo_slide_letter(c.from, c.to), c.letter);
  }
}

TEST(DemoMap, EveryRoomsMapParsesWithoutComplaintAndCentresOnThatRoom) {
  for (int room = 0; room < kesl_demo_room_count(); ++room) {
    SCOPED_TRACE(kesl_demo_room_at(room).title);
    // Collects whatever the parser logs while it is in scope, so an empty capture means the map
    // text drew no complaint.
    log_capture log(3);
    // The arguments are the room, the slide letter, the rooms holding other players (none here)
    // and the effect kind, which is read back as effect_kind.
    const std::string text = kesl_demo_map_text(room, 'B', {}, 2);
    const kesl_automap_parsed map = parse(text);
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(map.slide_letter, 'B');
    EXPECT_EQ(map.effect_kind, 2);
    EXPECT_EQ(text.find(';'), std::string::npos) << "a semicolon would end the tag";
    const kesl_demo_map_place& place = kesl_demo_map_place_of(room);
    // Whatever the room, its own data must appear on the centre cell (11,11).
    EXPECT_EQ(map.grid.value(11, 11, KESL_ROOM_SEED), place.seed);
    EXPECT_EQ(map.grid.value(11, 11, KESL_ROOM_TERRAIN), place.terrain);
    EXPECT_EQ(map.grid.value(11, 11, KESL_ROOM_FLAGS), place.room_flags);
  }
  // Without the fourth argument, the effect kind is 0.
  EXPECT_EQ(parse(kesl_demo_map_text(square, '-')).effect_kind, 0);
}

TEST(DemoMap, TheSquaresMapShowsItsNeighboursDoorsWallsRoadsAndTheGuard) {
  // Every cell checked below is computed relative to the square, which sits at (11,11).
  const kesl_automap_grid grid = parse(kesl_demo_map_text(square, '-')).grid;
  for (int room : {square, temple, kettle, gate, market, willow}) {
    const cell c = cell_of(room, square);
    EXPECT_EQ(grid.value(c.x, c.y, KESL_ROOM_SEED), kesl_demo_map_place_of(room).seed) << room;
  }
  // The tower stands on another level: nothing above the temple steps shows it.
  int rooms = 0;
  // Odd x and y from 1 to 21 cover the 11×11 cells where rooms can stand.
  for (int y = 1; y < 23; y += 2)
    for (int x = 1; x < 23; x += 2) rooms += grid.room(x, y) ? 1 : 0;
  EXPECT_EQ(rooms, 6 + 2);  // six rooms of this level and the two cells of the stream

  struct link_case {
    int a;
    int b;
    int code;
  };
  // Code 0 on a link cell is an open way. Between the square (11,11) and the Kettle (13,11), the
  // link cell (12,11) holds the green door.
  for (const link_case& l : {link_case{square, kettle, KESL_LINK_GREEN_DOOR}, link_case{square, temple, 0},
                             link_case{square, gate, 0}, link_case{square, market, 0}}) {
    const cell c = between(l.a, l.b, square);
    EXPECT_EQ(grid.value(c.x, c.y, 0), l.code) << l.a << "-" << l.b;
  }
  // Walls where a room has no exit: the Kettle's north and east, the square's
  // corners towards the temple and the Kettle (no diagonal way there).
  EXPECT_EQ(grid.value(13, 10, 0), KESL_LINK_WALL);
  EXPECT_EQ(grid.value(14, 11, 0), KESL_LINK_WALL);
  // A corner cell stores each diagonal separately, under KESL_CORNER_NW_SE and KESL_CORNER_NE_SW.
  // At (12,10), both are walls.
  EXPECT_EQ(grid.value(12, 10, KESL_CORNER_NW_SE), KESL_LINK_WALL);
  EXPECT_EQ(grid.value(12, 10, KESL_CORNER_NE_SW), KESL_LINK_WALL);
  // The diagonal ways: temple steps to Market Row, the gate to the Willow Path.
  const cell temple_market = between(temple, market, square);
  // The temple is at (11,9) and Market Row at (9,11), so their corner is (10,10). The open way
  // runs along NE–SW, and the other diagonal there is walled.
  EXPECT_EQ(grid.value(temple_market.x, temple_market.y, KESL_CORNER_NE_SW), 0);
  EXPECT_EQ(grid.value(temple_market.x, temple_market.y, KESL_CORNER_NW_SE), KESL_LINK_WALL);
  const cell gate_willow = between(gate, willow, square);
  // The gate is at (11,13) and the Willow Path at (9,15), giving the corner (10,14).
  EXPECT_EQ(grid.value(gate_willow.x, gate_willow.y, KESL_CORNER_NE_SW), 0);
  // Nothing stands on that corner's other diagonal, so it is no wall: the
  // client then draws the path along it.
  EXPECT_EQ(grid.value(gate_willow.x, gate_willow.y, KESL_CORNER_NW_SE), 0);
  // The stream is one stretch of water; the path is walled off from it.
  EXPECT_EQ(grid.value(7, 16, 0), 0);
  // The Willow Path is at (9,15), so (8,15) is the link on its west side.
  EXPECT_EQ(grid.value(8, 15, 0), KESL_LINK_WALL);
  // Nothing around empty cells far away.
  EXPECT_EQ(grid.value(1, 0, 0), 0);
  // (1,0) is a link cell on the top edge and (0,0) a corner cell. Far from any room, both stay 0.
  EXPECT_EQ(grid.value(0, 0, KESL_CORNER_NW_SE), 0);

  const cell g = cell_of(gate, square);
  EXPECT_EQ(grid.value(g.x, g.y, KESL_ROOM_MARKERS), kesl_demo_guard_marker);
  // Bits 2 and 4 of the flags (mask 6) carry the road kind.
  EXPECT_EQ(grid.value(g.x, g.y, KESL_ROOM_FLAGS) & 6, 2);  // a street
  const cell w = cell_of(willow, square);
  EXPECT_EQ(grid.value(w.x, w.y, KESL_ROOM_FLAGS) & 6, 4);  // a path
  EXPECT_EQ(grid.value(w.x, w.y, KESL_ROOM_TERRAIN), demo_grass);
  const cell k = cell_of(kettle, square);
  EXPECT_EQ(grid.value(k.x, k.y, KESL_ROOM_FLAGS) & 6, 0);  // indoors: no road
  EXPECT_EQ(grid.value(k.x, k.y, KESL_ROOM_TERRAIN), demo_wooden_floor);
}

TEST(DemoMap, TheBellTowerStandsAloneWithItsStairDownAndOtherPlayersAreMarked) {
  const kesl_automap_grid tower_grid = parse(kesl_demo_map_text(tower, '-')).grid;
  int rooms = 0;
  for (int y = 1; y < 23; y += 2)
    for (int x = 1; x < 23; x += 2) rooms += tower_grid.room(x, y) ? 1 : 0;
  EXPECT_EQ(rooms, 1);
  // 0x10 is the same down-caret bit that the first test ties to a down exit. With no up exit and
  // no neighbours, it is the only flag set.
  EXPECT_EQ(tower_grid.value(11, 11, KESL_ROOM_FLAGS), 0x10);
  for (const cell& side : {cell{11, 10}, cell{12, 11}, cell{11, 12}, cell{10, 11}})
    EXPECT_EQ(tower_grid.value(side.x, side.y, 0), KESL_LINK_WALL);

  // The listed rooms are the ones holding other players, and a listed room is marked even when it
  // is the centre room. The temple at (11,9) is not listed and stays unmarked.
  const kesl_automap_grid busy = parse(kesl_demo_map_text(square, '-', {kettle, square})).grid;
  const cell k = cell_of(kettle, square);
  EXPECT_EQ(busy.value(k.x, k.y, KESL_ROOM_MARKERS), kesl_demo_player_marker);
  EXPECT_EQ(busy.value(11, 11, KESL_ROOM_MARKERS), kesl_demo_player_marker);
  EXPECT_EQ(busy.value(11, 9, KESL_ROOM_MARKERS), 0);
}

TEST(DemoMap, TheTerrainTableHasCobblesGrassWaterAndWood) {
  const tessel_rpc::room_terrain_metadata table = kesl_demo_terrain_metadata();
  // All four lists must hold one entry per terrain, but only the first is compared with the main
  // colours.
  ASSERT_EQ(table.terrain_list_1_size(), demo_terrain_count);
  ASSERT_EQ(table.terrain_list_2_size(), demo_terrain_count);
  ASSERT_EQ(table.terrain_list_3_size(), demo_terrain_count);
  ASSERT_EQ(table.terrain_list_4_size(), demo_terrain_count);
  std::set<uint32_t> mains;
  for (int t = 0; t < demo_terrain_count; ++t) {
    EXPECT_EQ(table.terrain_list_1(t), kesl_demo_terrain_colours_of(t).main);
    mains.insert(table.terrain_list_1(t));
  }
  // The set collapses equal colours, so its size equals the terrain count only when every main
  // colour is distinct.
  EXPECT_EQ(mains.size(), static_cast<std::size_t>(demo_terrain_count)) << "every terrain looks different";
}

// The text of every "map" tag in the packets, in order, and whether the
// terrain table came.
struct sent_maps {
  std::vector<std::string> maps;
  int terrain_tables = 0;
  std::vector<std::string> events;
};
// Drains every outgoing block from the channel and sorts each one by its RPC service name. Blocks
// with other names are skipped.
sent_maps take_maps(kesl_rpc_channel_interface& output) {
  sent_maps sent;
  std::unique_ptr<kesl_rpc_frame_info> info;
  std::unique_ptr<unsigned char[]> data;
  std::size_t size = 0;
  while (output.take_outgoing_block(&info, &data, &size)) {
    if (info->rpc_service_name() == "room_terrain_metadata") {
      tessel_rpc::room_terrain_metadata table;
      // A table counts only when it parses and holds at least one terrain.
      if (table.ParseFromArray(data.get(), static_cast<int>(size)) && table.terrain_list_1_size() > 0)
        ++sent.terrain_tables;
    } else if (info->rpc_service_name() == "kvp") {
      kesl_client_rpc::generic_kv_event event;
      event.ParseFromArray(data.get(), static_cast<int>(size));
      sent.events.push_back(event.key());
    } else if (info->rpc_service_name() == "text_block") {
      kesl_client_rpc::text_block block;
      block.ParseFromArray(data.get(), static_cast<int>(size));
      const std::string& text = block.text();
      // The next search starts at at+1, so each ";smap;" is found once, in order. The map body
      // starts six characters on, after the marker. For example, "x;smap;AB;emap;" gives at=1,
      // end=9 and the body "AB".
      for (std::size_t at = text.find(";smap;"); at != std::string::npos; at = text.find(";smap;", at + 1)) {
        const std::size_t end = text.find(";emap;", at);
        // A ";smap;" with no ";emap;" after it is dropped.
        if (end != std::string::npos) sent.maps.push_back(text.substr(at + 6, end - at - 6));
      }
    }
  }
  return sent;
}

TEST(DemoMap, ThePlayerGetsTheTableAtLoginAndAMapWhereverARoomIsShown) {
  kesl_rpc_channel_interface output;
  kesl_demo_roster roster;
  kesl_demo_player player(&output, &roster, false);
  // Logging in is begin() followed by a name line and a password line.
  player.begin();
  player.receive_text("aldo\nsecret\n");
  sent_maps sent = take_maps(output);
  EXPECT_EQ(sent.terrain_tables, 1);
  // At login, exactly one map arrives: the square, with no slide letter and no other players.
  EXPECT_EQ(sent.maps, (std::vector<std::string>{kesl_demo_map_text(square, '-')}));

  struct step_case {
    const char* command;
    std::string map;
  };
  // Each command must send exactly one map. Stairs ("up") get no letter. "recall" sends the square
  // with no letter and effect kind 2. "out" from the Kettle slides with 'D', as the walk west
  // does.
  const step_case steps[] = {
      {"east", kesl_demo_map_text(kettle, 'B')},
      {"out", kesl_demo_map_text(square, 'D')},
      {"look", kesl_demo_map_text(square, '-')},
      {"north", kesl_demo_map_text(temple, 'A')},
      {"up", kesl_demo_map_text(tower, '-')},
      {"recall", kesl_demo_map_text(square, '-', {}, 2)},
      {"south", kesl_demo_map_text(gate, 'C')},
      {"sw", kesl_demo_map_text(willow, 'G')},
  };
  for (const step_case& step : steps) {
    SCOPED_TRACE(step.command);
    player.receive_text(std::string(step.command) + "\n");
    sent = take_maps(output);
    EXPECT_EQ(sent.maps, (std::vector<std::string>{step.map}));
    // The terrain table comes only once, at login.
    EXPECT_EQ(sent.terrain_tables, 0);
  }
  // A wall: no map, the bump instead.
  player.receive_text("west\n");
  sent = take_maps(output);
  EXPECT_TRUE(sent.maps.empty());
  // Only events from "kvp" blocks are collected, and the failed walk must send "walkfail" alone.
  EXPECT_EQ(sent.events, (std::vector<std::string>{"walkfail"}));
}

TEST(DemoMap, AnotherPlayerInTheRoomIsMarkedOnTheMap) {
  kesl_rpc_channel_interface out_a;
  kesl_rpc_channel_interface out_b;
  kesl_demo_roster roster;
  kesl_demo_player aldo(&out_a, &roster, false);
  kesl_demo_player bea(&out_b, &roster, false);
  aldo.begin();
  aldo.receive_text("aldo\nsecret\n");
  bea.begin();
  bea.receive_text("bea\nsecret\n");
  // Drains Aldo's login output, so the later check sees only the map from his move.
  take_maps(out_a);
  // Aldo is already in the square when Bea logs in, so Bea's first map marks the square.
  EXPECT_EQ(take_maps(out_b).maps, (std::vector<std::string>{kesl_demo_map_text(square, '-', {square})}));
  aldo.receive_text("east\n");
  // Bea stays in the square, so Aldo's map of the Kettle marks it.
  EXPECT_EQ(take_maps(out_a).maps, (std::vector<std::string>{kesl_demo_map_text(kettle, 'B', {square})}));
}

std::string read_file(const std::string& path) {
  // Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
  // string, so the comparison then fails.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

TEST(DemoMap, TheMapFuzzSeedsAreTheWorldsOwnMapText) {
  // The seed files must match the generated text byte for byte, so any change to
  // kesl_demo_map_text's output means rewriting these files.
  const std::string seeds = std::string(VELLMOOR_SOURCE_DIR) + "/fuzz/seeds/automap_map/";
  EXPECT_EQ(read_file(seeds + "demo_square"), kesl_demo_map_text(square, 'B', {kettle}));
  EXPECT_EQ(read_file(seeds + "demo_tower_recall"), kesl_demo_map_text(tower, '-', {}, 2));
}

}  // namespace
