// The preferences and colour options dialogs, each in its real modal loop
// where it matters: a CallAfter sets the controls and presses OK or Cancel
// as the user would (an answer given to the dialog hook would skip on_ok).
#include <gtest/gtest.h>

#include <wx/listbox.h>

#include <functional>
#include <map>

#include "app/color_options_dlg.h"
#include "app/colour_button.h"
#include "app/file_chooser.h"
#include "app/preferences_dlg.h"
#include "app/core/settings.h"
#include "app/app_test_support.h"
#include "app/main_window_support.h"
#include "support/gui/gui_harness.h"
#include "support/numeric_locale_scope.h"

namespace {

// A settings file of the test's own, opened fresh for each test.
class settings_file {
 public:
  // The file is written, empty when no text is given, before open_settings is called, so a dialog
  // built afterwards starts from these values, or from its defaults where a key is absent.
  explicit settings_file(const std::string& ini = std::string()) {
    where_.user_path = dir_.file("config/hfg2.ini");
    std::filesystem::create_directories(dir_.file("config"));
    if (!ini.empty()) write_bytes(where_.user_path, std::vector<std::uint8_t>(ini.begin(), ini.end()));
    else write_bytes(where_.user_path, {});
    open_settings(where_);
  }
  // The destructor body runs before the members are destroyed, so the settings are closed while
  // dir_ and the file in it still exist.
  ~settings_file() { close_settings(); }
  std::vector<std::uint8_t> bytes() const { return read_bytes(where_.user_path); }
  std::map<std::string, std::string> keys() const { return keys_of(where_.user_path); }

