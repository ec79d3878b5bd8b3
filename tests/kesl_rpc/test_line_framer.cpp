// The line framer: frames on the wire byte for byte, the receive side under
// any split of the stream, and the failure it enters for good on corruption.
// Expected frames were encoded by hand (length, CRC-32, header CRC), not by
// the framer, so a mistake shared by both sides cannot pass.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kesl_rpc/crc32.h"
#include "kesl_rpc/line_framer.h"
#include "support/log_capture.h"
#include "wire_bytes.h"

namespace {

// Pulls framed bytes in 1000-byte pieces until a call returns 0, so a large frame takes many
// calls.
std::string drain(kesl_line_framer_basic& framer) {
  std::string out;
  char chunk[1000];
  while (int n = framer.tx_get_framed_bytes(chunk, sizeof chunk)) out.append(chunk, static_cast<std::size_t>(n));
  return out;
}

// A fresh framer per block makes each result exactly one frame, unaffected by earlier calls.
std::string framed(const std::string& block) {
  kesl_line_framer_basic framer;
  EXPECT_EQ(framer.tx_store_data_block(block.data(), block.size()), 1);
  return drain(framer);
}

int store(kesl_line_framer_basic& framer, const std::string& bytes) {
  return framer.rx_store_framed_bytes(bytes.data(), static_cast<int>(bytes.size()));
}

// Every block the receive side hands over, in order.
std::vector<std::string> take_all(kesl_line_framer_basic& framer) {
  std::vector<std::string> blocks;
  std::unique_ptr<unsigned char[]> block;
  std::size_t size = 0;
  // Loops until rx_get_data_block returns 0. Each block handed over must be a real buffer, even
  // when empty.
  while (framer.rx_get_data_block(&block, &size)) {
    EXPECT_NE(block, nullptr);
    blocks.emplace_back(reinterpret_cast<const char*>(block.get()), size);
  }
  return blocks;
}

// Byte i is (7·i + seed) mod 256, so blocks with different seeds differ and any shifted or lost
// byte shows.
std::string pattern(std::size_t size, int seed) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(seed)) & 0xFF);
  return s;
}

// 0xCBF43926 is the standard CRC-32 check value for "123456789". Zero length gives 0, even with a
// null pointer.
TEST(crc32, matches_the_standard_check_values) {
  EXPECT_EQ(kesl_crc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(kesl_crc32("", 0), 0u);
  EXPECT_EQ(kesl_crc32(nullptr, 0), 0u);
  EXPECT_EQ(kesl_crc32("hello", 5), 0x3610A686u);
}

// Long input takes a different route than short input (and its tail yet
// another): every length and start alignment around those boundaries must
// agree with zlib's value.
TEST(crc32, agrees_with_zlib_for_every_length_and_alignment) {
  // A fixed linear congruential generator fills the buffer, so every run sees the same bytes; each
  // byte takes the state's bits from 23 up.
  std::string data(70000, '\0');
  uint32_t seed = 12345;
  for (char& c : data) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 23);
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  // 16 start offsets times 301 lengths covers every alignment and tail length for short inputs.
  for (std::size_t offset = 0; offset < 16; ++offset) {
    for (std::size_t size = 0; size <= 300; ++size) {
      ASSERT_EQ(kesl_crc32(bytes + offset, size), crc32_z(0, bytes + offset, size))
          << "offset " << offset << ", size " << size;
    }
  }
  // These sizes start at offset 3 and stay inside the 70000-byte buffer; 69983 ends 14 bytes
  // before its end.
  for (std::size_t size : {1023u, 1024u, 1999u, 4096u, 65536u, 69983u})
    EXPECT_EQ(kesl_crc32(bytes + 3, size), crc32_z(0, bytes + 3, size)) << "size " << size;
  // Runs of all-ones and all-zero bytes.
  const std::string ones(1000, '\xFF'), zeros(1000, '\0');
  EXPECT_EQ(kesl_crc32(ones.data(), ones.size()),
            crc32_z(0, reinterpret_cast<const unsigned char*>(ones.data()), ones.size()));
  EXPECT_EQ(kesl_crc32(zeros.data(), zeros.size()),
            crc32_z(0, reinterpret_cast<const unsigned char*>(zeros.data()), zeros.size()));
}

