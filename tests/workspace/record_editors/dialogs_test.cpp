// The two dialogs: "Enter Transform" on a chunk-panel host, answered by
// wxTEST_DIALOG; the Convergence Calculator through its real modal loop,
// driven from inside it (CallAfter), because its OK runs its own handler.
#include "workspace/record_editors/record_test_window.h"

#include <wx/checkbox.h>
#include <wx/testing.h>

#include <cstring>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editors/model_editor_ctrl.h"
#include "model/hfg_file.h"
#include "support/stub_vector_panel.h"
#include "workspace/convergence_calculator.h"
#include "workspace/record_lists.h"
#include "workspace/transform_dialog.h"

namespace {

// Checked at compile time, so a wxWidgets build with other values for these ids stops here and not
// halfway through a dialog test.
static_assert(wxID_OK == 5100 && wxID_CANCEL == 5101, "the dialog's buttons");

// ---- Transform ----

// Answers the dialog as a user would: fill a page, press OK or Cancel.
class answer_transform : public wxExpectModalBase<transform_dialog, answer_transform> {
 public:
  // wxExpectModalBase clones the expectation when it is registered, so both members have to be
  // copyable and the clone is what answers. Locals that `fill` captures by reference must outlive
  // the wxTEST_DIALOG statement.
  answer_transform(std::function<void(transform_dialog&)> fill, int answer)
      : fill_(std::move(fill)), answer_(answer) {}

 protected:
  // Runs in place of ShowModal's loop. The returned id becomes ShowModal's result, and no button
  // is pressed, so a handler on OK or Cancel would not run here. `fill_` must leave the pages in
  // their final state before this returns.
  int OnInvoked(transform_dialog* dialog) const override {
    fill_(*dialog);
    return answer_;
  }

 private:
  std::function<void(transform_dialog&)> fill_;
  int answer_;
};

// Hosts the dialog on a stub panel that records the calls it receives by name, so a test can tell
// whether the panel was asked to transform and what value it ended with.
class transform_dialog_test : public record_window_test {
 protected:
  void SetUp() override {
    record_window_test::SetUp();
    model.autocentre = {1, 2, 3};
    host = new model_editor_ctrl<vector3d, stub_vector_panel>(parent, &model, 2);
    // Drops what was recorded while the host was built; the first test compares the whole list
    // with a single "int_query".
    host->panel->calls.clear();
  }
  bool transformed() const {
    const auto& calls = host->panel->calls;
    return std::find(calls.begin(), calls.end(), "transform") != calls.end();
  }

