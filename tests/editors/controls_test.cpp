// Field controls under a display (events injected, no simulated input):
// sizes, texts shown and read back, and exactly which events each control
// sends, through an intermediate panel to the recording parent.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <clocale>
#include <functional>
#include <memory>
#include <string>

#include "editors/editor.h"
#include "editors/editor_events.h"
#include "editors/primitive_ctrl.h"
#include "editors/suggest_ctrl.h"
#include "editors/widgets.h"
#include "support/editor_frame_test.h"
#include "support/event_recorder.h"
#include "support/gui/gui_harness.h"
#include "support/numeric_locale_scope.h"

namespace {

// The shared fixture, with the control under test one panel below the
// recording parent, and focus events injected.
class ControlsTest : public editor_frame_test {
 protected:
  // Runs after the base fixture, because the panel needs the `parent` created there. Events from a
  // control have to climb through this panel to reach the recording parent, so a control that
  // notified just its direct parent would leave the log empty.
  void SetUp() override {
    editor_frame_test::SetUp();
    middle = new wxPanel(parent);
  }

  // Shows `window` alone in the frame and saves a picture of it.
  void screenshot(wxWindow& window, const std::string& name) {
    // The sizer that stretches `middle` over the parent is installed once. The screenshots test
    // calls this function repeatedly on the same parent, and adding `middle` to a second sizer
    // would be an error.
    if (!parent->GetSizer()) {
      auto* s = new wxBoxSizer(wxVERTICAL);
      s->Add(middle, 1, wxEXPAND);
      parent->SetSizer(s);
    }
    // A new sizer per call: SetSizer deletes the one from the previous call, so the frame lays out
    // just the current control.
    auto* inner = new wxBoxSizer(wxVERTICAL);
    inner->Add(&window, 0, wxALL, 8);
    middle->SetSizer(inner);
    // The 16 is the 8 pixel border on both sides, and 160 by 60 is the floor. A 220x40 control
    // gives 236x60, because 40 + 16 = 56 is below the floor.
    frame->SetClientSize(wxSize(std::max(window.GetMinSize().x + 16, 160), std::max(window.GetMinSize().y + 16, 60)));
    frame->Show();
    frame->Layout();
    // A failed ASSERT leaves this function but not the calling test, so a control that never
    // appears costs its own picture and the loop in the caller goes on.
    ASSERT_TRUE(gui_test::pump_until([&] { return window.IsShownOnScreen(); }));
    gui_test::pump(150);
    EXPECT_TRUE(gui_test::save_screenshot(*frame, name));
  }

  // Hands the event straight to the window's handler, without moving the real focus. ProcessEvent
  // is synchronous, so whatever the control sends in response is already in the log when this
  // returns. Focus events do not propagate to parents, so the window given here must be the one
  // that handles them.
  static void kill_focus(wxWindow& w) {
    wxFocusEvent e(wxEVT_KILL_FOCUS, w.GetId());
    e.SetEventObject(&w);
    w.GetEventHandler()->ProcessEvent(e);
  }
  static void set_focus(wxWindow& w) {
    wxFocusEvent e(wxEVT_SET_FOCUS, w.GetId());
    e.SetEventObject(&w);
    w.GetEventHandler()->ProcessEvent(e);
  }