 private:
  temp_dir dir_;
  settings_location where_;
};

// ProcessEvent runs the handler before it returns, so the caller can check the result on the next
// line. When the handler opens a modal box, click returns only once that box is closed.
void click(wxButton* b) {
  wxCommandEvent e(wxEVT_BUTTON, b->GetId());
  e.SetEventObject(b);
  b->GetEventHandler()->ProcessEvent(e);
}

// wxListBox sends no event when the selection is set from code, so the event a user's click would
// cause is sent by hand, with the index in SetInt.
void select_path(HFG_Preferences& d, int i) {
  d.path_list->SetSelection(i);
  wxCommandEvent e(wxEVT_LISTBOX, d.path_list->GetId());
  e.SetEventObject(d.path_list);
  e.SetInt(i);
  d.path_list->GetEventHandler()->ProcessEvent(e);
}

// Runs `dialog` modally; `steps` run one after the other from inside its
// loop, each queued after the one before.
int run_modal(wxDialog& dialog, std::vector<std::function<void()>> steps) {
  // Steps and index are shared because each CallAfter holds its own copy of the function. The copy
  // queued after the last step may still be pending when ShowModal returns; it then finds its own
  // references alive and the index at the end, and does nothing.
  auto queue = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
  auto index = std::make_shared<size_t>(0);
  auto next = std::make_shared<std::function<void()>>();
  *next = [queue, index, next] {
    if (*index >= queue->size()) return;
    (*queue)[(*index)++]();
    wxTheApp->CallAfter(*next);
  };
  // Queued before ShowModal, which blocks until the dialog closes; the modal loop then runs the
  // first step.
  wxTheApp->CallAfter(*next);
  const int result = dialog.ShowModal();
  *next = nullptr;  // breaks the cycle
  return result;
}

std::vector<std::string> entries(const HFG_Preferences& d) {
  std::vector<std::string> out;
  for (unsigned i = 0; i < d.path_list->GetCount(); ++i) out.push_back(std::string(d.path_list->GetString(i).utf8_str()));
  return out;
}

// One row of the table: an action with its argument, then the state expected after it, namely the
// list entries, the selected index (-1 for none), the text field and previous_selection.
struct path_step {
  const char* action;  // select N, type TEXT, add, delete, browse FOLDER, browse-cancel
  std::string argument;
  std::vector<std::string> list;
  int selection;
  std::string field;
  int previous;
};

TEST(PreferencesDialog, FolderRulesStepByStep) {
  ensure_event_loop();
  settings_file file("[tpaths]\nnumpaths=2\npath0=/a\npath1=/b\n");
  HFG_Preferences d(nullptr);
  std::deque<wxString> folders;
  folder_chooser old = set_folder_chooser([&](const wxString& message, const wxString& start) {
    EXPECT_EQ(message, "Select New Texture Path");
    EXPECT_EQ(start, d.path_text->GetValue());
    wxString f = folders.front();
    folders.pop_front();
    return f;
  });
  // Rows build on one another, so moving one changes what the later ones expect. Typing renames
  // the selected entry, except that an emptied field leaves "/a2" in the list. Add appends the
  // field's text even when it is a duplicate: "/b" appears twice and the new index 2 is selected,
  // while previous_selection stays 1. Delete removes that entry and clears selection and field, so
  // the second delete has nothing to remove. With no selection, typing changes only the field.
  const std::vector<path_step> steps = {
      {"select", "0", {"/a", "/b"}, 0, "/a", 0},
      {"type", "/a2", {"/a2", "/b"}, 0, "/a2", 0},
      {"type", "", {"/a2", "/b"}, 0, "", 0},
      {"type", "/x", {"/x", "/b"}, 0, "/x", 0},
      {"select", "1", {"/x", "/b"}, 1, "/b", 1},
      {"add", "", {"/x", "/b", "/b"}, 2, "/b", 1},
      {"delete", "", {"/x", "/b"}, -1, "", -1},
      {"delete", "", {"/x", "/b"}, -1, "", -1},
      {"type", "/typed", {"/x", "/b"}, -1, "/typed", -1},
      {"add", "", {"/x", "/b", "/typed"}, 2, "/typed", -1},
      {"browse", "/chosen", {"/x", "/b", "/typed", "/chosen"}, 3, "/chosen", -1},
      {"browse", "", {"/x", "/b", "/typed", "/chosen"}, 3, "/chosen", -1},
      {"select", "0", {"/x", "/b", "/typed", "/chosen"}, 0, "/x", 0},
  };
  for (const path_step& s : steps) {
    const std::string what = std::string(s.action) + " " + s.argument;
    const std::string action = s.action;
    if (action == "select") select_path(d, std::stoi(s.argument));
    // SetValue sends a text event, so the dialog reacts as it does to typing; ChangeValue would
    // skip that.
    if (action == "type") d.path_text->SetValue(wxString::FromUTF8(s.argument.c_str()));
    if (action == "add") click(d.add_button);
    if (action == "delete") click(d.delete_button);
    // An empty argument makes the chooser return an empty string, which counts as a cancelled
    // browse and leaves list, selection and field alone.
    if (action == "browse") {
      folders.push_back(wxString::FromUTF8(s.argument.c_str()));
      click(d.browse_button);
    }
    EXPECT_EQ(entries(d), s.list) << what;
    EXPECT_EQ(d.path_list->GetSelection(), s.selection) << what;
    EXPECT_EQ(std::string(d.path_text->GetValue().utf8_str()), s.field) << what;
    EXPECT_EQ(d.previous_selection, s.previous) << what;
  }
  // Every keystroke renames the selected entry.
  select_path(d, 1);
  for (const char* prefix : {"/b", "/bo", "/bol"}) {
    d.path_text->SetValue(prefix);
    EXPECT_EQ(d.path_list->GetString(1), prefix);
  }
  set_folder_chooser(old);
}

// Either answer closes the dialog with OK. Yes adds the typed folder, so numpaths goes from 1 to 2
// and path1 appears; No stores just the folder that was in the list.
TEST(PreferencesDialog, OkAsksAboutAFolderNotAdded) {
  ensure_event_loop();
  for (int answer : {wxID_YES, wxID_NO}) {
    settings_file file("[tpaths]\nnumpaths=1\npath0=/kept\n");
    HFG_Preferences d(nullptr);
    dialog_answerer boxes;
    boxes.answer(answer);
    const int result = run_modal(d, {[&] {
                                   // ChangeValue sends no text event, so the field holds a folder
                                   // that the list does not have when OK is pressed.
                                   d.path_text->ChangeValue("/typed only");
                                   click(d.ok_button);
                                 }});
    EXPECT_EQ(result, wxID_OK);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Unsaved Changes");
    EXPECT_EQ(boxes.shown[0].message, "Did You Want to Add '/typed only'?");
    const auto keys = file.keys();
    EXPECT_EQ(keys.at("/tpaths/numpaths"), answer == wxID_YES ? "2" : "1");
    EXPECT_EQ(keys.count("/tpaths/path1"), answer == wxID_YES ? 1u : 0u);
    if (answer == wxID_YES) {
      EXPECT_EQ(keys.at("/tpaths/path1"), "/typed only");
    }
    EXPECT_EQ(keys.at("/convoptions/cobscale"), "1.00");
  }
}

TEST(PreferencesDialog, ABadCobFactorKeepsTheDialogOpenAndWritesNothing) {
  ensure_event_loop();
  for (const char* bad : {"abc", "2,5", "0", "-1", "inf"}) {
    settings_file file("[convoptions]\ncobscale=20\n");
    const std::vector<std::uint8_t> before = file.bytes();
    HFG_Preferences d(nullptr);
    dialog_answerer boxes;
    // Starts false, so the check below passes only if the second step really ran after the refused
    // OK. That step also presses Cancel, without which ShowModal would not return.
    bool still_open = false;
    const int result = run_modal(d, {[&] {
                                       d.cob_scale_text->ChangeValue(bad);
                                       click(d.ok_button);
                                     },
                                     [&] {
                                       still_open = d.IsModal() && d.IsShown();
                                       click(d.cancel_button);
                                     }});
    EXPECT_EQ(result, wxID_CANCEL) << bad;
    EXPECT_TRUE(still_open) << bad;
    ASSERT_EQ(boxes.shown.size(), 1u) << bad;
    EXPECT_EQ(boxes.shown[0].caption, "HFG Preferences") << bad;
    EXPECT_EQ(boxes.shown[0].message, "The COB Scaling Factor must be a number greater than 0.") << bad;
    EXPECT_EQ(file.bytes(), before) << bad;
  }
}

TEST(PreferencesDialog, ColourButtonsFollowTheChooser) {
  ensure_event_loop();
  settings_file file;
  HFG_Preferences d(nullptr);
  EXPECT_EQ(shown_colour(*d.ambient_button), (color_rgba{25, 25, 25, 255}));
  EXPECT_EQ(shown_colour(*d.diffuse_button), (color_rgba{230, 230, 230, 255}));
  wxColour answer(200, 10, 127);
  std::vector<std::string> captions;
  // The lambda holds answer by reference, so assigning answer later changes what the next click
  // receives. It records the caption even when the choice is cancelled, hence three captions for
  // three clicks.
  colour_chooser old = set_colour_chooser([&](wxWindow*, const wxColour&, const wxString& caption) {
    captions.push_back(std::string(caption.utf8_str()));
    return answer;
  });
  click(d.diffuse_button);
  EXPECT_EQ(shown_colour(*d.diffuse_button), (color_rgba{200, 10, 127, 255}));
  // The expected text colour fits (channel + 128) % 255 of the button's own colour: 328 % 255 = 73
  // for 200, 138 for 10, and 255 % 255 = 0 for 127.
  const wxColour text = d.diffuse_button->GetForegroundColour();
  EXPECT_EQ((std::vector<int>{text.Red(), text.Green(), text.Blue()}), (std::vector<int>{73, 138, 0}));
  answer = wxColour();  // cancelled
  click(d.diffuse_button);
  click(d.ambient_button);
  EXPECT_EQ(shown_colour(*d.diffuse_button), (color_rgba{200, 10, 127, 255}));
  EXPECT_EQ(shown_colour(*d.ambient_button), (color_rgba{25, 25, 25, 255}));
  EXPECT_EQ(captions, (std::vector<std::string>{"Diffuse", "Diffuse", "Ambient"}));
  set_colour_chooser(old);
}

// wxWidgets moves the focus through the children in list order, which is creation order unless
// changed, so creating a control in another place changes the tab order. Comparing the whole list
// also catches an extra or missing child.
TEST(PreferencesDialog, ChildrenComeInTabOrderAndTheFactorShowsWithAPoint) {
  ensure_event_loop();
  settings_file file("[convoptions]\ncobscale=20\n");
  {
    // The dialog is built while this numeric locale is in force; the stored 20 must still appear
    // as "20.00" with a point. The scope ends with the block, before the next dialog.
    numeric_locale_scope german;
    HFG_Preferences in_german(nullptr);
    EXPECT_EQ(in_german.cob_scale_text->GetValue(), "20.00");
  }
  auto d = std::make_unique<HFG_Preferences>(nullptr);
  std::vector<wxWindow*> expected = {d->path_list,      d->paths_label,   d->add_button,
                                     d->delete_button,  d->browse_button, d->path_text,
                                     d->cob_label,      d->cob_scale_text, d->geometry_filter_check,
                                     d->vbo_check,      d->diffuse_button, d->ambient_button,
                                     d->color_options_button, d->export_helpers_check, d->export_properties_check,
                                     d->mirror_label,   d->mirror_x_check, d->mirror_y_check,
                                     d->mirror_z_check, d->ok_button,     d->cancel_button};
  std::vector<wxWindow*> children(d->GetChildren().begin(), d->GetChildren().end());
  EXPECT_EQ(children, expected);
  const std::vector<std::pair<wxWindow*, int>> ids = {
      {d->path_list, 6091},      {d->add_button, 6092},       {d->delete_button, 6094},
      {d->browse_button, 6096},  {d->path_text, 6097},        {d->diffuse_button, 6098},
      {d->ambient_button, 6099}, {d->color_options_button, 6100}, {d->cob_scale_text, 6101},
      {d->vbo_check, 6104},      {d->geometry_filter_check, 6105}, {d->export_helpers_check, 6106},
      {d->export_properties_check, 6107}, {d->mirror_x_check, 6108}, {d->mirror_y_check, 6109},
      {d->mirror_z_check, 6110}, {d->ok_button, wxID_OK},     {d->cancel_button, wxID_CANCEL}};
  for (const auto& [w, id] : ids) EXPECT_EQ(w->GetId(), id);
  EXPECT_EQ(d->GetTitle(), "HFG Preferences");
  d->Show();
  gui_test::pump_until([&] { return d->IsShownOnScreen(); });
  gui_test::pump(100);
  gui_test::save_screenshot(*d, "preferences_dialog");
  // Destroy leaves the deletion of a top-level window to wxWidgets, which does it later in idle
  // time. release() gives up the unique_ptr's claim so that the window is not deleted twice, and
  // the pump gives the pending deletion time to run.
  d->Destroy();
  d.release();
  gui_test::pump(20);
}

// Through the main window: Cancel changes nothing, OK reaches the view.
TEST(PreferencesDialog, MainWindowAppliesWhatOkStored) {
  ensure_event_loop();
  settings_file file("[gr_options/ambient]\nR=10\nG=20\nB=30\n");
  const std::vector<std::uint8_t> before = file.bytes();
  HFG2_MainWindow* w = make_window();
  recording_panel* panel = recording_panel::last;
  wxGL_HBXCanvas* view = panel->view();
  const float ambient_before = view->light_ambient[0];
  EXPECT_FLOAT_EQ(ambient_before, 10 / 255.0f);
  colour_chooser old = set_colour_chooser([](wxWindow*, const wxColour&, const wxString&) { return wxColour(255, 0, 0); });
  folder_chooser old_folders = set_folder_chooser([](const wxString&, const wxString&) { return wxString("/new/folder"); });

  auto find_dialog = [] {
    for (wxWindow* t : wxTopLevelWindows)
      if (auto* d = dynamic_cast<HFG_Preferences*>(t)) return d;
    return static_cast<HFG_Preferences*>(nullptr);
  };
  auto drive = [&](bool ok) {
    // ok is captured by value because the parameter is gone by the time the call runs. The call
    // has to be queued before command(), which does not return until the modal dialog closes.
    wxTheApp->CallAfter([&, ok] {
      HFG_Preferences* d = find_dialog();
      ASSERT_NE(d, nullptr);
      click(d->browse_button);
      click(d->ambient_button);
      click(ok ? d->ok_button : d->cancel_button);
    });
  };
  panel->calls.clear();
  drive(false);
  command(*w, wxID_PREFERENCES);
  EXPECT_EQ(file.bytes(), before);
  EXPECT_FLOAT_EQ(view->light_ambient[0], ambient_before);
  // The panel gets the same two calls after Cancel as after OK; the difference shows only in the
  // settings file and the light.
  EXPECT_EQ(panel->calls, (std::vector<std::string>{"write_back", "open_file "}));

  panel->calls.clear();
  drive(true);
  command(*w, wxID_PREFERENCES);
  EXPECT_FLOAT_EQ(view->light_ambient[0], 1.0f);
  EXPECT_FLOAT_EQ(view->light_ambient[1], 0.0f);
  EXPECT_EQ(file.keys().at("/tpaths/path0"), "/new/folder");
  EXPECT_EQ(panel->calls, (std::vector<std::string>{"write_back", "open_file "}));
  set_colour_chooser(old);
  set_folder_chooser(old_folders);
  close_window(w);
}

TEST(ColorOptionsDialog, ShowsTheStoredSetsAndOkWritesAllOfThem) {
  ensure_event_loop();
  // 300 does not fit in a byte and is read as its low eight bits, 300 - 256 = 44. G and B are
  // absent, so they take the defaults 64 and 92.
  settings_file file("[gr_options/editor_colors/FUEL/unselected]\nR=300\n");
  load_editor_colors();
  // The live set differs from what is stored: the dialog shows the file.
  editor_colors[COLOR_FUEL].unselected.r = 7;
  {
    color_options_dlg d(nullptr, false);
    EXPECT_EQ(d.GetId(), 6111);
    EXPECT_EQ(d.GetTitle(), "Color Options");
    for (int i = 0; i < color_set_count; ++i) {
      EXPECT_EQ(d.sets[i]->title, color_set_label(i)) << i;
      EXPECT_EQ(d.sets[i]->key_prefix, color_set_keys[i]) << i;
      EXPECT_EQ(d.sets[i]->item_button->GetLabel(), color_button_label(i, 2)) << i;
      // The three button ids repeat in every set, so an id alone does not tell which set a button
      // belongs to; use the pointers in sets.
      EXPECT_EQ(d.sets[i]->unselected_button->GetId(), 6112);
      EXPECT_EQ(d.sets[i]->list_button->GetId(), 6113);
      EXPECT_EQ(d.sets[i]->item_button->GetId(), 6114);
    }
    EXPECT_EQ(d.sets[COLOR_FUEL]->get_value().unselected, (color_rgba{44, 64, 92, 255}));
    EXPECT_EQ(d.sets[COLOR_OVERLAY]->get_value().selected_list, (color_rgba{255, 200, 200, 255}));
    d.Show();
    gui_test::pump_until([&] { return d.IsShownOnScreen(); });
    gui_test::pump(100);
    gui_test::save_screenshot(d, "color_options_dialog");
    // A cancelled chooser keeps the colour; nothing is sent or stored.
    colour_chooser old = set_colour_chooser([](wxWindow*, const wxColour&, const wxString&) { return wxColour(); });
    click(d.sets[0]->list_button);
    EXPECT_EQ(d.sets[0]->get_value().selected_list, (color_rgba{128, 64, 64, 255}));
    set_colour_chooser(old);
    d.Hide();
  }
  const std::vector<std::uint8_t> before = file.bytes();
  {
    color_options_dlg d(nullptr, false);
    EXPECT_EQ(run_modal(d, {[&] { click(d.cancel_button); }}), wxID_CANCEL);
  }
  EXPECT_EQ(file.bytes(), before);
  EXPECT_EQ(editor_colors[COLOR_FUEL].unselected.r, 7);
  {
    color_options_dlg d(nullptr, false);
    EXPECT_EQ(run_modal(d, {[&] { click(d.ok_button); }}), wxID_OK);
  }
  const auto keys = file.keys();
  int colour_keys = 0;
  // rfind with position 0 matches only at the start of the key, and each match adds 1. The 99 fits
  // eleven sets of three colours with R, G and B each, although only one key was stored before.
  for (const auto& [key, value] : keys) colour_keys += key.rfind("/gr_options/editor_colors/", 0) == 0;
  EXPECT_EQ(colour_keys, 99);
  EXPECT_EQ(keys.at("/gr_options/editor_colors/FUEL/unselected/R"), "44");
  EXPECT_EQ(keys.at("/gr_options/editor_colors/OVERLAY/selected/item/G"), "64");
  EXPECT_EQ(editor_colors[COLOR_FUEL].unselected.r, 44);  // the live sets follow
}

}  // namespace
