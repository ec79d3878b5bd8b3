// fuzz-libs: vellmoor_updater vellmoor_rpc vellmoor_core
// The local manifest and the exclude list as files of any bytes: loading
// never fails badly, and a manifest that loads is written and read back to
// the very same entries.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/log.h"
#include "updater/file_manifest.h"

namespace {

std::string scratch(const char* name) {
  return "/tmp/vellmoor_fuzz_manifest_" + std::to_string(::getpid()) + "_" + name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    kesl_set_debug_level(0);
    return true;
  }();
  (void)quiet;
  static const std::string input = scratch("in.lst");
  static const std::string output = scratch("out.lst");
  std::FILE* file = std::fopen(input.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  mzu_exclude_list excluded;
  if (!excluded.load_file(input.c_str())) __builtin_trap();

  mzu_file_manifest manifest;
  if (manifest.load_file(input.c_str())) {
    if (!manifest.save_file(output.c_str())) __builtin_trap();
    mzu_file_manifest again;
    if (!again.load_file(output.c_str()) || again.size() != manifest.size()) __builtin_trap();
    auto a = manifest.entries().begin();
    for (auto b = again.entries().begin(); b != again.entries().end(); ++a, ++b) {
      if (a->name != b->name || a->hash != b->hash || a->size != b->size) __builtin_trap();
    }
  }
  std::remove(input.c_str());
  std::remove(output.c_str());
  return 0;
}
