// bench-libs: vellmoor_core
// Throughput of the byte queue (store then read back through its recycled
// buffers), and the cost of pointer set and pointer map operations.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/data_queue.h"
#include "core/pointer_container.h"
#include "core/pointer_map.h"
#include "core/pointer_queue.h"

namespace {

// Moves `chunk`-byte blocks through one queue, 1 MiB per iteration.
void data_queue_store_and_read(benchmark::State& state) {
  const int chunk = static_cast<int>(state.range(0));
  const int per_iteration = 1 << 20;
  std::vector<char> in(chunk, 'x'), out(chunk);
  kesl_data_queue queue;
  for (auto _ : state) {
    for (int moved = 0; moved < per_iteration; moved += chunk) {
      queue.store(in.data(), chunk);
      benchmark::DoNotOptimize(queue.read_block(out.data(), chunk));
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * per_iteration);
  state.SetLabel(std::to_string(chunk) + "-byte blocks, 1 MiB per iteration");
}
BENCHMARK(data_queue_store_and_read)->Arg(64)->Arg(1460)->Arg(16384);

// Adds then removes `n` pointers.
void pointer_set_add_remove(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<char> storage(n);
  for (auto _ : state) {
    kesl_void_pointer_container set;
    for (int i = 0; i < n; ++i) set.add(&storage[i]);
    for (int i = 0; i < n; ++i) set.remove(&storage[i]);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n * 2);
  state.SetLabel(std::to_string(n) + " pointers added and removed");
}
BENCHMARK(pointer_set_add_remove)->Arg(1000)->Arg(100000);

// Looks up each of `n` keys once.
void pointer_map_find(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::string> keys;
  kesl_void_pointer_map map;
  for (int i = 0; i < n; ++i) {
    keys.push_back("service_" + std::to_string(i));
    map.add(&keys.back(), keys.back().c_str());
  }
  for (auto _ : state) {
    for (const auto& key : keys) benchmark::DoNotOptimize(map.find(key.c_str()));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
  state.SetLabel(std::to_string(n) + " keys looked up");
}
BENCHMARK(pointer_map_find)->Arg(16)->Arg(10000);

// Appends and takes 1,000 items through a pointer queue.
void pointer_queue_cycle(benchmark::State& state) {
  kesl_pointer_queue queue;
  int items[1000];
  for (auto _ : state) {
    for (int& i : items) queue.append(&i);
    while (benchmark::DoNotOptimize(queue.take()), !queue.empty()) {
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
  state.SetLabel("1000 pointers appended and taken");
}
BENCHMARK(pointer_queue_cycle);

}  // namespace