  wxPanel* middle = nullptr;
};

// The smallest concrete editor: it stores nothing and reads as 0, so the tests using it exercise
// the base class alone.
class int_editor : public editor<int> {
 public:
  using editor<int>::editor;
  int get_value() override { return 0; }
  void set_value(const int&) override {}
};

TEST_F(ControlsTest, editor_minimum_size_and_frame) {
  // A non-empty title yields a static box sizer and an empty one a plain box sizer. The third and
  // fourth numbers become the minimum size.
  auto* framed = new int_editor(middle, 3, 4, 123, 45, wxHORIZONTAL, "Title");
  EXPECT_EQ(framed->GetMinSize(), wxSize(123, 45));
  EXPECT_NE(dynamic_cast<wxStaticBoxSizer*>(framed->sizer), nullptr);
  EXPECT_EQ(framed->title, "Title");
  auto* plain = new int_editor(middle, 0, 0, 50, 20, wxVERTICAL, "");
  // This check has to come before the cast below: wxStaticBoxSizer derives from wxBoxSizer, so the
  // static_cast alone would accept a framed editor too.
  EXPECT_EQ(dynamic_cast<wxStaticBoxSizer*>(plain->sizer), nullptr);
  EXPECT_EQ(static_cast<wxBoxSizer*>(plain->sizer)->GetOrientation(), wxVERTICAL);
  plain->select({1, 2});  // the default does nothing
  EXPECT_TRUE(log->entries.empty());
}

TEST_F(ControlsTest, fit_min_size_to_children) {
  auto* one = new wxPanel(middle, wxID_ANY, wxPoint(0, 0), wxSize(300, 200));
  new wxWindow(one, wxID_ANY, wxPoint(5, 5), wxSize(100, 20));
  // The result follows the child's far edges, not the panel's own 300x200. A child at 5 with width
  // 100 covers pixels 5 to 104, giving width 104. Its last row is 5 + 20 - 1 = 24, and 6 more
  // gives height 30.
  fit_min_size_to_children(*one);
  EXPECT_EQ(one->GetMinSize(), wxSize(104, 30));
  new wxWindow(one, wxID_ANY, wxPoint(50, 40), wxSize(10, 10));
  // The maximum is taken per axis. The new child ends at x 59, so the width stays 104, while its
  // last row 49 plus 6 raises the height to 55.
  fit_min_size_to_children(*one);
  EXPECT_EQ(one->GetMinSize(), wxSize(104, 55));
  auto* none = new wxPanel(middle);
  // Without children both edges count as 0, which leaves just the 6 pixels of bottom margin.
  fit_min_size_to_children(*none);
  EXPECT_EQ(none->GetMinSize(), wxSize(0, 6));
}

// One row per final class: how to build it, its zero text, a value to set and
// the text that shows it.
struct control_case {
  const char* name;
  // Creates the control as a child of the given window, which then owns it.
  std::function<wxWindow*(wxWindow*)> make;
  std::function<std::string(wxWindow*)> text;  // the first widget's text as bytes
  std::function<void(wxWindow*)> set;          // a set_value
  // The text expected straight after construction, before a value is set. For the matrix it is the
  // first row of the identity, not zeros.
  const char* zero;
  const char* after_set;
  // True when the inner widget must commit on its own focus loss. The panel is expected to commit
  // for display-only controls as well.
  bool editable;
};

// Fits the classes that share the six-argument constructor and the 220x40 size. The matrix needs a
// larger size and the suggest controls take a list and a flag, so those rows build with their own
// lambdas.
template <class C>
wxWindow* build(wxWindow* p) {
  return new C(p, 0, 0, 220, 40, "field");
}
// The cast is unchecked, so a row must name the same class here as in its `make` and `set`
// functions; a mismatch would be undefined behaviour.
template <class C>
std::string widget_text(wxWindow* w) {
  return get_widget_text(*static_cast<C*>(w)->widget);
}
using string_suggest = suggest_ctrl<std::string, string_ctrl>;
using multi_suggest = suggest_ctrl<std::string, multi_string_ctrl>;

const control_case control_cases[] = {
    {"vector_ctrl", build<vector_ctrl>, widget_text<vector_ctrl>,
     [](wxWindow* w) { static_cast<vector_ctrl*>(w)->set_value({1, 2.5f, -3}); }, "0.000000:0.000000:0.000000",
     "1.000000:2.500000:-3.000000", true},
    {"vector_disp", build<vector_disp>, widget_text<vector_disp>,
     [](wxWindow* w) { static_cast<vector_disp*>(w)->set_value({1, 2.5f, -3}); }, "0.000000:0.000000:0.000000",
     "1.000000:2.500000:-3.000000", false},
    {"normal_ctrl", build<normal_ctrl>, widget_text<normal_ctrl>,
     [](wxWindow* w) { static_cast<normal_ctrl*>(w)->set_value({0, 0, 1}); }, "0.000000:0.000000:0.000000",
     "0.000000:0.000000:1.000000", true},
    {"float_ctrl", build<float_ctrl>, widget_text<float_ctrl>,
     [](wxWindow* w) { static_cast<float_ctrl*>(w)->set_value(0.0000004f); }, "0.000000", "0.000000", true},
    {"float_disp", build<float_disp>, widget_text<float_disp>,
     [](wxWindow* w) { static_cast<float_disp*>(w)->set_value(1.23456789f); }, "0.000000", "1.234568", false},
    {"int_ctrl", build<int_ctrl>, widget_text<int_ctrl>,
     [](wxWindow* w) { static_cast<int_ctrl*>(w)->set_value(-42); }, "0", "-42", true},
    {"string_ctrl", build<string_ctrl>, widget_text<string_ctrl>,
     [](wxWindow* w) { static_cast<string_ctrl*>(w)->set_value("A&B"); }, "", "A&B", true},
    {"string_disp", build<string_disp>, widget_text<string_disp>,
     [](wxWindow* w) { static_cast<string_disp*>(w)->set_value("A&B"); }, "", "A&B", false},
    {"multi_string_ctrl", build<multi_string_ctrl>, widget_text<multi_string_ctrl>,
     [](wxWindow* w) { static_cast<multi_string_ctrl*>(w)->set_value("a\r\nb"); }, "", "a\r\nb", true},
    {"matrix_ctrl", [](wxWindow* p) -> wxWindow* { return new matrix_ctrl(p, 0, 0, 260, 80, "matrix"); },
     widget_text<matrix_ctrl>,
     [](wxWindow* w) {
       // The identity with its first element changed to 2. The text function reads the first row's
       // widget, so the change has to be in that row to be seen.
       static_cast<matrix_ctrl*>(w)->set_value(tolvar::matrix(2, 0, 0, 0, 1, 0, 0, 0, 1));
     },
     "1.000000e+00:0.000000e+00:0.000000e+00", "2.000000e+00:0.000000e+00:0.000000e+00", true},
    {"suggest_ctrl<string_ctrl>",
     [](wxWindow* p) -> wxWindow* { return new string_suggest(p, 0, 0, 220, 40, "suggest", {"A", "", "B"}, 0); },
     widget_text<string_suggest>, [](wxWindow* w) { static_cast<string_suggest*>(w)->set_value("x"); }, "", "x",
     true},
    {"suggest_ctrl<multi_string_ctrl>",
     [](wxWindow* p) -> wxWindow* { return new multi_suggest(p, 0, 0, 220, 60, "suggest", {"A\n"}, 1); },
     widget_text<multi_suggest>, [](wxWindow* w) { static_cast<multi_suggest*>(w)->set_value("x\n"); }, "", "x\n",
     true},
};

// The first text_ctrl or wxStaticText among the control's children.
wxWindow* first_widget(wxWindow* control) {
  // Looks at direct children in creation order. The static box of a titled editor is neither of
  // the two types and is passed over.
  for (wxWindow* c : control->GetChildren())
    if (dynamic_cast<text_ctrl*>(c) || dynamic_cast<wxStaticText*>(c)) return c;
  return nullptr;
}

// Setting a value must stay silent and losing focus must commit exactly once. The log is cleared
// between the steps, so each comparison covers a single action.
TEST_F(ControlsTest, every_control_shows_sets_and_commits) {
  for (const control_case& c : control_cases) {
    SCOPED_TRACE(c.name);
    log->clear();
    wxWindow* control = c.make(middle);
    EXPECT_EQ(c.text(control), c.zero);
    c.set(control);
    EXPECT_EQ(c.text(control), c.after_set);
    EXPECT_TRUE(log->entries.empty()) << "set_value sent " << log->text();

    wxWindow* widget = first_widget(control);
    ASSERT_NE(widget, nullptr);
    if (c.editable) {
      kill_focus(*widget);
      // The log writes an event as its name followed by the id and the integer value. The id here
      // is that of the inner widget, which is how a receiver can tell it from the panel's own
      // commit.
      EXPECT_EQ(log->text(), "EDITOR_DATA_CHANGED(" + std::to_string(widget->GetId()) + ",0)");
      log->clear();
    }
    // The panel's own focus loss commits with the panel's id.
    kill_focus(*control);
    EXPECT_EQ(log->text(), "EDITOR_DATA_CHANGED(" + std::to_string(control->GetId()) + ",0)");
    log->clear();
    // Child windows are deleted at once, so the next row starts without this control under
    // `middle`.
    control->Destroy();
  }
}

TEST_F(ControlsTest, no_commit_while_the_parent_is_destroyed) {
  for (const control_case& c : control_cases) {
    SCOPED_TRACE(c.name);
    log->clear();
    auto* holder = new wxPanel(middle);
    wxWindow* control = c.make(holder);
    wxWindow* widget = first_widget(control);
    int during = 0;
    // The destroy event reaches the holder while its children still exist, so `widget` and
    // `control` are valid inside the handler. Losing focus at that moment must not send a commit
    // to a parent that is going away.
    holder->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
      // Destroy events propagate upwards, so those of the children arrive here too. Without this
      // test the handler would run again for them and touch windows already being destroyed.
      if (e.GetEventObject() == holder) {
        ++during;
        kill_focus(*widget);
        kill_focus(*control);
      }
      e.Skip();
    });
    holder->Destroy();
    // Proves that the focus losses were really injected; otherwise the empty log below would pass
    // without testing anything.
    EXPECT_EQ(during, 1);
    EXPECT_TRUE(log->entries.empty()) << log->text();
  }
}