  hfg_file model;
  model_editor_ctrl<vector3d, stub_vector_panel>* host = nullptr;
};

// Brings the page to the front as well as returning it, because the dialog takes its transform
// from the page on show. `Page` must match the type at `index`: the dynamic_cast gives null
// otherwise, and the callers use the result unchecked.
template <class Page>
Page* select_page(transform_dialog& d, int index) {
  d.notebook->SetSelection(static_cast<size_t>(index));
  return dynamic_cast<Page*>(d.pages.at(static_cast<size_t>(index)));
}

TEST_F(transform_dialog_test, StartsOnRotateWithTheIdentity) {
  transform_dialog dialog(frame, host);
  EXPECT_EQ(dialog.GetTitle(), "Enter Transform");
  ASSERT_EQ(dialog.pages.size(), 4u);
  ASSERT_EQ(dialog.notebook->GetPageCount(), 4u);
  const char* names[] = {"Rotate", "Scale", "Translate", "Matrix"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(dialog.notebook->GetPageText(i), names[i]);
    EXPECT_EQ(dialog.notebook->GetPage(i), dialog.pages[i]);
  }
  EXPECT_EQ(dialog.notebook->GetSelection(), 0);
  auto* rotate = dynamic_cast<transform_dialog::rotate_transform*>(dialog.pages[0]);
  auto* scale = dynamic_cast<transform_dialog::scale_transform*>(dialog.pages[1]);
  auto* matrix = dynamic_cast<transform_dialog::matrix_transform*>(dialog.pages[3]);
  ASSERT_TRUE(rotate && scale && matrix);
  EXPECT_EQ(rotate->angle->get_value(), 0.0f);
  // The rotate page offers four axis choices with "Custom:" last. The scale page has five, with
  // "All axes" placed first.
  EXPECT_EQ(rotate->axis->values.size(), 4u);
  EXPECT_EQ(rotate->axis->radio->GetString(3), "Custom:");
  EXPECT_EQ(rotate->axis->radio->GetSelection(), 0);
  EXPECT_EQ(scale->scale->get_value(), 1.0f);
  EXPECT_EQ(scale->axis->radio->GetString(0), "All axes");
  EXPECT_EQ(scale->axis->values.size(), 5u);
  for (int i = 0; i < 16; ++i) {
    // In a 4x4 grid filled row by row, the diagonal cells are 0, 5, 10 and 15, so `i % 5 == 0`
    // picks out the ones. Cells 12 to 15 form the bottom row, which stays 0 0 0 1 and cannot be
    // edited.
    EXPECT_EQ(matrix->cells[i]->GetValue(), i % 5 == 0 ? "1" : "0") << i;
    EXPECT_EQ(matrix->cells[i]->IsEditable(), i < 12) << i;
  }
  const tolvar::matrix M = dialog.get_matrix();
  // Compares bits, not values: a -0.0 or a rounding residue from a zero-degree rotation would fail
  // here although it equals the identity numerically.
  EXPECT_EQ(std::memcmp(M.m, tolvar::matrix().m, sizeof M.m), 0);
  EXPECT_TRUE(dialog.get_offset() == (vector3d{0, 0, 0}));
  EXPECT_EQ(dialog.extra, nullptr);
  // The host was asked once for its own options, with the dialog as parent.
  EXPECT_EQ(host->panel->calls, (std::vector<std::string>{"int_query"}));
  EXPECT_EQ(host->panel->query_parent, &dialog);
  EXPECT_NE(dialog.FindWindow(wxID_OK), nullptr);
  EXPECT_NE(dialog.FindWindow(wxID_CANCEL), nullptr);

  // Shown modeless, so control stays with the test, which pumps events itself until the window has
  // been drawn for the screenshots.
  dialog.Show();
  gui_test::pump_until([&] { return dialog.IsShownOnScreen(); });
  gui_test::pump(100);
  gui_test::save_screenshot(dialog, "transform_dialog_rotate");
  dialog.notebook->SetSelection(3);
  gui_test::pump(100);
  gui_test::save_screenshot(dialog, "transform_dialog_matrix");
}

// Each case gives a point before and after, so the page's matrix is checked through its effect on
// the host's value. The shown page must produce the whole result alone.
TEST_F(transform_dialog_test, OkHandsThePagesTransformToTheHost) {
  struct page_case {
    const char* what;
    std::function<void(transform_dialog&)> fill;
    vector3d before;
    vector3d after;
  } cases[] = {
      {"rotate Y 90",
       [](transform_dialog& d) {
         auto* page = select_page<transform_dialog::rotate_transform>(d, 0);
         // This fixes the turning direction: a positive quarter turn about +Y takes +X to +Z, not
         // to -Z.
         page->axis->set_value({0, 1, 0});
         page->angle->set_value(90);
       },
       {1, 0, 0},
       {0, 0, 1}},
      {"rotate custom (0,0,0) 45",
       [](transform_dialog& d) {
         auto* page = select_page<transform_dialog::rotate_transform>(d, 0);
         // A zero vector names no direction, so the 45 degrees must have no effect and (1,2,3)
         // must come back unchanged, without NaN from normalising a zero length.
         page->axis->set_value({0, 0, 0});
         page->angle->set_value(45);
       },
       {1, 2, 3},
       {1, 2, 3}},
      {"scale Y 3",
       [](transform_dialog& d) {
         auto* page = select_page<transform_dialog::scale_transform>(d, 1);
         page->axis->set_value({0, 1, 0});
         page->scale->set_value(3);
       },
       {1, 2, 3},
       {1, 6, 3}},
      {"scale all 2 (as opened but the scale)",
       [](transform_dialog& d) { select_page<transform_dialog::scale_transform>(d, 1)->scale->set_value(2); },
       {1, 2, 3},
       {2, 4, 6}},
      {"translate (1,2,3)",
       [](transform_dialog& d) {
         select_page<transform_dialog::translate_transform>(d, 2)->translation->set_value({1, 2, 3});
       },
       {1, 1, 1},
       {2, 3, 4}},
      {"matrix cell 0 2, cell 3 5",
       [](transform_dialog& d) {
         auto* page = select_page<transform_dialog::matrix_transform>(d, 3);
         // Cells run row by row with the translation in the fourth column, so cell 3 moves x: 2*1
         // + 5 = 7. Were the layout transposed, the 5 would not reach x.
         page->cells[0]->SetValue("2");
         page->cells[3]->SetValue("5");
       },
       {1, 1, 1},
       {7, 1, 1}},
      {"matrix cell 0 abc",
       [](transform_dialog& d) { select_page<transform_dialog::matrix_transform>(d, 3)->cells[0]->SetValue("abc"); },
       {1, 1, 1},
       {0, 1, 1}},
      // Only the page shown at OK counts.
      {"scale set, then back to translate",
       [](transform_dialog& d) {
         // Had the hidden scale page counted, (1,2,3) would become (5,10,15). The translate page
         // still holds its zero vector, so the value stays, yet the host is still told to
         // transform.
         select_page<transform_dialog::scale_transform>(d, 1)->scale->set_value(5);
         d.notebook->SetSelection(2);
       },
       {1, 2, 3},
       {1, 2, 3}},
  };
  for (const page_case& c : cases) {
    // The cases share one host, so each starts from its own value. The list is cleared after
    // set_value so that a "transform" from the previous case cannot satisfy this one.
    host->panel->set_value(c.before);
    host->panel->calls.clear();
    bool ran = false;
    wxTEST_DIALOG(ran = run_transform_dialog(frame, host), answer_transform(c.fill, wxID_OK));
    EXPECT_TRUE(ran) << c.what;
    EXPECT_TRUE(transformed()) << c.what;
    const vector3d got = host->panel->get_value();
    // The tolerance leaves room for sine and cosine in floats: a 90 degree turn need not give an
    // exact 0.
    EXPECT_NEAR(got.x, c.after.x, 1e-5f) << c.what;
    EXPECT_NEAR(got.y, c.after.y, 1e-5f) << c.what;
    EXPECT_NEAR(got.z, c.after.z, 1e-5f) << c.what;
  }
}

TEST_F(transform_dialog_test, CancelChangesNothing) {
  host->panel->set_value({1, 2, 3});
  // Starts as true, the opposite of the expected result, so the check below depends on what the
  // call returned.
  bool ran = true;
  wxTEST_DIALOG(ran = run_transform_dialog(frame, host),
                answer_transform(
                    [](transform_dialog& d) {
                      select_page<transform_dialog::translate_transform>(d, 2)->translation->set_value({9, 9, 9});
                    },
                    wxID_CANCEL));
  EXPECT_FALSE(ran);
  EXPECT_FALSE(transformed());
  EXPECT_TRUE(host->panel->get_value() == (vector3d{1, 2, 3}));
  // Not wrapped in wxTEST_DIALOG: a null host has to be turned away before any dialog opens, since
  // nobody would answer it here.
  EXPECT_FALSE(run_transform_dialog(frame, nullptr));
}

TEST_F(transform_dialog_test, TheHostsOptionsShowBelowTheNotebook) {
  // Once in the dialog's sizer, these options belong to it and are deleted with the dialog. Look
  // at `options` only inside the lambda, while the dialog exists.
  wxBoxSizer* options = new wxBoxSizer(wxHORIZONTAL);
  options->AddSpacer(40);
  options->Add(0, 30);
  host->panel->query_answer = options;
  bool checked = false;
  wxTEST_DIALOG(run_transform_dialog(frame, host), answer_transform(
                                                       [&](transform_dialog& d) {
                                                         EXPECT_EQ(d.extra, options);
                                                         wxSizer* top = d.GetSizer();
                                                         // A failing ASSERT returns from the lambda only, not
                                                         // from the test. `checked` then stays false, as it
                                                         // also does if the dialog never opened.
                                                         ASSERT_EQ(top->GetItemCount(), 3u);
                                                         EXPECT_EQ(top->GetItem(size_t(0))->GetWindow(), d.notebook);
                                                         EXPECT_EQ(top->GetItem(size_t(1))->GetSizer(), options);
                                                         // wxTEST_DIALOG never shows the dialog, so these
                                                         // positions rely on the layout having been done by
                                                         // the time ShowModal is called.
                                                         EXPECT_GE(options->GetPosition().y,
                                                                   d.notebook->GetRect().GetBottom());
                                                         checked = true;
                                                       },
                                                       wxID_CANCEL));
  EXPECT_TRUE(checked);
  EXPECT_EQ(std::count(host->panel->calls.begin(), host->panel->calls.end(), "int_query"), 1);
}

// ---- Convergence ----

class convergence_test : public record_window_test {
 protected:
  void SetUp() override {
    record_window_test::SetUp();
    bank = new weapon_hard_point_array_ctrl(parent, 0, 0, 90, 40, "Point", wxHORIZONTAL);
    // The points mirror each other in x, so a target on the z axis gives mirrored normals. Both
    // starting normals have unit length (0.36 + 0.64 = 1).
    bank->set_value({{{10, 0, 0}, {0, 0, 1}}, {{-10, 0, 0}, {0.6f, 0, 0.8f}}});
    show(bank);
    log->clear();
  }

