#pragma once
// One character's display and input preferences: two fonts, the thirty-six
// integer settings of config_keys.h and the remembered geometry of the
// character's popup windows. Stored as char_configs/<name>.cfg in the
// configuration directory (an XML file without a declaration line).
//
// This half knows no toolkit. The window side tells it what the default fonts
// are (set_default_fonts, before the first record is built) and passes the
// face name and point size of live fonts to set_font_from/set_button_font_from.

#include <list>
#include <optional>
#include <string>

#include "config/config_keys.h"

class kesl_xml_reader;

struct single_popup_window {
  static constexpr int name_max = 99;
  char name[name_max + 1] = "";
  int x = 48;
  int y = 48;
  int width = 0;
  int height = 0;

  void set_name(const char* text);
};

class character_config {
 public:
  // The face names and point sizes of the default main and button fonts, as
  // the toolkit reports them. Until set: empty face names and 9 points.
  static void set_default_fonts(const char* font, int font_size, const char* button_font, int button_font_size);

  character_config();  // default fonts, no name, default settings, no popups
  character_config(const character_config&) = delete;
  character_config& operator=(const character_config&) = delete;

  // Resets the integer settings; name, fonts and popups are kept.
  void load_defaults();
  // Fonts, sizes and settings from the source; its popup records are put in
  // front of ours (ending up in reverse order). The name is not copied.
  void copyfrom(const character_config& source);
  bool is_named(const char* name) const;  // byte for byte; absent reads ""
  void set_name(const char* name);        // null leaves the name absent
  const char* name() const { return name_ ? name_->c_str() : ""; }
  bool has_name() const { return name_.has_value(); }

  // Reads the children of one single_config element (the reader stands just
  // inside it) up to its end, then applies the range checks.
  void load_config_xml(kesl_xml_reader& reader);
  void sanity_check_system_config();
  // Writes char_configs/<name>.cfg, unless nothing changed since the record
  // was loaded from it or last saved to it. False (and logged) when the folder
  // or the file could not be written, the name is not a plain file name, or
  // saving was blocked; the old file, if any, is then left as it was.
  bool save_config_xml() const;
  // The file text this record saves as.
  std::string xml_text() const;
  // Marks the record as matching its file (after a load), so that a save
  // with nothing changed writes nothing.
  void remember_stored_state();

  // From now on this record is never written: a file of its name is there
  // that could not be read, nor moved aside.
  void block_saving() { saving_blocked_ = true; }
  bool saving_blocked() const { return saving_blocked_; }

  void set_font_from(const char* face_name, int point_size);
  void set_button_font_from(const char* face_name, int point_size);
  const char* font() const { return font_ ? font_->c_str() : nullptr; }  // null when absent
  int font_size() const { return font_size_; }
  const char* button_font() const { return button_font_ ? button_font_->c_str() : nullptr; }
  int button_font_size() const { return button_font_size_; }
  void set_font_size(int size) { font_size_ = size; }
  void set_button_font_size(int size) { button_font_size_ = size; }

  int get(kesl_config_key key) const { return values_[static_cast<int>(key)]; }
  void set(kesl_config_key key, int value) { values_[static_cast<int>(key)] = value; }
#define KESL_CONFIG_KEY_GETTER(key, value) \
  int key() const { return get(kesl_config_key::key); }
  KESL_CHARACTER_CONFIG_INT_KEYS(KESL_CONFIG_KEY_GETTER)
#undef KESL_CONFIG_KEY_GETTER

  // A copy of the first popup record of that name, or a fresh one with that
  // name and the default geometry.
  single_popup_window find_popup_window(const char* name) const;
  // Overwrites the geometry of the record of that name, or puts a copy in
  // front of the list.
  void store_popup_window(const single_popup_window& record);
  const std::list<single_popup_window>& popup_windows() const { return popups_; }

 private:
  void load_popup_window_list(kesl_xml_reader& reader);
  void load_single_popup_window(kesl_xml_reader& reader);

  std::optional<std::string> name_;
  std::optional<std::string> font_;
  int font_size_ = 9;
  std::optional<std::string> button_font_;
  int button_font_size_ = 9;
  int values_[kesl_config_int_key_count];
  std::list<single_popup_window> popups_;  // front first
  bool saving_blocked_ = false;
  // What the file holds as far as this record knows; none: not known.
  mutable std::optional<std::string> stored_text_;
};

// Finds char_configs/<name>.cfg and loads the single_config element named
// `name` into a record the caller has set to defaults. True on success. A
// null name accepts the first single_config. A name that is not a plain file
// name is treated as having no file.
bool fixme_temporary_extract_function(const char* name, character_config* record);

// What became of a character's file that failed to load.
enum class kesl_unreadable_file { none, kept_aside, left_in_place };

// Called when loading `name` failed: when its file is there all the same, it
// is renamed to "<name>.cfg.unreadable" (replacing an older such copy), so that
// the next save cannot overwrite the settings in it. `none` when there is no
// file (or the name is no plain file name); `left_in_place` when the rename
// failed, and then the file must not be written over.
kesl_unreadable_file kesl_keep_unreadable_character_file(const char* name);