// Each frame starts with ten header bytes: the length and the data CRC-32 as little-endian 32-bit
// values, then two header checksum bytes, then the data. For "hello", the CRC 0x3610A686 appears
// as 86 A6 10 36, the value the CRC test pins.
TEST(line_framer_transmit, frames_match_hand_encoded_bytes) {
  struct frame_case {
    const char* name;
    std::string block;
    const char* hex;
  };
  const frame_case cases[] = {
      {"empty block: header alone, data CRC zero", "", "00 00 00 00 00 00 00 00 69 DF"},
      {"hello", "hello", "05 00 00 00 86 A6 10 36 F0 9E 68 65 6C 6C 6F"},
      {"check string", "123456789", "09 00 00 00 26 39 F4 CB 3E D5 31 32 33 34 35 36 37 38 39"},
      {"text block payload", hex_bytes("0A 05 6C 6F 6F 6B 0A"),
       "07 00 00 00 F5 BB 01 73 D3 30 0A 05 6C 6F 6F 6B 0A"},
  };
  for (const frame_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(to_hex(framed(c.block)), to_hex(hex_bytes(c.hex)));
  }
}

TEST(line_framer_transmit, null_data_is_an_empty_block) {
  kesl_line_framer_basic framer;
  // A null pointer with a size of 25 frames as the empty block, giving the same bytes as an empty
  // string.
  ASSERT_EQ(framer.tx_store_data_block(nullptr, 25), 1);
  EXPECT_EQ(to_hex(drain(framer)), "00 00 00 00 00 00 00 00 69 DF");
}

// 4000001 bytes is refused with a log line and nothing queued. Exactly 4000000 is accepted, giving
// 4000010 bytes to send with the ten-byte header.
TEST(line_framer_transmit, size_limit_is_four_million_bytes) {
  log_capture log;
  kesl_line_framer_basic framer;
  const std::string too_big(kesl_line_framer_basic::max_frame_size + 1, 'x');
  EXPECT_EQ(framer.tx_store_data_block(too_big.data(), too_big.size()), 0);
  EXPECT_FALSE(framer.tx_has_data());
  EXPECT_TRUE(log.contains("Error in kesl_line_framer_basic::tx_store_data_block(), data frame size 4000001 is too large."));

  const std::string largest = pattern(kesl_line_framer_basic::max_frame_size, 3);
  ASSERT_EQ(framer.tx_store_data_block(largest.data(), largest.size()), 1);
  EXPECT_EQ(framer.tx_bytes_available(), 4000010);
  const std::string wire = drain(framer);
  // 00 09 3D 00 read little-endian is 0x003D0900, which is 4000000.
  EXPECT_EQ(to_hex(wire.substr(0, 4)), "00 09 3D 00");

  kesl_line_framer_basic receiver;
  // One receive call takes at most 4000000 bytes, so the frame is fed in two calls: the cap, then
  // the last 10.
  ASSERT_EQ(store(receiver, wire.substr(0, 4000000)), 4000000);
  ASSERT_EQ(store(receiver, wire.substr(4000000)), 10);
  const std::vector<std::string> blocks = take_all(receiver);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_TRUE(blocks[0] == largest);
}

// Each size overflows or cannot fit the 32-bit length field. A single byte behind data is enough
// because every size is refused before the data is read, and nothing is queued.
TEST(line_framer_transmit, sizes_near_the_top_of_the_range_do_not_wrap) {
  kesl_line_framer_basic framer;
  const char byte = 0;
  EXPECT_EQ(framer.tx_store_data_block(&byte, static_cast<std::size_t>(-1)), 0);
  EXPECT_EQ(framer.tx_store_data_block(&byte, static_cast<std::size_t>(-5)), 0);
  EXPECT_EQ(framer.tx_store_data_block(&byte, 0x100000000ull), 0);
  EXPECT_FALSE(framer.tx_has_data());
}

// Three frames stored in one call, one of them empty, come out in order with no failure reason
// set.
TEST(line_framer_receive, hands_over_hand_encoded_frames) {
  kesl_line_framer_basic framer;
  const std::string wire = hex_bytes(
      "05 00 00 00 86 A6 10 36 F0 9E 68 65 6C 6C 6F "
      "00 00 00 00 00 00 00 00 69 DF "
      "09 00 00 00 26 39 F4 CB 3E D5 31 32 33 34 35 36 37 38 39");
  ASSERT_EQ(store(framer, wire), static_cast<int>(wire.size()));
  const std::vector<std::string> blocks = take_all(framer);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0], "hello");
  EXPECT_EQ(blocks[1], "");
  EXPECT_EQ(blocks[2], "123456789");
  EXPECT_EQ(framer.get_failure_reason(), nullptr);
}

