#pragma once
// A character that played before with speech switched on: the client's
// system file names it as the current character, and its own file has
// speech output on, so the client speaks from the first screen.

#include <filesystem>
#include <fstream>
#include <string>

#include "config/character_config.h"
#include "tests/e2e/client_harness.h"

inline void e2e_write_file(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Writes both files into the client's configuration folder (before start_client).
inline void e2e_returning_player_with_speech(const e2e_client_harness& run, const std::string& name) {
  const std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
  e2e_write_file(run.config_dir() + "/vellmoor.cfg",
                 xml + "<system_config_list>\n  <curr_config>" + name + "</curr_config>\n</system_config_list>\n");
  character_config character;
  character.set_name(name.c_str());
  character.set(kesl_config_key::speech_output, 1);
  e2e_write_file(run.config_dir() + "/char_configs/" + name + ".cfg", character.xml_text());
}
