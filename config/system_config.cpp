/*
 * Reads and writes the installation-wide settings file and hands out one process-wide settings
 * object. Loading fills the fields from an XML list in the configuration directory, and remembers
 * the file name that every later save reuses. The audio and music setters save at once. The uuid
 * and session-name setters only ask the save throttle, which later calls save_system_config_file.
 * Saving writes the whole list through an atomic file, and counts only the saves that were
 * committed. A load should therefore come before any save, so that file_path has a name to use.
 */
#include "config/system_config.h"

#include <climits>
#include <cstdio>
#include <string>
#include <utility>

#include "config/config_directory.h"
#include "core/atomic_file.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/random.h"
#include "core/words.h"
#include "core/xml_reader.h"
#include "core/xml_writer.h"

namespace {

// Every message from this file goes to the library's notifier tagged with the
// configuration-directory module, and the caller's flags choose the severity.
void notify(const std::string& text, unsigned flags) {
  library_code_notify(text.c_str(), flags, KESL_MOD_CLIENT_CONFIGDIR);
}

// Copies at most max characters and treats null as empty. For example, a 40-character id cut with
// uuid_max (33) keeps its first 33 characters.
std::string cut(const char* text, int max) {
  std::string s = text ? text : "";
  if (static_cast<int>(s.size()) > max) s.resize(static_cast<std::size_t>(max));
  return s;
}

}  // namespace

kesl_client_system_config& kesl_client_system_config::instance() {
  static kesl_client_system_config config;
  return config;
}

// A missing directory or a missing file name each become the literal text "(null)" in the path
// instead of failing.
std::string kesl_client_system_config::file_path() const {
  const char* directory = kesl_client_get_config_directory();
  return std::string(directory ? directory : "(null)") + "/" + (has_file_name_ ? file_name_ : "(null)");
}

void kesl_client_system_config::create_default_uuid() {
  // Ids must differ between installations from their first start on; the
  // process generator is not seeded that early and is not meant for this.
  char random[25];
  if (!kesl_secure_random_identifier(random, 24)) {
    notify("Error in kesl_client_system_config::create_default_uuid() - secure random source failed.", KESL_SANITY);
    Random::seed_from_clock();
    Random::identifier(random, 24);
  }
  // The id is taken from the 24 characters produced above, whichever source filled them.
  uuid_ = random;
  // Overwrites the first four characters in place, so the length stays the same: 24 random
  // characters become "DFLT" followed by the last 20.
  uuid_.replace(0, 4, "DFLT");
  notify("kesl_client_system_config::create_default_uuid() - created default uuid '" + uuid_ + "'", KESL_INFO);
}

const char* kesl_client_system_config::get_uuid() {
  // The default id is made lazily on first read and is held only in memory until some save writes
  // it.
  if (uuid_.empty()) create_default_uuid();
  return uuid_.c_str();
}

void kesl_client_system_config::set_uuid(const char* uuid) {
  if (uuid && *uuid) {
    // The comparison is made on the cut value. A longer id whose first 33 characters equal the
    // stored one therefore counts as a repeat and writes nothing.
    std::string given = cut(uuid, uuid_max);
    // A server may repeat the id at will; only a new one is worth a write.
    if (given == uuid_) return;
    uuid_ = std::move(given);
    const int64_t now = kesl_wall_seconds();
    // Clamps the 64-bit wall time to fit the int field; any time past INT_MAX is stored as
    // INT_MAX.
    uuid_create_time_ = now > INT_MAX ? INT_MAX : static_cast<int>(now);
    notify("kesl_client_system_config::set_uuid() - final uuid '" + uuid_ + "'", KESL_INFO);
  } else {
    notify("Error in kesl_client_system_config::set_uuid(), null/empty string.", KESL_SANITY);
    create_default_uuid();
  }
  // Both branches end here, so a default id created for a null or empty argument is saved too.
  save_throttle_.request();
}

void kesl_client_system_config::set_session_name(const char* name) {
  if (!name) {
    notify("Error in kesl_client_system_config::set_session_name(), null/empty string.", KESL_SANITY);
    return;
  }
  // Returns before the null-or-empty handling below when the cut name already matches. An empty
  // name with an empty stored name is therefore a silent no-op.
  if (curr_config_ == cut(name, curr_config_max)) return;
  // Clearing first means an empty name leaves no configuration remembered, and that cleared state
  // is still saved.
  curr_config_.clear();
  if (!*name) {
    notify("Error in kesl_client_system_config::set_session_name(), null/empty string.", KESL_SANITY);
  } else {
    curr_config_ = cut(name, curr_config_max);
  }
  save_throttle_.request();
}

void kesl_client_system_config::set_system_audio(int flag) {
  if (flag == system_audio_enable_) return;
  system_audio_enable_ = flag;
  // Unlike the uuid and session name, this save is immediate and not throttled, and its result is
  // not checked.
  save_system_config_file();
}

void kesl_client_system_config::set_system_music(int flag) {
  if (flag == system_music_enable_) return;
  system_music_enable_ = flag;
  save_system_config_file();
}

