#include "config/character_config.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config/config_directory.h"
#include "config/config_name.h"
#include "core/atomic_file.h"
#include "core/files.h"
#include "core/log.h"
#include "core/string_buffer.h"
#include "core/words.h"
#include "core/xml_reader.h"
#include "core/xml_writer.h"

namespace {

// Sizes stay 9 and faces empty until set_default_fonts is called.
struct default_font_pair {
  std::string font;
  int font_size = 9;
  std::string button_font;
  int button_font_size = 9;
};

// A function-local static, built on first use and shared by every character_config constructed
// afterwards; later changes do not reach configs already built.
default_font_pair& default_fonts() {
  static default_font_pair fonts;
  return fonts;
}

constexpr int text_buffer_size = 10000;  // names and font faces: 9,999 characters

// Substitutes "(null)" so the concatenations below never build a std::string from a null pointer;
// without a directory the path starts with "(null)/".
std::string config_directory_or_null() {
  const char* directory = kesl_client_get_config_directory();
  return directory ? directory : "(null)";
}

// Example: directory D and name Ann give D/char_configs/Ann.cfg; a null name gives
// D/char_configs/(null).cfg.
std::string character_file_path(const char* name) {
  return config_directory_or_null() + "/char_configs/" + (name ? name : "(null)") + ".cfg";
}

}  // namespace

// snprintf truncates to the size of the name array and always terminates it; null becomes an empty
// name.
void single_popup_window::set_name(const char* text) {
  std::snprintf(name, sizeof name, "%s", text ? text : "");
}

// Only configs constructed after this call see the new values; null faces are stored as empty
// strings.
void character_config::set_default_fonts(const char* font, int font_size, const char* button_font,
                                         int button_font_size) {
  default_font_pair& fonts = default_fonts();
  fonts.font = font ? font : "";
  fonts.font_size = font_size;
  fonts.button_font = button_font ? button_font : "";
  fonts.button_font_size = button_font_size;
}

// Fonts come from the shared defaults; load_defaults then resets only the integer keys, not the
// fonts.
character_config::character_config() {
  const default_font_pair& fonts = default_fonts();
  font_ = fonts.font;
  font_size_ = fonts.font_size;
  button_font_ = fonts.button_font;
  button_font_size_ = fonts.button_font_size;
  load_defaults();
}

// Each entry of KESL_CHARACTER_CONFIG_INT_KEYS expands to one set call with its default; name_ is
// empty at construction, so the log line appears only when an already named config is reset.
void character_config::load_defaults() {
  if (name_) kesl_log_at(3, "character_config::load_defaults %s\n", name_->c_str());
#define KESL_CONFIG_KEY_DEFAULT(key, value) set(kesl_config_key::key, value);
  KESL_CHARACTER_CONFIG_INT_KEYS(KESL_CONFIG_KEY_DEFAULT)
#undef KESL_CONFIG_KEY_DEFAULT
}

// Fonts and integer values are copied first; the early return keeps a self-copy from reading and
// adding to the same popup list at once. Popups of another source are added at the front, so their
// order is reversed, and records already held stay alongside them.
void character_config::copyfrom(const character_config& source) {
  kesl_log_at(3, "character_config copyfrom %s = %s\n", name(), source.name());
  font_ = source.font_;
  font_size_ = source.font_size_;
  button_font_ = source.button_font_;
  button_font_size_ = source.button_font_size_;
  for (int i = 0; i < kesl_config_int_key_count; ++i) values_[i] = source.values_[i];
  if (&source == this) return;
  for (const single_popup_window& popup : source.popups_) popups_.push_front(popup);
}

// A null argument is compared as the empty string.
bool character_config::is_named(const char* other) const { return std::strcmp(name(), other ? other : "") == 0; }

void character_config::set_name(const char* text) {
  if (text) name_ = text;
  else name_.reset();
}

void character_config::set_font_from(const char* face_name, int point_size) {
  font_ = face_name ? face_name : "";
  font_size_ = point_size;
}

void character_config::set_button_font_from(const char* face_name, int point_size) {
  button_font_ = face_name ? face_name : "";
  button_font_size_ = point_size;
}

