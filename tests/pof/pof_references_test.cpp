// Whatever a model holds, the POF file saved from it names only points,
// normals, textures, subobjects, paths and vertices the file holds, and
// reopens without a repair.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "model/hbx_result.h"
#include "model/hfg_file.h"
#include "model/pof_result.h"
#include "pof/bsp_walk.h"
#include "pof/pof_file.h"
#include "support/model_fixtures.h"
#include "support/temp_dir.h"

namespace {

// Every index of the file outside the list it names, in words.
std::vector<std::string> index_problems(const POF& pof) {
  // Reads the raw POF structure and gathers one sentence for each bad index, so an empty result
  // means that every check below held. Going on after the first hit lets a failing test print all
  // of them at once.
  std::vector<std::string> out;
  // Signed 64-bit, so the comparisons below are signed and a negative index can't wrap to a huge
  // value that passes for a large count.
  const std::int64_t subobjects = static_cast<std::int64_t>(pof.subobjects.size());
  // Accepts 0 to count - 1, and -1 just where the caller says that "none" is a legal value. With 5
  // subobjects, 4 passes, 5 and -2 are reported, and -1 depends on none_allowed.
  auto subobject = [&](std::int64_t i, const std::string& what, bool none_allowed) {
    if ((none_allowed && i == -1) || (i >= 0 && i < subobjects)) return;
    out.push_back(what + " names subobject " + std::to_string(i));
  };
  for (std::int32_t d : pof.header.detail_levels) subobject(d, "detail level", false);
  for (std::int32_t d : pof.header.debris) subobject(d, "debris", false);
  for (std::size_t i = 0; i < pof.subobjects.size(); ++i) {
    const POF_Subobject& s = pof.subobjects[i];
    subobject(s.parent, "parent of subobject " + std::to_string(i), true);
    std::vector<hfg_polygon> polygons;
    // The reader gets the data only when there is a positive size and a buffer. A subobject
    // without BSP data keeps a default result and an empty polygon list.
    bsp_walk_result w = s.bsp_data_size > 0 && s.bsp_data
                            ? bsp_read_polygons(s.bsp_data->data(), static_cast<std::size_t>(s.bsp_data_size), polygons)
                            : bsp_walk_result{};
    if (w.damaged || w.bad_references || w.too_few_corners || w.repeated_links || w.unknown_records)
      out.push_back("BSP data of subobject " + std::to_string(i) + " does not read cleanly: " + w.problem);
    // -1 marks an untextured polygon, so the legal range is -1 to the texture count - 1.
    for (const hfg_polygon& p : polygons)
      if (p.texture < -1 || p.texture >= static_cast<int>(pof.textures.size()))
        out.push_back("a polygon of subobject " + std::to_string(i) + " names texture " + std::to_string(p.texture));
  }
  for (const POF_Eye& e : pof.eyes) subobject(e.subobject, "eye", true);
  for (int sel = 0; sel < 2; ++sel)
    for (const POF_Bank& b : pof.select_banks(sel)) {
      subobject(b.parent, "turret base", true);
      subobject(b.physical, "turret arm", true);
    }
  for (const POF_GlowBank& g : pof.glows) subobject(g.parent_subobject, "glow bank", true);
  for (const POF_Dock& d : pof.docks)
    for (std::int32_t p : d.paths)
      if (p < 0 || p >= static_cast<std::int32_t>(pof.paths.size()))
        out.push_back("a dock names path " + std::to_string(p));
  const std::int64_t vertices = static_cast<std::int64_t>(pof.shield.vertices.size());
  const std::int64_t faces = static_cast<std::int64_t>(pof.shield.faces.size());
  for (const POF_ShieldFace& f : pof.shield.faces)
    for (int k = 0; k < 3; ++k) {
      // A corner must name a real vertex, while a neighbour may also be -1, which is why the two
      // lower bounds differ.
      if (f.vertices[k] < 0 || f.vertices[k] >= vertices)
        out.push_back("a shield face names vertex " + std::to_string(f.vertices[k]));
      if (f.neighbors[k] < -1 || f.neighbors[k] >= faces)
        out.push_back("a shield face names neighbour " + std::to_string(f.neighbors[k]));
    }
  for (const POF_Insignia& in : pof.insignia)
    for (const POF_InsigniaFace& f : in.faces)
      for (const auto& c : f.corners)
        if (c.vertex_index < 0 || c.vertex_index >= static_cast<std::int32_t>(in.vertices.size()))
          out.push_back("an insignia face names vertex " + std::to_string(c.vertex_index));
  return out;
}

// Both codes start at -1 and the lists start empty. After a failed save, reopen and problems still
// hold these starting values, so test save before reading the rest.
struct resaved {
  int save = -1;
  std::vector<std::string> save_warnings;
  int reopen = -1;
  std::vector<std::string> reopen_warnings;
  std::vector<std::string> problems;
};

resaved save_and_reopen(hfg_file& m, const temp_dir& dir) {
  resaved r;
  const std::string path = dir.file("out.pof");
  // Callers pass the same directory again and again, so out.pof may be left from the run before.
  // Removing it keeps an old file from being read as the result of this save.
  std::remove(path.c_str());
  collecting_warning_sink sw;
  basic_progress p;
  r.save = m.HBXSaveToPOF(path, &p, &sw);
  r.save_warnings = sw.items();
  if (r.save != pof_save_ok) return r;
  POF pof;
  std::vector<std::uint8_t> bytes = read_bytes(path);
  // EXPECT_ and not ASSERT_, because GoogleTest's fatal assertions need a function that returns
  // void.
  EXPECT_EQ(pof.load(bytes), pof_load_ok);
  // The indices are checked on the POF as loaded, apart from the opening through hfg_file below,
  // which may report repairs. A bad index therefore shows up here even if that opening were to
  // mend it.
  r.problems = index_problems(pof);
  hfg_file back;
  collecting_warning_sink rw;
  r.reopen = back.load_pof(path, nullptr, &rw);
  r.reopen_warnings = rw.items();
  return r;
}

TEST(PofReferences, RepairedFilesSaveAsPofsThatReopenWithoutRepairs) {
  temp_dir dir;
  for (const char* name : {"bad_references.hbx", "bad_values.hbx"}) {
    hfg_file m;
    ASSERT_EQ(m.load_hbx(std::string(HFG2_TEST_DATA) + "/" + name, nullptr), hbx_load_ok) << name;
    resaved r = save_and_reopen(m, dir);
    ASSERT_EQ(r.save, pof_save_ok) << name;
    // The streamed message is evaluated only when the expectation fails, and then the list has a
    // first item, so the [0] never reads an empty list.
    EXPECT_TRUE(r.save_warnings.empty()) << name << ": " << r.save_warnings[0];
    EXPECT_EQ(r.reopen, pof_open_ok) << name;
    EXPECT_EQ(r.reopen_warnings, std::vector<std::string>{}) << name;
    EXPECT_EQ(r.problems, std::vector<std::string>{}) << name;
  }
}

TEST(PofReferences, TheExportNeverWritesAnIndexPastItsLists) {
  // A model edited into these values after it was opened (nothing checks an
  // edit): the file still names only what it holds.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  hfg_file m = make_rich_model();
  // Valid subobject indices are 0 to n - 1. The edits below go past both ends: n itself is the
  // first one too high, and -2 and -9 are negative without being the -1 that stands for none.
  const int n = m.get_subobject_count();
  m.header.detail_levels.push_back(n + 3);
  m.header.debris.push_back(-2);
  m.subobjects[1].parent = n + 10;
  m.eyes.resize(1);
  m.eyes[0].parent_subobject = n;
  m.turrets.resize(1);
  m.turrets[0].base_subobject = -9;
  m.turrets[0].arm_subobject = n + 1;
  m.glow_banks.resize(1);
  m.glow_banks[0].parent_subobject = n + 2;
  m.docks.resize(1);
  // One past the last path, and -1, which index_problems doesn't accept in a dock's path list.
  m.docks[0].paths = {m.get_path_count(), -1};
  m.subobjects[0].polygons[0].texture = m.get_texture_count() + 100;
  // The copy is taken after the texture edit, so both polygons carry the bad texture, but only the
  // copy gets the NaN normal. That is why the save warning below counts 1 polygon: a bad texture
  // alone doesn't cause one to be left out.
  m.subobjects[0].polygons.push_back(m.subobjects[0].polygons[0]);
  m.subobjects[0].polygons.back().verts[0].normal.y = nan;
  hfg_shield_triangle s;
  s.corners[2].z = nan;
  m.shield_triangles.push_back(s);
  m.insignia.resize(1);
  hfg_insig_face f;
  f.point[1].x = nan;
  m.insignia[0].faces.push_back(f);
  temp_dir dir;
  resaved r = save_and_reopen(m, dir);
  ASSERT_EQ(r.save, pof_save_ok);
  // The whole list is compared, so the order counts, and so does the absence of other entries: the
  // index edits and the insignia face are expected to bring no warning.
  EXPECT_EQ(r.save_warnings, (std::vector<std::string>{
                                 "1 polygons with a corner or normal that is not a finite number in subobject '" +
                                     m.subobjects[0].name + "' were left out",
                                 "1 shield triangles with a corner that is not a finite number were left out"}));
  EXPECT_EQ(r.problems, std::vector<std::string>{});
  EXPECT_EQ(r.reopen_warnings, std::vector<std::string>{});
}

TEST(PofReferences, EveryLoadableMutantSavesAsAPofThatReopensWithoutRepairs) {
  temp_dir dir;
  hfg_file rich = make_rich_model();
  ASSERT_EQ(rich.save_hbx(dir.file("rich.hbx"), nullptr), hbx_save_ok);
  const std::vector<std::uint8_t> full = read_bytes(dir.file("rich.hbx"));
  // The fixed seed gives the same 400 mutants on each run, so the run number in a failure message
  // is enough to find the case again.
  std::mt19937 rng(1212);
  const std::uint32_t specials[] = {0x7fc00000u /* NaN */, 0x7f800000u /* inf */, 0xffffffffu, 0x00007fffu,
                                    0x80000000u, 0x00000063u, 0x3f800000u};
  int loaded = 0;
  for (int run = 0; run < 400; ++run) {
    std::vector<std::uint8_t> m = full;
    const int edits = 1 + static_cast<int>(rng() % 3);
    for (int e = 0; e < edits; ++e) {
      // Leaves the first 8 bytes alone and keeps room for a four-byte write. With 100 bytes, at
      // runs from 8 to 95, so the last byte written is at most 98.
      std::size_t at = 8 + rng() % (m.size() - 12);
      if (rng() % 2) {
        m[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
      } else {
        std::uint32_t v = specials[rng() % 7];
        // Writes the value low byte first: 0x00007fff becomes ff 7f 00 00.
        for (int k = 0; k < 4; ++k) m[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
      }
    }
    hfg_file model;
    if (model.load_hbx_bytes(m.data(), m.size(), nullptr, nullptr) != hbx_load_ok) continue;
    // Counted before the save, so a model refused with a compile error still counts as loaded.
    ++loaded;
    resaved r = save_and_reopen(model, dir);
    if (r.save == pof_save_compile_error) continue;  // a limit of the format, refused with its reason
    ASSERT_EQ(r.save, pof_save_ok) << "run " << run;
    EXPECT_EQ(r.reopen, pof_open_ok) << "run " << run;
    EXPECT_EQ(r.reopen_warnings, std::vector<std::string>{}) << "run " << run;
    EXPECT_EQ(r.problems, std::vector<std::string>{}) << "run " << run;
  }
  // Without this floor the test would pass even if nearly every mutant were refused on loading and
  // nothing was saved.
  EXPECT_GT(loaded, 100);
}

}  // namespace
