#pragma once
// The command histories of the input line. Each history is named (the input
// line switches between "disconnected", "connected" and "logged_in" as the
// session changes, and a character keeps its own one for the life of the
// process) and holds size + 2 slots:
//   slot 0      always the empty line below the newest command,
//   slot 1      the line being edited while the player browses,
//   slot 2..    sent commands, newest first.
// Slots are absent or text. Histories are never saved to disk.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/line_editor.h"

// Input text as the client sends it: UTF-8, then reduced to 7-bit text by the
// transliteration (TAB, LF, CR and printable ASCII kept, characters without an
// ASCII spelling shown as "."), at most 99,999 bytes.
std::string kesl_input_text_to_ascii(const std::wstring& text);
std::wstring kesl_ascii_to_wide(const std::string& text);

class kesl_command_history {
 public:
  kesl_command_history(std::string name, int size);

  const std::string& name() const { return name_; }
  int size() const { return size_; }
  int last_slot() const { return size_ + 1; }
  // Null when the slot is absent or out of range.
  const std::wstring* slot(int n) const;
  void set_slot(int n, const std::wstring& text);
  // Stores a sent command in slot 2, moving the others down and dropping the
  // last, unless slot 2 already holds the same text.
  void record(const std::wstring& command);

  int index = 1;

 private:
  std::string name_;
  int size_;
  std::vector<std::optional<std::wstring>> slots_;
};

class kesl_command_history_set {
 public:
  // Starts with the history "default" current.
  explicit kesl_command_history_set(int size);

  // Makes the named history current, creating it when there is none; null
  // means "default". Each history keeps its own browsing index.
  void set_history(const char* name);
  kesl_command_history& current() { return *current_; }
  const kesl_command_history& current() const { return *current_; }
  kesl_command_history* find(const std::string& name);
  int size() const { return size_; }

  // Up and Down without Ctrl. At the end of the text they browse; elsewhere
  // they move the caret one line of a multi-line text.
  void history_up(kesl_line_editor& editor);
  void history_down(kesl_line_editor& editor);
  // After a submit: records the command (when `record` is set) and starts
  // browsing afresh from slot 1, which is emptied.
  void submitted(const std::wstring& command, bool record);

  // "\nRecent Command History:", then slots 20 down to 2 that hold text as
  // "\n%2d - text" numbered from 19 down to 1, then "\n".
  std::string list_text() const;

 private:
  int size_;
  std::vector<std::unique_ptr<kesl_command_history>> histories_;  // newest first
  kesl_command_history* current_ = nullptr;
};
