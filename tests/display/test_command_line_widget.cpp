// The input line and its window under a real toolkit (run under xvfb-run):
// key events from the toolkit reach the command line logic, hidden input
// turns the text invisible and keeps it off the clipboard, pastes arrive
// cleaned, and the window places, frames and flashes its edit control.

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/wx.h>

#include <string>
#include <vector>

#include "core/tick_timer.h"
#include "display/wx/clipboard.h"
#include "display/wx/accessible_name.h"
#include "display/wx/command_line_input.h"
#include "support/wx_test_environment.h"

namespace {

class toolkit_environment : public ::testing::Environment {
 public:
  // Brings up the toolkit once for the whole run. The argument count and vector are static so that
  // what is passed to wxEntryStart, which takes the count by reference, lasts for the whole run.
  void SetUp() override {
    wxApp::SetInstance(new wxApp);
    static int argc = 1;
    static char name[] = "test_command_line";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(wxEntryStart(argc, argv));
    wxTheApp->CallOnInit();
  }
  void TearDown() override { wxEntryCleanup(); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new toolkit_environment);

// An input line whose hooks record what reached the client.
class recording_input : public kesl_command_line_input {
 public:
  recording_input(wxWindow* parent, const wxString& name, int history_size)
      : kesl_command_line_input(parent, wxID_ANY, name, history_size) {}
  // Returns 1 for every submitted line. The on-key hook records each key and returns 0, which
  // leaves the key to the native control.
  int command_entered(const char* text) override {
    entered.emplace_back(text);
    return 1;
  }
  int on_key(const kesl_key_press& key) override {
    keys.push_back(key);
    return 0;
  }
  std::vector<std::string> entered;
  std::vector<kesl_key_press> keys;
};

// This factory is passed to the input window, so the window's editor is a recording_input. SetUp's
// static_cast relies on that.
kesl_command_line_input* make_recording(wxWindow* parent, const wxString& name, int history_size) {
  return new recording_input(parent, name, history_size);
}

// The key code and modifier flags are set directly on the event, with no character or native data.
wxKeyEvent key_event(wxEventType type, int code, bool ctrl = false, bool shift = false) {
  wxKeyEvent event(type);
  event.m_keyCode = code;
  event.m_controlDown = ctrl;
  event.m_shiftDown = shift;
  return event;
}

class command_line_widget : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "input test", wxDefaultPosition, wxSize(500, 200));
    window = new kesl_input_window(frame, wxID_ANY, "main", &make_recording);
    frame->Show(true);
    window->set_rect(0, 0, 400, 48);
    // The window creates its editor through make_recording, so the cast is exact.
    input = static_cast<recording_input*>(window->editor());
  }
  void TearDown() override { frame->Destroy(); }

  // Each press sends a key-up after the key-down, so the logic never treats the next press of the
  // same key as a held repeat.
  void press(int code, bool ctrl = false, bool shift = false) {
    wxKeyEvent down = key_event(wxEVT_KEY_DOWN, code, ctrl, shift);
    input->ProcessWindowEvent(down);
    wxKeyEvent up = key_event(wxEVT_KEY_UP, code, ctrl, shift);
    input->ProcessWindowEvent(up);
  }
  std::string text() const { return input->GetValue().ToStdString(); }

  // The window is rendered into its back buffer before each read, so the pixel reflects the
  // current frame and flash state. Alpha is dropped.
  kesl_color pixel(int x, int y) {
    window->render(window->back_buffer());
    const kesl_pixel p = window->back_buffer().GetPixel(x, y);
    return {p.r, p.g, p.b};
  }

  wxFrame* frame = nullptr;
  kesl_input_window* window = nullptr;
  recording_input* input = nullptr;
};

// A screen reader finds the field by its name and knows it for an edit field.
TEST_F(command_line_widget, the_field_has_a_name_and_a_role_for_screen_readers) {
  EXPECT_EQ(kesl_accessible_name(input), kesl_command_line_input::accessible_label);
  EXPECT_EQ(kesl_accessible_role(input), "text");
}

TEST_F(command_line_widget, enter_from_the_toolkit_submits_and_up_recalls) {
  input->ChangeValue("look");
  input->SetInsertionPointEnd();
  press(WXK_RETURN);
  EXPECT_EQ(input->entered, std::vector<std::string>{"look"});
  EXPECT_EQ(text(), "");
  // Up recalls "look" and puts the caret at its end, 4. Down returns to the empty slot. The logic
  // handled all three keys itself, so the hook saw none.
  press(WXK_UP);
  EXPECT_EQ(text(), "look");
  EXPECT_EQ(input->GetInsertionPoint(), 4);
  press(WXK_DOWN);
  EXPECT_EQ(text(), "");
  EXPECT_TRUE(input->keys.empty());
}

