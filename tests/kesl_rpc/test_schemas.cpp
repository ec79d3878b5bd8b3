// The wire form of every protocol message: field numbers, types and enum
// values are checked against byte strings encoded by hand, so a wrong field
// number or type cannot hide behind a round trip through the same code.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kesl_rpc/proto/kesl_client_rpc.pb.h"
#include "kesl_rpc/proto/kesl_rpc.pb.h"
#include "kesl_rpc/proto/kesl_server_rpc.pb.h"
#include "kesl_rpc/proto/kesl_soundpack_rpc.pb.h"
#include "kesl_rpc/proto/tessel_rpc.pb.h"
#include "wire_bytes.h"

namespace {

// One schema check: a name for SCOPED_TRACE, a builder returning a filled message through the
// MessageLite base, and the expected serialization as spaced hex.
struct wire_case {
  const char* name;
  // A builder rather than a stored message, so each call gives a new object, and the case list
  // holds only the construction code.
  std::function<std::unique_ptr<google::protobuf::MessageLite>()> build;
  const char* hex;
};

// Moves a filled message into a heap object of its own concrete type. The test can then call New()
// and serialize through the base class without knowing the type.
template <typename T>
std::unique_ptr<google::protobuf::MessageLite> own(T message) {
  return std::make_unique<T>(std::move(message));
}

// Fields are set to non-default values. A default is not written, so it could hide a wrong field
// number or type.
std::vector<wire_case> wire_cases() {
  return {
      {"frame info, every field",
       [] {
         // Sets both spare fields and gives negative values to the signed ones, so their integer
         // encoding is pinned down as well as their field numbers.
         kesl_rpc::kesl_proto_framer_frameinfo m;
         m.set_proto_name("kesl_server_rpc.keepalive_info");
         m.set_spare_2(-7);
         m.set_rpc_service_name("rpc/ping");
         m.set_spare_11(3);
         m.set_message_type(kesl_rpc::RPC_MESSAGE_TYPE_TRANSACTION_REQUEST);
         // 300 does not fit in one varint byte, so the continuation byte is exercised.
         m.set_transaction_id(300);
         m.set_transaction_timeout_ms(-1);
         m.set_failure_type(kesl_rpc::RPC_FAILURE_TYPE_TIMEOUT);
         m.set_failure_message("transaction timeout");
         m.set_owner(kesl_rpc::OWNER_AUTH);
         return own(m);
       },
       "0A 1E 6B 65 73 6C 5F 73 65 72 76 65 72 5F 72 70 63 2E 6B 65 65 70 61 6C 69 76 65 5F 69 6E 66 6F "
       "10 F9 FF FF FF FF FF FF FF FF 01 52 08 72 70 63 2F 70 69 6E 67 58 03 A0 01 02 F0 01 AC 02 "
       "F8 01 FF FF FF FF FF FF FF FF FF 01 D0 05 1E DA 05 13 74 72 61 6E 73 61 63 74 69 6F 6E 20 "
       "74 69 6D 65 6F 75 74 98 06 01"},
      {"frame info of a text_block packet",
       [] {
         // Matches the frame info section of the framer test's hand-encoded stream, checked here
         // on its own.
         kesl_rpc::kesl_proto_framer_frameinfo m;
         m.set_proto_name("kesl_client_rpc.text_block");
         m.set_rpc_service_name("text_block");
         m.set_message_type(kesl_rpc::RPC_MESSAGE_TYPE_PACKET);
         return own(m);
       },
       "0A 1A 6B 65 73 6C 5F 63 6C 69 65 6E 74 5F 72 70 63 2E 74 65 78 74 5F 62 6C 6F 63 6B "
       "52 0A 74 65 78 74 5F 62 6C 6F 63 6B A0 01 01"},
      {"handshake message",
       [] {
         // The longest message here; string and enum fields spread over field numbers that need
         // one- and two-byte tags.
         kesl_rpc::kesl_rpc_channel_auth m;
         m.set_message_type(kesl_rpc::SERVER_NONCE_HASH);
         m.set_client_nonce("c");
         m.set_client_hash("d");
         m.set_client_public_key("e");
         m.set_server_nonce("0123456789abcdef");
         m.set_server_hash("sig");
         m.set_server_public_key("0:srv:k1:QUJD:");
         m.set_connect_status(kesl_rpc::CONNECT_FAIL);
         m.set_server_fail_string("no");
         return own(m);
       },
       "08 02 52 01 63 5A 01 64 62 01 65 A2 01 10 30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66 "
       "AA 01 03 73 69 67 B2 01 0E 30 3A 73 72 76 3A 6B 31 3A 51 55 4A 44 3A F0 01 02 FA 01 02 6E 6F"},
      {"keepalive",
       [] {
         kesl_server_rpc::keepalive_info m;
         // 123456 lies between 2^14 and 2^21, so it needs three varint bytes.
         m.set_latency_ms(123456);
         return own(m);
       },
       "08 C0 C4 07"},
      {"text block",
       [] {
         kesl_client_rpc::text_block m;
         m.set_text("look\n");
         m.set_extra_info("x");
         return own(m);
       },
       "0A 05 6C 6F 6F 6B 0A 12 01 78"},
      {"version info",
       [] {
         kesl_client_rpc::version_info m;
         m.set_client_version("1.102-w32-rc1");
         m.set_client_uuid("uuid");
         m.set_client_protocol("tessel");
         return own(m);
       },
       "0A 0D 31 2E 31 30 32 2D 77 33 32 2D 72 63 31 12 04 75 75 69 64 1A 06 74 65 73 73 65 6C"},
      {"keyed event",
       [] {
         kesl_client_rpc::generic_kv_event m;
         m.set_key("login");
         m.set_kvalue("Bob");
         // A negative value in the event's integer field.
         m.set_ivalue(-2);
         return own(m);
       },
       "0A 05 6C 6F 67 69 6E 12 03 42 6F 62 18 FE FF FF FF FF FF FF FF FF 01"},
      {"sound effect",
       [] {
         kesl_client_rpc::audio_playout_data m;
         m.set_short_clip_filename("door.ogg");
         return own(m);
       },
       "0A 08 64 6F 6F 72 2E 6F 67 67"},
      {"channel text",
       [] {
         kesl_client_rpc::channel_send_data m;
         m.set_channel_name("gossip");
         m.set_sent_message("hi");
         return own(m);
       },
       "0A 06 67 6F 73 73 69 70 12 02 68 69"},
      {"music",
       [] {
         kesl_soundpack_rpc::music_playout_data m;
         m.set_channel_name("bg");
         // A nested enum value, named through its message.
         m.set_op(kesl_soundpack_rpc::music_playout_data::HARD_STOP);
         // 1000 and 2000 each need two varint bytes.
         m.set_fadein(1000);
         m.set_fadeout(2000);
         m.set_loop(1);
         m.set_filename("m.ogg");
         return own(m);
       },
       "0A 02 62 67 10 1A 18 E8 07 20 D0 0F 28 01 52 05 6D 2E 6F 67 67"},
      {"sky and time",
       [] {
         tessel_rpc::sky_and_time m;
         m.set_outdoors(1);
         m.set_sky_visible(1);
         m.set_overcast(1);
         m.set_sky_detail(4);
         // 1439 is the last minute of a day (24 × 60 − 1), also a two-byte varint.
         m.set_minute_of_day(1439);
         m.set_printed_time_of_day_string("noon");
         return own(m);
       },
       "08 01 10 01 18 01 20 04 28 9F 0B 32 04 6E 6F 6F 6E"},
      {"point bars, negative hit points as a ten-byte varint",
       [] {
         tessel_rpc::hpbar_data m;
         m.set_hp(-5);
         m.set_max_hp(100);
         m.set_mana(3);
         m.set_max_mana(4);
         m.set_move(5);
         m.set_max_move(6);
         return own(m);
       },
       "08 FB FF FF FF FF FF FF FF FF 01 10 64 18 03 20 04 28 05 30 06"},
      {"status icons",
       [] {
         tessel_rpc::icon_bar_data m;
         m.set_icon_1(1);
         m.set_icon_2(2);
         m.set_icon_3(3);
         m.set_icon_4(4);
         m.set_icon_5(5);
         m.set_icon_6(6);
         return own(m);
       },
       "08 01 10 02 18 03 20 04 28 05 30 06"},
      {"opponent",
       [] {
         tessel_rpc::enemy_hp_data m;
         m.set_enemy_name("orc");
         m.set_enemy_hp_percent(55);
         return own(m);
       },
       "0A 03 6F 72 63 10 37"},
      {"popup window",
       [] {
         tessel_rpc::popup_window m;
         m.set_name("p");
         m.set_display_name("Map");
         m.set_width(80);
         m.set_height(24);
         m.set_command("look");
         m.set_options("o");
         return own(m);
       },
       "0A 01 70 12 03 4D 61 70 18 50 20 18 2A 04 6C 6F 6F 6B 32 01 6F"},
      {"terrain lists, packed",
       [] {
         tessel_rpc::room_terrain_metadata m;
         // Repeated numbers are written packed: one tag and one length per list, then the values.
         m.add_terrain_list_1(0xFF0000);
         m.add_terrain_list_1(1);
         m.add_terrain_list_2(2);
         m.add_terrain_list_2(300);
         // A zero inside a repeated list is still written, unlike a zero scalar.
         m.add_terrain_list_3(0);
         m.add_terrain_list_4(0x00FF00);
         m.add_terrain_list_4(0);
         return own(m);
       },
       "0A 05 80 80 FC 07 01 12 03 02 AC 02 1A 01 00 22 04 80 FE 03 00"},
  };
}

// Serialization must equal the hand bytes. Then an empty message of the same type parses those
// bytes and writes them back unchanged, so both directions and the field order are checked.
TEST(message_schemas, every_message_serializes_to_its_hand_encoded_bytes_and_parses_back) {
  for (const wire_case& c : wire_cases()) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<google::protobuf::MessageLite> built = c.build();
    const std::string expected = hex_bytes(c.hex);
    EXPECT_EQ(to_hex(built->SerializeAsString()), to_hex(expected));

    // New() gives an empty object of the built message's concrete type, so no case needs parse
    // code of its own.
    std::unique_ptr<google::protobuf::MessageLite> parsed(built->New());
    ASSERT_TRUE(parsed->ParseFromString(expected));
    EXPECT_EQ(to_hex(parsed->SerializeAsString()), to_hex(expected));
  }
}

