/*
 * Converts input-line text between wide strings and 7-bit bytes, and keeps named command histories
 * in fixed slot vectors. kesl_command_history_set owns the histories and points current_ at one.
 * history_up and history_down move that history's index and copy slots into the line editor.
 * submitted records a command and resets the index to the emptied slot 1. Slot 1 is rewritten
 * whenever browsing leaves it, so the half-typed line comes back when the player returns to it.
 */
#include "display/command_history.h"

#include <cstdio>
#include <vector>

#include "core/log.h"
#include "core/translit.h"

namespace {

constexpr int conversion_buffer_bytes = 100000;

void append_utf8(std::string& out, unsigned code_point) {
  // Surrogate halves and values above U+10FFFF become U+FFFD, so where wchar_t is 16 bits each
  // half of a surrogate pair is replaced on its own.
  if (code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) code_point = 0xFFFD;
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

}  // namespace

std::string kesl_input_text_to_ascii(const std::wstring& text) {
  std::string utf8;
  utf8.reserve(text.size());
  for (wchar_t c : text) append_utf8(utf8, static_cast<unsigned>(c));
  std::vector<char> ascii(conversion_buffer_bytes);
  const int written = kesl_utf8_to_ascii(utf8.c_str(), ascii.data(), conversion_buffer_bytes);
  // A zero or negative count from the transliteration gives an empty string.
  return std::string(ascii.data(), written > 0 ? static_cast<size_t>(written) : 0);
}

std::wstring kesl_ascii_to_wide(const std::string& text) {
  std::wstring wide;
  wide.reserve(text.size());
  // Each byte maps to the code point of the same value, so bytes 0x80 and above become
  // U+0080..U+00FF.
  for (char c : text) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
  return wide;
}

kesl_command_history::kesl_command_history(std::string name, int size)
    : name_(std::move(name)), size_(size < 1 ? 1 : size), slots_(static_cast<size_t>(size_ + 2)) {
  slots_[0] = std::wstring();
  slots_[1] = std::wstring();
}

const std::wstring* kesl_command_history::slot(int n) const {
  if (n < 0 || n > last_slot() || !slots_[static_cast<size_t>(n)]) return nullptr;
  return &*slots_[static_cast<size_t>(n)];
}

void kesl_command_history::set_slot(int n, const std::wstring& text) {
  if (n < 0 || n > last_slot()) return;
  slots_[static_cast<size_t>(n)] = text;
}

void kesl_command_history::record(const std::wstring& command) {
  // Only a repeat of the newest command is dropped; the same text lower down is stored again.
  if (slots_[2] && *slots_[2] == command) return;
  // Moving from the last slot upward overwrites the oldest command first and leaves slot 2 free.
  for (int n = last_slot(); n > 2; --n) slots_[static_cast<size_t>(n)] = std::move(slots_[static_cast<size_t>(n - 1)]);
  slots_[2] = command;
}

kesl_command_history_set::kesl_command_history_set(int size) : size_(size < 1 ? 1 : size) {
  set_history("default");
}

kesl_command_history* kesl_command_history_set::find(const std::string& name) {
  for (auto& history : histories_)
    if (history->name() == name) return history.get();
  return nullptr;
}

void kesl_command_history_set::set_history(const char* name) {
  const std::string wanted = name ? name : "default";
  kesl_command_history* history = find(wanted);
  if (!history) {
    // New histories go to the front; an existing one is found by name and keeps its slots and
    // index.
    histories_.insert(histories_.begin(), std::make_unique<kesl_command_history>(wanted, size_));
    history = histories_.front().get();
  }
  current_ = history;
}

void kesl_command_history_set::history_up(kesl_line_editor& editor) {
  if (!editor.caret_at_end()) {
    const std::wstring text = editor.text();
    const long caret = editor.caret();
    // Puts the caret on the line feed before it, the end of the previous line, or at 0 on the
    // first line. In "ab\ncd" with the caret at 4, the search from 3 finds 2.
    const size_t line_feed = caret > 0 ? text.rfind(L'\n', static_cast<size_t>(caret - 1)) : std::wstring::npos;
    editor.set_caret(line_feed == std::wstring::npos ? 0 : static_cast<long>(line_feed));
    return;
  }
  kesl_command_history& history = current();
  const int index = history.index;
  // Browsing stops at the last slot or at an absent slot above the index.
  if (index >= history.last_slot() || !history.slot(index + 1)) return;
  if (index == 1) {
    if (!history.slot(1)) {
      kesl_log_at(2, "Error in history_up(), entry 1 null?\n");
      return;
    }
    // Leaving slot 1 saves the edited line there so Down can bring it back.
    history.set_slot(1, editor.text());
  } else if (!history.slot(index)) {
    return;
  }
  history.index = index + 1;
  editor.set_text(*history.slot(history.index));
}

void kesl_command_history_set::history_down(kesl_line_editor& editor) {
  if (!editor.caret_at_end()) {
    const std::wstring text = editor.text();
    const size_t line_feed = text.find(L'\n', static_cast<size_t>(editor.caret()));
    // Moves past the next line feed at or after the caret, or to the end when there is none.
    editor.set_caret(line_feed == std::wstring::npos ? editor.length() : static_cast<long>(line_feed) + 1);
    return;
  }
  kesl_command_history& history = current();
  // At slot 0, Down only clears the line.
  if (history.index <= 0) {
    editor.set_text(std::wstring());
    return;
  }
  if (!history.slot(history.index)) return;
  if (history.index == 1) history.set_slot(1, editor.text());
  history.index -= 1;
  if (const std::wstring* shown = history.slot(history.index)) editor.set_text(*shown);
}

void kesl_command_history_set::submitted(const std::wstring& command, bool record) {
  kesl_command_history& history = current();
  if (record) history.record(command);
  history.index = 1;
  history.set_slot(1, std::wstring());
}

std::string kesl_command_history_set::list_text() const {
  std::string out = "\nRecent Command History:";
  const kesl_command_history& history = current();
  for (int n = 20; n >= 2; --n) {
    const std::wstring* entry = history.slot(n);
    if (!entry) continue;
    char number[32];
    std::snprintf(number, sizeof number, "\n%2d - ", n - 1);
    out += number;
    out += kesl_input_text_to_ascii(*entry);
  }
  out += "\n";
  return out;
}
