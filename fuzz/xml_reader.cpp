// fuzz-libs: vellmoor_core
// Walks arbitrary bytes the way the configuration loaders do: the first line
// through the header check, then tags, text and numbers, skipping unknown
// elements. The first input byte picks the buffer sizes so that cutting is
// exercised as well.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/log.h"
#include "core/xml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kesl_set_debug_level(0);
  if (size == 0) return 0;
  const int small = 1 + data[0] % 16;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  std::string first_line = bytes.substr(0, bytes.find('\n'));
  kesl_xml_reader::check_xml_header_string(first_line.c_str());

  kesl_xml_memory_reader reader(bytes);
  char name[1000];
  char text[1000];
  char tiny[16];
  int value = 0;
  // Every read_tag consumes input or meets its end, so size + 2 calls reach
  // the end of any document.
  for (std::size_t steps = 0; steps <= bytes.size() + 1; ++steps) {
    if (!reader.read_tag(steps % 3 ? name : tiny, steps % 3 ? static_cast<int>(sizeof name) : small)) continue;
    switch (steps % 4) {
      case 0: reader.read_data(text, sizeof text); break;
      case 1: reader.read_data(&value); break;
      case 2: reader.skip_data(); break;
      default: reader.read_data(tiny, small); break;
    }
  }
  return 0;
}
