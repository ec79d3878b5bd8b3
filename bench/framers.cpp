// bench-libs: vellmoor_rpc
//
// Framing and unframing throughput of the line framer and the proto framer,
// for 100-byte blocks (typical game text and status packets) and 64 KiB
// blocks (bulk data). Each benchmark moves a batch of blocks per iteration;
// bytes/s counts block payload bytes, items/s counts blocks. Receive
// benchmarks feed the stream in 64 KiB pieces, as a socket read would.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "kesl_rpc/line_framer.h"
#include "kesl_rpc/proto/kesl_client_rpc.pb.h"
#include "kesl_rpc/proto_framer.h"

namespace {

// Streams are fed to the receiver and drained from the sender in pieces of this size, the size of
// one socket read.
constexpr int read_size = 65536;

// Because 31 is odd, i * 31 + 7 takes every byte value once in each run of 256 bytes. The payload
// therefore holds newlines and zero bytes, and the framers have to carry those inside a block.
std::string payload(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 31 + 7);
  return s;
}

// Blocks per iteration: about 4 MiB of payload.
int batch_for(std::size_t block_size) {
  // With a 100-byte block this is 4194304 / 100 = 41943 blocks. With a 65536-byte block it is 64.
  // The floor of 16 only applies to blocks larger than 256 KiB.
  const std::size_t blocks = (4u << 20) / block_size;
  return static_cast<int>(blocks < 16 ? 16 : blocks);
}

// Every proto block in these benchmarks carries this same frame_info. It is built once, before the
// timed loop.
kesl_proto_framer::frame_info text_block_info() {
  kesl_proto_framer::frame_info info;
  info.set_proto_name("kesl_client_rpc.text_block");
  info.set_rpc_service_name("text_block");
  info.set_message_type(kesl_rpc::RPC_MESSAGE_TYPE_PACKET);
  return info;
}

void describe(benchmark::State& state, std::size_t block_size, int batch) {
  // The byte count covers block payload only. Framing overhead is not counted, so framers with
  // different overhead are compared on the same payload figure.
  state.SetBytesProcessed(state.iterations() * batch * static_cast<int64_t>(block_size));
  state.SetItemsProcessed(state.iterations() * batch);
  state.SetLabel(std::to_string(batch) + " blocks of " + std::to_string(block_size) + " bytes per iteration");
}

void line_framer_frame(benchmark::State& state) {
  const std::size_t block_size = static_cast<std::size_t>(state.range(0));
  const int batch = batch_for(block_size);
  const std::string block = payload(block_size);
  std::vector<char> out(read_size);
  kesl_line_framer_basic framer;
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) {
      // Between stores, the queue is drained one read_size at a time whenever a full read is
      // waiting. This keeps the transmit buffer small instead of letting it grow to the whole
      // batch.
      framer.tx_store_data_block(block.data(), block.size());
      // Drain as we go, as the socket does every pass.
      if (framer.tx_bytes_available() >= read_size) framer.tx_get_framed_bytes(out.data(), read_size);
    }
    // The last partial read is flushed here, so each iteration begins with an empty transmit
    // queue. The loop stops when tx_get_framed_bytes returns 0.
    while (framer.tx_get_framed_bytes(out.data(), read_size) > 0) {
    }
    benchmark::ClobberMemory();
  }
  describe(state, block_size, batch);
}

// Frames the whole batch once, outside timing, and drains it completely after every block so that
// the wire holds the blocks in order.
std::string line_framed_stream(std::size_t block_size, int batch) {
  const std::string block = payload(block_size);
  kesl_line_framer_basic framer;
  std::string wire;
  std::vector<char> out(read_size);
  for (int i = 0; i < batch; ++i) {
    framer.tx_store_data_block(block.data(), block.size());
    while (int n = framer.tx_get_framed_bytes(out.data(), read_size)) wire.append(out.data(), static_cast<std::size_t>(n));
  }
  return wire;
}