TEST_F(command_line_widget, the_disconnected_history_offers_connect) {
  // The editor's name is the window's name with " input window" appended.
  EXPECT_EQ(input->GetName(), "main input window");
  input->set_history("disconnected");
  // The "disconnected" history already holds "connect". After clearing the input in the
  // "connected" history, up finds nothing to recall.
  press(WXK_UP);
  EXPECT_EQ(text(), "connect");
  input->set_history("connected");
  input->clear_input();
  press(WXK_UP);
  EXPECT_EQ(text(), "");
}

TEST_F(command_line_widget, toolkit_keys_are_translated) {
  const struct {
    int code;
    bool ctrl;
    bool shift;
    kesl_key_code expected;
    int character;
  } table[] = {
      {'a', false, false, kesl_key_code::character, 'A'},
      {'=', true, true, kesl_key_code::character, '='},
      {WXK_F5, false, true, kesl_key_code::function, 5},
      {WXK_F12, false, false, kesl_key_code::function, 12},
      {WXK_NUMPAD_UP, false, false, kesl_key_code::keypad_up, 0},
      {WXK_NUMPAD_BEGIN, false, false, kesl_key_code::keypad_begin, 0},
      {WXK_NUMPAD_ADD, true, false, kesl_key_code::keypad_plus, 0},
      {WXK_NUMPAD_ENTER, false, false, kesl_key_code::keypad_enter, 0},
      {WXK_PAGEUP, false, false, kesl_key_code::page_up, 0},
      {WXK_SHIFT, false, true, kesl_key_code::modifier, 0},
      {WXK_INSERT, false, false, kesl_key_code::other, 0},
  };
  for (const auto& row : table) {
    const kesl_key_press key = kesl_command_line_input::translate_key(key_event(wxEVT_KEY_DOWN, row.code, row.ctrl, row.shift));
    EXPECT_EQ(key.code, row.expected) << row.code;
    EXPECT_EQ(key.character, row.character) << row.code;
    EXPECT_EQ(key.ctrl, row.ctrl);
    EXPECT_EQ(key.shift, row.shift);
    EXPECT_EQ(key.raw, row.code);
  }
}

TEST_F(command_line_widget, keys_the_logic_leaves_reach_the_hook) {
  input->ChangeValue("ab");
  // With the caret in the middle of "ab", Escape and Ctrl-Q are not the logic's to handle, so both
  // reach the hook.
  input->SetInsertionPoint(1);
  press(WXK_ESCAPE);
  press('Q', true);
  ASSERT_EQ(input->keys.size(), 2u);
  EXPECT_EQ(input->keys[0].code, kesl_key_code::escape);
  EXPECT_TRUE(input->keys[1].ctrl);
  EXPECT_EQ(input->keys[1].character, 'Q');
}

TEST_F(command_line_widget, hidden_input_is_invisible_unrecorded_and_never_copied) {
  ASSERT_TRUE(set_clipboard_data("before"));
  input->set_hidden_input();
  // Hidden input draws the text in the background colour. A copy is refused, and the clipboard
  // keeps "before".
  EXPECT_EQ(input->GetForegroundColour(), input->GetBackgroundColour());
  input->ChangeValue("hunter2");
  input->SetSelection(0, 7);
  EXPECT_FALSE(input->copy_selection());
  std::string clipboard;
  ASSERT_TRUE(get_clipboard_data(&clipboard));
  EXPECT_EQ(clipboard, "before");

  input->SetInsertionPointEnd();
  press(WXK_RETURN);
  EXPECT_EQ(input->entered, std::vector<std::string>{"hunter2"});
  // The hidden line is still submitted but does not appear in the history listing.
  EXPECT_EQ(input->list_history().find("hunter2"), std::string::npos);

  input->set_normal_input();
  EXPECT_NE(input->GetForegroundColour(), input->GetBackgroundColour());
  input->ChangeValue("kill rat");
  input->SetSelection(5, 8);
  // In normal input the selected "rat", from 5 to 8, is copied, and the selection is dropped
  // afterwards.
  EXPECT_TRUE(input->copy_selection());
  ASSERT_TRUE(get_clipboard_data(&clipboard));
  EXPECT_EQ(clipboard, "rat");
  EXPECT_FALSE(input->has_selection());
}