TEST_F(ControlsTest, values_read_back_as_shown) {
  auto* v = new vector_ctrl(middle, 0, 0, 200, 40, "v");
  struct typed {
    const char* text;
    vector3d value;
  };
  // A missing component reads as 0 and blanks around the colon are ignored. A comma does not
  // separate: "1,2,3" stops after the 1 and yields 1, 0, 0. Text without a number yields zeros.
  const typed typed_vectors[] = {{"1:2:3", {1, 2, 3}}, {":5:6", {0, 5, 6}}, {"1 : 2 : 3", {1, 2, 3}},
                                 {"1,2,3", {1, 0, 0}}, {"abc", {0, 0, 0}}, {"", {0, 0, 0}}};
  for (const typed& t : typed_vectors) {
    // ChangeValue sends no text event, unlike SetValue, so the log stays empty for the check at
    // the end of the test.
    v->widget->ChangeValue(t.text);
    const vector3d got = v->get_value();
    EXPECT_TRUE(got.x == t.value.x && got.y == t.value.y && got.z == t.value.z) << t.text;
  }
  auto* f = new float_ctrl(middle, 0, 0, 200, 40, "f");
  f->widget->ChangeValue("2.5e3");
  EXPECT_EQ(f->get_value(), 2500.0f);
  f->widget->ChangeValue("12abc");
  EXPECT_EQ(f->get_value(), 12.0f);
  // The value read back is the one shown, not the one set: 0.0000004 is displayed as 0.000000 and
  // so returns as 0. Digits beyond the sixth decimal are lost in the same way.
  f->set_value(0.0000004f);
  EXPECT_EQ(f->get_value(), 0.0f);
  auto* i = new int_ctrl(middle, 0, 0, 200, 40, "i");
  // Parsing stops at the first character that is not part of a decimal integer: "7.9" is cut to 7,
  // not rounded to 8, and "0x10" ends at the x and gives 0.
  i->widget->ChangeValue("7.9");
  EXPECT_EQ(i->get_value(), 7);
  i->widget->ChangeValue("0x10");
  EXPECT_EQ(i->get_value(), 0);
  auto* d = new float_disp(middle, 0, 0, 200, 40, "d");
  d->set_value(1.23456789f);
  EXPECT_EQ(d->get_value(), 1.234568f);
  EXPECT_TRUE(log->entries.empty()) << log->text();
}

