// fuzz-libs: vellmoor_config vellmoor_core
// Feeds arbitrary bytes to the character configuration reader and, through a
// file in a private configuration directory, to the system configuration
// reader. After any load the range checks must hold, so a value that escapes
// them aborts the run.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "config/character_config.h"
#include "config/config_directory.h"
#include "config/system_config.h"
#include "core/log.h"
#include "core/xml_reader.h"

namespace {

// mkdtemp rewrites the XXXXXX in place, so this must be a writable array, and afterwards it holds
// the real directory name used by the cleanup.
char base_directory[] = "/tmp/vellmoor_fuzz_config_XXXXXX";

void remove_base_directory() {
  std::error_code ignored;
  std::filesystem::remove_all(base_directory, ignored);
}

bool set_up_directory() {
  // The static initializer runs once per process. It creates the directory, removes it at exit and
  // points APPDATA at it before the directory set-up runs. If any step fails, every later run
  // skips the system configuration part.
  static bool ready = [] {
    if (!mkdtemp(base_directory)) return false;
    atexit(remove_base_directory);
    setenv("APPDATA", base_directory, 1);
    return kesl_client_set_up_config_directory("Vellmoor");
  }();
  return ready;
}

void check_ranges(const character_config& c) {
  // Font size must lie in 2 to 150. Each integer key's value must equal its checked value, so
  // checking it again would change nothing.
  if (c.font_size() < 2 || c.font_size() > 150) abort();
  const kesl_config_key_info* keys = kesl_config_keys_in_file_order();
  for (int i = 0; i < kesl_config_int_key_count; ++i) {
    if (kesl_config_checked_value(keys[i], c.get(keys[i].key)) != c.get(keys[i].key)) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kesl_set_debug_level(0);
  std::string bytes(reinterpret_cast<const char*>(data), size);

  kesl_xml_memory_reader reader(bytes);
  character_config record;
  record.load_config_xml(reader);
  check_ranges(record);
  // No popup name may be longer than name_max.
  for (const single_popup_window& popup : record.popup_windows()) {
    if (std::string(popup.name).size() > static_cast<std::size_t>(single_popup_window::name_max)) abort();
  }

  if (!set_up_directory()) return 0;
  const std::string path = std::string(kesl_client_get_config_directory()) + "/vellmoor.cfg";
  // "wb" truncates, so each run replaces the previous run's file with the whole input. If the file
  // cannot be opened, the system reader is not run.
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    kesl_client_system_config system;
    system.load_system_config_file("vellmoor.cfg");
    // The loaded uuid and current configuration name must each fit their stated maximum length.
    if (std::string(system.uuid()).size() > static_cast<std::size_t>(kesl_client_system_config::uuid_max)) abort();
    if (std::string(system.curr_config()).size() >
        static_cast<std::size_t>(kesl_client_system_config::curr_config_max)) {
      abort();
    }
  }
  return 0;
}