// 4062 bytes plus the ten-byte header fill exactly one 4072-byte buffer; 4072 and 10000 spill into
// further buffers.
TEST(line_framer_receive, any_split_of_the_stream_yields_the_same_blocks) {
  // Sizes cross the 4,072-byte buffers of the byte queue.
  const std::vector<std::string> sent = {pattern(0, 1), pattern(1, 2), pattern(4062, 3), pattern(4072, 4),
                                         pattern(10000, 5), pattern(0, 6), pattern(300, 7)};
  std::string wire;
  for (const std::string& block : sent) wire += framed(block);

  // Pieces of 1 and 3 split the header, 4073 is one byte over a buffer, and wire.size() sends
  // everything at once. Blocks are collected after every piece.
  for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{10}, std::size_t{4073}, wire.size()}) {
    SCOPED_TRACE(piece);
    kesl_line_framer_basic framer;
    std::vector<std::string> got;
    for (std::size_t at = 0; at < wire.size(); at += piece) {
      // The last piece may be shorter than the others, hence the min.
      ASSERT_EQ(store(framer, wire.substr(at, piece)), static_cast<int>(std::min(piece, wire.size() - at)));
      for (std::string& block : take_all(framer)) got.push_back(std::move(block));
    }
    ASSERT_EQ(got.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_TRUE(got[i] == sent[i]) << "block " << i;
  }
}

// store reads a header as soon as it arrives. Asking for availability checks the data and moves to
// rx_block_ready. The next header is read only after that block is taken and availability is asked
// again.
TEST(line_framer_receive, second_header_is_pulled_only_after_the_first_block_is_taken) {
  kesl_line_framer_basic framer;
  store(framer, framed("one") + framed("two"));
  EXPECT_EQ(framer.rx_state(), kesl_line_framer_basic::rx_awaiting_data);  // header looked at on arrival
  EXPECT_EQ(framer.rx_get_data_block_available(), 1);
  EXPECT_EQ(framer.rx_get_data_block_available(), 1);  // asking again changes nothing
  EXPECT_EQ(framer.rx_state(), kesl_line_framer_basic::rx_block_ready);

  std::unique_ptr<unsigned char[]> block;
  std::size_t size = 0;
  ASSERT_EQ(framer.rx_get_data_block(&block, &size), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block.get()), size), "one");
  EXPECT_EQ(framer.rx_state(), kesl_line_framer_basic::rx_awaiting_header);

  ASSERT_EQ(framer.rx_get_data_block_available(), 1);
  ASSERT_EQ(framer.rx_get_data_block(&block, &size), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block.get()), size), "two");
  EXPECT_EQ(framer.rx_get_data_block(&block, &size), 0);
}

// size starts at 99 so the test proves it is set to 0. An empty block still arrives as a non-null
// buffer.
TEST(line_framer_receive, empty_block_is_a_valid_buffer_and_a_null_destination_discards) {
  kesl_line_framer_basic framer;
  store(framer, framed("") + framed("dropped") + framed("kept"));
  std::unique_ptr<unsigned char[]> block;
  std::size_t size = 99;
  ASSERT_EQ(framer.rx_get_data_block(&block, &size), 1);
  EXPECT_NE(block, nullptr);
  EXPECT_EQ(size, 0u);

  // A null destination still consumes a block: "dropped" is skipped and "kept" comes next.
  ASSERT_EQ(framer.rx_get_data_block(nullptr, nullptr), 1);
  ASSERT_EQ(framer.rx_get_data_block(&block, &size), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block.get()), size), "kept");
}

// "hello" frames to 15 bytes. 9 bytes fall short of the header, 14 hold the header and four data
// bytes, and the last byte completes the frame.
TEST(line_framer_receive, incomplete_frames_wait) {
  kesl_line_framer_basic framer;
  const std::string wire = framed("hello");
  store(framer, wire.substr(0, 9));
  EXPECT_EQ(framer.rx_get_data_block_available(), 0);
  EXPECT_EQ(framer.rx_state(), kesl_line_framer_basic::rx_awaiting_header);
  store(framer, wire.substr(9, 5));
  EXPECT_EQ(framer.rx_get_data_block_available(), 0);
  EXPECT_EQ(framer.rx_state(), kesl_line_framer_basic::rx_awaiting_data);
  store(framer, wire.substr(14));
  EXPECT_EQ(framer.rx_get_data_block_available(), 1);
}

struct corruption_case {
  const char* name;
  std::string wire;
  const char* report;  // expected diagnostic, empty to skip the check
};

// Bit 8·k + j is bit j of byte k, counted from the low bit.
std::string with_flipped_bit(std::string bytes, std::size_t bit) {
  bytes[bit / 8] = static_cast<char>(bytes[bit / 8] ^ (1 << (bit % 8)));
  return bytes;
}