TEST_F(command_line_widget, hidden_input_cannot_be_selected) {
  // A selection would land in the desktop's primary selection.
  const auto native_gets = [this](wxEvent& event) {
    event.Skip(false);
    input->ProcessWindowEvent(event);
    return event.GetSkipped();
  };
  input->ChangeValue("hunter2");
  input->SetInsertionPoint(3);
  wxKeyEvent shift_left = key_event(wxEVT_KEY_DOWN, WXK_LEFT, false, true);
  wxKeyEvent select_all = key_event(wxEVT_KEY_DOWN, 'A', true, false);
  wxMouseEvent press(wxEVT_LEFT_DOWN);
  EXPECT_TRUE(native_gets(shift_left));
  EXPECT_TRUE(native_gets(select_all));
  EXPECT_TRUE(native_gets(press));

  input->set_hidden_input();
  EXPECT_FALSE(native_gets(shift_left));
  EXPECT_FALSE(native_gets(select_all));
  EXPECT_FALSE(native_gets(press));
  wxKeyEvent plain_left = key_event(wxEVT_KEY_DOWN, WXK_LEFT);
  // Only selecting events are held back while hidden: Shift-Left, Ctrl-A and a mouse press. A
  // plain Left still reaches the native control.
  EXPECT_TRUE(native_gets(plain_left));  // moving the caret is fine
}

// The desktop's two selections, read and written as any other program would.
std::string read_selection(bool primary) {
  std::string text;
  // Each access names its selection and then switches back to the clipboard, so other code that
  // uses wxTheClipboard keeps its default target.
  wxTheClipboard->UsePrimarySelection(primary);
  if (wxTheClipboard->Open()) {
    wxTextDataObject data;
    if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data))
      text = data.GetText().utf8_string();
    wxTheClipboard->Close();
  }
  wxTheClipboard->UsePrimarySelection(false);
  return text;
}

void write_selection(bool primary, const char* text) {
  wxTheClipboard->UsePrimarySelection(primary);
  if (wxTheClipboard->Open()) {
    wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Close();
  }
  wxTheClipboard->UsePrimarySelection(false);
}

// Real key presses and clicks through the X server, so that whatever the
// toolkit binds to them runs, not only what the client intercepts.
class command_line_desktop : public command_line_widget {
 protected:
  // The frame is raised and the input focused so that the simulated keys land in the input. The
  // pointer is moved over the text so that clicks land there too.
  void SetUp() override {
    command_line_widget::SetUp();
    frame->Raise();
    input->SetFocus();
    drain_events();
    robot.MouseMove(point_in_text(0.5));
    drain_events();
  }
  wxPoint point_in_text(double fraction) const {
    const wxSize size = input->GetClientSize();
    return input->ClientToScreen(wxPoint(static_cast<int>(size.x * fraction), size.y / 3));
  }
  // Lets the X server deliver what the robot sent and the toolkit handle it.
  void settle() {
    drain_events();
    drain_events();
  }
  // Fills the line and marks both selections, so that what an action puts
  // there shows.
  void prepare(const char* text) {
    input->ChangeValue(text);
    input->SetInsertionPointEnd();
    drain_events();
    write_selection(true, "primary before");
    write_selection(false, "clipboard before");
  }

  wxUIActionSimulator robot;
};

