// One model through the whole program as a user takes it: a POF opened by
// File > Open, one field of every kind of chunk edited through its panel
// (some typed, some committed, the shield transformed), a point dragged,
// File > Save As to POF and to HBX, both files read back and compared with
// the same edits made directly on the model; then the close question. And
// the files that go wrong: a parent cycle, a cut chunk, a close while the
// open runs.
#include <gtest/gtest.h>

#include <wx/weakref.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editors/editor_events.h"
#include "editors/primitive_ctrl.h"
#include "editors/value_array_ctrls.h"
#include "editors/widgets.h"
#include "model/result_messages.h"
#include "support/gui/gui_input.h"
#include "support/model_fixtures.h"
#include "tools/convert_formats.h"
#include "tools/model_dump.h"
#include "view/gl_canvas.h"
#include "workspace/chunk_hosts.h"
#include "workspace/record_lists.h"
#include "workspace/sobj_ctrl.h"
#include "workspace/window/window_fixture.h"

namespace fs = std::filesystem;
using namespace window_test;

namespace {

class end_to_end : public main_window_test {};

hfg_file reopened(const std::string& path) {
  hfg_file m;
  EXPECT_EQ(open_model(m, path, format_for_open(path), nullptr), 0) << path;
  return m;
}

// The first weapon bank of a type: the weapon panels write their own banks
// first, so a bank's place in the list follows the last panel saved.
hfg_slot& bank(hfg_file& m, int type) {
  for (hfg_slot& b : m.weapon_banks)
    if (b.type == type) return b;
  static hfg_slot none;
  ADD_FAILURE() << "no bank of type " << type;
  return none;
}

// The dump with the banks in type order (stable within a type): which type
// comes first is not the model's data; a POF keeps each type in a chunk of
// its own.
std::string dump_by_type(hfg_file m) {
  std::stable_sort(m.weapon_banks.begin(), m.weapon_banks.end(),
                   [](const hfg_slot& a, const hfg_slot& b) { return a.type < b.type; });
  return dump_model(m);
}

// Saved through the format's writer (which may change the model, as a POF
// save does) and read back.
std::string saved_and_reopened(hfg_file& m, const std::string& path) {
  EXPECT_EQ(save_model(m, path, format_for_save(path)), 0) << path;
  return dump_by_type(reopened(path));
}

template <class H>
H* as(model_editor_ctrl_base* host) {
  return dynamic_cast<H*>(host);
}

// One edit of one chunk kind: where the panel is, the field and the text
// typed into it, and the same edit made on a model. Every edit sets values
// outright, so making it again on a model that has it changes nothing.
struct chunk_edit {
  const char* name;
  int chunk;
  std::vector<int> path;
  std::function<text_ctrl*(model_editor_ctrl_base*)> field;  // null: the shield's transform
  std::string text;
  bool typed;  // by simulated keys and Tab; else a commit as a focus loss sends
  std::function<void(hfg_file&)> apply;
};

std::vector<chunk_edit> chunk_edits() {
  return {
      {"header", CHUNK_HEADER, {},
       [](model_editor_ctrl_base* h) { return as<header_host>(h)->panel->mass_ctrl->widget; }, "77", true,
       [](hfg_file& m) { m.header.mass = 77; }},
      {"subobject", CHUNK_SOBJ, {1},
       [](model_editor_ctrl_base* h) { return as<subobject_host>(h)->panel->sobj->name_ctrl->widget; }, "turret01b",
       true, [](hfg_file& m) { m.subobjects[1].name = "turret01b"; }},
      {"eye_points", CHUNK_EYE, {0},
       [](model_editor_ctrl_base* h) { return as<eye_host>(h)->panel->list->item_editor->offset->widget; },
       "0:1.5:0", true, [](hfg_file& m) { m.eyes[0].offset = {0, 1.5f, 0}; }},
      {"auto_centre", CHUNK_ACEN, {},
       [](model_editor_ctrl_base* h) { return as<auto_centre_host>(h)->panel->point_ctrl->widget; },
       "0.5:0.25:-2", false, [](hfg_file& m) { m.autocentre = {0.5f, 0.25f, -2}; }},
      {"textures", CHUNK_TXTR, {0},
       [](model_editor_ctrl_base* h) { return as<texture_host>(h)->panel->list->item_editor->widget; }, "hull02",
       false, [](hfg_file& m) { m.textures[0] = "hull02"; }},
      {"comments", CHUNK_PINF, {},
       [](model_editor_ctrl_base* h) { return as<comment_host>(h)->panel->list->item_editor->widget; },
       "edited by a test", false, [](hfg_file& m) { m.info_strings[0] = "edited by a test"; }},
      {"special_points", CHUNK_SPCL, {0},
       [](model_editor_ctrl_base* h) { return as<special_host>(h)->panel->list->item_editor->radius->widget; },
       "4.5", false, [](hfg_file& m) { m.specials[0].radius = 4.5f; }},
      {"gun_points", CHUNK_GPNT, {0, 0},
       [](model_editor_ctrl_base* h) {
         return as<gun_host>(h)->panel->bank_list->item_editor->item_editor->point->widget;
       },
       "1:0.5:0", false, [](hfg_file& m) { bank(m, 0).points[0].point = {1, 0.5f, 0}; }},
      {"missile_points", CHUNK_MPNT, {0, 0},
       [](model_editor_ctrl_base* h) {
         return as<missile_host>(h)->panel->bank_list->item_editor->item_editor->point->widget;
       },
       "0:1:0.5", false, [](hfg_file& m) { bank(m, 1).points[0].point = {0, 1, 0.5f}; }},
      {"turrets", CHUNK_TGUN, {0, -1},
       [](model_editor_ctrl_base* h) { return as<turret_host>(h)->panel->list->item_editor->normal->widget; },
       "1:0:0", false, [](hfg_file& m) { m.turrets[0].normal = {1, 0, 0}; }},
      {"docking_points", CHUNK_DOCK, {0, -1},
       [](model_editor_ctrl_base* h) { return as<dock_host>(h)->panel->list->item_editor->properties->widget; },
       "$name=bay2", false, [](hfg_file& m) { m.docks[0].properties = "$name=bay2"; }},
      {"thrusters", CHUNK_FUEL, {0, 0},
       [](model_editor_ctrl_base* h) {
         return as<thruster_host>(h)->panel->list->item_editor->points->item_editor->radius->widget;
       },
       "1.25", false, [](hfg_file& m) { m.thrusters[0].points[0].radius = 1.25f; }},
      {"glow_points", CHUNK_GLOW, {0, -1},
       [](model_editor_ctrl_base* h) { return as<glow_host>(h)->panel->list->item_editor->on_time->widget; }, "5",
       false, [](hfg_file& m) { m.glow_banks[0].on_time = 5; }},
      {"paths", CHUNK_PATH, {0, 1},
       [](model_editor_ctrl_base* h) {
         return as<path_host>(h)->panel->list->item_editor->verts->item_editor->radius->widget;
       },
       "3.5", false, [](hfg_file& m) { m.paths[0].verts[1].radius = 3.5f; }},
      {"insignia", CHUNK_INSG, {0, -1},
       [](model_editor_ctrl_base* h) { return as<insignia_host>(h)->panel->list->item_editor->offset->widget; },
       "0:0.5:2", false, [](hfg_file& m) { m.insignia[0].offset = {0, 0.5f, 2}; }},
      {"shield", CHUNK_SHLD, {}, nullptr, std::string(), false,
       [](hfg_file& m) {
         for (hfg_shield_triangle& t : m.shield_triangles)
           for (vector3d& c : t.corners) c.z = 1;
       }},
  };
}

// The dock's second point, dragged in the view half a unit along x.
const vector3d dragged_from{0, -1, 1}, dragged_to{0.5f, -1, 1};
void apply_drag(hfg_file& m) { m.docks[0].points[1].point = dragged_to; }

// A commit as the field's focus loss sends it.
void commit(text_ctrl& field, const std::string& text) {
  field.ChangeValue(wxString::FromUTF8(text.c_str()));
  wxFocusEvent lost(wxEVT_KILL_FOCUS, field.GetId());
  lost.SetEventObject(&field);
  field.GetEventHandler()->ProcessEvent(lost);
}

// A user's typing: a click into the field, its text replaced, then Tab.
void type_into(text_ctrl& field, const std::string& text) {
  ASSERT_TRUE(field.IsShownOnScreen());
  ASSERT_TRUE(gui_test::click(field));
  ASSERT_TRUE(gui_test::pump_until([&] { return wxWindow::FindFocus() == &field; })) << "no focus";
  field.SelectAll();
  ASSERT_TRUE(gui_test::type_text(text));
  EXPECT_EQ(field.GetValue().utf8_string(), text);
  ASSERT_TRUE(gui_test::press_key(WXK_TAB));
  ASSERT_TRUE(gui_test::pump_until([&] { return wxWindow::FindFocus() != &field; })) << "Tab kept the focus";
  gui_test::pump(30);
}

// POF chunks: four-letter id, 32-bit length, data; after an eight-byte
// file header.
struct pof_chunk {
  std::string id;
  size_t data;  // offset of the data
  size_t size;
};
std::vector<pof_chunk> pof_chunks(const std::vector<std::uint8_t>& b) {
  std::vector<pof_chunk> out;
  for (size_t at = 8; at + 8 <= b.size();) {
    std::uint32_t size = 0;
    std::memcpy(&size, &b[at + 4], 4);
    out.push_back({std::string(reinterpret_cast<const char*>(&b[at]), 4), at + 8, size});
    at += 8 + size;
  }
  return out;
}

}  // namespace