  // Clicks "Convergence"; `act` runs inside the calculator's modal loop.
  void converge(std::function<void(convergence_calculator&)> act) {
    // Looks for the open calculator from inside its modal loop, a few times
    // if the loop is not running yet.
    struct attempt_state {
      std::function<void(convergence_calculator&)> act;
      int tries = 0;
      bool acted = false;
    };
    // Shared between the queued copies of the lambda, so the count and `acted` carry over from one
    // look to the next, and a copy left in the queue still has valid state.
    auto state = std::make_shared<attempt_state>();
    state->act = std::move(act);
    std::shared_ptr<std::function<void()>> attempt = std::make_shared<std::function<void()>>();
    // The function captures itself weakly, since a strong capture would form a cycle and never be
    // freed. `attempt` keeps it alive until converge returns; after that lock() fails and no
    // further look is queued.
    std::weak_ptr<std::function<void()>> weak = attempt;
    *attempt = [state, weak] {
      for (wxWindow* w : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<convergence_calculator*>(w);
        if (dialog && dialog->IsModal()) {
          // Set before `act` runs. `act` has to dismiss the dialog, or the modal loop goes on and
          // the click below does not return.
          state->acted = true;
          state->act(*dialog);
          return;
        }
      }
      if (++state->tries < 100)
        if (auto again = weak.lock()) wxTheApp->CallAfter(*again);
    };
    // Must be queued before the click, because the click stays inside the modal loop until the
    // dialog closes. That loop then processes the queued call.
    wxTheApp->CallAfter(*attempt);
    click_button(*bank, ID_CONVERGE);
    EXPECT_TRUE(state->acted);
  }

