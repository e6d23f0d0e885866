// The commands that load a second model, the texture buttons and the moment
// of inertia, in the program's own main window with the real main panel:
// files opened and imported through the file chooser seam, every box and
// choice answered by a dialog hook, worker boxes by a recording relay.
#include <gtest/gtest.h>

#include <wx/choicdlg.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/file_chooser.h"
#include "app/core/gui_requests.h"
#include "app/main_window.h"
#include "app/core/model_workers.h"
#include "editors/editor_ids.h"
#include "editors/model_editor_ctrl.h"
#include "model/hfg_file.h"
#include "support/gui/gui_harness.h"
#include "support/model_fixtures.h"
#include "support/temp_dir.h"
#include "tools/model_dump.h"
#include "view/files/vp_builder.h"
#include "view/gl_canvas.h"
#include "workspace/external_program.h"
#include "workspace/logic/model_imports.h"
#include "workspace/main_panel.h"
#include "workspace/window/window_fixture.h"

namespace fs = std::filesystem;
using namespace window_test;

namespace {

// Adds nothing to the shared fixture but a suite name. The tests write models into the temp
// folder, open one, name the second with choose(), then send a command through menu() or button()
// and compare the model and the boxes in hook.shown.
class imports_window : public main_window_test {};

// A small model of one subobject; the other file holds a turret base with
// two children and a turret on its first child.
hfg_file one_subobject_model() {
  hfg_file m;
  hfg_sobj s = subobject("old", -1);
  m.add_subobject(&s);
  return m;
}
// Turret, arm and path refer to subobjects of this model alone: base 0 is E, arm 1 is c1. A model
// that already holds one subobject must therefore see them arrive as 1 and 2, which the import
// tests check.
hfg_file turret_model() {
  hfg_file t;
  for (const hfg_sobj& s : {subobject("E", -1, "$fov=60"), subobject("c1", 0), subobject("c2", 0)}) {
    // The elements of the braced list are const, while add_subobject takes a pointer to a mutable
    // subobject, hence the copy.
    hfg_sobj c = s;
    t.add_subobject(&c);
  }
  hfg_turret tu;
  tu.base_subobject = 0;
  tu.arm_subobject = 1;
  tu.normal = {0, 1, 0};
  tu.fire_points = {{0, 0, 1}};
  t.turrets = {tu};
  hfg_path p;
  p.name = "$path";
  p.parent = "E";
  t.paths = {p};
  return t;
}

}  // namespace

TEST_F(imports_window, LoadWaitsWithEveryWindowOffAndAnswersWorkerBoxes) {
  open(write(make_rich_model(), "a.hbx"));
  const std::string other = write(turret_model(), "t.hbx");
  // The worker asks for a box while the GUI thread polls; a close asked
  // meanwhile is held until the import is over.
  bool close_asked = false, enabled_during_poll = true;
  // Set after open(), so the load under test is the one that asks and exactly one box is expected.
  // The converter calls this before it reads the file.
  held().on_worker = [this] { relay->show_message("Worker", "asks"); };
  // The lambda is queued here and runs when load_model_sync lets pending events through. Both
  // flags start at the failing value, so a load that never polls fails the test as well.
  window->CallAfter([&] {
    enabled_during_poll = window->IsEnabled() || panel->tree->IsEnabled();
    close_asked = true;
    window->Close();
  });
  hfg_file target;
  EXPECT_TRUE(panel->load_model_sync(other, &target));
  EXPECT_TRUE(close_asked);
  EXPECT_FALSE(enabled_during_poll);
  ASSERT_EQ(presenter.boxes.size(), 1u);
  EXPECT_EQ(presenter.boxes[0].caption, "Worker");
  EXPECT_FALSE(presenter.window_enabled[0]);
  EXPECT_EQ(target.get_subobject_count(), 3);
  EXPECT_TRUE(window->IsEnabled());
  EXPECT_TRUE(window->close_is_pending());
  // The window is still here; the pending close is dropped for the tests.
  held().on_worker = nullptr;
}