// Scalars set explicitly to zero or to empty are not written. Setting a field is not the same as
// presence, and a message holding only defaults serializes to nothing.
TEST(message_schemas, zero_and_empty_fields_are_not_written) {
  tessel_rpc::hpbar_data bars;
  bars.set_hp(0);
  bars.set_max_hp(0);
  EXPECT_EQ(bars.ByteSizeLong(), 0u);
  EXPECT_TRUE(bars.SerializeAsString().empty());

  kesl_client_rpc::text_block block;
  block.set_text("");
  EXPECT_TRUE(block.SerializeAsString().empty());
}

TEST(message_schemas, negative_int32_round_trips_through_ten_byte_varint) {
  tessel_rpc::hpbar_data bars;
  // INT32_MIN written as -2147483647 - 1, since 2147483648 does not fit in an int literal.
  bars.set_hp(-2147483647 - 1);
  const std::string wire = bars.SerializeAsString();
  EXPECT_EQ(wire.size(), 11u);  // tag and ten varint bytes
  tessel_rpc::hpbar_data back;
  ASSERT_TRUE(back.ParseFromString(wire));
  EXPECT_EQ(back.hp(), -2147483647 - 1);
}

// The unknown fields use three wire types: varint, length-delimited and fixed32. The whole
// reserialization must match, so they are kept byte for byte and in place.
TEST(message_schemas, unknown_fields_survive_a_parse_and_reserialize) {
  // Frame info with the two unnamed fields, then fields 50 (varint),
  // 60 (length-delimited) and 70 (fixed32) that this client does not know.
  const std::string wire = hex_bytes(
      "0A 01 61 10 05 52 01 62 58 7F A0 01 01 "
      "90 03 2A "
      "E2 03 03 78 79 7A "
      "B5 04 01 02 03 04");
  kesl_rpc::kesl_proto_framer_frameinfo info;
  ASSERT_TRUE(info.ParseFromString(wire));
  EXPECT_EQ(info.proto_name(), "a");
  EXPECT_EQ(info.spare_2(), 5);
  EXPECT_EQ(info.rpc_service_name(), "b");
  EXPECT_EQ(info.spare_11(), 127);
  EXPECT_EQ(info.message_type(), kesl_rpc::RPC_MESSAGE_TYPE_PACKET);
  EXPECT_EQ(to_hex(info.SerializeAsString()), to_hex(wire));

  // Changing a known field keeps the unknown ones.
  info.set_transaction_id(9);
  kesl_rpc::kesl_proto_framer_frameinfo again;
  ASSERT_TRUE(again.ParseFromString(info.SerializeAsString()));
  EXPECT_EQ(again.transaction_id(), 9u);
  EXPECT_NE(again.SerializeAsString().find(hex_bytes("E2 03 03 78 79 7A")), std::string::npos);
  EXPECT_NE(again.SerializeAsString().find(hex_bytes("B5 04 01 02 03 04")), std::string::npos);
}