// The toolkit leaves the C library's numbers alone, whatever the user's
// environment (also run with LC_ALL=de_DE.UTF-8 as editors_test_de_locale).
TEST_F(ControlsTest, the_toolkit_keeps_the_decimal_point) {
  EXPECT_STREQ(std::localeconv()->decimal_point, ".");
  auto* f = new float_ctrl(middle, 0, 0, 200, 40, "f");
  f->set_value(1.5f);
  EXPECT_EQ(get_widget_text(*f->widget), "1.500000");
}

TEST_F(ControlsTest, numbers_keep_the_point_under_a_comma_locale) {
  // Must be in place before the controls format or parse, since this test is about number text
  // handled while the C library uses a decimal comma.
  numeric_locale_scope german;
  // Skips instead of failing where the locale is missing, because the checks would then run under
  // the point and show nothing.
  if (!german.active()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  auto* v = new vector_ctrl(middle, 0, 0, 200, 40, "v");
  v->set_value({1, 2.5f, -3});
  EXPECT_EQ(get_widget_text(*v->widget), "1.000000:2.500000:-3.000000");
  const vector3d got = v->get_value();
  EXPECT_EQ(got.y, 2.5f);
  auto* f = new float_ctrl(middle, 0, 0, 200, 40, "f");
  // Even here the comma ends the number, so "1,5" reads as 1 and "1.5" as 1.5. Reading by the
  // locale would give the opposite results.
  f->widget->ChangeValue("1,5");
  EXPECT_EQ(f->get_value(), 1.0f);
  f->widget->ChangeValue("1.5");
  EXPECT_EQ(f->get_value(), 1.5f);
}

TEST_F(ControlsTest, matrix_rows) {
  auto* m = new matrix_ctrl(middle, 0, 0, 300, 80, "M");
  EXPECT_EQ(get_widget_text(*m->widget), "1.000000e+00:0.000000e+00:0.000000e+00");
  EXPECT_EQ(get_widget_text(*m->row1), "0.000000e+00:1.000000e+00:0.000000e+00");
  EXPECT_EQ(get_widget_text(*m->row2), "0.000000e+00:0.000000e+00:1.000000e+00");
  tolvar::matrix got = m->get_value();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(got.at(r, c), r == c ? 1.0f : 0.0f);
  // Two components in the middle row: the third reads as 0, so the row becomes 0, 2, 0. The other
  // rows keep their identity values, which shows that the rows are parsed separately.
  m->row1->ChangeValue("0:2");
  got = m->get_value();
  EXPECT_EQ(got.at(0, 0), 1.0f);
  EXPECT_EQ(got.at(1, 0), 0.0f);
  EXPECT_EQ(got.at(1, 1), 2.0f);
  EXPECT_EQ(got.at(1, 2), 0.0f);
  EXPECT_EQ(got.at(2, 2), 1.0f);
  m->set_value(tolvar::matrix(1, 2, 3, 4, 5, 6, 7, 8, -9.5f));
  EXPECT_EQ(get_widget_text(*m->row2), "7.000000e+00:8.000000e+00:-9.500000e+00");
  EXPECT_EQ(m->get_value().at(2, 2), -9.5f);
  // A row commits with its own id, not with that of the first row or the panel.
  kill_focus(*m->row2);
  EXPECT_EQ(log->text(), "EDITOR_DATA_CHANGED(" + std::to_string(m->row2->GetId()) + ",0)");
}

TEST_F(ControlsTest, norm_changes_the_text_only) {
  auto* n = new normal_ctrl(middle, 0, 0, 220, 40, "n");
  EXPECT_EQ(n->norm_button->GetId(), ID_NORMALIZE);
  EXPECT_EQ(n->norm_button->GetLabel(), "Norm");
  EXPECT_EQ(n->norm_button->GetToolTipText(), "Normalize\nMake Unit length");
  const struct {
    const char* before;
    const char* after;
  } cases[] = {{"3:0:4", "0.600000:0.000000:0.800000"},
               {"0:0:0", "0.000000:0.000000:0.000000"},
               {"0.000001:0:0", "0.000000:0.000000:0.000000"},
               {"nan:inf:1", "0.000000:0.000000:1.000000"}};
  for (const auto& c : cases) {
    n->widget->ChangeValue(c.before);
    // The click starts at the button and travels up to the control as a real one would. The event
    // object is set because an injected event has none.
    wxCommandEvent click(wxEVT_BUTTON, ID_NORMALIZE);
    click.SetEventObject(n->norm_button);
    n->norm_button->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(get_widget_text(*n->widget), c.after) << c.before;
  }
  // Normalizing does not commit; the new text goes out with a later focus loss, as typed text
  // does.
  EXPECT_TRUE(log->entries.empty()) << log->text();
}

TEST_F(ControlsTest, combo_commits_before_the_selection_and_announces_focus) {
  const wxString entries[] = {"zero", "one", "two"};
  // Both the editable and the read-only style must behave alike.
  for (long style : {0L, static_cast<long>(wxCB_READONLY)}) {
    SCOPED_TRACE(style);
    log->clear();
    auto* c = new combo(middle, 777, "", wxDefaultPosition, wxDefaultSize, 3, entries, style);
    c->show_as_list();
    // SetSelection sends no event, so the user's pick is injected separately, carrying the same
    // index.
    c->SetSelection(1);
    wxCommandEvent pick(wxEVT_COMBOBOX, c->GetId());
    pick.SetEventObject(c);
    pick.SetInt(1);
    c->GetEventHandler()->ProcessEvent(pick);
    // The order matters: the parent hears the commit before the selection event, so the handler
    // for the selection runs after the one for the commit.
    EXPECT_EQ(log->text(), "EDITOR_DATA_CHANGED(777,0) wxEVT_COMBOBOX(777,1)");
    log->clear();

    set_focus(*c);
    EXPECT_EQ(log->text(), "COMBO_GOT_FOCUS(777,0)");
    EXPECT_EQ(c->GetSelection(), 1);
    wxCommandEvent open(wxEVT_COMBOBOX_DROPDOWN, c->GetId());
    open.SetEventObject(c);
    c->GetEventHandler()->ProcessEvent(open);
    // The log was not cleared, so the second entry comes from opening the list. Opening announces
    // focus just as gaining it does, and neither may move the selection.
    EXPECT_EQ(log->text(), "COMBO_GOT_FOCUS(777,0) COMBO_GOT_FOCUS(777,0)");
    EXPECT_EQ(c->GetSelection(), 1);
    c->Destroy();
  }
}

// Model strings that must come back byte for byte from a field that was
// committed again and again without an edit.
const struct {
  const char* name;
  std::string bytes;
  // The expected display in UTF-8, or null to skip that check and compare just the returned bytes.
  const char* shown_utf8;
} text_cases[] = {
    {"ascii", "detail0", "detail0"},
    {"u-umlaut", "\xC3\x9C" "ber", "\xC3\x9C" "ber"},
    {"latin-1", "caf\xE9", "caf\xC3\xA9"},
    {"cut utf-8", "ab\xC3", "ab\xC3\x83"},
    {"ampersand", "A&B", "A&B"},
    {"crlf", "a\r\nb", nullptr},
};

template <class C>
void check_five_commits(wxWindow* parent) {
  auto* field = new C(parent, 0, 0, 220, 60, "text");
  for (const auto& t : text_cases) {
    std::string bytes = t.bytes;
    // Feeding the result back in makes a small loss add up. A field that returned \xE9 as UTF-8
    // would already differ after the first round, and repeated conversion would go on changing the
    // text.
    for (int i = 0; i < 5; ++i) {
      field->set_value(bytes);
      bytes = field->get_value();
    }
    EXPECT_EQ(bytes, t.bytes) << t.name;
    if (t.shown_utf8) {
      wxString shown;
      // The static text and the text fields have different getters, so the choice is made at
      // compile time. GetLabelText removes the mnemonic escaping, whereas GetLabel would give
      // "A&&B".
      if constexpr (std::is_same_v<decltype(field->widget), wxStaticText*>) shown = field->widget->GetLabelText();
      else shown = field->widget->GetValue();
      EXPECT_EQ(std::string(shown.utf8_str().data()), t.shown_utf8) << t.name;
    }
  }
  // A changed text keeps its encoding.
  field->set_value("caf\xE9");
  // An edit in the widget after a Latin-1 value was set. The result must hold the single byte \xE9
  // and not the UTF-8 pair, so the field has to keep the encoding of the last value set.
  if constexpr (std::is_same_v<decltype(field->widget), wxStaticText*>)
    field->widget->SetLabelText(wxString::FromUTF8("caf\xC3\xA9s"));
  else
    field->widget->ChangeValue(wxString::FromUTF8("caf\xC3\xA9s"));
  EXPECT_EQ(field->get_value(), "caf\xE9s");
}

TEST_F(ControlsTest, model_strings_survive_commits) {
  check_five_commits<string_ctrl>(middle);
  check_five_commits<string_disp>(middle);
  check_five_commits<multi_string_ctrl>(middle);
  auto* label = new string_disp(middle, 0, 0, 100, 40, "");
  label->set_value("A&B");
  EXPECT_EQ(label->widget->GetLabel(), "A&&B");  // shown as "A&B", not as a mnemonic
}

// Replaces the popup menu with a function that records the menu and returns a preset answer, since
// a real menu would wait for a user.
class SuggestTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // The function captures this fixture, so it must be removed before the fixture goes away. The
    // previous one is kept for that.
    old_chooser = set_popup_menu_chooser([this](wxWindow& w, wxMenu& menu) {
      shown_on = &w;
      menu_text.clear();
      for (wxMenuItem* item : menu.GetMenuItems()) {
        if (!menu_text.empty()) menu_text += ' ';
        // Writes the menu as "id:label" items with "|" for a separator, so a whole menu compares
        // as one string such as "0:A | 2:B".
        menu_text += item->IsSeparator() ? std::string("|") : std::to_string(item->GetId()) + ":" +
                                                                 std::string(item->GetItemLabelText().utf8_str().data());
      }
      return answer;
    });
  }
  void TearDown() override {
    // Restored first, while the fixture is still intact, so that later tests do not call into a
    // destroyed object.
    set_popup_menu_chooser(old_chooser);
    ControlsTest::TearDown();
  }
  template <class S>
  void click(S& s) {
    wxCommandEvent e(wxEVT_BUTTON, ID_SUGGEST);
    e.SetEventObject(s.button);
    s.button->GetEventHandler()->ProcessEvent(e);
  }
  popup_menu_chooser old_chooser;
  // The id the menu returns as picked. The initial value stands for a menu closed without a
  // choice.
  int answer = wxID_NONE;
  wxWindow* shown_on = nullptr;
  std::string menu_text;
};