TEST_F(imports_window, CloseDuringAnImportWaitsForItThenAsks) {
  open(write(make_rich_model(), "a.hbx"));
  choose(write(turret_model(), "t.hbx"));
  hook.shown.clear();
  hook.answers = {wxID_NO};  // "Save changes to a.hbx?"
  // The close destroys the window, so the raw pointer cannot tell whether it is gone; the weak
  // reference turns null by itself.
  wxWeakRef<wxWindow> alive(window);
  // The worker now spins in hold_here() until the queued lambda releases it. Since the lambda
  // closes first and releases second, the close is sure to arrive while the load is still running.
  held().release = false;
  window->CallAfter([&] {
    window->Close();
    held().release = true;
  });
  menu(ID_IMPORT_GEOMETRY);
  // menu() returns when the import is over. Up to then the close may neither have asked its
  // question nor destroyed the window.
  EXPECT_EQ(hook.count("Unsaved Changes"), 0);
  EXPECT_TRUE(alive);
  // The close does not cut the import short: all three subobjects of the turret model are in.
  EXPECT_EQ(model().get_subobject_count(), make_rich_model().get_subobject_count() + 3);
  ASSERT_TRUE(gui_test::pump_until([&] { return !alive; }, 5000));
  // The window is destroyed by now. Both pointers are cleared before the next ASSERT can leave the
  // test, or TearDown would close a deleted window.
  window = nullptr;
  panel = nullptr;
  ASSERT_EQ(hook.count("Unsaved Changes"), 1);
  EXPECT_NE(hook.shown.back().text.find("Save changes to a.hbx?"), std::string::npos);
}

TEST_F(imports_window, FailedLoadReportsOnceAndChangesNothing) {
  open(write(make_rich_model(), "a.hbx"));
  std::vector<std::uint8_t> cut = read_bytes(write(turret_model(), "t.hbx"));
  // Half of a valid file starts like a real model but ends too early, so the reader fails partway
  // through.
  cut.resize(cut.size() / 2);
  write_bytes(dir.file("cut.hbx"), cut);
  choose(dir.file("cut.hbx"));
  hook.shown.clear();
  const std::string before = dump_model(model());
  // The load button acts on the panel that is showing, so the subobject panel is selected first.
  // The chooser keeps returning the cut file for all three commands.
  select(CHUNK_SOBJ, {-1});
  button(ID_LOAD);
  menu(ID_IMPORT_GEOMETRY);
  menu(ID_GLOBAL_IMPORT);
  gui_test::pump(100);
  // Three commands, one box each; a second report of the same failure would raise the count. The
  // pump before this gives late boxes time to appear.
  EXPECT_EQ(hook.count("Error Opening File"), 3);
  EXPECT_EQ(hook.count("Subobject Import"), 0);  // no choice after a failed load
  EXPECT_EQ(dump_model(model()), before);
  EXPECT_FALSE(panel->is_modified()) << "a failed import is no edit";
  EXPECT_TRUE(window->IsEnabled());
  EXPECT_FALSE(window->get_workers().busy());
}

TEST_F(imports_window, LoadOnThePathPanelReplacesJustThePaths) {
  hfg_file a = make_rich_model();
  hfg_file b = make_rich_model();
  hfg_path extra;
  extra.name = "$other path";
  extra.parent = "elsewhere";
  extra.verts.resize(2);
  b.paths = {extra};
  // The eyes differ from those of the first model too, so a load that replaced more than the paths
  // would show in the dump.
  b.eyes.clear();
  open(write(a, "a.hbx"));
  const std::string b_path = write(b, "b.hbx");
  // The expected model is built from the opened model and the reread second file, not from a and
  // b, so both sides have been through a save and a load.
  hfg_file expected = model();
  expected.paths = loaded(b_path).paths;
  select(CHUNK_PATH, {-1, -1});
  choose(b_path);
  button(ID_LOAD);
  gui_test::pump(50);
  EXPECT_EQ(model().paths, expected.paths);
  EXPECT_EQ(dump_model(model()), dump_model(expected));
  EXPECT_TRUE(panel->is_modified());
  gui_test::save_screenshot(*window, "imports_path_load");
}