void kesl_client_system_config::load_xml_system_config(kesl_xml_reader& reader) {
  char tag[1000];
  char text[1000];
  // Reads sibling tags until the reader reports no further tag. Each recognised tag consumes its
  // own data, so the loop stays in step.
  while (reader.read_tag(tag, sizeof tag)) {
    if (word_equals(tag, "curr_config")) {
      // Text values go through a 1000-byte buffer and are then cut to the field's maximum; a tag
      // whose data cannot be read leaves the field as it was.
      if (reader.read_data(text, sizeof text)) curr_config_ = cut(text, curr_config_max);
    } else if (word_equals(tag, "uuid")) {
      if (reader.read_data(text, sizeof text)) {
        uuid_ = cut(text, uuid_max);
        notify("kesl_client_system_config::load_xml_system_config() - loaded uuid '" + uuid_ + "'", KESL_INFO);
      }
    } else if (word_equals(tag, "system_audio_enable")) {
      // Numeric values are read straight into the fields.
      reader.read_data(&system_audio_enable_);
    } else if (word_equals(tag, "system_music_enable")) {
      reader.read_data(&system_music_enable_);
    } else if (word_equals(tag, "uuid_create_time")) {
      reader.read_data(&uuid_create_time_);
    } else {
      notify(std::string("Warning in kesl_client_system_config::load_xml_system_config() - got unknown xml tag '") +
                 tag + "'",
             KESL_FWARN);
      // Skipping the unknown tag's data lets the remaining known tags in the list still load.
      reader.skip_data();
    }
  }
}

bool kesl_client_system_config::load_system_config_file(const char* file_name) {
  if (!kesl_client_get_config_directory()) {
    notify("Error in kesl_client_system_config::load_system_config_file(), no config file directory set.",
           KESL_SANITY);
    return false;
  }
  if (!file_name || !*file_name) {
    notify("Error in kesl_client_system_config::load_system_config_file(), no config filename specified.",
           KESL_SANITY);
    return false;
  }
  // The name is stored before the file is opened. A load that fails because the file is missing
  // still lets later saves create it under this name.
  file_name_ = file_name;
  has_file_name_ = true;
  const std::string path = file_path();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    notify("Warning in kesl_client_system_config::load_system_config_file() - unable to open config file '" + path +
               "'",
           KESL_FWARN);
    return false;
  }
  notify("kesl_client_system_config::load_system_config_file() - got config file '" + path + "'", KESL_INFO);

  char line[1000];
  // The first line must be an XML declaration. Otherwise the file is closed and no field is
  // touched.
  if (!fget_line(file, line, sizeof line) || !kesl_xml_reader::check_xml_header_string(line)) {
    notify("Error in kesl_client_system_config::load_system_config_file() - bad XML header for config file '" + path +
               "'",
           KESL_FERR);
    std::fclose(file);
    return false;
  }
  {
    // The reader lives in its own block, so it is destroyed before the file it reads is closed
    // below.
    kesl_xml_file_reader reader(file);
    char tag[1000];
    while (reader.read_tag(tag, sizeof tag)) {
      // Only a top-level system_config_list is parsed; any other top-level tag is reported and
      // skipped.
      if (word_equals(tag, "system_config_list")) {
        load_xml_system_config(reader);
      } else {
        notify(std::string("Warning in kesl_client_system_config::load_system_config_file() - got unknown xml tag '") +
                   tag + "' in file '" + path + "'",
               KESL_FWARN);
        reader.skip_data();
      }
    }
  }
  std::fclose(file);
  // An empty uuid after loading is replaced in memory only. This function does not save it.
  if (uuid_.empty()) {
    notify("Error in kesl_client_system_config::load_system_config_file() - file '" + path + "' had empty uuid?",
           KESL_FERR);
    create_default_uuid();
  }
  return true;
}

bool kesl_client_system_config::save_system_config_file() {
  if (!kesl_client_get_config_directory()) {
    notify("Error in kesl_client_system_config::save_system_config_file(), no config file directory set.",
           KESL_SANITY);
    return false;
  }
  const std::string path = file_path();
  // Writes go to a temporary file that replaces the old file only on commit.
  kesl_atomic_file file(path);
  if (!file.open()) {
    notify("Error in kesl_client_system_config::save_system_config_file() - unable to open config file '" + path +
               "' (" + file.error() + ")",
           KESL_FERR);
    return false;
  }
  kesl_xml_atomic_writer writer(file);
  // A zero from write_header means the header could not be written.
  if (writer.write_header() == 0) {
    notify("Error in kesl_client_system_config::save_system_config_file() - unable to write to config file '" + path +
               "' (" + file.error() + ")",
           KESL_FERR);
    return false;  // the temporary file goes; the old file stays
  }
  notify("kesl_client_system_config::save_system_config_file() - writing config file '" + path + "'", KESL_INFO);
  // The individual tag writes are not checked one by one; failed() below reports whether any of
  // them went wrong.
  writer.write_tag("system_config_list", true);
  writer.write_leaf("uuid", uuid_.c_str());
  writer.write_leaf("uuid_create_time", uuid_create_time_);
  // An empty configuration name writes no tag at all, so a later load keeps whatever value
  // curr_config_ already held.
  if (!curr_config_.empty()) writer.write_leaf("curr_config", curr_config_.c_str());
  writer.write_leaf("system_audio_enable", system_audio_enable_);
  writer.write_leaf("system_music_enable", system_music_enable_);
  writer.end_tag("system_config_list", true);
  writer.new_line();
  if (writer.failed() || !file.commit()) {
    notify("Error in kesl_client_system_config::save_system_config_file() - unable to write to config file '" + path +
               "' (" + file.error() + ")",
           KESL_FERR);
    return false;
  }
  // The count and the throttle's record of the last save change only after a successful commit.
  ++save_count_;
  save_throttle_.saved();
  return true;
}
