// Placeholder entry point until the application object lands.
#include <wx/wx.h>

class placeholder_app : public wxApp {
 public:
  bool OnInit() override {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Vellmoor", wxDefaultPosition, wxSize(984, 728));
    frame->Show();
    SetTopWindow(frame);
    return true;
  }
};
wxIMPLEMENT_APP(placeholder_app);