  static void press(wxWindow& dialog, int id) { click_button(dialog, id); }
  // Sets all four boxes, so no case leans on the opening state. wxCheckBox::SetValue sends no
  // event, so the calculator has to read the boxes when OK is pressed.
  static void tick(convergence_calculator& d, bool x, bool y, bool z, bool only) {
    d.converge_x->SetValue(x);
    d.converge_y->SetValue(y);
    d.converge_z->SetValue(z);
    d.this_point_only->SetValue(only);
  }

  // Stricter than ==: a normal that was merely renormalised, off by one rounding step, counts as a
  // change. Sizes are compared first so that memcmp stays inside both arrays.
  bool same_bits(const std::vector<hfg_hardpoint>& a, const std::vector<hfg_hardpoint>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(hfg_hardpoint)) == 0;
  }
  void expect_normal(int i, vector3d n) {
    const hfg_hardpoint p = bank->get_value().at(static_cast<size_t>(i));
    EXPECT_NEAR(p.normal.x, n.x, 1e-6f) << i;
    EXPECT_NEAR(p.normal.y, n.y, 1e-6f) << i;
    EXPECT_NEAR(p.normal.z, n.z, 1e-6f) << i;
  }
  // Counts the change events the bank sent since the log was last cleared, so clear it right
  // before the action under test.
  int commits() const { return log->count(EDITOR_DATA_CHANGED, ID_ITEM_ARRAY); }