TEST_F(imports_window, LoadOnTheSubobjectPanelAsksAndImportsOneWithItsChildren) {
  open(write(one_subobject_model(), "one.hbx"));
  choose(write(turret_model(), "t.hbx"));
  select(CHUNK_SOBJ, {-1});
  hook.shown.clear();
  hook.choice = 1;  // "E"
  // Answers are taken in the order the boxes appear: first the children, then the turrets. The
  // choice dialog uses hook.choice and takes nothing from this queue.
  hook.answers = {wxID_YES, wxID_YES};
  button(ID_LOAD);
  gui_test::pump(50);
  ASSERT_EQ(hook.shown.size(), 3u);
  EXPECT_EQ(hook.shown[0].caption, "Subobject Import");
  EXPECT_EQ(hook.shown[1].text, import_children_question);
  EXPECT_EQ(hook.shown[2].text, import_turret_question);
  EXPECT_EQ(hook.shown[2].caption, "Subobject Import");
  ASSERT_EQ(model().get_subobject_count(), 4);
  std::vector<int> parents;
  for (const hfg_sobj& s : model().subobjects) parents.push_back(s.parent);
  // "old" keeps place 0 and E lands at 1 as a root. The children had parent 0 in their own file,
  // which becomes 0 + 1 = 1.
  EXPECT_EQ(parents, (std::vector<int>{-1, -1, 1, 1}));
  ASSERT_EQ(model().turrets.size(), 1u);
  EXPECT_EQ(model().turrets[0].base_subobject, 1);
  EXPECT_EQ(model().turrets[0].arm_subobject, 2);
  EXPECT_EQ(model().paths.size(), 1u);
  EXPECT_EQ(panel->host->chunk_type, CHUNK_SOBJ);
  // The panel moves to the imported subobject, not to its last child at 3.
  EXPECT_EQ(panel->host->get_selection_path(), (std::vector<int>{1}));
  // One cache entry for each of the four subobjects, so the imported ones have theirs as well.
  EXPECT_EQ(model().bsp_cache.size(), 4u);

  // Cancelling the choice changes nothing.
  const std::string before = dump_model(model());
  hook.choice = -1;
  button(ID_LOAD);
  gui_test::pump(50);
  EXPECT_EQ(dump_model(model()), before);
  gui_test::save_screenshot(*window, "imports_subobject_load");
}

TEST_F(imports_window, GlobalImportOnTheEyePanelShowsTheImportedEyes) {
  hfg_file a = make_rich_model();
  hfg_file b = make_rich_model();
  hfg_eye_pos e;
  e.parent_subobject = 0;
  e.offset = {1, 2, 3};
  e.normal = {0, 0, 1};
  b.eyes = {e, e};
  // The two eyes get different offsets so that a swapped or repeated eye would not compare equal.
  b.eyes[1].offset = {4, 5, 6};
  open(write(a, "a.hbx"));
  const std::string b_path = write(b, "b.hbx");
  const hfg_file before = model();
  select(CHUNK_EYE, {-1, -1});
  choose(b_path);
  menu(ID_GLOBAL_IMPORT);
  gui_test::pump(50);
  const hfg_file other = loaded(b_path);
  EXPECT_EQ(model().eyes, other.eyes);
  EXPECT_EQ(model().paths, other.paths);
  EXPECT_EQ(model().textures, before.textures);
  EXPECT_EQ(model().subobjects, before.subobjects);
  // The eyes of this copy are emptied before the panel writes into it, so what comes back is what
  // the panel itself holds and not what the model already had.
  hfg_file shown = model();
  shown.eyes.clear();
  panel->host->save_to_model(&shown);
  EXPECT_EQ(shown.eyes, other.eyes);
  gui_test::save_screenshot(*window, "imports_global_import_eyes");
}

TEST_F(imports_window, ImportGeometryAppendsSubobjectsAndMergesTextures) {
  hfg_file a = one_subobject_model();
  a.textures = {"glass"};
  hfg_file b = turret_model();
  b.textures = {"hull", "glass"};
  b.subobjects[0].polygons = {polygon_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 1})};
  // Index 0 is "hull" in this file's list, but "glass" in the model that receives it.
  b.subobjects[0].polygons[0].texture = 0;
  open(write(a, "a.hbx"));
  choose(write(b, "b.hbx"));
  menu(ID_IMPORT_GEOMETRY);
  gui_test::pump(50);
  // "glass" is in both lists and stays single at 0; "hull" is appended at 1. The polygon's texture
  // must follow from 0 to 1, or it would show glass.
  EXPECT_EQ(model().textures, (std::vector<std::string>{"glass", "hull"}));
  ASSERT_EQ(model().get_subobject_count(), 4);
  EXPECT_EQ(model().subobjects[1].polygons.at(0).texture, 1);
  EXPECT_EQ(model().subobjects[2].parent, 1);
  EXPECT_TRUE(panel->is_modified());
  // The tree shows the new subobjects.
  EXPECT_TRUE(panel->select_tree_item(CHUNK_SOBJ, {3}, panel->tree->GetRootItem()));
  gui_test::save_screenshot(*window, "imports_geometry");
}

