#pragma once
// Typed blocks over the line framer. A block is a frame-info message (what
// the block is: payload type, service name, message type, transaction data,
// owner) and an opaque data buffer, normally a serialized message. It travels
// as two consecutive frames: the serialized frame info, then the data.
//
// The first failure below or within the framer is kept, in words, for the
// layers above; the owner treats it as a dead connection.

#include <cstddef>
#include <memory>

#include "core/string_buffer.h"
#include "kesl_rpc/line_framer.h"
#include "kesl_rpc/proto/kesl_rpc.pb.h"

class kesl_proto_framer {
 public:
  using frame_info = kesl_rpc::kesl_proto_framer_frameinfo;

  kesl_proto_framer();
  ~kesl_proto_framer();
  kesl_proto_framer(const kesl_proto_framer&) = delete;
  kesl_proto_framer& operator=(const kesl_proto_framer&) = delete;

  // --- transmit side ---
  // Queues one block; the frame info is only read. Returns 1, or 0 when a
  // frame is too large or cannot be queued.
  int tx_send_block(const frame_info& info, const void* data, std::size_t size);
  int tx_get_framed_bytes(void* buffer, int capacity) { return line_framer_.tx_get_framed_bytes(buffer, capacity); }
  bool tx_has_data() const { return line_framer_.tx_has_data(); }

  // --- receive side ---
  // Passes received bytes to the line framer; returns the number it took.
  int rx_store_framed_bytes(const void* data, int size);
  // 1 when a complete block (frame info and data) is held.
  int rx_get_block_available();
  // Hands the held block over: 1 with the frame info, the data (a valid
  // buffer even when empty) and its size; 0 when no block is complete.
  // Null out-pointers discard that part.
  int rx_take_block(std::unique_ptr<frame_info>* out_info,
                    std::unique_ptr<unsigned char[]>* out_data,
                    std::size_t* out_size);

  // The first failure in words, or null while the framer is sound.
  const char* get_failure_reason();

  // Resets the line framer, drops any held block and the failure text.
  void reset();

  kesl_line_framer_basic& line_framer() { return line_framer_; }
  const kesl_line_framer_basic& line_framer() const { return line_framer_; }

 private:
  void set_failure(const char* prefix, const char* reason);

  kesl_line_framer_basic line_framer_;
  string_buffer failure_text_;
  std::unique_ptr<frame_info> held_info_;
  std::unique_ptr<unsigned char[]> held_data_;
  std::size_t held_size_ = 0;
};