  weapon_hard_point_array_ctrl* bank = nullptr;
};

TEST_F(convergence_test, TheDialogAsItOpens) {
  convergence_calculator dialog(frame);
  EXPECT_EQ(dialog.GetTitle(), "Convergence Calculator");
  // The ids are written as numbers so that a changed constant shows up as a failure.
  struct box {
    wxCheckBox* check;
    int id;
    const char* label;
    bool ticked;
  } boxes[] = {{dialog.converge_x, 6076, "Converge X", true},
               {dialog.converge_y, 6077, "Converge Y", true},
               {dialog.converge_z, 6078, "Converge Z", true},
               {dialog.this_point_only, 6079, "This Point Only", false}};
  for (const box& b : boxes) {
    EXPECT_EQ(b.check->GetId(), b.id);
    EXPECT_EQ(b.check->GetLabelText(), b.label);
    EXPECT_EQ(b.check->GetValue(), b.ticked) << b.label;
  }
  EXPECT_EQ(dialog.target_ctrl->title, "Point to Converge to");
  EXPECT_TRUE(dialog.target_ctrl->get_value() == (vector3d{0, 0, 0}));
  EXPECT_EQ(dialog.ok_button->GetId(), 6081);
  EXPECT_EQ(dialog.cancel_button->GetId(), 6082);
  EXPECT_EQ(dialog.GetEscapeId(), 6082);
  // Still 0 although three boxes are ticked: the mask is filled in on OK, not while the dialog is
  // being built.
  EXPECT_EQ(dialog.flags, 0);
  dialog.Show();
  gui_test::pump_until([&] { return dialog.IsShownOnScreen(); });
  gui_test::pump(100);
  // Nothing is cut off: every control lies inside the dialog.
  const wxSize client = dialog.GetClientSize();
  for (wxWindow* w : dialog.GetChildren()) {
    EXPECT_LE(w->GetRect().GetRight(), client.x) << w->GetLabel();
    EXPECT_LE(w->GetRect().GetBottom(), client.y) << w->GetLabel();
  }
  gui_test::save_screenshot(dialog, "convergence_calculator");
}