TEST_F(end_to_end, EditsOfEveryChunkKindSurviveSaveAsPofAndHbx) {
  ASSERT_TRUE(gui_test::owns_display());
  const std::string source = dir.file("rich.pof");
  {
    hfg_file rich = make_rich_model();
    ASSERT_EQ(save_model(rich, source, model_format::pof), 0);
  }
  // What the window opens, and the same with the edits made directly.
  const hfg_file fixture = reopened(source);
  hfg_file expected = fixture;
  for (const chunk_edit& c : chunk_edits()) c.apply(expected);
  apply_drag(expected);

  hook.shown.clear();
  choose(source);
  menu(wxID_OPEN);
  ASSERT_TRUE(idle());
  gui_test::pump(50);
  EXPECT_EQ(hook.shown.size(), 0u);
  EXPECT_TRUE(presenter.boxes.empty());
  ASSERT_EQ(dump_model(model()), dump_model(fixture));
  EXPECT_FALSE(panel->is_modified());
  window->Raise();
  gui_test::pump(100);

  for (const chunk_edit& c : chunk_edits()) {
    SCOPED_TRACE(c.name);
    select(c.chunk, c.path);
    ASSERT_EQ(panel->host->chunk_type, c.chunk);
    if (!c.field) {
      panel->host->transform(tolvar::matrix(), vector3d{0, 0, 1});
    } else {
      text_ctrl* field = c.field(panel->host);
      ASSERT_NE(field, nullptr);
      if (c.typed)
        type_into(*field, c.text);
      else
        commit(*field, c.text);
    }
    gui_test::pump(30);
    // The model holds the edit at once: making it again changes nothing.
    hfg_file again = model();
    c.apply(again);
    EXPECT_EQ(dump_model(again), dump_model(model()));
    EXPECT_TRUE(panel->is_modified());
    if (c.chunk == CHUNK_DOCK) {
      // The view hands the dragged point to the panel, then tells its owner.
      overlay_point_set points = panel->host->get_overlay_points();
      int found = 0;
      for (auto& list : points.lists)
        for (overlay_point& p : list)
          if (p.position == dragged_from) {
            p.position = dragged_to;
            ++found;
          }
      ASSERT_EQ(found, 1);
      panel->host->set_overlay_points(points);
      send_editor_event(*panel->host, EDITOR_POINT_MOVED, panel->host->GetId());
      hfg_file dragged = model();
      apply_drag(dragged);
      EXPECT_EQ(dump_model(dragged), dump_model(model()));
    }
    gui_test::pump(50);
    EXPECT_TRUE(gui_test::save_screenshot(*window, "window_" + std::string(c.name)));
  }

  // Save As, to HBX and then to POF, each through the file chooser.
  const std::string hbx = dir.file("edited.hbx"), pof = dir.file("edited.pof");
  for (const std::string& target : {hbx, pof}) {
    choose(target);
    menu(wxID_SAVEAS);
    ASSERT_TRUE(gui_test::pump_until([&] { return !window->get_workers().busy(); }, 20000));
    gui_test::pump(50);
    ASSERT_TRUE(fs::exists(target)) << target;
    EXPECT_FALSE(panel->is_modified());
  }
  EXPECT_EQ(hook.count("Error Saving File"), 0);
  EXPECT_EQ(hook.count("BSP Compilation Error"), 0);

  // Read back, both files equal the edited model sent through the same
  // writers in the same order.
  const std::string want_hbx = saved_and_reopened(expected, dir.file("baseline.hbx"));
  const std::string want_pof = saved_and_reopened(expected, dir.file("baseline.pof"));
  const hfg_file got_hbx = reopened(hbx), got_pof = reopened(pof);
  EXPECT_EQ(dump_by_type(got_hbx), want_hbx);
  EXPECT_EQ(dump_by_type(got_pof), want_pof);
  // Each edit shows in the dump and is in both files.
  hfg_file unedited = fixture;
  const std::string unedited_pof = saved_and_reopened(unedited, dir.file("unedited.pof"));
  std::vector<std::function<void(hfg_file&)>> edits;
  for (const chunk_edit& c : chunk_edits()) edits.push_back(c.apply);
  edits.push_back(apply_drag);
  for (size_t i = 0; i < edits.size(); ++i) {
    SCOPED_TRACE(i < chunk_edits().size() ? chunk_edits()[i].name : "drag");
    hfg_file only = reopened(dir.file("unedited.pof"));
    edits[i](only);
    EXPECT_NE(dump_by_type(only), unedited_pof) << "the dump does not show this edit";
    for (const hfg_file* got : {&got_hbx, &got_pof}) {
      hfg_file again = *got;
      edits[i](again);
      EXPECT_EQ(dump_model(again), dump_model(*got));
    }
  }

  // One more edit, then a close: the question, and No writes nothing.
  const std::vector<std::uint8_t> hbx_bytes = read_bytes(hbx), pof_bytes = read_bytes(pof);
  std::vector<fs::path> files_before;
  for (const auto& e : fs::directory_iterator(dir.path())) files_before.push_back(e.path());
  select(CHUNK_ACEN, {});
  commit(*as<auto_centre_host>(panel->host)->panel->point_ctrl->widget, "1:2:3");
  ASSERT_TRUE(panel->is_modified());
  hook.shown.clear();
  hook.answers = {wxID_NO};
  wxWeakRef<wxWindow> alive(window);
  window->Close();
  ASSERT_TRUE(gui_test::pump_until([&] { return !alive; }, 5000));
  window = nullptr;
  panel = nullptr;
  ASSERT_EQ(hook.shown.size(), 1u);
  EXPECT_EQ(hook.shown[0].caption, "Unsaved Changes");
  EXPECT_EQ(hook.shown[0].text, "Save changes to rich.pof?");
  EXPECT_EQ(read_bytes(hbx), hbx_bytes);
  EXPECT_EQ(read_bytes(pof), pof_bytes);
  std::vector<fs::path> files_after;
  for (const auto& e : fs::directory_iterator(dir.path())) files_after.push_back(e.path());
  EXPECT_EQ(files_after.size(), files_before.size());
}