// The first three cases pin the log line. One changes a header checksum byte; one changes a data
// byte so only the data CRC fails; one carries a length of 4000001 with a matching header
// checksum, so the size check itself is reached.
TEST(line_framer_receive, corruption_fails_the_stream_for_good) {
  const std::string good = framed("hello");
  std::vector<corruption_case> cases = {
      {"header checksum byte", hex_bytes("05 00 00 00 86 A6 10 36 F1 9E 68 65 6C 6C 6F"),
       "kesl_rpc_basic_framer.perr Error in kesl_line_framer_basic::rx_get_pull_frame_header(), expected header "
       "checksum of 0xf19e, got 0xf09e instead."},
      {"data byte", hex_bytes("05 00 00 00 86 A6 10 36 F0 9E 68 65 6C 6C 70"),
       "kesl_rpc_basic_framer.perr Error in kesl_line_framer_basic::rx_get_data_block_available(), frame of size "
       "5, expected checksum of 0x3610a686 but got 0xbb18ab73 instead."},
      {"length above the limit with a sound header checksum", hex_bytes("01 09 3D 00 00 00 00 00 57 8E"),
       "Error in kesl_line_framer_basic::rx_get_pull_frame_header(), received frame size 4000001 exceeds "
       "hardcoded max of 4000000."},
  };
  // Bits 0 to 79 are the ten header bytes. Every single flip there must fail, including flips
  // inside the checksum bytes themselves.
  for (std::size_t bit = 0; bit < 80; ++bit) {
    cases.push_back({"header bit", with_flipped_bit(good, bit), ""});
  }
  // The remaining 40 bits are the five data bytes of "hello", caught by the data CRC.
  for (std::size_t bit = 80; bit < good.size() * 8; ++bit) {
    cases.push_back({"data bit", with_flipped_bit(good, bit), ""});
  }

  for (const corruption_case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": " + to_hex(c.wire));
    log_capture log;
    kesl_line_framer_basic framer;
    store(framer, c.wire);
    EXPECT_EQ(framer.rx_get_data_block_available(), 0);
    EXPECT_EQ(framer.rx_state(), kesl_line_framer_basic::rx_failed);
    ASSERT_NE(framer.get_failure_reason(), nullptr);
    EXPECT_STREQ(framer.get_failure_reason(), "receive data corruption");
    if (*c.report) {
      EXPECT_TRUE(log.contains(c.report)) << log.text();
    }

    // Later good frames are taken but never delivered.
    EXPECT_EQ(store(framer, good + good), static_cast<int>(2 * good.size()));
    EXPECT_EQ(framer.rx_get_data_block(nullptr, nullptr), 0);
    EXPECT_EQ(framer.rx_state(), kesl_line_framer_basic::rx_failed);
  }
}

// The header alone is enough to fail; no data bytes follow and none are awaited.
TEST(line_framer_receive, oversized_length_fails_at_once_without_waiting_for_data) {
  kesl_line_framer_basic framer;
  store(framer, hex_bytes("01 09 3D 00 00 00 00 00 57 8E"));
  EXPECT_EQ(framer.rx_state(), kesl_line_framer_basic::rx_failed);
}

// Of 4000100 bytes in one call, only 4000000 are taken and a line is logged;
// rx_get_remaining_space then reports -1. Null data and a negative length store nothing.
TEST(line_framer_receive, one_call_stores_at_most_four_million_bytes) {
  log_capture log;
  kesl_line_framer_basic framer;
  const std::string flood(kesl_line_framer_basic::max_frame_size + 100, '\0');
  EXPECT_EQ(store(framer, flood), 4000000);
  EXPECT_TRUE(log.contains("Error in kesl_line_framer_basic::rx_store_framed_bytes(), tried to store 4000100 bytes?"));
  EXPECT_EQ(framer.rx_get_remaining_space(), -1);
  EXPECT_EQ(framer.rx_store_framed_bytes(nullptr, 5), 0);
  EXPECT_EQ(framer.rx_store_framed_bytes("x", -1), 0);
}

// reset clears the failure and the receive state and also drops the block queued for sending. A
// fresh frame then goes through.
TEST(line_framer, reset_recovers_from_failure_and_drops_everything) {
  kesl_line_framer_basic framer;
  framer.tx_store_data_block("queued", 6);
  store(framer, hex_bytes("05 00 00 00 86 A6 10 36 F1 9E"));
  ASSERT_EQ(framer.rx_state(), kesl_line_framer_basic::rx_failed);

  framer.reset();
  EXPECT_EQ(framer.rx_state(), kesl_line_framer_basic::rx_awaiting_header);
  EXPECT_EQ(framer.get_failure_reason(), nullptr);
  EXPECT_FALSE(framer.tx_has_data());

  store(framer, framed("again"));
  const std::vector<std::string> blocks = take_all(framer);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0], "again");
}

TEST(line_framer, both_sides_of_one_framer_are_independent) {
  // A framer both sends and receives; what it queues for sending never shows
  // up on its receive side and the other way round.
  kesl_line_framer_basic a;
  kesl_line_framer_basic b;
  a.tx_store_data_block("to b", 4);
  b.tx_store_data_block("to a", 4);
  // Each framer's output feeds the other's input, so each receives only what the other sent.
  store(b, drain(a));
  store(a, drain(b));
  EXPECT_EQ(take_all(a), std::vector<std::string>{"to a"});
  EXPECT_EQ(take_all(b), std::vector<std::string>{"to b"});
}

}  // namespace