// A normal becomes the unit vector from its point to the target, using the ticked axes only. From
// (10,0,0) to (0,0,100) that is (-10,0,100) / 100.4988 = (-0.0995,0,0.9950); with z alone it is
// (0,0,1).
TEST_F(convergence_test, OkReaimsTheNormals) {
  struct aim {
    const char* what;
    vector3d target;
    bool x, y, z, only;
    int current;
    // The mask is x 1, y 2, z 4 and this point only 8, so x, z and only give 1 + 4 + 8 = 13.
    int flags;
    // Both normals are compared in every case. With only ticked and point 1 current, n0 is the one
    // that keeps its starting (0,0,1).
    vector3d n0, n1;  // n1 unused (kept) when only
  } cases[] = {
      {"all axes", {0, 0, 100}, true, true, true, false, 0, 7, {-0.0995037f, 0, 0.9950372f},
       {0.0995037f, 0, 0.9950372f}},
      {"z only", {0, 0, 100}, false, false, true, false, 0, 4, {0, 0, 1}, {0, 0, 1}},
      {"z only, behind", {0, 0, -100}, false, false, true, false, 0, 4, {0, 0, -1}, {0, 0, -1}},
      {"x, z, this point only", {0, 0, 100}, true, false, true, true, 1, 13, {0, 0, 1},
       {0.0995037f, 0, 0.9950372f}},
  };
  for (const aim& c : cases) {
    SCOPED_TRACE(c.what);
    bank->set_value({{{10, 0, 0}, {0, 0, 1}}, {{-10, 0, 0}, {0.6f, 0, 0.8f}}});
    bank->set_index(c.current);
    log->clear();
    // No mask equals -1, so a lambda that never ran cannot pass.
    int flags = -1;
    converge([&](convergence_calculator& d) {
      tick(d, c.x, c.y, c.z, c.only);
      d.target_ctrl->set_value(c.target);
      press(d, ID_CONVERGE_OK);
      // Copied out here, because the dialog is sure to exist only while its modal loop is still
      // unwinding.
      flags = d.flags;
    });
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(commits(), 1) << log->text();
    expect_normal(0, c.n0);
    expect_normal(1, c.n1);
    // Points never move; the point editor shows the current point's normal.
    EXPECT_TRUE(bank->get_value()[0].point == (vector3d{10, 0, 0}));
    EXPECT_TRUE(bank->item_editor->get_value() == bank->get_value()[static_cast<size_t>(c.current)]);
  }
}

TEST_F(convergence_test, OnlyOkChangesAnything) {
  // One snapshot serves all cases: none may alter the bank, so it is not reset between them and a
  // change in one would also show in the next.
  const std::vector<hfg_hardpoint> before = bank->get_value();
  struct dismissal {
    const char* what;
    std::function<void(convergence_calculator&)> act;
  } cases[] = {
      {"Cancel", [](convergence_calculator& d) { press(d, ID_CONVERGE_CANCEL); }},
      {"close box", [](convergence_calculator& d) { d.Close(); }},
      {"Esc",
       [](convergence_calculator& d) {
         // Built by hand and processed at once, so the test does not depend on which window has
         // the keyboard focus.
         wxKeyEvent esc(wxEVT_CHAR_HOOK);
         esc.m_keyCode = WXK_ESCAPE;
         esc.SetEventObject(&d);
         d.GetEventHandler()->ProcessEvent(esc);
       }},
      // OK on a target that lies on every point on the ticked axes: no
      // direction, so every normal is kept.
      {"OK with no axis ticked",
       [](convergence_calculator& d) {
         tick(d, false, false, false, false);
         d.target_ctrl->set_value({5, 5, 5});
         press(d, ID_CONVERGE_OK);
       }},
  };
  for (const dismissal& c : cases) {
    SCOPED_TRACE(c.what);
    log->clear();
    converge([&](convergence_calculator& d) {
      d.target_ctrl->set_value({0, 0, 100});
      c.act(d);
    });
    EXPECT_TRUE(same_bits(bank->get_value(), before));
    // A prefix test: for names that start with "OK" the normals must still match, but the number
    // of change events is left open.
    if (std::string(c.what).rfind("OK", 0) != 0) {
      EXPECT_EQ(commits(), 0) << log->text();
    }
    // No calculator is left open.
    for (wxWindow* w : wxTopLevelWindows) EXPECT_EQ(dynamic_cast<convergence_calculator*>(w), nullptr);
  }
}

TEST_F(convergence_test, AnUnsavedPointEditIsConvergedNotLost) {
  // The point editor shows an edit not yet stored in the bank.
  bank->set_index(0);
  // Only the editor's field changes; the bank still holds (10,0,0). Aimed from the edit, the
  // normal is (0,0,50) / 50 = (0,0,1), while the stored point would give x = -0.0995.
  bank->item_editor->point->set_value({0, 0, 50});
  converge([](convergence_calculator& d) {
    d.target_ctrl->set_value({0, 0, 100});
    press(d, ID_CONVERGE_OK);
  });
  const hfg_hardpoint p = bank->get_value()[0];
  EXPECT_TRUE(p.point == (vector3d{0, 0, 50}));
  EXPECT_TRUE(p.normal == (vector3d{0, 0, 1}));
}

}  // namespace