TEST_F(end_to_end, ParentCycleOpensRepairedWithAWarning) {
  // Three subobjects in a chain; the file's first then names the last as
  // its parent: 0 -> 2 -> 1 -> 0.
  hfg_file m;
  for (const hfg_sobj& s : {subobject("hull", -1), subobject("arm", 0), subobject("barrel", 1)}) {
    hfg_sobj c = s;
    c.polygons = {polygon_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 1})};
    m.add_subobject(&c);
  }
  const std::string path = dir.file("cycle.pof");
  ASSERT_EQ(save_model(m, path, model_format::pof), 0);
  std::vector<std::uint8_t> bytes = read_bytes(path);
  int patched = 0;
  for (const pof_chunk& c : pof_chunks(bytes)) {
    if (c.id != "OBJ2") continue;
    std::int32_t number = -1;
    std::memcpy(&number, &bytes[c.data], 4);
    if (number != 0) continue;
    const std::int32_t parent = 2;  // number, radius, parent
    std::memcpy(&bytes[c.data + 8], &parent, 4);
    ++patched;
  }
  ASSERT_EQ(patched, 1);
  write_bytes(path, bytes);

  choose(path);
  menu(wxID_OPEN);
  ASSERT_TRUE(idle());
  gui_test::pump(50);
  EXPECT_EQ(hook.count("Error Opening File"), 0);
  ASSERT_EQ(model().get_subobject_count(), 3);
  EXPECT_EQ(model().subobjects[0].parent, -1);
  EXPECT_EQ(model().subobjects[1].parent, 0);
  EXPECT_EQ(model().subobjects[2].parent, 1);
  ASSERT_EQ(presenter.boxes.size(), 1u);
  EXPECT_NE(presenter.boxes[0].text.find("Subobject 0 (\"hull\") was its own ancestor; it is now a root."),
            std::string::npos)
      << presenter.boxes[0].text;
  EXPECT_EQ(panel->host->chunk_type, CHUNK_HEADER);
  // Each subobject once in the tree, nested as repaired.
  EXPECT_TRUE(panel->select_tree_item(CHUNK_SOBJ, {2}, panel->tree->GetRootItem()));
  int listed = 0;
  for (const tree_entry& e : build_tree_entries(model())) listed += e.data.chunk_type == CHUNK_SOBJ;
  EXPECT_EQ(listed, 3);
  EXPECT_NE(window->GetTitle().Find("cycle.pof"), wxNOT_FOUND);
}

