// fuzz-libs: vellmoor_display
// The input line driven by any sequence of keys, typing, pastes, caret moves,
// history switches and hidden-mode changes. Oracles: the browsing index stays
// within its history; every line handed to the client is 7-bit text; a line
// submitted while input is hidden changes no recorded command; slot 0 stays
// the empty line; the history list keeps its frame.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "display/command_keys.h"
#include "display/line_editor.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// Each line handed to the client must hold only TAB, LF, CR or bytes 32 to 126, or the run traps.
// The walk and on_key hooks return the low bit of the key code or character, so the handled and
// unhandled results both occur as the input varies.
struct checking_hooks : kesl_command_line_hooks {
  int command_entered(const char* text) override {
    for (const char* p = text; *p; ++p) {
      const unsigned char c = static_cast<unsigned char>(*p);
      check(c == '\t' || c == '\n' || c == '\r' || (c >= 32 && c <= 126));
    }
    return 1;
  }
  int walk(int code, bool) override { return code % 2; }
  int on_key(const kesl_key_press& key) override { return key.character % 2; }
};

// Collects history slots 2 to last_slot, with "<absent>" for a missing slot so that it compares
// unequal to an empty one.
std::vector<std::wstring> recorded(const kesl_command_history& history) {
  std::vector<std::wstring> slots;
  for (int n = 2; n <= history.last_slot(); ++n) {
    const std::wstring* slot = history.slot(n);
    slots.push_back(slot ? *slot : L"<absent>");
  }
  return slots;
}

}  // namespace

// Each step takes an op byte and an arg byte. next() yields 0 past the end, so a record cut short
// still runs with zeros.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kesl_command_line_logic logic(5);
  kesl_plain_line_editor editor;
  checking_hooks hooks;
  const char* const names[] = {"default", "connected", "logged_in", "disconnected"};
  size_t i = 0;
  auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
  while (i < size) {
    const uint8_t op = next();
    const uint8_t arg = next();
    switch (op % 12) {
      case 0: {  // a key press
        kesl_key_press key;
        // The modulo keeps the code within the enum values up to and including modifier. raw packs
        // code and character, so code 3 with character 65 gives 3 * 256 + 65 = 833.
        key.code = static_cast<kesl_key_code>(arg % (static_cast<int>(kesl_key_code::modifier) + 1));
        key.character = next();
        key.raw = static_cast<int>(key.code) * 256 + key.character;
        // Ctrl comes from bit 6 of arg, shift from bit 7, and alt from the low bit of the
        // character.
        key.ctrl = arg & 0x40;
        key.shift = arg & 0x80;
        key.alt = key.character & 1;
        logic.key_down(key, editor, hooks);
        break;
      }
      case 1: logic.key_up(); break;
      // A zero byte would insert a NUL, so it is replaced with 0x4e00, a character outside the
      // 7-bit range.
      case 2: editor.insert(std::wstring(1, static_cast<wchar_t>(arg == 0 ? 0x4e00 : arg))); break;
      case 3: editor.set_caret(arg % 16); break;
      case 4: editor.select(arg % 8, arg / 8 % 16); break;
      case 5: {
        // The snapshot is taken before submit. A line submitted while input is hidden must leave
        // every recorded slot as it was.
        const std::vector<std::wstring> before = recorded(logic.histories().current());
        const bool hidden = logic.hidden_input();
        logic.submit(editor, hooks);
        if (hidden) check(recorded(logic.histories().current()) == before);
        break;
      }
      case 6: logic.set_history(names[arg % 4]); break;
      case 7:
        if (arg & 1) logic.set_hidden_input(editor);
        else logic.set_normal_input(editor);
        break;
      case 8: logic.set_select_last_command(arg & 1); break;
      case 9: logic.set_keypad_walking(arg & 1); break;
      case 10: {
        // The paste length is arg % 16, capped at the bytes left. Those bytes are consumed from
        // the input.
        std::string text(reinterpret_cast<const char*>(data + i), std::min<size_t>(arg % 16, size - i));
        i += text.size();
        logic.paste(editor, text);
        break;
      }
      // The wheel delta is the signed arg times 10, so arg 0xF6 reads as -10 and gives -100.
      case 11: logic.wheel(static_cast<int8_t>(arg) * 10, arg % 5, hooks); break;
    }
    const kesl_command_history& history = logic.histories().current();
    check(history.index >= 0 && history.index <= history.last_slot());
    check(history.slot(0) && history.slot(0)->empty());
  }
  const std::string list = logic.histories().list_text();
  // rfind at position 0 is a prefix test: the list must begin with this heading and end with a
  // newline.
  check(list.rfind("\nRecent Command History:", 0) == 0 && list.back() == '\n');
  return 0;
}