// Returns a copy; on a miss the record carries only the name and is not stored, so callers keep it
// with store_popup_window.
single_popup_window character_config::find_popup_window(const char* popup_name) const {
  const char* wanted = popup_name ? popup_name : "";
  for (const single_popup_window& popup : popups_) {
    if (std::strcmp(popup.name, wanted) == 0) return popup;
  }
  single_popup_window fresh;
  fresh.set_name(wanted);
  return fresh;
}

// The first record with the same name gets the new geometry and keeps its name; with no match the
// record is added at the front.
void character_config::store_popup_window(const single_popup_window& record) {
  for (single_popup_window& popup : popups_) {
    if (std::strcmp(popup.name, record.name) == 0) {
      popup.x = record.x;
      popup.y = record.y;
      popup.width = record.width;
      popup.height = record.height;
      return;
    }
  }
  popups_.push_front(record);
}

// Reads child tags until read_tag fails; a value that fails to read leaves the field as it was.
// The record is added even when no name tag was seen.
void character_config::load_single_popup_window(kesl_xml_reader& reader) {
  single_popup_window popup;
  std::vector<char> text(text_buffer_size);
  char tag[1000];
  while (reader.read_tag(tag, sizeof tag)) {
    if (word_equals(tag, "name")) {
      if (reader.read_data(text.data(), text_buffer_size)) popup.set_name(text.data());
    } else if (word_equals(tag, "x")) {
      reader.read_data(&popup.x);
    } else if (word_equals(tag, "y")) {
      reader.read_data(&popup.y);
    } else if (word_equals(tag, "width")) {
      reader.read_data(&popup.width);
    } else if (word_equals(tag, "height")) {
      reader.read_data(&popup.height);
    } else {
      reader.skip_data();
    }
  }
  popups_.push_front(popup);
}

// Only single_popup_window children become records; other children are skipped whole.
void character_config::load_popup_window_list(kesl_xml_reader& reader) {
  char tag[1000];
  while (reader.read_tag(tag, sizeof tag)) {
    if (word_equals(tag, "single_popup_window")) load_single_popup_window(reader);
    else reader.skip_data();
  }
}

// Tags may come in any order and a later one overwrites an earlier one; values are stored
// unchecked here and clamped at the end.
void character_config::load_config_xml(kesl_xml_reader& reader) {
  std::vector<char> tag(text_buffer_size);
  std::vector<char> text(text_buffer_size);
  int value = 0;
  while (reader.read_tag(tag.data(), text_buffer_size)) {
    const char* t = tag.data();
    if (word_equals(t, "name")) {
      if (reader.read_data(text.data(), text_buffer_size)) name_ = text.data();
    } else if (word_equals(t, "font")) {
      if (reader.read_data(text.data(), text_buffer_size)) font_ = text.data();
    } else if (word_equals(t, "button_font")) {
      if (reader.read_data(text.data(), text_buffer_size)) button_font_ = text.data();
    } else if (word_equals(t, "font_size")) {
      reader.read_data(&font_size_);
    } else if (word_equals(t, "button_font_lsize")) {
      // button_font_lsize, the tag xml_text writes, is taken as is; the older button_font_size is
      // raised by two, so 7 becomes 9, and values above INT_MAX - 2 saturate at INT_MAX instead of
      // overflowing.
      reader.read_data(&button_font_size_);
    } else if (word_equals(t, "button_font_size")) {
      // Older files stored the size two points smaller.
      if (reader.read_data(&value)) button_font_size_ = value > INT_MAX - 2 ? INT_MAX : value + 2;
    } else if (word_equals(t, "use_new_layout")) {
      // Any nonzero value selects layout 1.
      if (reader.read_data(&value)) set(kesl_config_key::current_layout, value ? 1 : 0);
    } else if (word_equals(t, "bright_color_display")) {
      // A zero flag leaves the setting alone; when several of these flags are nonzero, the last
      // one in the file wins.
      if (reader.read_data(&value) && value) set(kesl_config_key::font_colors_setting, 1);
    } else if (word_equals(t, "zmud_color_display")) {
      if (reader.read_data(&value) && value) set(kesl_config_key::font_colors_setting, 2);
    } else if (word_equals(t, "gmud_color_display")) {
      if (reader.read_data(&value) && value) set(kesl_config_key::font_colors_setting, 3);
    } else if (word_equals(t, "popup_window_list")) {
      load_popup_window_list(reader);
    } else {
      // Any other tag is matched by a linear scan over the integer keys' file names; an unknown
      // tag has its data skipped.
      bool known = false;
      const kesl_config_key_info* keys = kesl_config_keys_in_file_order();
      for (int i = 0; i < kesl_config_int_key_count && !known; ++i) {
        if (!word_equals(t, keys[i].name)) continue;
        known = true;
        if (reader.read_data(&value)) set(keys[i].key, value);
      }
      if (!known) reader.skip_data();
    }
  }
  kesl_log_at(3, "character_config::load_config_xml got %s\n", name());
  sanity_check_system_config();
}