TEST_F(imports_window, MomentOfInertiaIsRecalculatedOnlyWhenAsked) {
  hfg_file a = make_rich_model();
  open(write(a, "a.hbx"));
  select(CHUNK_HEADER, {});
  hook.shown.clear();
  std::vector<float> before(9), after(9);
  model().get_moment_of_inertia(before);
  button(ID_RECALC_MOI);  // answered No
  ASSERT_EQ(hook.shown.size(), 1u);
  EXPECT_EQ(hook.shown[0].caption, moi_caption);
  EXPECT_EQ(hook.shown[0].text, moi_question);
  model().get_moment_of_inertia(after);
  EXPECT_EQ(after, before);

  const std::pair<int, int> n = moi_grid_counts(model());
  bool ok = false;
  // Worked out beforehand with the same grid counts, so the nine floats can be compared exactly.
  // When ok is false the old values must stay and the model must remain unmodified.
  const tolvar::matrix expected = model().calc_moment_of_inertia(n.first, n.second, &ok);
  hook.answers = {wxID_YES};
  // Cleared so that the flag checked below speaks for this recalculation alone.
  panel->set_modified(false);
  button(ID_RECALC_MOI);
  model().get_moment_of_inertia(after);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(after[i], ok ? expected.m[i] : before[i]) << i;
  EXPECT_EQ(panel->is_modified(), ok);
  // The header panel shows the new values: writing it back keeps them.
  panel->host->save_to_model(&model());
  model().get_moment_of_inertia(before);
  EXPECT_EQ(before, after);
}

TEST_F(imports_window, OpenExternallyStartsTheProgramsOfTheSelectedTexture) {
  hfg_file a = make_rich_model();
  open(write(a, "a.hbx"));
  std::vector<std::pair<std::string, std::string>> started;
  // Records each file and extension in place of starting a program. The lambda refers to a local
  // of this test; TearDown installs an empty launcher before it closes the window.
  set_program_launcher([&](const wxString& file, const wxString& ext) {
    started.emplace_back(file.utf8_string(), ext.utf8_string());
    return true;
  });
  select(CHUNK_HEADER, {});
  button(ID_OPEN_EXTERNALLY);
  EXPECT_TRUE(started.empty());

  ASSERT_FALSE(model().textures.empty());
  select(CHUNK_TXTR, {0});
  vp_builder b;
  const std::string bytes("DDS image bytes");
  b.add("hull.dds", bytes);
  write_bytes(dir.file("data.vp"), b.build());
  wxGL_HBXCanvas* view = panel->view();
  // Writes the paths straight into slot 0, the one of the selected texture, so no texture has to
  // be loaded. The slots are grown first because the canvas may hold fewer than the model has
  // textures.
  auto fill_slots = [&](const std::string& base, const std::string& shine, const std::string& glow) {
    if (view->textures.slots.size() < model().textures.size()) view->textures.slots.resize(model().textures.size());
    texture_slot& s = view->textures.slots[0];
    s.base_path = base;
    s.shine_path = shine;
    s.glow_path = glow;
  };
  // A texture inside an archive is written as the archive's path, a colon and the entry name. The
  // entry is expected to be unpacked to a real file with the same name and bytes.
  fill_slots(dir.file("data.vp") + ":hull.dds", "", "");
  button(ID_OPEN_EXTERNALLY);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].second, "dds");
  EXPECT_EQ(fs::path(started[0].first).filename(), "hull.dds");
  const std::vector<std::uint8_t> got = read_bytes(started[0].first);
  EXPECT_EQ(std::string(got.begin(), got.end()), bytes);
  // Removes the whole folder around the unpacked file, which relies on that file having a folder
  // to itself.
  fs::remove_all(fs::path(started[0].first).parent_path());

  started.clear();
  fill_slots("/t/base.png", "/t/shine.tga", "/t/glow.dds");
  button(ID_OPEN_EXTERNALLY);
  ASSERT_EQ(started.size(), 3u);
  EXPECT_EQ(started[0].first, "/t/base.png");
  // Programs start in the order base, glow, shine, which differs from the argument order of
  // fill_slots.
  EXPECT_EQ(started[1].first, "/t/glow.dds");
  EXPECT_EQ(started[2].first, "/t/shine.tga");

  // An entry that is not in the archive starts nothing.
  started.clear();
  fill_slots(dir.file("data.vp") + ":missing.dds", "", "");
  button(ID_OPEN_EXTERNALLY);
  EXPECT_TRUE(started.empty());
  gui_test::save_screenshot(*window, "imports_textures_panel");
}