TEST_F(SuggestTest, menu_pick_replace_and_append) {
  // The last argument selects the mode: 0 replaces the text and 1 appends to it. The empty entry
  // turns into a separator but keeps its place in the numbering, so "B" has id 2, its index in the
  // list.
  auto* replace = new string_suggest(middle, 0, 0, 220, 40, "s", {"A", "", "B"}, 0);
  EXPECT_EQ(replace->button->GetId(), ID_SUGGEST);
  EXPECT_EQ(replace->button->GetToolTipText(), "Suggest\nProvide Common Options");
  replace->set_value("x");
  answer = 2;
  click(*replace);
  EXPECT_EQ(shown_on, replace);
  EXPECT_EQ(menu_text, "0:A | 2:B");
  EXPECT_EQ(replace->get_value(), "B");
  EXPECT_EQ(replace->widget->GetInsertionPoint(), replace->widget->GetLastPosition());

  auto* append = new multi_suggest(middle, 0, 0, 220, 60, "s", {"A", "", "B"}, 1);
  append->set_value("x");
  // `answer` is still 2, so "B" is appended to "x".
  click(*append);
  EXPECT_EQ(append->get_value(), "xB");
  EXPECT_EQ(append->widget->GetInsertionPoint(), append->widget->GetLastPosition());

  // Nothing picked, a separator, an id past the list, a stock id: no change.
  for (int id : {static_cast<int>(wxID_NONE), 1, 3, 5001, -7}) {
    answer = id;
    click(*append);
    EXPECT_EQ(append->get_value(), "xB") << id;
  }
  EXPECT_TRUE(log->entries.empty()) << "a pick commits only on focus loss: " << log->text();
  kill_focus(*append->widget);
  EXPECT_EQ(log->names(), "EDITOR_DATA_CHANGED");

  // With no suggestions the menu is empty and id 0 is already past the end. The recorded text was
  // "0:A | 2:B" before, so finding it empty shows that the chooser ran again.
  auto* empty = new string_suggest(middle, 0, 0, 220, 40, "s", {}, 0);
  answer = 0;
  click(*empty);
  EXPECT_EQ(menu_text, "");
  EXPECT_EQ(empty->get_value(), "");
}

