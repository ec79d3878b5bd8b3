// The confirmation dialogs under a real toolkit (run under xvfb-run): built
// hidden as children of the window, shown centred without waiting, buttons
// acting through the host and hiding their dialog, the close box only hiding.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/wx.h>

#include <string>
#include <vector>

#include "app/wx/confirmation_dialogs.h"
#include "recording_confirmation_host.h"
#include "support/wx_test_environment.h"

namespace {

// Registers the toolkit environment with gtest when the program is loaded, so it is set up before
// any test here. The returned pointer is kept only so the call happens during static
// initialisation.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new wx_test_environment);

using recording_host = recording_confirmation_host;

// Returns "(none)" when the dialog has no button with that id, which is how the tables mark
// dialogs with a single action button.
std::string label_of(wxWindow* dialog, int id) {
  auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(id));
  return button ? button->GetLabel().utf8_string() : std::string("(none)");
}

// Delivers a button event straight to the button, as a click would, without needing a mouse. The
// ASSERT returns only from this helper, so a missing button fails the test but the caller goes on.
void click(wxWindow* dialog, int id) {
  wxWindow* button = dialog->FindWindow(id);
  ASSERT_NE(button, nullptr) << id;
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(button);
  button->ProcessWindowEvent(event);
}

class confirmation_dialogs_test : public ::testing::Test {
 protected:
  void SetUp() override {
    // The frame is shown at a known place and size so that centring can be checked against real
    // coordinates.
    frame = new wxFrame(nullptr, wxID_ANY, "Vellmoor", wxPoint(40, 30), wxSize(984, 728));
    frame->Show();
    // The dialogs are built on the frame and act through host, which records what each button asks
    // for.
    dialogs = new kesl_confirmation_dialogs(frame, host);
  }
  void TearDown() override {
    // The dialogs object is freed while the frame it was built on still exists. The pending events
    // are then handled so the frame's destruction finishes before the next test creates a new
    // frame.
    delete dialogs;
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
  }

  recording_host host;
  wxFrame* frame = nullptr;
  kesl_confirmation_dialogs* dialogs = nullptr;
};

}  // namespace

TEST_F(confirmation_dialogs_test, built_hidden_with_their_titles_and_buttons) {
  struct dialog_case {
    kesl_confirmation which;
    const char* title;
    const char* ok;
    const char* no;
  };
  // Two-action dialogs put their second action on wxID_NO. Every dialog has a "&Cancel" button.
  const dialog_case cases[] = {
      {kesl_confirmation::newbie_quit, "Quit Vellmoor?", "&Quit", "(none)"},
      {kesl_confirmation::save_quit, "Save and Leave Vellmoor?", "&Save and Quit", "(none)"},
      {kesl_confirmation::pgm_exit, "Logoff Warning", "&Logoff", "&Exit Program"},
      {kesl_confirmation::newbie_disconnect, "Disconnect Warning", "&Disconnect", "(none)"},
      {kesl_confirmation::disconnect, "Disconnect Warning", "&Logoff", "&Disconnect"},
  };
  for (const dialog_case& c : cases) {
    kesl_confirmation_dialog* dialog = dialogs->of(c.which);
    ASSERT_NE(dialog, nullptr);
    SCOPED_TRACE(c.title);
    EXPECT_EQ(dialog->GetParent(), frame);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(dialog->GetTitle().utf8_string(), c.title);
    EXPECT_EQ(label_of(dialog, wxID_OK), c.ok);
    EXPECT_EQ(label_of(dialog, wxID_NO), c.no);
    EXPECT_EQ(label_of(dialog, wxID_CANCEL), "&Cancel");
  }
  // The none value has no dialog behind it.
  EXPECT_EQ(dialogs->of(kesl_confirmation::none), nullptr);
}

TEST_F(confirmation_dialogs_test, shows_centred_over_the_window_without_waiting) {
  kesl_confirmation_dialog* dialog = dialogs->pgm_exit;
  dialog->show_centred();  // returns at once: nothing clicks in this test
  EXPECT_TRUE(dialog->IsShown());
  EXPECT_FALSE(dialog->IsModal());
  // The dialog sits at the frame's position plus half the size difference. For example, a 400x200
  // dialog over the 984x728 frame at (40,30) lands at (40+292, 30+264) = (332, 294).
  wxPoint expected = frame->GetPosition() + (frame->GetSize() - dialog->GetSize()) / 2;
  EXPECT_EQ(dialog->GetPosition(), expected);
  // Showing a dialog that is already open keeps it open.
  dialog->show_centred();
  EXPECT_TRUE(dialog->IsShown());
}

TEST_F(confirmation_dialogs_test, buttons_act_through_the_host_then_hide) {
  dialogs->disconnect->show_centred();
  // Log off sends the same five lines as the non-toolkit tests: an empty line, then "recall" and
  // "quit" twice, with the last one echoed.
  click(dialogs->disconnect, wxID_OK);
  EXPECT_FALSE(dialogs->disconnect->IsShown());
  EXPECT_EQ(host.calls,
            (std::vector<std::string>{"send ''", "send 'recall'", "send 'quit'", "send 'recall'", "send 'quit' echo"}));

  host.calls.clear();
  dialogs->pgm_exit->show_centred();
  click(dialogs->pgm_exit, wxID_NO);
  EXPECT_FALSE(dialogs->pgm_exit->IsShown());
  EXPECT_EQ(host.calls, (std::vector<std::string>{"shutdown"}));

  host.calls.clear();
  dialogs->newbie_disconnect->show_centred();
  click(dialogs->newbie_disconnect, wxID_CANCEL);
  EXPECT_FALSE(dialogs->newbie_disconnect->IsShown());
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(confirmation_dialogs_test, close_box_only_hides_and_the_dialog_comes_back) {
  dialogs->save_quit->show_centred();
  // Close returns false because the close is vetoed. The pending events are handled before
  // checking that the dialog was hidden and not destroyed.
  EXPECT_FALSE(dialogs->save_quit->Close()) << "the close is vetoed: the dialog is kept";
  wxTheApp->ProcessPendingEvents();
  EXPECT_FALSE(dialogs->save_quit->IsShown());
  EXPECT_TRUE(host.calls.empty());
  dialogs->save_quit->show_centred();
  EXPECT_TRUE(dialogs->save_quit->IsShown());
}

// The link drops while "Disconnect Warning" is open; Logoff then sends
// nothing and the dialog goes away.
TEST_F(confirmation_dialogs_test, logoff_after_the_link_dropped_sends_nothing) {
  dialogs->disconnect->show_centred();
  // Dropping the link after the dialog opened is what decides the outcome, not the state when it
  // was shown.
  host.link_up = false;
  click(dialogs->disconnect, wxID_OK);
  EXPECT_FALSE(dialogs->disconnect->IsShown());
  EXPECT_TRUE(host.calls.empty());
}