TEST_F(command_line_desktop, hidden_input_never_reaches_the_desktops_selections) {
  // The method works: in normal input the toolkit's own select-all (Control-/)
  // hands the text to the primary selection.
  prepare("kill rat");
  robot.Char('/', wxMOD_CONTROL);
  // The event loop runs until primary holds the text. If it never does, simulated input is not
  // reaching the toolkit, and the later checks would prove nothing.
  ASSERT_TRUE(run_events_until([&] { return read_selection(true) == "kill rat"; }))
      << "the key presses do not reach the toolkit; primary holds '" << read_selection(true) << "'";

  input->set_hidden_input();
  const struct {
    const char* label;
    std::function<void()> act;
  } actions[] = {
      {"Control-/", [&] { robot.Char('/', wxMOD_CONTROL); }},
      {"Control-A", [&] { robot.Char('a', wxMOD_CONTROL); }},
      {"Shift-Home", [&] { robot.Char(WXK_HOME, wxMOD_SHIFT); }},
      {"Control-Shift-Left", [&] { robot.Char(WXK_LEFT, wxMOD_CONTROL | wxMOD_SHIFT); }},
      {"context menu Select All, then Copy",
       [&] {
         // "Select All" and "Copy" are the menu's 'a' and 'c' mnemonics; with
         // no menu open the letters are typed instead.
         for (char mnemonic : {'a', 'c'}) {
           robot.MouseClick(wxMOUSE_BTN_RIGHT);
           drain_events();
           robot.Char(mnemonic);
           drain_events();
           robot.Char(WXK_ESCAPE);
         }
       }},
      {"menu key, then Select All",
       [&] {
         robot.Char(WXK_MENU);
         drain_events();
         robot.Char('a');
         drain_events();
         robot.Char(WXK_ESCAPE);
       }},
      {"double click", [&] { robot.MouseDblClick(); }},
      {"triple click",
       [&] {
         robot.MouseDblClick();
         robot.MouseClick();
       }},
      {"drag",
       [&] {
         robot.MouseMove(point_in_text(0.0));
         robot.MouseDown();
         robot.MouseMove(point_in_text(0.5));
         robot.MouseUp();
       }},
      {"Control-C and Control-X", [&] {
         robot.Char('c', wxMOD_CONTROL);
         robot.Char('x', wxMOD_CONTROL);
       }},
  };
  for (const auto& action : actions) {
    SCOPED_TRACE(action.label);
    prepare("hunter2");
    // The drag action leaves the pointer at the start of the text, so the pointer is centred again
    // before each action.
    robot.MouseMove(point_in_text(0.5));
    action.act();
    settle();
    EXPECT_FALSE(input->has_selection());
    EXPECT_EQ(read_selection(true), "primary before");
    EXPECT_EQ(read_selection(false), "clipboard before");
    // Only the first 7 characters are compared, because an unopened menu lets the mnemonic letters
    // be typed after the text.
    EXPECT_EQ(text().substr(0, 7), "hunter2") << "the typed text stays";
  }

  // Typing, erasing with Shift held and caret moves still work.
  prepare("hunter");
  // "2x" makes "hunter2x". Shift-Backspace still erases the 'x', Home moves to the start and
  // Shift-H types 'H' there, giving "Hhunter2".
  robot.Text("2x");
  settle();
  EXPECT_EQ(text(), "hunter2x");
  robot.Char(WXK_BACK, wxMOD_SHIFT);
  robot.Char(WXK_HOME);
  robot.Char('H', wxMOD_SHIFT);
  settle();
  EXPECT_EQ(text(), "Hhunter2");
}

TEST_F(command_line_widget, the_toolkits_paste_inserts_seven_bit_text) {
  ASSERT_TRUE(set_clipboard_data("\xe2\x80\x9cna\xc3\xafve\xe2\x80\x9d"));
  input->ChangeValue("say ");
  input->SetInsertionPointEnd();
  // The toolkit's paste event goes through the input's own handler, which inserts the clipboard
  // text reduced to seven bits at the caret after "say ".
  wxClipboardTextEvent paste(wxEVT_TEXT_PASTE, input->GetId());
  paste.SetEventObject(input);
  input->ProcessWindowEvent(paste);
  EXPECT_EQ(text(), "say \"naive\"");
}

TEST_F(command_line_widget, the_window_places_frames_and_flashes_its_editor) {
  const wxRect editor = input->GetRect();
  // At 400 by 48 the editor is inset 2 pixels horizontally and 1 pixel vertically on each side:
  // 400 - 4 = 396 and 48 - 2 = 46. At 3 by 2 the same insets would give -1 and 0, so both are
  // raised to 1.
  EXPECT_EQ(editor, wxRect(2, 1, 396, 46));
  window->set_rect(0, 0, 3, 2);
  EXPECT_EQ(input->GetRect(), wxRect(2, 1, 1, 1));
  window->set_rect(0, 0, 400, 48);

  // Unflashed, the frame shows white in column 0 and in the top row, grey in column 1, and black
  // inside.
  EXPECT_EQ(pixel(0, 20), kesl_color(255, 255, 255));
  EXPECT_EQ(pixel(1, 20), kesl_color(128, 128, 128));
  EXPECT_EQ(pixel(200, 0), kesl_color(255, 255, 255));
  EXPECT_EQ(pixel(200, 20), kesl_color(0, 0, 0));

  window->start_flash();
  std::vector<int> states;
  // Each run advances the timers by one flash period. The flash alternates states 1 and 2 for 19
  // ticks, starting with 1, and then rests at 0. During the flash column 1 turns white on the
  // first tick and column 0 black on the second, and column 1 is grey again once the flash ends.
  for (int i = 0; i < 22; ++i) {
    kesl_tick_timers().run(kesl_input_window::flash_period_ms);
    states.push_back(window->flash_state());
    if (i == 0) {
      EXPECT_EQ(pixel(1, 20), kesl_color(255, 255, 255));
    }
    if (i == 1) {
      EXPECT_EQ(pixel(0, 20), kesl_color(0, 0, 0));
    }
  }
  std::vector<int> expected;
  for (int i = 0; i < 19; ++i) expected.push_back(i % 2 == 0 ? 1 : 2);
  expected.insert(expected.end(), {0, 0, 0});
  EXPECT_EQ(states, expected);
  EXPECT_EQ(pixel(1, 20), kesl_color(128, 128, 128));
}

}  // namespace