void line_framer_unframe(benchmark::State& state) {
  const std::size_t block_size = static_cast<std::size_t>(state.range(0));
  const int batch = batch_for(block_size);
  const std::string wire = line_framed_stream(block_size, batch);
  kesl_line_framer_basic framer;
  std::unique_ptr<unsigned char[]> block;
  std::size_t size = 0;
  int received = 0;
  for (auto _ : state) {
    // The last piece can be shorter than read_size, and a frame can straddle two pieces. The
    // framer must therefore keep partial frames between rx_store_framed_bytes calls.
    for (std::size_t at = 0; at < wire.size(); at += read_size) {
      const std::size_t piece = wire.size() - at < read_size ? wire.size() - at : read_size;
      framer.rx_store_framed_bytes(wire.data() + at, static_cast<int>(piece));
      while (framer.rx_get_data_block(&block, &size)) ++received;
    }
    benchmark::DoNotOptimize(block.get());
  }
  // received adds up over all iterations. Any shortfall against batch times iterations marks the
  // run as an error instead of reporting a rate.
  if (received != batch * static_cast<int>(state.iterations())) state.SkipWithError("blocks lost");
  describe(state, block_size, batch);
}

void proto_framer_frame(benchmark::State& state) {
  const std::size_t block_size = static_cast<std::size_t>(state.range(0));
  const int batch = batch_for(block_size);
  const std::string block = payload(block_size);
  const kesl_proto_framer::frame_info info = text_block_info();
  std::vector<char> out(read_size);
  kesl_proto_framer framer;
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) {
      framer.tx_send_block(info, block.data(), block.size());
      // The proto framer queues its output in its inner line framer, so the queued size is read
      // from there.
      if (framer.line_framer().tx_bytes_available() >= read_size) framer.tx_get_framed_bytes(out.data(), read_size);
    }
    while (framer.tx_get_framed_bytes(out.data(), read_size) > 0) {
    }
    benchmark::ClobberMemory();
  }
  describe(state, block_size, batch);
}

void proto_framer_unframe(benchmark::State& state) {
  const std::size_t block_size = static_cast<std::size_t>(state.range(0));
  const int batch = batch_for(block_size);
  const std::string block = payload(block_size);
  const kesl_proto_framer::frame_info info = text_block_info();
  std::string wire;
  {
    kesl_proto_framer sender;
    std::vector<char> out(read_size);
    for (int i = 0; i < batch; ++i) {
      sender.tx_send_block(info, block.data(), block.size());
      while (int n = sender.tx_get_framed_bytes(out.data(), read_size)) wire.append(out.data(), static_cast<std::size_t>(n));
    }
  }
  kesl_proto_framer framer;
  // rx_take_block refills these same three outputs on each take. Only the last block is still held
  // when the loop ends.
  std::unique_ptr<kesl_proto_framer::frame_info> got_info;
  std::unique_ptr<unsigned char[]> data;
  std::size_t size = 0;
  int received = 0;
  for (auto _ : state) {
    for (std::size_t at = 0; at < wire.size(); at += read_size) {
      const std::size_t piece = wire.size() - at < read_size ? wire.size() - at : read_size;
      framer.rx_store_framed_bytes(wire.data() + at, static_cast<int>(piece));
      while (framer.rx_take_block(&got_info, &data, &size)) ++received;
    }
    benchmark::DoNotOptimize(data.get());
  }
  if (received != batch * static_cast<int>(state.iterations())) state.SkipWithError("blocks lost");
  describe(state, block_size, batch);
}

// 100 bytes stands for game text and status packets, and 65536 bytes for bulk data.
BENCHMARK(line_framer_frame)->Arg(100)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(line_framer_unframe)->Arg(100)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(proto_framer_frame)->Arg(100)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(proto_framer_unframe)->Arg(100)->Arg(65536)->Unit(benchmark::kMillisecond);

}  // namespace
