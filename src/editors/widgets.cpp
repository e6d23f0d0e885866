/*
 * Carries model strings into and out of widgets and turns focus changes and picks into editor
 * events. Setting a text has three steps: the memory takes the bytes and returns the UTF-8 to
 * show, the widget shows it, and the widget's own reading of it goes back to the memory. Getting a
 * text asks that same memory which bytes belong to what the widget now holds.
 */
#include "editors/widgets.h"

#include <wx/clntdata.h>

#include "editors/editor_events.h"

namespace {

std::string utf8_of(const wxString& s) {
  const wxScopedCharBuffer b = s.utf8_str();
  // The explicit length keeps a zero byte inside the text from cutting it short.
  return std::string(b.data(), b.length());
}

// FromUTF8 gives an empty string for invalid UTF-8, so model bytes must be decoded before they
// come here.
wxString wx_of_utf8(const std::string& utf8) { return wxString::FromUTF8(utf8.data(), utf8.size()); }

// The memory of a label lives in its client object (wxStaticText is not ours).
class label_memory : public wxClientData {
 public:
  model_text_memory memory;
};

// Creates the memory on first use, even for a read. The widget owns it and deletes it; another
// kind of client object on the label would be replaced.
label_memory& memory_of(wxStaticText& widget) {
  auto* m = dynamic_cast<label_memory*>(widget.GetClientObject());
  if (!m) {
    m = new label_memory;
    widget.SetClientObject(m);
  }
  return *m;
}

}  // namespace

wxString model_text_to_wx(const std::string& bytes) { return wx_of_utf8(decode_model_text(bytes).utf8); }

wxBEGIN_EVENT_TABLE(text_ctrl, wxTextCtrl)
  EVT_KILL_FOCUS(text_ctrl::on_kill_focus)
wxEND_EVENT_TABLE()

text_ctrl::text_ctrl(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& position,
                     const wxSize& size, long style)
    : wxTextCtrl(parent, id, value, position, size, style) {}

void text_ctrl::on_kill_focus(wxFocusEvent& event) {
  // The toolkit needs the focus event itself; skipping does not pass a focus
  // event to the parents.
  event.Skip();
  if (IsBeingDeleted()) return;
  send_editor_event(*this, EDITOR_DATA_CHANGED, GetId(), 0);
}

wxBEGIN_EVENT_TABLE(combo, wxComboBox)
  EVT_SET_FOCUS(combo::on_set_focus)
  EVT_COMBOBOX_DROPDOWN(wxID_ANY, combo::on_drop_down)
  EVT_COMBOBOX(wxID_ANY, combo::on_selected)
wxEND_EVENT_TABLE()

combo::combo(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& position, const wxSize& size,
             int n, const wxString choices[], long style)
    : wxComboBox(parent, id, value, position, size, n, choices, style) {}

void combo::on_set_focus(wxFocusEvent& event) {
  event.Skip();
  if (IsBeingDeleted()) return;
  send_editor_event(*this, COMBO_GOT_FOCUS, GetId(), 0);
}

void combo::on_drop_down(wxCommandEvent& event) {
  event.Skip();
  if (IsBeingDeleted()) return;
  send_editor_event(*this, COMBO_GOT_FOCUS, GetId(), 0);
}

void combo::on_selected(wxCommandEvent& event) {
  // Let the selection event go on to the parents once this handler returns.
  event.Skip();
  send_editor_event(*this, EDITOR_DATA_CHANGED, GetId(), 0);
}

void combo::show_as_list() { GTKApplyCssStyle("combobox { -GtkComboBox-appears-as-list: 1; }"); }

void set_widget_text(text_ctrl& widget, const std::string& bytes) {
  const std::string& shown = widget.text_memory.remember(bytes);
  widget.ChangeValue(wx_of_utf8(shown));
  // Reads the widget rather than reusing `shown`: if the toolkit stores the text differently, an
  // untouched field would otherwise look edited.
  widget.text_memory.set_read_back(utf8_of(widget.GetValue()));
}

void set_widget_text(wxStaticText& widget, const std::string& bytes) {
  model_text_memory& memory = memory_of(widget).memory;
  const std::string& shown = memory.remember(bytes);
  // SetLabelText escapes "&" and GetLabelText undoes it, so "A & B" reads back as "A & B".
  widget.SetLabelText(wx_of_utf8(shown));
  memory.set_read_back(utf8_of(widget.GetLabelText()));
}

std::string get_widget_text(text_ctrl& widget) { return widget.text_memory.bytes_for(utf8_of(widget.GetValue())); }

std::string get_widget_text(wxStaticText& widget) {
  return memory_of(widget).memory.bytes_for(utf8_of(widget.GetLabelText()));
}