TEST_F(end_to_end, ACutInAMiddleChunkIsReportedAndTheWindowGoesOn) {
  const std::string whole = dir.file("whole.pof");
  {
    hfg_file rich = make_rich_model();
    ASSERT_EQ(save_model(rich, whole, model_format::pof), 0);
  }
  const std::vector<std::uint8_t> bytes = read_bytes(whole);
  const std::vector<pof_chunk> chunks = pof_chunks(bytes);
  ASSERT_GE(chunks.size(), 3u);
  const pof_chunk middle = chunks[chunks.size() / 2];
  const size_t half = middle.size / 2;

  // The chunk's second half cut out and its length told so: the records it
  // announces run past its end, and the file is refused.
  std::vector<std::uint8_t> shortened(bytes.begin(), bytes.begin() + static_cast<long>(middle.data + half));
  shortened.insert(shortened.end(), bytes.begin() + static_cast<long>(middle.data + middle.size), bytes.end());
  const std::uint32_t new_size = static_cast<std::uint32_t>(half);
  std::memcpy(&shortened[middle.data - 4], &new_size, 4);
  write_bytes(dir.file("shortened.pof"), shortened);
  const wxString title = window->GetTitle();
  hook.shown.clear();
  choose(dir.file("shortened.pof"));
  menu(wxID_OPEN);
  ASSERT_TRUE(idle());
  gui_test::pump(50);
  ASSERT_EQ(hook.count("Error Opening File"), 1) << middle.id;
  EXPECT_EQ(hook.shown[0].text, "POF file is damaged");
  // The reader's reason, with the place in the file, comes beside it.
  ASSERT_EQ(presenter.boxes.size(), 1u);
  const std::string reason = presenter.boxes[0].text;
  const std::string prefix = "The POF file is damaged: ", place = " at offset ";
  EXPECT_EQ(reason.compare(0, prefix.size(), prefix), 0) << reason;
  const size_t at = reason.rfind(place);
  ASSERT_NE(at, std::string::npos) << reason;
  const long offset = std::strtol(reason.c_str() + at + place.size(), nullptr, 10);
  EXPECT_GE(offset, static_cast<long>(middle.data)) << reason;
  EXPECT_LE(offset, static_cast<long>(middle.data + half)) << reason;
  EXPECT_EQ(window->GetTitle(), title);
  EXPECT_EQ(model().get_subobject_count(), 0);
  ASSERT_NE(panel->host, nullptr);
  EXPECT_EQ(panel->host->chunk_type, CHUNK_HEADER);
  EXPECT_TRUE(panel->tree->IsEnabled());
  EXPECT_FALSE(panel->is_modified());

  // The file cut off inside the chunk (a copy that stopped) opens with what
  // came before the cut, and says what was lost.
  const std::vector<std::uint8_t> truncated(bytes.begin(), bytes.begin() + static_cast<long>(middle.data + half));
  write_bytes(dir.file("truncated.pof"), truncated);
  hook.shown.clear();
  presenter.boxes.clear();
  choose(dir.file("truncated.pof"));
  menu(wxID_OPEN);
  ASSERT_TRUE(idle());
  gui_test::pump(50);
  EXPECT_EQ(hook.count("Error Opening File"), 0);
  ASSERT_EQ(presenter.boxes.size(), 1u);
  EXPECT_EQ(presenter.boxes[0].text, "The POF file is cut short: chunk \"" + middle.id + "\" at offset " +
                                         std::to_string(middle.data - 8) + " needs " + std::to_string(middle.size) +
                                         " bytes, but only " + std::to_string(half) +
                                         " remain; it and whatever followed it are lost.");
  EXPECT_EQ(model().get_subobject_count(), make_rich_model().get_subobject_count());
  EXPECT_NE(window->GetTitle().Find("truncated.pof"), wxNOT_FOUND);

  // The whole file still opens after them.
  choose(whole);
  menu(wxID_OPEN);
  ASSERT_TRUE(idle());
  EXPECT_EQ(dump_model(model()), dump_model(reopened(whole)));
}

TEST_F(end_to_end, CloseDuringAnOpenWaitsForItsEnd) {
  const std::string path = dir.file("rich.pof");
  {
    hfg_file rich = make_rich_model();
    ASSERT_EQ(save_model(rich, path, model_format::pof), 0);
  }
  held().release = false;
  held().started = false;
  choose(path);
  menu(wxID_OPEN);
  ASSERT_TRUE(gui_test::pump_until([] { return held().started.load(); }, 5000));
  wxWeakRef<wxWindow> alive(window);
  hook.shown.clear();
  window->Close();
  gui_test::pump(50);
  ASSERT_TRUE(alive);
  EXPECT_TRUE(window->close_is_pending());
  held().release = true;
  ASSERT_TRUE(gui_test::pump_until([&] { return !alive; }, 10000));
  window = nullptr;
  panel = nullptr;
  EXPECT_EQ(hook.count("Unsaved Changes"), 0);
  EXPECT_EQ(hook.count("Error Opening File"), 0);
}
