#include "widgets/wx/embedded_window.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/tooltip.h>

#include <algorithm>

#include "widgets/themes.h"

namespace {

// Every live embedded window, in order of construction. Never destroyed, so
// windows torn down during process exit still find it.
std::vector<kesl_embedded_window*>& registry() {
  static auto* windows = new std::vector<kesl_embedded_window*>();
  return *windows;
}

bool registered(kesl_embedded_window* window) {
  const auto& windows = registry();
  return std::find(windows.begin(), windows.end(), window) != windows.end();
}

bool tooltips_on = true;

template <typename Hook>
void broadcast(Hook hook) {
  // A hook may create or destroy windows: walk a copy, and skip any window
  // that is gone by the time its turn comes.
  for (kesl_embedded_window* window : kesl_embedded_window::registry_snapshot())
    if (registered(window)) (window->*hook)();
}

// The back buffer as the window's picture; its alpha is ignored.
wxBitmap screen_copy(const kesl_bitmap& buffer) {
  wxImage image(buffer.GetWidth(), buffer.GetHeight(), false);
  unsigned char* rgb = image.GetData();
  const kesl_pixel* pixel = buffer.pixels();
  const size_t count = static_cast<size_t>(buffer.GetWidth()) * buffer.GetHeight();
  for (size_t i = 0; i < count; ++i, ++pixel, rgb += 3) {
    rgb[0] = pixel->r;
    rgb[1] = pixel->g;
    rgb[2] = pixel->b;
  }
  return wxBitmap(image, 24);
}

}  // namespace

kesl_embedded_window::kesl_embedded_window(wxWindow* parent, wxWindowID id, const wxString& name,
                                           const wxPoint& position, const wxSize& size, long style) {
  // Painting covers the whole client area, so the toolkit must not erase it
  // first; this has to be said before the window exists.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Create(parent, id, position, size, style, name);
  const wxSize client = GetClientSize();
  back_buffer_.Create(std::max(client.GetWidth(), 1), std::max(client.GetHeight(), 1));
  Bind(wxEVT_PAINT, &kesl_embedded_window::on_paint, this);
  registry().push_back(this);
  kesl_set_theme_change_listener(&kesl_broadcast_color_theme_changed);
}

kesl_embedded_window::~kesl_embedded_window() {
  auto& windows = registry();
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

std::vector<kesl_embedded_window*> kesl_embedded_window::registry_snapshot() { return registry(); }

bool kesl_embedded_window::match_back_buffer(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (back_buffer_.GetWidth() == width && back_buffer_.GetHeight() == height) return false;
  back_buffer_.Create(width, height);
  return true;
}

void kesl_embedded_window::set_size(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  const bool differs = GetClientSize() != wxSize(width, height);
  SetSize(width, height);
  const wxSize client = GetClientSize();
  const bool replaced = match_back_buffer(client.GetWidth(), client.GetHeight()) || differs;
  resized(replaced);
}

void kesl_embedded_window::set_rect(int x, int y, int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  const bool differs = GetClientSize() != wxSize(width, height);
  SetSize(x, y, width, height, wxSIZE_ALLOW_MINUS_ONE);
  const wxSize client = GetClientSize();
  const bool replaced = match_back_buffer(client.GetWidth(), client.GetHeight()) || differs;
  resized(replaced);
}

void kesl_embedded_window::relayout() { resized(true); }

void kesl_embedded_window::refresh() { Refresh(false); }

void kesl_embedded_window::paint_now() {
  if (!IsShown()) return;
  Refresh(false);
  Update();
}

void kesl_embedded_window::on_paint(wxPaintEvent&) {
  wxPaintDC dc(this);  // must exist for the event to count as handled
  if (!IsShown() || hidden_by_children()) return;
  paint_to(dc);
}

bool kesl_embedded_window::hidden_by_children() const {
  // The toolkit asks a parent to paint again wherever a child repaints; when
  // shown children cover all of that, nothing of this window would show.
  wxRegion uncovered(GetUpdateRegion());
  if (uncovered.IsEmpty()) return false;  // no region given: paint it all
  for (const wxWindow* child : GetChildren())
    if (child->IsShown() && !child->IsTopLevel()) uncovered.Subtract(child->GetRect());
  return uncovered.IsEmpty();
}

void kesl_embedded_window::paint_to(wxDC& dc) {
  // The toolkit may have resized the window behind our back (a parent's own
  // layout); the picture is always drawn at the current client size.
  const wxSize client = GetClientSize();
  if (match_back_buffer(client.GetWidth(), client.GetHeight())) resized(true);
  render(back_buffer_);
  dc.DrawBitmap(screen_copy(back_buffer_), 0, 0, false);
  painted_once_ = true;
}

void kesl_embedded_window::set_tooltip(const char* text) {
  tooltip_ = text ? text : "";
  apply_tooltip();
}

void kesl_embedded_window::apply_tooltip() {
  if (tooltips_on && !tooltip_.empty()) {
    wxString text = wxString::FromUTF8(tooltip_.c_str());
    if (text.empty()) text = wxString(tooltip_.c_str(), wxConvISO8859_1);  // not UTF-8
    SetToolTip(text);
  } else {
    UnsetToolTip();
  }
}

void kesl_set_tooltips_enabled(bool enabled) {
  tooltips_on = enabled;
  for (kesl_embedded_window* window : kesl_embedded_window::registry_snapshot())
    if (registered(window)) window->apply_tooltip();
}

bool kesl_tooltips_enabled() { return tooltips_on; }

void kesl_broadcast_interface_font_changed() {
  broadcast(&kesl_embedded_window::interface_font_changed);
}

void kesl_broadcast_color_theme_changed() { broadcast(&kesl_embedded_window::color_theme_changed); }

void kesl_broadcast_text_font_changed() { broadcast(&kesl_embedded_window::text_font_changed); }

void kesl_broadcast_repaint_request() { broadcast(&kesl_embedded_window::repaint_requested); }