TEST_F(SuggestTest, a_non_ascii_suggestion_is_decoded) {
  auto* s = new string_suggest(middle, 0, 0, 220, 40, "s", {"\xC3\x9C" "ber"}, 0);
  answer = 0;
  click(*s);
  // The UTF-8 bytes must be decoded for the menu label and come back unchanged from the field;
  // treating them as Latin-1 would show two characters in place of the umlaut.
  EXPECT_EQ(menu_text, "0:\xC3\x9C" "ber");
  EXPECT_EQ(s->get_value(), "\xC3\x9C" "ber");
}

// One picture per control, for a person to look at.
struct shot {
  const char* name;
  std::function<wxWindow*(wxWindow*)> make;
};

TEST_F(ControlsTest, screenshots) {
  const wxString entries[] = {"alpha", "beta"};
  const shot shots[] = {
      {"vector_ctrl", [](wxWindow* p) -> wxWindow* {
         auto* c = new vector_ctrl(p, 0, 0, 260, 40, "Offset");
         c->set_value({1, 2.5f, -3});
         return c;
       }},
      {"vector_disp", [](wxWindow* p) -> wxWindow* {
         auto* c = new vector_disp(p, 0, 0, 260, 40, "Centre");
         c->set_value({1, 2.5f, -3});
         return c;
       }},
      {"normal_ctrl", [](wxWindow* p) -> wxWindow* {
         auto* c = new normal_ctrl(p, 0, 0, 300, 40, "Normal");
         c->set_value({0.6f, 0, 0.8f});
         return c;
       }},
      {"float_ctrl", [](wxWindow* p) -> wxWindow* {
         auto* c = new float_ctrl(p, 0, 0, 140, 40, "Radius");
         c->set_value(12.5f);
         return c;
       }},
      {"float_disp", [](wxWindow* p) -> wxWindow* {
         auto* c = new float_disp(p, 0, 0, 140, 40, "Mass");
         c->set_value(1.23456789f);
         return c;
       }},
      {"int_ctrl", [](wxWindow* p) -> wxWindow* {
         auto* c = new int_ctrl(p, 0, 0, 100, 40, "Parent");
         c->set_value(-1);
         return c;
       }},
      {"string_ctrl", [](wxWindow* p) -> wxWindow* {
         auto* c = new string_ctrl(p, 0, 0, 200, 40, "Name");
         c->set_value("\xC3\x9C" "ber & caf\xC3\xA9");
         return c;
       }},
      {"string_disp", [](wxWindow* p) -> wxWindow* {
         auto* c = new string_disp(p, 0, 0, 200, 40, "Name");
         c->set_value("A&B caf\xE9");
         return c;
       }},
      {"multi_string_ctrl", [](wxWindow* p) -> wxWindow* {
         auto* c = new multi_string_ctrl(p, 0, 0, 220, 90, "Properties");
         c->set_value("$special=subsystem\r\n$fov=180\r\n");
         return c;
       }},
      {"matrix_ctrl", [](wxWindow* p) -> wxWindow* { return new matrix_ctrl(p, 0, 0, 320, 90, "Moment of Inertia"); }},
      {"suggest_string_ctrl", [](wxWindow* p) -> wxWindow* {
         auto* c = new string_suggest(p, 0, 0, 220, 40, "Parent", {"a", "", "b"}, 0);
         c->set_value("radar");
         return c;
       }},
      {"suggest_multi_string_ctrl", [](wxWindow* p) -> wxWindow* {
         auto* c = new multi_suggest(p, 0, 0, 240, 90, "Properties", {"$special=subsystem\n"}, 1);
         c->set_value("$fov=180\n");
         return c;
       }},
      {"combo", [&entries](wxWindow* p) -> wxWindow* {
         auto* c = new combo(p, wxID_ANY, "", wxDefaultPosition, wxSize(140, -1), 2, entries, wxCB_READONLY);
         c->SetSelection(1);
         return c;
       }},
  };
  for (const shot& s : shots) {
    SCOPED_TRACE(s.name);
    // Clears the previous control before the next one is built, so the picture holds one control
    // and the old sizer no longer refers to a window.
    middle->DestroyChildren();
    screenshot(*s.make(middle), s.name);
  }
}

}  // namespace