// The synchronous load adds only its polling to the reader's own time on a
// worker: a 64 MB file, against a direct read on this thread and on a plain
// thread of its own.
TEST_F(imports_window, SyncLoadOfALargeFileCostsAboutWhatADirectLoadDoes) {
  auto polygons = [](int n) {
    hfg_file m;
    hfg_sobj s = subobject("hull", -1);
    s.polygons.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      // Lays the triangles out in rows of 1000 so that no two coincide: i = 2500 gives x = 500, z
      // = 2.
      const float x = static_cast<float>(i % 1000), z = static_cast<float>(i / 1000);
      s.polygons.push_back(polygon_of({{x, 0, z}, {x + 1, 0, z}, {x, 1, z}}, {0, 0, 1}));
    }
    m.add_subobject(&s);
    return m;
  };
  const std::string probe = write(polygons(1000), "probe.hbx");
  const double per_polygon = static_cast<double>(fs::file_size(probe)) / 1000.0;
  // The probe's size per polygon includes a share of the fixed overhead, which makes n a little
  // low; the extra 1% and the + 1 make up for it. At 100 bytes each, 67108864 / 100 * 1.01 gives
  // 677799, plus 1 is 677800.
  const int n = static_cast<int>(64.0 * 1024 * 1024 / per_polygon * 1.01) + 1;
  const std::string path = write(polygons(n), "big.hbx");
  const double megabytes = static_cast<double>(fs::file_size(path)) / (1024.0 * 1024.0);
  ASSERT_GE(megabytes, 64.0);

  using clock = std::chrono::steady_clock;
  double direct = 1e30, sync = 1e30, threaded = 1e30;
  // Each way keeps its best of five rounds, which drops one-off delays. Taking turns within a
  // round spreads a slow spell of the machine over all three.
  for (int round = 0; round < 5; ++round) {
    {
      hfg_file d;
      const auto t0 = clock::now();
      ASSERT_EQ(d.load_hbx(path, nullptr), 0);
      direct = std::min(direct, std::chrono::duration<double>(clock::now() - t0).count());
    }
    {
      hfg_file t;
      // The model is made before the clock starts and destroyed after it is read, so neither
      // counts. The load passes through the holding converter, which does not wait because release
      // is true.
      const auto t0 = clock::now();
      ASSERT_TRUE(panel->load_model_sync(path, &t));
      sync = std::min(sync, std::chrono::duration<double>(clock::now() - t0).count());
      ASSERT_EQ(t.subobjects.at(0).polygons.size(), static_cast<size_t>(n));
    }
    {
      hfg_file t;
      const auto t0 = clock::now();
      // The time includes starting and joining the thread, the cost any load on a thread of its
      // own has to pay.
      std::thread th([&] { t.load_hbx(path, nullptr); });
      th.join();
      threaded = std::min(threaded, std::chrono::duration<double>(clock::now() - t0).count());
    }
    gui_test::pump(20);
  }
  std::printf("load_model_sync of a %.1f MB HBX: %.3f s; direct load_hbx: %.3f s (on a plain thread %.3f s); ratio %.3f\n",
              megabytes, sync, direct, threaded, sync / direct);
  RecordProperty("sync_seconds", std::to_string(sync));
  RecordProperty("direct_seconds", std::to_string(direct));
  RecordProperty("threaded_seconds", std::to_string(threaded));
  // The figures are reported, not checked: a shared machine makes any bound
  // on their ratio a coin toss.
}
