// fuzz-libs: vellmoor_core
// Names from outside on their way to paths: an accepted name, appended to a
// root, never leads out of it; a refused one builds no path at all.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/log.h"
#include "core/relative_name.h"
#include "core/string_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    kesl_set_debug_level(0);
    return true;
  }();
  (void)quiet;
  const std::string name(reinterpret_cast<const char*>(data), size);
  const bool safe = kesl_relative_name_is_safe(name.data(), name.size());
  if (name.find('\0') == std::string::npos && kesl_relative_name_is_safe(name.c_str()) != safe) __builtin_trap();

  // The path builder sees the name up to its first NUL.
  const std::string text = name.c_str();
  string_buffer path(512);
  const bool built = kesl_build_confined_path(path, "/cfg/Vellmoor", "/soundpack/", text.c_str(), ".ogg");
  if (built != (kesl_relative_name_is_safe(text.c_str()) && 13 + 11 + text.size() + 4 <= 512)) __builtin_trap();
  if (!built) {
    if (path.length() != 0) __builtin_trap();
    return 0;
  }
  const std::string normal = std::filesystem::path(path.c_str()).lexically_normal().string();
  if (normal.rfind("/cfg/Vellmoor/soundpack/", 0) != 0) __builtin_trap();
  if (normal.size() <= 24 + 4) __builtin_trap();  // names a file, not the folder itself
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == ':') __builtin_trap();
  return 0;
}
