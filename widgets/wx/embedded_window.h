#pragma once
// The base of every custom child window. A subclass draws its whole picture
// into an off-screen back buffer in render(); the base copies it to the
// window in one step when the toolkit asks for a repaint, without erasing the
// background first, so nothing flickers. The base also keeps the window's
// tooltip, and every live instance sits in a process-wide registry through
// which font and theme changes reach all windows.

#include <string>
#include <vector>

#include <wx/window.h>

#include "widgets/bitmap.h"

class wxPaintEvent;

class kesl_embedded_window : public wxWindow {
 public:
  kesl_embedded_window(wxWindow* parent, wxWindowID id, const wxString& name,
                       const wxPoint& position = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize, long style = 0);
  ~kesl_embedded_window() override;

  kesl_embedded_window(const kesl_embedded_window&) = delete;
  kesl_embedded_window& operator=(const kesl_embedded_window&) = delete;

  // The size changed (size_changed true when the back buffer was replaced)
  // or a relayout was asked for.
  virtual void resized(bool size_changed) = 0;
  // Draws the whole picture into the back buffer (client size, at least 1x1).
  virtual void render(kesl_bitmap& bitmap) = 0;

  // Notification hooks, called through the registry broadcasts; they do
  // nothing unless a subclass gives them meaning.
  virtual void interface_font_changed() {}
  virtual void color_theme_changed() {}
  virtual void text_font_changed() {}
  virtual void repaint_requested() {}

  // Geometry: width and height are clamped to at least 1; the back buffer is
  // replaced when the size differs from the current client size; then the
  // window moves or resizes and resized(buffer replaced) runs.
  virtual void set_size(int width, int height);
  virtual void set_rect(int x, int y, int width, int height);
  // resized(true).
  virtual void relayout();

  // Asks the toolkit for a repaint without erasing.
  void refresh();
  // Renders into the back buffer and copies it to the window at once, when
  // the window is shown.
  void paint_now();

  // Stores the tooltip text (null clears it); shown while tooltips are on.
  void set_tooltip(const char* text);
  const std::string& tooltip() const { return tooltip_; }

  kesl_bitmap& back_buffer() { return back_buffer_; }
  const kesl_bitmap& back_buffer() const { return back_buffer_; }
  // Whether the window has been painted at least once.
  bool painted_once() const { return painted_once_; }

  // The live windows, in order of construction, as a copy that stays valid
  // while hooks create or destroy windows.
  static std::vector<kesl_embedded_window*> registry_snapshot();

 private:
  void on_paint(wxPaintEvent& event);
  // Whether the area to repaint lies wholly under shown child windows.
  bool hidden_by_children() const;
  void paint_to(class wxDC& dc);
  // Makes the back buffer match the client size (at least 1x1); true when it
  // was replaced.
  bool match_back_buffer(int width, int height);
  void apply_tooltip();
  friend void kesl_set_tooltips_enabled(bool enabled);

  kesl_bitmap back_buffer_;
  std::string tooltip_;
  bool painted_once_ = false;
};

// The process-wide tooltip switch (button_tooltips). Switching it sets or
// removes the tooltip of every registered window.
void kesl_set_tooltips_enabled(bool enabled);
bool kesl_tooltips_enabled();

// Broadcasts: each takes a snapshot of the registry and calls the hook on
// every window still registered when its turn comes.
void kesl_broadcast_interface_font_changed();
void kesl_broadcast_color_theme_changed();
void kesl_broadcast_text_font_changed();
void kesl_broadcast_repaint_request();
