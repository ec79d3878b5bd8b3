// fuzz-libs: vellmoor_updater vellmoor_rpc vellmoor_core
// Any bytes through the inflater and the manifest line parser, in pieces of
// varying size. The first byte picks the piece size and whether the rest is
// compressed first (so the line parser sees arbitrary text) or fed raw (so
// the inflater sees arbitrary data). Whatever arrives, the reader ends in one
// of two states: refused with no records, or finished with well-formed ones.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/log.h"
#include "core/relative_name.h"
#include "updater/filesystem_updater.h"
#include "updater/gzip_text.h"
#include "updater/remote_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    kesl_set_debug_level(0);
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  const bool compress_first = data[0] & 1;
  const std::size_t piece = 1 + (data[0] >> 1);
  const std::string input = compress_first ? kesl_gzip_bytes(data + 1, size - 1, 1)
                                           : std::string(reinterpret_cast<const char*>(data + 1), size - 1);
  kesl_remote_manifest_reader reader;
  bool fed = true;
  for (std::size_t at = 0; at < input.size() && fed; at += piece) {
    fed = reader.feed(input.data() + at, std::min(piece, input.size() - at));
  }
  const bool finished = fed && reader.finish();
  if (!finished && !reader.records().empty()) __builtin_trap();
  for (const mzu_file_manifest_entry& entry : reader.records()) {
    if (entry.name.empty() || entry.hash.size() < 10) __builtin_trap();
    // A name the updater would use stays a plain relative name below the pack.
    std::string relative;
    if (kesl_soundpack_name_is_safe(entry.name, &relative) &&
        (!kesl_relative_name_is_safe(relative.c_str()) || relative == "download.lck" || relative.rfind("tmp/", 0) == 0)) {
      __builtin_trap();
    }
  }
  return 0;
}