void character_config::sanity_check_system_config() {
  kesl_log_at(3, "character_config::sanity_check_system_config %s\n", name());
  // Font sizes outside 2..150 fall back to 10; the button font size is not range-checked here.
  if (font_size_ < 2 || font_size_ > 150) font_size_ = 10;
  const kesl_config_key_info* keys = kesl_config_keys_in_file_order();
  for (int i = 0; i < kesl_config_int_key_count; ++i) {
    set(keys[i].key, kesl_config_checked_value(keys[i], get(keys[i].key)));
  }
}

// Writes fonts, then every integer key in file order, then the popups in list order. The result is
// also what save_config_xml compares, so any change to this output makes the next save write.
std::string character_config::xml_text() const {
  kesl_xml_string_writer w;
  w.write_tag("single_config", true);
  w.write_leaf("name", name());
  w.write_leaf("font", font() ? font() : "");
  w.write_leaf("font_size", font_size_);
  w.write_leaf("button_font", button_font() ? button_font() : "");
  w.write_leaf("button_font_lsize", button_font_size_);
  const kesl_config_key_info* keys = kesl_config_keys_in_file_order();
  for (int i = 0; i < kesl_config_int_key_count; ++i) w.write_leaf(keys[i].name, get(keys[i].key));
  w.write_tag("popup_window_list", true);
  for (const single_popup_window& popup : popups_) {
    w.write_tag("single_popup_window", true);
    w.write_leaf("name", popup.name);
    w.write_leaf("x", popup.x);
    w.write_leaf("y", popup.y);
    w.write_leaf("width", popup.width);
    w.write_leaf("height", popup.height);
    w.end_tag("single_popup_window", true);
  }
  w.end_tag("popup_window_list", true);
  w.end_tag("single_config", true);
  return w.text();
}

// Called after a successful load, so a config that is saved again unchanged costs no write.
void character_config::remember_stored_state() { stored_text_ = xml_text(); }

// Checks in order: unchanged text, the directory (created with mode 0700), the file name and the
// block flag, then the write. stored_text_ is updated only after commit, so a failed save is tried
// again next time.
bool character_config::save_config_xml() const {
  kesl_log_at(3, "character_config::save_config_xml %s\n", name());
  const std::string text = xml_text();
  if (stored_text_ && *stored_text_ == text) {
    // Nothing changed since the file was read or written: a server that
    // switches characters at will costs no writes.
    kesl_log_at(3, "character_config::save_config_xml %s unchanged, not written.\n", name());
    return true;
  }
  const std::string directory = config_directory_or_null() + "/char_configs";
  string_buffer message;
  const bool directory_ok = kesl_create_and_check_writeable_directory(directory.c_str(), 0700, &message) != 0;
  const std::string check = "Checking config directory: " + directory + (directory_ok ? "" : " [FAIL]");
  library_code_notify(check.c_str(), KESL_INFO, KESL_MOD_CLIENT_CONFIGDIR);
  if (!directory_ok) {
    kesl_log_at(2, "Unable to create directory for config file '%s'.\n", directory.c_str());
    return false;
  }
  const std::string path = directory + "/" + name() + ".cfg";
  // This check runs after the directory step, so a refused name can still leave the directory
  // created.
  if (!kesl_config_name_is_plain_file_name(name()) || saving_blocked_) {
    // Refused like a name the file system cannot take: nothing is created.
    kesl_log_at(1, "Unable to save config file '%s'.\n", path.c_str());
    return false;
  }
  kesl_atomic_file file(path);
  if (!file.open()) {
    kesl_log_at(1, "Unable to save config file '%s'.\n", path.c_str());
    return false;
  }
  // Both the write and the commit must succeed; either failure logs the atomic file's error text.
  if (!file.write(text.data(), text.size()) || !file.commit()) {
    kesl_log_at(1, "Unable to save config file '%s'.\n", path.c_str());
    kesl_log_at(1, "character_config::save_config_xml() - %s\n", file.error().c_str());
    return false;
  }
  stored_text_ = text;
  return true;
}

