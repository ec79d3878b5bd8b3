// The keyboard focus comes back to the input line whenever a dialog of the
// main window closes, whatever the answer (run under xvfb-run). Each dialog
// takes the focus while it is open, as a window manager gives it to a new
// dialog, so the test shows where the focus goes afterwards; nothing here
// relies on the main window being reactivated, which needs a window manager.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/weakref.h>
#include <wx/wx.h>

#include <string>

#include "app/wx/file_font_dialogs.h"
#include "app/wx/kesl_mw.h"
#include "app/wx/kesl_wx.h"
#include "app/wx/mw_confirmations.h"
#include "app/wx/mw_menus.h"
#include "app/wx/mw_speech.h"
#include "app/wx/startup_sequence.h"
#include "config/config_test_env.h"
#include "display/wx/ansi_display.h"
#include "display/wx/command_line_input.h"
#include "display/wx/find_line.h"
#include "main_window_fixture.h"
#include "support/wx_test_environment.h"

namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(
    new wx_test_environment([] { return new kesl_wx; }, false, startup_register_png_decoder));

// File and font dialogs that open a real modal dialog, put the focus on its
// button and close it with the answer the test gives.
struct focus_taking_dialogs : kesl_file_font_dialogs {
  bool answer = true;
  std::string path;
  bool focus_was_inside = false;

  bool run(wxWindow* parent) {
    wxDialog dialog(parent, wxID_ANY, "answered by the test");
    auto* button = new wxButton(&dialog, wxID_OK, "OK");
    dialog.CallAfter([&] {
      button->SetFocus();
      focus_was_inside = wxWindow::FindFocus() == button;
      dialog.EndModal(answer ? wxID_OK : wxID_CANCEL);
    });
    return dialog.ShowModal() == wxID_OK;
  }
  bool choose_log_file(wxWindow* parent, std::string* chosen, bool* plain_text) override {
    *chosen = path;
    *plain_text = true;
    return run(parent);
  }
  bool choose_font(wxWindow* parent, const wxFont&, wxFont* chosen) override {
    *chosen = wxFont(wxFontInfo(11).Family(wxFONTFAMILY_TELETYPE));
    return run(parent);
  }
};

class dialog_focus_test : public config_dir_test {
 protected:
  void SetUp() override {
    config_dir_test::SetUp();
    window = open_main_window(&watched);
    window->menus()->set_dialogs(&dialogs);
    dialogs.path = path("saved_log.txt");
  }
  void TearDown() override {
    close_main_window(watched);
    TesselConfig::instance().setup_default_config(nullptr);
    TesselConfig::instance().reset_to_defaults();
    config_dir_test::TearDown();
  }

  wxWindow* input_line() const { return window->input_window()->editor(); }
  // Somewhere else than the input line, as the menu bar or a dialog leaves it.
  void focus_elsewhere(wxWindow* other) {
    other->SetFocus();
    ASSERT_EQ(wxWindow::FindFocus(), other);
  }

  focus_taking_dialogs dialogs;
  kesl_mw* window = nullptr;
  wxWeakRef<kesl_mw> watched;
};

}  // namespace

TEST_F(dialog_focus_test, the_file_and_font_dialogs_give_the_focus_back_on_ok_and_on_cancel) {
  struct dialog_case {
    int menu_item;
    const char* name;
    bool answer;
  };
  const dialog_case cases[] = {
      {3, "Save Logfile, OK", true},           {3, "Save Logfile, Cancel", false},
      {69, "Change Font, OK", true},           {69, "Change Font, Cancel", false},
      {70, "Change Button/UI Font, OK", true}, {70, "Change Button/UI Font, Cancel", false},
  };
  for (const dialog_case& c : cases) {
    SCOPED_TRACE(c.name);
    focus_elsewhere(window->main_display());
    dialogs.answer = c.answer;
    dialogs.focus_was_inside = false;
    ASSERT_TRUE(window->menus()->run(c.menu_item));
    EXPECT_TRUE(dialogs.focus_was_inside);
    EXPECT_EQ(wxWindow::FindFocus(), input_line());
  }
}

TEST_F(dialog_focus_test, every_confirmation_gives_the_focus_back_on_cancel_and_on_its_close_box) {
  const kesl_confirmation_dialogs& all = window->confirmations()->dialogs();
  const kesl_confirmation kinds[] = {kesl_confirmation::newbie_quit, kesl_confirmation::save_quit,
                                     kesl_confirmation::pgm_exit, kesl_confirmation::newbie_disconnect,
                                     kesl_confirmation::disconnect};
  for (kesl_confirmation which : kinds) {
    for (bool close_box : {false, true}) {
      SCOPED_TRACE(::testing::Message()
                   << "confirmation " << static_cast<int>(which) << (close_box ? ", close box" : ", Cancel"));
      window->confirmations()->show_confirmation(which);
      kesl_confirmation_dialog* dialog = all.of(which);
      ASSERT_TRUE(dialog->IsShown());
      wxWindow* cancel = dialog->FindWindow(wxID_CANCEL);
      ASSERT_NE(cancel, nullptr);
      focus_elsewhere(cancel);
      if (close_box) {
        dialog->Close();
      } else {
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(cancel);
        cancel->ProcessWindowEvent(click);
      }
      EXPECT_FALSE(dialog->IsShown());
      EXPECT_EQ(wxWindow::FindFocus(), input_line());
    }
  }
}

TEST_F(dialog_focus_test, the_find_line_gives_the_focus_back_when_escape_closes_it) {
  window->speech().open_find("", "");
  kesl_find_line& find = window->speech().find_line();
  ASSERT_TRUE(find.is_open());
  EXPECT_EQ(wxWindow::FindFocus(), find.field());
  wxKeyEvent escape(wxEVT_KEY_DOWN);
  escape.m_keyCode = WXK_ESCAPE;
  find.field()->ProcessWindowEvent(escape);
  EXPECT_FALSE(find.is_open());
  EXPECT_EQ(wxWindow::FindFocus(), input_line());
}