// These enums keep values that have no name: 9 and 7 are held as plain numbers and written back.
TEST(message_schemas, unknown_enum_values_are_kept_on_the_wire) {
  const std::string wire = hex_bytes("A0 01 09 98 06 07");  // message type 9, owner 7
  kesl_rpc::kesl_proto_framer_frameinfo info;
  ASSERT_TRUE(info.ParseFromString(wire));
  EXPECT_EQ(static_cast<int>(info.message_type()), 9);
  EXPECT_EQ(static_cast<int>(info.owner()), 7);
  EXPECT_EQ(to_hex(info.SerializeAsString()), to_hex(wire));
}

// text takes bytes that are not valid UTF-8, while the string fields below reject them at parse
// time.
TEST(message_schemas, bytes_fields_take_any_bytes_and_string_fields_demand_utf8) {
  // ANSI escapes and code page 437 box characters are fine in text.
  kesl_client_rpc::text_block block;
  ASSERT_TRUE(block.ParseFromString(hex_bytes("0A 08 1B 5B 31 3B 33 31 6D B0")));
  EXPECT_EQ(block.text(), std::string("\x1b[1;31m\xb0"));

  struct utf8_case {
    const char* name;
    std::unique_ptr<google::protobuf::MessageLite> message;
    const char* hex;
  };
  // Each case puts one malformed UTF-8 sequence into a string field of a different message, so the
  // rule is shown across all the schema files.
  utf8_case cases[] = {
      {"uuid of the version report", std::make_unique<kesl_client_rpc::version_info>(), "12 02 C3 28"},
      {"extra info of a text block", std::make_unique<kesl_client_rpc::text_block>(), "12 01 FF"},
      {"proto name of a frame info", std::make_unique<kesl_rpc::kesl_proto_framer_frameinfo>(), "0A 01 80"},
      {"key of a keyed event", std::make_unique<kesl_client_rpc::generic_kv_event>(), "0A 02 ED A0"},
      {"popup title", std::make_unique<tessel_rpc::popup_window>(), "12 01 C0"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A parse with bad UTF-8 in a string field returns false.
    EXPECT_FALSE(c.message->ParseFromString(hex_bytes(c.hex)));
  }

  kesl_client_rpc::version_info good;
  // Well-formed multi-byte UTF-8 is accepted and kept exactly.
  EXPECT_TRUE(good.ParseFromString(hex_bytes("12 04 C3 A9 C3 A9")));  // two e-acute
  EXPECT_EQ(good.client_uuid(), "\xc3\xa9\xc3\xa9");
}

TEST(message_schemas, terrain_lists_parse_packed_and_unpacked) {
  // Parsers accept both encodings of a repeated number.
  tessel_rpc::room_terrain_metadata packed_lists;
  // Field 1 arrives as one length-delimited list and field 2 as one tag per element; both must
  // parse to the same lists.
  ASSERT_TRUE(packed_lists.ParseFromString(hex_bytes("0A 03 01 02 03 10 04 10 05")));
  ASSERT_EQ(packed_lists.terrain_list_1_size(), 3);
  EXPECT_EQ(packed_lists.terrain_list_1(2), 3u);
  ASSERT_EQ(packed_lists.terrain_list_2_size(), 2);
  EXPECT_EQ(packed_lists.terrain_list_2(1), 5u);
}

// GetTypeName gives package, a dot, then the message name. The framer test sends it as proto_name,
// so these are the names receivers see in frame info.
TEST(message_schemas, full_type_names_are_package_and_message) {
  EXPECT_EQ(kesl_client_rpc::text_block().GetTypeName(), "kesl_client_rpc.text_block");
  EXPECT_EQ(kesl_server_rpc::keepalive_info().GetTypeName(), "kesl_server_rpc.keepalive_info");
  EXPECT_EQ(kesl_rpc::kesl_rpc_channel_auth().GetTypeName(), "kesl_rpc.kesl_rpc_channel_auth");
  EXPECT_EQ(kesl_rpc::kesl_proto_framer_frameinfo().GetTypeName(), "kesl_rpc.kesl_proto_framer_frameinfo");
  EXPECT_EQ(kesl_soundpack_rpc::music_playout_data().GetTypeName(), "kesl_soundpack_rpc.music_playout_data");
  EXPECT_EQ(tessel_rpc::room_terrain_metadata().GetTypeName(), "tessel_rpc.room_terrain_metadata");
}

}  // namespace