// Loads each top-level single_config element into record in turn until one has a nonempty name
// that matches name, or any nonempty name when name is null. A rejected element still leaves its
// values in record.
bool fixme_temporary_extract_function(const char* name, character_config* record) {
  kesl_log_at(2, "FIXME::FIXME_temporary_load_function() - trying load of config '%s'.\n", name ? name : "(null)");
  if (!record) return false;
  const std::string path = character_file_path(name);
  std::FILE* file = nullptr;
  // A null name still opens the file at the "(null).cfg" path.
  if (!name || kesl_config_name_is_plain_file_name(name)) file = std::fopen(path.c_str(), "rb");
  if (!file) {
    kesl_log_at(2, "FIXME::FIXME_temporary_load_function() - no config file for '%s'.\n", path.c_str());
    return false;
  }
  bool found = false;
  {
    kesl_xml_file_reader reader(file);
    std::vector<char> tag(text_buffer_size);
    while (!found && reader.read_tag(tag.data(), text_buffer_size)) {
      if (!word_equals(tag.data(), "single_config")) {
        reader.skip_data();
        continue;
      }
      record->load_config_xml(reader);
      if (!*record->name()) {
        kesl_log_at(1, "Error in FIXME::fixme_temporary_extract_function(), missing name for loaded config.  "
                       "Ignoring.\n");
      } else if (name && !record->is_named(name)) {
        kesl_log_at(1, "Error in FIXME::fixme_temporary_extract_function(), got bad name '%s' for loaded config '%s'.\n",
                    record->name(), name);
      } else {
        found = true;
      }
    }
  }
  if (found) {
    // Only a successful load becomes the baseline that save_config_xml compares against.
    record->remember_stored_state();
    kesl_log_at(3, "FIXME::fixme_temporary_extract_function() - Font size %d, '%s'.\n", record->font_size(),
                record->font() ? record->font() : "(null)");
    kesl_log_at(3, "FIXME::fixme_temporary_extract_function() - Button font size %d, '%s'.\n",
                record->button_font_size(), record->button_font() ? record->button_font() : "(null)");
  }
  std::fclose(file);
  return found;
}

// Returns none for a null or unusable name or when nothing exists at the path; lstat also counts a
// symbolic link as present. The rename replaces any earlier .unreadable copy, as rename does on
// POSIX, and left_in_place reports a failed rename with its errno text.
kesl_unreadable_file kesl_keep_unreadable_character_file(const char* name) {
  if (!name || !kesl_config_name_is_plain_file_name(name)) return kesl_unreadable_file::none;
  const std::string path = character_file_path(name);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return kesl_unreadable_file::none;
  const std::string kept = path + ".unreadable";
  if (std::rename(path.c_str(), kept.c_str()) == 0) {
    kesl_log_at(1, "Config file '%s' could not be loaded, kept as '%s'.\n", path.c_str(), kept.c_str());
    return kesl_unreadable_file::kept_aside;
  }
  kesl_log_at(1, "Config file '%s' could not be loaded nor kept aside (%s), it will not be saved over.\n",
              path.c_str(), std::strerror(errno));
  return kesl_unreadable_file::left_in_place;
}
