// The list controls in real windows: their widgets, what their buttons and
// element choice send up the window chain, their labels, nesting, the
// navigation commands and the ready-made value lists. Events are injected
// with ProcessEvent (no simulated input: this test shares the display).
#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/statbox.h>
#include <wx/tooltip.h>

#include <string>
#include <vector>

#include "editors/value_array_ctrls.h"
#include "support/editor_frame_test.h"
#include "support/event_recorder.h"
#include "support/gui/gui_harness.h"

namespace {

const wxString no_caption = wxGetTranslation(wxString());

// The shared control fixture with room for the lists, shown on demand.
class list_test : public editor_frame_test {
 protected:
  // The base set-up comes first because it provides the frame that is resized here.
  void SetUp() override {
    editor_frame_test::SetUp();
    frame->SetSize(wxSize(500, 700));
  }
  // Showing a window takes effect later, when the window system answers, so this waits for it and
  // then lets pending size and paint events run. A failed wait leaves this helper and not the
  // calling test.
  void show() {
    frame->Show();
    ASSERT_TRUE(gui_test::pump_until([&] { return frame->IsShownOnScreen(); }));
    gui_test::pump(100);
  }
};

// Sends the button's event straight to its handler. As a command event it then climbs from the
// button to the list and on to the list's parents, which is the way the log sees the results. The
// button is looked up by id below the list, so a missing button is a failure and not a crash.
template <class List>
void click_button(List& list, int id) {
  wxWindow* button = list.FindWindow(id);
  ASSERT_NE(button, nullptr) << id;
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

// What a user's pick does: the toolkit selects the entry, then sends
// wxEVT_COMBOBOX from the choice.
void pick(combo& choice, int entry) {
  // In wxWidgets, setting the selection from code sends no event, so the event is built by hand
  // with the same index and text that a real pick would carry.
  choice.SetSelection(entry);
  wxCommandEvent picked(wxEVT_COMBOBOX, choice.GetId());
  picked.SetEventObject(&choice);
  picked.SetInt(entry);
  picked.SetString(choice.GetString(entry));
  choice.GetEventHandler()->ProcessEvent(picked);
}

// Sends the event of an opening list without opening a popup, which would need real input to close
// again.
void drop_down(combo& choice) {
  wxCommandEvent opened(wxEVT_COMBOBOX_DROPDOWN, choice.GetId());
  opened.SetEventObject(&choice);
  choice.GetEventHandler()->ProcessEvent(opened);
}

std::vector<wxString> entries(combo& choice) {
  std::vector<wxString> out;
  for (unsigned i = 0; i < choice.GetCount(); ++i) out.push_back(choice.GetString(i));
  return out;
}

std::vector<wxString> wx_strings(std::initializer_list<const char*> texts) {
  std::vector<wxString> out;
  // The literals with umlauts or accents are UTF-8, so they are decoded explicitly and do not
  // depend on the locale of the test run.
  for (const char* t : texts) out.push_back(wxString::FromUTF8(t));
  return out;
}

// The list's own log entries, with the list's id written as "L".
std::string events(const event_recorder& log, int list_id) {
  std::string s = log.text();
  // The bracket and the comma belong to the pattern: list 432 does not match inside "(4321,0)".
  // For list 4321 that entry becomes "(L,0)", which cannot match again, so the loop ends.
  const std::string id = "(" + std::to_string(list_id) + ",";
  for (size_t at = s.find(id); at != std::string::npos; at = s.find(id, at)) s.replace(at, id.size(), "(L,");
  return s;
}

// ---------------------------------------------------------------------------
// The widgets.

TEST_F(list_test, a_fresh_resizeable_list_has_only_new_enabled) {
  // Created with new and not deleted: in wxWidgets a parent window destroys its children.
  auto* list = new vector_array_ctrl(parent, 0, 0, 90, 110, _("Points"), no_caption, wxVERTICAL, wxEXPAND,
                                     ID_ITEM_ARRAY);
  show();
  EXPECT_EQ(list->GetId(), ID_ITEM_ARRAY);
  ASSERT_NE(list->choice, nullptr);
  EXPECT_EQ(list->choice->GetId(), ID_ARRAY_CHOICE);
  EXPECT_TRUE(list->choice->HasFlag(wxCB_READONLY));
  // The drop-down arrow must leave room for a short element name, and the
  // choice is as wide as the row of buttons below it.
  EXPECT_GE(list->choice->GetSize().GetWidth(), list->choice->GetTextExtent("000000000").x + 50);
  EXPECT_GE(list->choice->GetSize().GetWidth(),
            list->delete_button->GetRect().GetRight() - list->count_text->GetPosition().x);
  EXPECT_EQ(list->choice->GetMinSize().GetHeight(), 30);
  EXPECT_EQ(list->choice->GetCount(), 0u);
  EXPECT_EQ(list->count_text->GetValue(), "0");
  EXPECT_FALSE(list->count_text->IsEditable());
  EXPECT_TRUE(list->count_text->HasFlag(wxTE_CENTRE));
  EXPECT_GE(list->count_text->GetMinSize().GetWidth(), list->count_text->GetTextExtent("00000").x)
      << "room for the count's digits";
  EXPECT_EQ(list->select_sizer->GetStaticBox()->GetLabel(), "Select");
  EXPECT_EQ(list->select_sizer->GetStaticBox()->GetParent(), list) << "children of the list, not of the box";
  EXPECT_EQ(list->choice->GetParent(), list);

  // Local to this test. A struct of the same name further down serves the table of button clicks.
  struct button_case {
    int id;
    wxBitmapButton* button;
    const char* tip;
  };
  for (const button_case& b : {button_case{ID_ARRAY_NEW, list->new_button, "New"},
                               button_case{ID_ARRAY_COPY, list->copy_button, "Copy"},
                               button_case{ID_ARRAY_DELETE, list->delete_button, "Delete"}}) {
    SCOPED_TRACE(b.tip);
    ASSERT_NE(b.button, nullptr);
    EXPECT_EQ(b.button->GetId(), b.id);
    EXPECT_EQ(b.button->GetParent(), list);
    // Must hold before the next line reads the tip through the pointer.
    ASSERT_NE(b.button->GetToolTip(), nullptr);
    EXPECT_EQ(b.button->GetToolTip()->GetTip(), b.tip);
    EXPECT_TRUE(b.button->GetBitmapLabel().IsOk());
    EXPECT_EQ(b.button->GetBitmapLabel().GetSize(), wxSize(16, 16));
  }
  // IsThisEnabled reads the window's own switch and ignores its parents, so a disabled parent
  // cannot hide a wrong state here.
  EXPECT_TRUE(list->new_button->IsThisEnabled());
  EXPECT_FALSE(list->copy_button->IsThisEnabled());
  EXPECT_FALSE(list->delete_button->IsThisEnabled());
  EXPECT_FALSE(list->choice->IsThisEnabled());
  EXPECT_FALSE(list->count_text->IsThisEnabled());
  EXPECT_TRUE(list->item_editor->IsThisEnabled()) << "made after the controls were switched off";
  EXPECT_EQ(list->current, -1);

  list->set_value({make_vector(1, 2, 3)});
  for (wxWindow* child : list->GetChildren()) EXPECT_TRUE(child->IsThisEnabled());
  list->set_value({});
  // Once emptied, the list keeps just New enabled. The item editor is now off as well, unlike in
  // the fresh list above.
  for (wxWindow* child : list->GetChildren()) EXPECT_EQ(child->IsThisEnabled(), child == list->new_button);
  EXPECT_EQ(log->text(), "") << "loading tells nobody";
}

TEST_F(list_test, a_list_that_cannot_grow_has_no_buttons_and_nothing_enabled_when_empty) {
  // The last argument makes the list fixed in size.
  auto* list = new type_array_ctrl<vector3d, vector_ctrl>(parent, 0, 0, 60, 200, _("Vertexes"), no_caption,
                                                          wxVERTICAL, wxEXPAND, ID_LIST_ARRAY, false);
  show();
  EXPECT_FALSE(list->resizeable);
  // The three buttons are not created at all, so code that touches new_button has to expect null
  // for such a list.
  EXPECT_EQ(list->new_button, nullptr);
  EXPECT_EQ(list->FindWindow(ID_ARRAY_NEW), nullptr);
  EXPECT_EQ(list->FindWindow(ID_ARRAY_COPY), nullptr);
  EXPECT_EQ(list->FindWindow(ID_ARRAY_DELETE), nullptr);
  list->set_value({make_vector(1, 0, 0), make_vector(0, 1, 0), make_vector(0, 0, 1)});
  EXPECT_EQ(list->count_text->GetValue(), "3");
  list->set_value({});
  // Without a New button there is nothing left to use in an empty list, so every child is off.
  for (wxWindow* child : list->GetChildren()) EXPECT_FALSE(child->IsThisEnabled());
}

TEST_F(list_test, item_editor_sizes_follow_the_caption) {
  auto* plain = new vector_array_ctrl(parent, 0, 0, 90, 110, _("Points"), no_caption, wxVERTICAL, wxEXPAND, -1);
  auto* captioned = new vector_array_ctrl(parent, 0, 0, 90, 110, _("Points"), _("Point"), wxVERTICAL, wxEXPAND, -1);
  // A caption adds 20 to the height of the item editor: 20 without one, 40 with "Point".
  EXPECT_EQ(plain->item_editor->GetMinSize(), wxSize(90, 20));
  EXPECT_EQ(captioned->item_editor->GetMinSize(), wxSize(90, 40));
  EXPECT_EQ(plain->item_editor->title, "");
  EXPECT_EQ(captioned->item_editor->title, "Point");

  // The texture and comment lists as their panels build them.
  auto* textures = new string_array_ctrl(parent, 0, 0, 90, 90, "", _("texture"), wxHORIZONTAL, 0, -1);
  auto* comments =
      new multi_string_array_ctrl(parent, 0, 0, 120, 575, _("Model Comments"), no_caption, wxVERTICAL, wxEXPAND, -1);
  // Read before show(), while the sizes are still the ones given at creation. Afterwards layout
  // may stretch the editors, which is why the checks below use lower bounds.
  EXPECT_EQ(textures->item_editor->GetSize(), wxSize(90, 50));
  EXPECT_EQ(comments->item_editor->GetSize(), wxSize(200, 525));
  show();
  EXPECT_GE(textures->item_editor->GetSize().GetWidth(), 90) << "the list grew to hold it";
  EXPECT_GE(comments->item_editor->GetSize().GetHeight(), 525);
  EXPECT_GE(textures->GetSize().GetWidth(), 90);
  EXPECT_GE(textures->GetSize().GetHeight(), 90);
  // Child positions are relative to the list, so a right or bottom edge beyond the list's size
  // would mean a control that is cut off.
  for (wxWindow* child : textures->GetChildren()) {
    const wxRect r = child->GetRect();
    EXPECT_LE(r.GetRight(), textures->GetSize().GetWidth()) << child->GetClassInfo()->GetClassName();
    EXPECT_LE(r.GetBottom(), textures->GetSize().GetHeight()) << child->GetClassInfo()->GetClassName();
  }
}

// ---------------------------------------------------------------------------
// New, Copy and Delete through the buttons.

struct button_case {
  // Becomes part of the test's name, so it is limited to letters, digits and underscores.
  const char* name;
  std::vector<std::string> before;
  // Index selected before the click; -1 leaves the list as set_value made it.
  int shown;
  const char* edit;  // typed into the item editor (nullptr: nothing)
  int button;
  // The exact events in order, in the form that events() gives, with the list's id as L.
  const char* log;
  std::vector<std::string> after;
  // Index expected after the click, -1 for an emptied list.
  int current;
};

// New and Copy store the edit first and then append, and ARRAY_ITEM_ADDED carries the new index:
// three elements give 3. On an empty list Copy acts like New. Delete drops the edit, so "dropped"
// appears nowhere. Deleting index 1 of three leaves index 1, now "c", and sends no selection
// event. Deleting index 2 leaves two elements, so the selection moves to 1 and that event comes
// before ARRAY_ITEM_DELETED.
const button_case button_cases[] = {
    {"new_on_empty", {}, -1, nullptr, ID_ARRAY_NEW,
     "EDITOR_SELECTION_CHANGED(L,0) ARRAY_ITEM_ADDED(L,0)", {""}, 0},
    {"new_keeps_the_edit", {"a", "b", "c"}, 1, "typed", ID_ARRAY_NEW,
     "EDITOR_SELECTION_CHANGED(L,0) ARRAY_ITEM_ADDED(L,3)", {"a", "typed", "c", ""}, 3},
    {"copy_with_the_edit", {"a", "b", "c"}, 1, "typed", ID_ARRAY_COPY,
     "EDITOR_SELECTION_CHANGED(L,0) ARRAY_ITEM_COPIED(L,3) ARRAY_ITEM_ADDED(L,3)", {"a", "typed", "c", "typed"}, 3},
    {"copy_on_empty", {}, -1, nullptr, ID_ARRAY_COPY,
     "EDITOR_SELECTION_CHANGED(L,0) ARRAY_ITEM_ADDED(L,0)", {""}, 0},
    {"delete_middle", {"a", "b", "c"}, 1, "dropped", ID_ARRAY_DELETE, "ARRAY_ITEM_DELETED(L,0)", {"a", "c"}, 1},
    {"delete_last", {"a", "b", "c"}, 2, nullptr, ID_ARRAY_DELETE,
     "EDITOR_SELECTION_CHANGED(L,0) ARRAY_ITEM_DELETED(L,0)", {"a", "b"}, 1},
    {"delete_only", {"a"}, 0, nullptr, ID_ARRAY_DELETE, "ARRAY_ITEM_DELETED(L,0)", {}, -1},
};

// list_test is a plain fixture, so the parameter interface is added beside it; TEST_P needs both.
class list_buttons : public list_test, public ::testing::WithParamInterface<button_case> {};

TEST_P(list_buttons, change_the_list_and_tell_the_parent) {
  const button_case& c = GetParam();
  // A fixed id, so that events() can find the list's own entries in the log.
  const int id = 4321;
  auto* list = new string_array_ctrl(parent, 0, 0, 90, 90, "", _("texture"), wxHORIZONTAL, 0, id);
  show();
  list->set_value(c.before);
  // Skipped when the wanted element is already shown, so a needless second selection is not part
  // of the set-up.
  if (c.shown >= 0 && c.shown != list->current) list->set_index(c.shown);
  // Whatever the item editor shows, an edit or a leftover of an old list.
  set_widget_text(*list->item_editor->widget, c.edit ? c.edit : "leftover");
  // Cleared after the set-up, so the log holds just what the click causes.
  log->clear();
  click_button(*list, c.button);

  EXPECT_EQ(events(*log, id), c.log);
  EXPECT_EQ(list->data, c.after);
  // Read through current_or_none because `current` can still be 0 in an empty list, as the empty
  // bank in the navigation test shows.
  EXPECT_EQ(list->current_or_none(), c.current);
  EXPECT_EQ(list->count_text->GetValue(), std::to_string(c.after.size()));
  EXPECT_EQ(list->choice->GetCount(), c.after.size());
  EXPECT_EQ(list->choice->GetSelection(), c.current < 0 ? wxNOT_FOUND : c.current);
  if (c.current >= 0) {
    // The editor must show the element that is now current. For New that is an empty text, which
    // proves that neither the edit nor the leftover ran into the new element.
    EXPECT_EQ(list->item_editor->get_value(), c.after[c.current]);
  }
  for (wxWindow* child : list->GetChildren())
    EXPECT_EQ(child->IsThisEnabled(), c.current >= 0 || child == list->new_button) << child->GetClassInfo()->GetClassName();
}

INSTANTIATE_TEST_SUITE_P(table, list_buttons, ::testing::ValuesIn(button_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(list_test, delete_on_an_empty_list_does_nothing) {
  auto* list = new string_array_ctrl(parent, 0, 0, 90, 90, "", _("texture"), wxHORIZONTAL, 0, -1);
  show();
  // A user cannot click this disabled button, but an event given to its handler still arrives, so
  // the list itself has to cope with having nothing to delete.
  click_button(*list, ID_ARRAY_DELETE);
  EXPECT_EQ(log->text(), "");
  EXPECT_TRUE(list->data.empty());
}

TEST_F(list_test, new_shows_a_blank_element_whatever_was_shown) {
  auto* strings = new string_array_ctrl(parent, 0, 0, 90, 90, "", _("texture"), wxHORIZONTAL, 0, -1);
  auto* comments =
      new multi_string_array_ctrl(parent, 0, 0, 120, 300, _("Model Comments"), no_caption, wxVERTICAL, wxEXPAND, -1);
  auto* points = new vector_array_ctrl(parent, 0, 0, 90, 110, _("Points"), no_caption, wxVERTICAL, wxEXPAND, -1);
  show();
  // The lists are empty, so these texts belong to no element. They imitate what an editor may
  // still show from earlier use.
  set_widget_text(*strings->item_editor->widget, "old");
  set_widget_text(*comments->item_editor->widget, "old\nlines");
  points->item_editor->set_value(make_vector(4, 5, 6));
  click_button(*strings, ID_ARRAY_NEW);
  click_button(*comments, ID_ARRAY_NEW);
  click_button(*points, ID_ARRAY_NEW);
  EXPECT_EQ(strings->data, std::vector<std::string>{""});
  EXPECT_EQ(strings->item_editor->widget->GetValue(), "");
  EXPECT_EQ(comments->data, std::vector<std::string>{""});
  EXPECT_EQ(comments->item_editor->widget->GetValue(), "");
  ASSERT_EQ(points->data.size(), 1u);
  EXPECT_TRUE(points->data[0] == make_vector(0, 0, 0));
  // The vector editor writes its three numbers with six decimals and colons between them.
  EXPECT_EQ(points->item_editor->widget->GetValue(), "0.000000:0.000000:0.000000");
}

// ---------------------------------------------------------------------------
// The element choice.

TEST_F(list_test, a_pick_selects_the_element_and_commits_once) {
  const int id = 777;
  auto* list = new vector_array_ctrl(parent, 0, 0, 90, 110, _("Points"), no_caption, wxVERTICAL, wxEXPAND, id);
  show();
  list->set_value({make_vector(1, 0, 0), make_vector(2, 0, 0), make_vector(3, 0, 0), make_vector(4, 0, 0)});
  // Changes the editor alone; data[0] still holds (1, 0, 0) until the pick makes the list store
  // the edit.
  list->item_editor->set_value(make_vector(9, 9, 9));  // an edit of element 0
  pick(*list->choice, 2);
  // 6060 is the choice's own id, the one pick() puts into its event. The combobox event comes last
  // with entry 2: the list handles the pick and still lets the event go on to its parents.
  EXPECT_EQ(events(*log, id),
            "EDITOR_SELECTION_CHANGED(L,0) EDITOR_SELECTION_CHANGED(L,0) EDITOR_DATA_CHANGED(6060,0) "
            "EDITOR_SELECTION_CHANGED(L,0) wxEVT_COMBOBOX(6060,2)");
  EXPECT_EQ(log->count(EDITOR_DATA_CHANGED), 1);
  EXPECT_EQ(list->current, 2);
  EXPECT_EQ(list->choice->GetSelection(), 2);
  EXPECT_TRUE(list->data[0] == make_vector(9, 9, 9)) << "the edit of the element left is kept";
  EXPECT_TRUE(list->item_editor->get_value() == make_vector(3, 0, 0));
}

// Labels read from a "model" the way the texture panel reads texture names.
std::vector<std::string> model_names;
// An index without a name gives an empty text, so asking for a label is harmless while list and
// names differ in length.
std::string model_name(int i) {
  return i >= 0 && i < static_cast<int>(model_names.size()) ? model_names[i] : std::string();
}

TEST_F(list_test, labels_come_from_the_model_decoded_and_never_lag) {
  auto* list = new string_array_ctrl(parent, 0, 0, 90, 90, "", _("texture"), wxHORIZONTAL, 0, -1);
  list->label_fn = model_name;
  // The main panel's part: every list change is written into the model.
  parent->Bind(ARRAY_ITEM_DELETED, [&](wxCommandEvent& e) {
    model_names = list->get_value();
    // Skip lets the event go on to further handlers after the names have been copied.
    e.Skip();
  });
  parent->Bind(ARRAY_ITEM_ADDED, [&](wxCommandEvent& e) {
    model_names = list->get_value();
    e.Skip();
  });
  show();
  model_names = {"Schiff-\xc3\xbc", "A&B", "caf\xe9"};  // UTF-8, an ampersand, Latin-1
  list->set_value(model_names);
  // The third name is not valid UTF-8 and is therefore read as Latin-1. The ampersand stays a
  // plain character and does not mark a shortcut letter.
  EXPECT_EQ(entries(*list->choice), wx_strings({"Schiff-ü", "A&B", "café"}));

  list->set_index(0);
  click_button(*list, ID_ARRAY_DELETE);
  // The names are rewritten while the delete event runs. Labels taken from the model before that
  // moment would still show the deleted first name.
  EXPECT_EQ(entries(*list->choice), wx_strings({"A&B", "café"}));
  set_widget_text(*list->item_editor->widget, "A&B");
  click_button(*list, ID_ARRAY_COPY);
  // The copy is appended at the end, so the same label now stands at 0 and at 2.
  EXPECT_EQ(entries(*list->choice), wx_strings({"A&B", "café", "A&B"}));
}

TEST_F(list_test, opening_the_choice_shows_changed_labels_and_keeps_the_pick) {
  auto* list = new string_array_ctrl(parent, 0, 0, 90, 90, "", _("texture"), wxHORIZONTAL, 0, -1);
  list->label_fn = model_name;
  show();
  model_names = {"one", "two", "three"};
  list->set_value(model_names);
  list->set_index(1);
  // The count of fills so far. Comparing it later shows whether opening the choice rebuilt the
  // entries, which the labels alone could not tell.
  const int fills = list->entry_fills();
  drop_down(*list->choice);
  EXPECT_EQ(list->entry_fills(), fills) << "unchanged labels are not filled again";

  // The names change behind the list's back; its own data still holds the old ones. Opening the
  // choice is the moment when the labels catch up.
  model_names = {"uno", "dos", "tres"};
  log->clear();
  drop_down(*list->choice);
  EXPECT_EQ(entries(*list->choice), wx_strings({"uno", "dos", "tres"}));
  // Refilling a choice normally loses its selection, so the list has to put index 1 back.
  EXPECT_EQ(list->choice->GetSelection(), 1);
  EXPECT_EQ(log->count(COMBO_GOT_FOCUS, ID_ARRAY_CHOICE), 1);
  EXPECT_EQ(log->count(EDITOR_SELECTION_CHANGED), 0) << "a refresh is not a selection";
  pick(*list->choice, 2);
  EXPECT_EQ(list->current, 2);
}

TEST_F(list_test, a_cleared_selection_shows_no_entry) {
  auto* list = new string_array_ctrl(parent, 0, 0, 90, 90, "", _("texture"), wxHORIZONTAL, 0, -1);
  show();
  list->set_value({"a", "b"});
  // One past the end of two elements, the usual "none" value and another negative number: each of
  // them clears the selection instead of being moved to a valid index.
  for (int i : {2, -1, -5}) {
    SCOPED_TRACE(i);
    // Every pass starts from a real selection, so the clearing is tested each time and not carried
    // over from the pass before.
    list->set_index(1);
    list->set_index(i);
    EXPECT_EQ(list->current, -1);
    EXPECT_EQ(list->choice->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(list->choice->GetValue(), "");
  }
  list->set_value({});
  EXPECT_EQ(list->choice->GetCount(), 0u);
  EXPECT_EQ(list->choice->GetValue(), "");
  EXPECT_EQ(list->count_text->GetValue(), "0");
}

// ---------------------------------------------------------------------------
// Lists in lists, and the navigation commands.

using point_lists = type_array_ctrl<std::vector<vector3d>, vector_array_ctrl>;

// The arguments up to ID_LIST_ARRAY describe the outer list and `true` makes it resizeable. The
// rest goes to the inner point list, which is the outer list's item editor and gets ID_ITEM_ARRAY.
point_lists* make_point_lists(wxWindow* parent) {
  return new point_lists(parent, 0, 0, 120, 300, _("Banks"), _("Points"), wxVERTICAL, wxEXPAND, ID_LIST_ARRAY,
                         true, no_caption, wxVERTICAL, wxEXPAND, ID_ITEM_ARRAY);
}

TEST_F(list_test, an_inner_pick_reselects_the_outer_element_and_keeps_the_inner_one) {
  auto* outer = make_point_lists(parent);
  show();
  const std::vector<vector3d> first = {make_vector(1, 0, 0), make_vector(2, 0, 0), make_vector(3, 0, 0)};
  const std::vector<vector3d> second = {make_vector(7, 0, 0)};
  outer->set_value({first, second});
  // There is one inner list for all banks. It is refilled whenever the outer selection changes, so
  // this pointer stays valid while its contents change.
  vector_array_ctrl* inner = outer->item_editor;
  ASSERT_EQ(inner->data.size(), 3u);
  inner->item_editor->set_value(make_vector(1, 1, 1));  // edit the first point
  log->clear();
  // The inner list stores the edited point and reports upwards. The outer list then stores the
  // whole bank and selects its own element again, which loads the inner list anew. The inner index
  // 2 has to survive that reload.
  pick(*inner->choice, 2);
  EXPECT_EQ(outer->current, 0);
  EXPECT_EQ(inner->current, 2);
  EXPECT_EQ(inner->choice->GetSelection(), 2);
  EXPECT_TRUE(inner->item_editor->get_value() == make_vector(3, 0, 0));
  EXPECT_TRUE(outer->data[0][0] == make_vector(1, 1, 1)) << "the outer list stored the inner edit";
  EXPECT_EQ(log->count(EDITOR_SELECTION_CHANGED, ID_LIST_ARRAY), 3);
  EXPECT_EQ(log->count(EDITOR_DATA_CHANGED), 1);

  // Moving the outer selection and back shows the stored bank.
  outer->set_index(1);
  // The second bank has one point, so the inner index 2 no longer fits and becomes 0. It stays 0
  // when the longer bank returns.
  EXPECT_EQ(inner->data.size(), 1u);
  outer->set_index(0);
  EXPECT_EQ(inner->get_value().size(), 3u);
  EXPECT_TRUE(inner->get_value()[0] == make_vector(1, 1, 1));
  EXPECT_EQ(inner->current, 0) << "a shorter bank in between clamped the inner index";

  // An index path reaches a point of a bank.
  outer->select({1, 0});
  EXPECT_EQ(outer->current, 1);
  EXPECT_EQ(inner->current, 0);
  // The path is given from the outside in and has to be followed in that order: bank 1 has a
  // single point, so index 2 is valid only once bank 0 is shown.
  outer->select({0, 2});
  EXPECT_EQ(outer->current, 0);
  EXPECT_EQ(inner->current, 2);
}

TEST_F(list_test, navigation_goes_to_the_first_list_with_the_id_and_stops_there) {
  // As on a weapon panel: the bank list (6064) holds the point lists (6065),
  // and a second 6064 list comes later in the window tree.
  auto* banks = make_point_lists(parent);
  auto* later = new vector_array_ctrl(parent, 0, 0, 90, 110, "", no_caption, wxVERTICAL, wxEXPAND, ID_LIST_ARRAY);
  show();
  // Banks of two, none and one point, so that the steps also pass over an empty bank.
  banks->set_value({{make_vector(1, 0, 0), make_vector(2, 0, 0)}, {}, {make_vector(3, 0, 0)}});
  later->set_value({make_vector(5, 5, 5), make_vector(6, 6, 6)});

  // FindWindow by id returns the first match in the window tree, which is how a command meant for
  // an id reaches one list and not both.
  wxWindow* list_nav = frame->FindWindow(ID_LIST_ARRAY);
  wxWindow* item_nav = frame->FindWindow(ID_ITEM_ARRAY);
  EXPECT_EQ(list_nav, banks);
  EXPECT_EQ(item_nav, banks->item_editor);

  struct step {
    wxWindow* target;
    wxEventType type;
    int banks_current, points_current;
  };
  // Both directions wrap: Next takes the banks from 0 to 1, 2 and back to 0, and Previous from 0
  // to 2. The empty bank 1 leaves the point index at 0. In bank 0, with two points, Next goes 0,
  // 1, 0 and Previous then goes from 0 to 1.
  const step steps[] = {
      {list_nav, ARRAY_SELECT_NEXT, 1, 0},      {list_nav, ARRAY_SELECT_NEXT, 2, 0},
      {list_nav, ARRAY_SELECT_NEXT, 0, 0},      {list_nav, ARRAY_SELECT_PREVIOUS, 2, 0},
      {list_nav, ARRAY_SELECT_PREVIOUS, 1, 0},  {list_nav, ARRAY_SELECT_PREVIOUS, 0, 0},
      {item_nav, ARRAY_SELECT_NEXT, 0, 1},      {item_nav, ARRAY_SELECT_NEXT, 0, 0},
      {item_nav, ARRAY_SELECT_PREVIOUS, 0, 1},
  };
  for (const step& s : steps) {
    log->clear();
    // The event's id is not that of a list: the lists react to the event type, and the receiving
    // window decides which one moves.
    wxCommandEvent nav(s.type, 5000);
    EXPECT_TRUE(s.target->GetEventHandler()->ProcessEvent(nav));
    EXPECT_EQ(banks->current, s.banks_current);
    EXPECT_EQ(banks->item_editor->current, s.points_current);
    EXPECT_EQ(log->count(ARRAY_SELECT_NEXT) + log->count(ARRAY_SELECT_PREVIOUS), 0) << "stopped at the list";
    EXPECT_EQ(log->count(EDITOR_SELECTION_CHANGED), 1);
  }
  EXPECT_EQ(later->current, 0) << "the later list was never asked";

  // Nothing selected: nothing happens.
  banks->set_index(-1);
  log->clear();
  wxCommandEvent nav(ARRAY_SELECT_NEXT, 5000);
  list_nav->GetEventHandler()->ProcessEvent(nav);
  EXPECT_EQ(banks->current, -1);
  EXPECT_EQ(log->text(), "");
}

// ---------------------------------------------------------------------------
// Pictures.

TEST_F(list_test, screenshots) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* textures = new string_array_ctrl(parent, 0, 0, 90, 90, _("Textures"), _("texture"), wxHORIZONTAL, 0, -1);
  auto* points = new vector_array_ctrl(parent, 0, 0, 90, 110, _("Points"), no_caption, wxVERTICAL, wxEXPAND, -1);
  // Gets no value on purpose, so the picture of the whole frame also shows a list with its
  // controls switched off.
  auto* empty = new vector_array_ctrl(parent, 0, 0, 90, 110, _("Empty"), no_caption, wxVERTICAL, wxEXPAND, -1);
  column->Add(textures, 0, wxALL, 4);
  column->Add(points, 0, wxALL, 4);
  column->Add(empty, 0, wxALL, 4);
  // The parent takes over the sizer and deletes it later.
  parent->SetSizer(column);
  textures->set_value({"hull01", "glass", "engine"});
  textures->set_index(1);
  points->set_value({make_vector(1, 2, 3), make_vector(-4.5f, 0, 8)});
  // The sizer was added after the frame was built, so the positions are worked out again before
  // the window is shown and the pictures are taken.
  frame->Layout();
  show();
  // The result tells whether the picture could be saved; nothing here compares its pixels.
  EXPECT_TRUE(gui_test::save_screenshot(*textures, "string_array_ctrl"));
  EXPECT_TRUE(gui_test::save_screenshot(*points, "vector_array_ctrl"));
  EXPECT_TRUE(gui_test::save_screenshot(*frame, "array_ctrls"));
}

}  // namespace
