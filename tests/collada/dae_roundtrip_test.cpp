// Export a model that holds one of every record, read it back, and compare
// every field the COLLADA conventions carry. Outside readers (xmllint,
// pycollada, assimp) must accept the same document.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "dae_test_util.h"
#include "support/geometry_checks.h"
#include "support/model_fixtures.h"

namespace {

// Directions come back with length one, so the expected side is scaled the same way before
// comparing: a stored (0, 0, 2) is expected as (0, 0, 1).
vector3d unit(const vector3d& v) { return safe_normalize(v); }

// The rich fixture, made sane for a detail-level tree (detail levels and
// debris are roots), with a dock path no one else owns and 8-bit text.
hfg_file round_trip_model() {
  // Each call builds a fresh model, so a test may change its copy without touching the next one.
  hfg_file m = make_rich_model();
  m.subobjects[2].parent = -1;
  hfg_path bay;
  bay.name = "$bay02";
  bay.verts = {{{0, -1, 0}, 1.5f}, {{0, -3, 0}, 2.5f}};
  // The dock's path list names this path by index 1. That holds while the rich model brings
  // exactly one path of its own; with another number the dock would point at a different path or
  // at none.
  m.add_path(&bay);
  m.docks[0].paths = {1};
  // The byte 0xe4 alone is not valid UTF-8, so the text has to be converted on the way out and
  // back again on the way in. The letter y is no hex digit and so ends the escape; a letter from a
  // to f there would be read into it.
  m.docks[0].properties = "$name=b\xe4y";
  return m;
}

// Returns what the command prints to standard output. Error text arrives too when the command ends
// in 2>&1. A command that cannot be started and one that prints nothing both give an empty string,
// and the exit status is not passed on.
std::string run(const std::string& command) {
  std::string out;
  // The deleter closes the pipe on every way out and waits for the child to end. A null pointer
  // from popen does not reach pclose.
  std::unique_ptr<FILE, int (*)(FILE*)> p(::popen(command.c_str(), "r"), ::pclose);
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p.get())) > 0) out.append(buf, n);
  return out;
}

// The shell's own lookup decides, so this follows the same PATH that the later commands use.
// Status 0 means the program was found.
bool have(const char* program) { return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0; }

// The parameter is the last argument of save_dae and picks one of two ways to write properties.
// The expected model is the same for both.
class DaeRoundTrip : public ::testing::TestWithParam<int> {};

// Counts are checked with ASSERT before a loop indexes both models, because a shorter list in b
// would be read past its end. Values use EXPECT, so one run reports every field that differs.
// Subobject order is compared first, since turrets, glow banks and eyes are later compared by
// plain subobject index.
TEST_P(DaeRoundTrip, EveryCarriedFieldComesBack) {
  temp_dir dir;
  std::string path = dir.file("rich.dae");
  hfg_file a = round_trip_model();
  ASSERT_EQ(a.save_dae(path, nullptr, 1, GetParam()), 0);
  hfg_file b;
  collecting_warning_sink sink;
  ASSERT_EQ(b.load_dae(path, nullptr, false, false, false, &sink), 0);
  // A document written by the exporter itself must load without a single warning; each one is
  // reported as a failure of its own with its text.
  for (const std::string& w : sink.items()) ADD_FAILURE() << "warning: " << w;

  // Header: mass, moment of inertia, detail levels and debris.
  EXPECT_FLOAT_EQ(b.get_mass(), a.get_mass());
  std::vector<float> ma(9), mb(9);
  a.get_moment_of_inertia(ma);
  b.get_moment_of_inertia(mb);
  // The tolerance is relative because dae_float_text gives six significant digits. 1/3 becomes
  // 0.333333, about 1e-6 off, and the worst case is near 5e-6, so 1e-5 leaves some room.
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(floats_near_relative(ma[i], mb[i], 1e-5f)) << i;
  EXPECT_EQ(b.header.detail_levels, a.header.detail_levels);
  EXPECT_EQ(b.header.debris, a.header.debris);

  // Subobjects in the same order; textures only as far as polygons use them.
  ASSERT_EQ(b.get_subobject_count(), a.get_subobject_count());
  for (int i = 0; i < a.get_subobject_count(); ++i) {
    const hfg_sobj& x = a.subobjects[i];
    const hfg_sobj& y = b.subobjects[i];
    // Adds the subobject's name to failures inside this pass, since the index expressions alone do
    // not tell which one it was.
    SCOPED_TRACE(x.name);
    EXPECT_EQ(y.name, x.name);
    EXPECT_EQ(y.parent, x.parent);
    EXPECT_TRUE(vectors_near_relative(y.offset, x.offset, 1e-5f));
    EXPECT_EQ(y.movement_type, x.movement_type);
    EXPECT_EQ(y.movement_axis, x.movement_axis);
    // A turret's base gains the turret's name line on the way back.
    std::string expected = x.properties;
    // Just the base of turret 0 is adjusted. With properties "$a=1" the expected text is "$a=1", a
    // line break, then "$name=GunTurret".
    if (i == a.turrets[0].base_subobject) expected += "\n$name=GunTurret";
    EXPECT_EQ(y.properties, expected);
    ASSERT_EQ(y.polygons.size(), x.polygons.size());
    for (size_t k = 0; k < x.polygons.size(); ++k) {
      const hfg_polygon& p = x.polygons[k];
      const hfg_polygon& q = y.polygons[k];
      // A texture index outside the list counts as no texture. With three textures, index 3 gives
      // false here and the polygon must come back with -1.
      bool textured = p.texture >= 0 && p.texture < a.get_texture_count();
      if (textured) {
        // Must hold before q.texture is used as an index. Names are compared rather than indices,
        // because unused textures are not carried: if just the second of two is used, index 1 may
        // come back as 0.
        ASSERT_GE(q.texture, 0);
        EXPECT_EQ(b.textures[q.texture], a.textures[p.texture]);
      } else {
        EXPECT_EQ(q.texture, -1);
      }
      EXPECT_TRUE(vectors_near_relative(q.normal, unit(p.normal), 1e-5f));
      ASSERT_EQ(q.verts.size(), p.verts.size());
      for (size_t c = 0; c < p.verts.size(); ++c) {
        EXPECT_TRUE(vectors_near_relative(q.verts[c].point, p.verts[c].point, 1e-5f));
        // There is no unit() on the expected side here, unlike the face normal above, so a fixture
        // with corner normals of another length would need it.
        EXPECT_TRUE(vectors_near_relative(q.verts[c].normal, p.verts[c].normal, 1e-5f));
        EXPECT_TRUE(floats_near_relative(q.verts[c].u, p.verts[c].u, 1e-5f));
        EXPECT_TRUE(floats_near_relative(q.verts[c].v, p.verts[c].v, 1e-5f));
      }
    }
  }

  ASSERT_EQ(b.get_special_count(), a.get_special_count());
  for (int i = 0; i < a.get_special_count(); ++i) {
    EXPECT_EQ(b.specials[i].name, a.specials[i].name);
    EXPECT_EQ(b.specials[i].properties, a.specials[i].properties);
    EXPECT_TRUE(vectors_near_relative(b.specials[i].point, a.specials[i].point, 1e-5f));
    EXPECT_TRUE(floats_near_relative(b.specials[i].radius, a.specials[i].radius, 1e-5f));
  }

  ASSERT_EQ(b.get_weapon_bank_count(), a.get_weapon_bank_count());
  // Guns and missiles share one list, and comparing the type at each index also proves that the
  // banks were not regrouped on the way.
  for (int i = 0; i < a.get_weapon_bank_count(); ++i) {
    EXPECT_EQ(b.weapon_banks[i].type, a.weapon_banks[i].type);
    ASSERT_EQ(b.weapon_banks[i].points.size(), a.weapon_banks[i].points.size());
    for (size_t k = 0; k < a.weapon_banks[i].points.size(); ++k) {
      EXPECT_TRUE(vectors_near_relative(b.weapon_banks[i].points[k].point, a.weapon_banks[i].points[k].point, 1e-5f));
      EXPECT_TRUE(
          vectors_near_relative(b.weapon_banks[i].points[k].normal, unit(a.weapon_banks[i].points[k].normal), 1e-5f));
    }
  }

  ASSERT_EQ(b.get_turret_count(), a.get_turret_count());
  for (int i = 0; i < a.get_turret_count(); ++i) {
    // Base and arm are subobject indices. They can be compared directly because the subobject loop
    // has already shown that the order is unchanged.
    EXPECT_EQ(b.turrets[i].base_subobject, a.turrets[i].base_subobject);
    EXPECT_EQ(b.turrets[i].arm_subobject, a.turrets[i].arm_subobject);
    EXPECT_TRUE(vectors_near_relative(b.turrets[i].normal, unit(a.turrets[i].normal), 1e-5f));
    ASSERT_EQ(b.turrets[i].fire_points.size(), a.turrets[i].fire_points.size());
    for (size_t k = 0; k < a.turrets[i].fire_points.size(); ++k)
      EXPECT_TRUE(vectors_near_relative(b.turrets[i].fire_points[k], a.turrets[i].fire_points[k], 1e-5f));
  }

  ASSERT_EQ(b.get_dock_count(), a.get_dock_count());
  // Compared byte for byte, which includes the 0xe4 byte set in round_trip_model.
  EXPECT_EQ(b.docks[0].properties, a.docks[0].properties);
  EXPECT_EQ(b.docks[0].paths, a.docks[0].paths);
  ASSERT_EQ(b.docks[0].points.size(), a.docks[0].points.size());
  for (size_t k = 0; k < a.docks[0].points.size(); ++k) {
    EXPECT_TRUE(vectors_near_relative(b.docks[0].points[k].point, a.docks[0].points[k].point, 1e-5f));
    EXPECT_TRUE(vectors_near_relative(b.docks[0].points[k].normal, unit(a.docks[0].points[k].normal), 1e-5f));
  }

  ASSERT_EQ(b.get_thruster_count(), a.get_thruster_count());
  // The engine link comes back naming the special as it is called.
  EXPECT_EQ(b.thrusters[0].properties, "$engine_subsystem=$engine01");
  ASSERT_EQ(b.thrusters[0].points.size(), a.thrusters[0].points.size());
  for (size_t k = 0; k < a.thrusters[0].points.size(); ++k) {
    EXPECT_TRUE(vectors_near_relative(b.thrusters[0].points[k].position, a.thrusters[0].points[k].position, 1e-5f));
    EXPECT_TRUE(vectors_near_relative(b.thrusters[0].points[k].normal, unit(a.thrusters[0].points[k].normal), 1e-5f));
    EXPECT_TRUE(floats_near_relative(b.thrusters[0].points[k].radius, a.thrusters[0].points[k].radius, 1e-5f));
  }

  ASSERT_EQ(b.get_glow_bank_count(), a.get_glow_bank_count());
  // Element 0 is read after a check that only proves equal counts, so the fixture must hold at
  // least one glow bank, with at least one point in it.
  const hfg_glow_array& ga = a.glow_banks[0];
  const hfg_glow_array& gb = b.glow_banks[0];
  EXPECT_EQ(gb.properties, ga.properties);
  EXPECT_EQ(gb.type, ga.type);
  EXPECT_EQ(gb.on_time, ga.on_time);
  EXPECT_EQ(gb.off_time, ga.off_time);
  EXPECT_EQ(gb.displacement_time, ga.displacement_time);
  EXPECT_EQ(gb.lod, ga.lod);
  EXPECT_EQ(gb.parent_subobject, ga.parent_subobject);
  ASSERT_EQ(gb.points.size(), ga.points.size());
  EXPECT_TRUE(vectors_near_relative(gb.points[0].position, ga.points[0].position, 1e-5f));
  EXPECT_TRUE(floats_near_relative(gb.points[0].radius, ga.points[0].radius, 1e-5f));

  // The count includes the "$bay02" path, which belongs to a dock and not to a subobject, so this
  // also shows that such a path is neither lost nor read twice.
  ASSERT_EQ(b.get_path_count(), a.get_path_count());
  for (int i = 0; i < a.get_path_count(); ++i) {
    EXPECT_EQ(b.paths[i].name, a.paths[i].name);
    EXPECT_EQ(b.paths[i].parent, a.paths[i].parent);
    ASSERT_EQ(b.paths[i].verts.size(), a.paths[i].verts.size());
    for (size_t k = 0; k < a.paths[i].verts.size(); ++k) {
      EXPECT_TRUE(vectors_near_relative(b.paths[i].verts[k].position, a.paths[i].verts[k].position, 1e-5f));
      EXPECT_TRUE(floats_near_relative(b.paths[i].verts[k].radius, a.paths[i].verts[k].radius, 1e-5f));
    }
  }

  ASSERT_EQ(b.get_shield_triangle_count(), a.get_shield_triangle_count());
  for (int i = 0; i < a.get_shield_triangle_count(); ++i) {
    EXPECT_TRUE(vectors_near_relative(b.shield_triangles[i].face_normal, a.shield_triangles[i].face_normal, 1e-5f));
    for (int c = 0; c < 3; ++c)
      EXPECT_TRUE(vectors_near_relative(b.shield_triangles[i].corners[c], a.shield_triangles[i].corners[c], 1e-5f));
  }

  ASSERT_EQ(b.get_insignia_count(), a.get_insignia_count());
  for (int i = 0; i < a.get_insignia_count(); ++i) {
    EXPECT_EQ(b.insignia[i].lod, a.insignia[i].lod);
    EXPECT_TRUE(vectors_near_relative(b.insignia[i].offset, a.insignia[i].offset, 1e-5f));
    ASSERT_EQ(b.insignia[i].faces.size(), a.insignia[i].faces.size());
    for (size_t f = 0; f < a.insignia[i].faces.size(); ++f)
      for (int c = 0; c < 3; ++c) {
        EXPECT_TRUE(vectors_near_relative(b.insignia[i].faces[f].point[c], a.insignia[i].faces[f].point[c], 1e-5f));
        EXPECT_TRUE(floats_near_relative(b.insignia[i].faces[f].u[c], a.insignia[i].faces[f].u[c], 1e-5f));
        EXPECT_TRUE(floats_near_relative(b.insignia[i].faces[f].v[c], a.insignia[i].faces[f].v[c], 1e-5f));
      }
  }

  ASSERT_EQ(b.get_eye_count(), a.get_eye_count());
  for (int i = 0; i < a.get_eye_count(); ++i) {
    EXPECT_EQ(b.eyes[i].parent_subobject, a.eyes[i].parent_subobject);
    EXPECT_TRUE(vectors_near_relative(b.eyes[i].offset, a.eyes[i].offset, 1e-5f));
    EXPECT_TRUE(vectors_near_relative(b.eyes[i].normal, unit(a.eyes[i].normal), 1e-5f));
  }
}

// The two values become two separately named tests. The generator turns 0 into "UserProperties"
// and 1 into "PropertiesAsHelpers"; googletest wants such names unique and without spaces.
INSTANTIATE_TEST_SUITE_P(PropertyForms, DaeRoundTrip, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return i.param ? std::string("PropertiesAsHelpers") : std::string("UserProperties");
                         });

// A child subobject named like the rotation helper node ("helper...") is a
// subobject of its own and comes back with its geometry, beside the real
// rotation helper of its parent.
TEST(DaeRoundTripNames, SubobjectNamedHelperIsKept) {
  for (int form = 0; form < 2; ++form) {
    hfg_file m = round_trip_model();
    // A copy, so subobject 1 stays as it was and s keeps the polygon count that is compared after
    // loading.
    hfg_sobj s = m.subobjects[1];
    s.name = "helper01";
    s.parent = 0;
    // Without movement the new subobject needs no rotation helper of its own. The one real helper
    // then belongs to subobject 0, which is given movement below.
    s.movement_type = 0;
    s.movement_axis = 0;
    m.add_subobject(&s);
    m.subobjects[0].movement_type = 1;
    m.subobjects[0].movement_axis = 2;
    temp_dir dir;
    basic_progress progress;
    const std::string path = dir.file("helper.dae");
    ASSERT_EQ(m.save_dae(path, &progress, 1, form), 0);
    hfg_file back;
    ASSERT_EQ(back.load_dae(path, &progress, false, false, false), 0);
    // Searched by name because reading may place the subobject at another index; -1 means it was
    // lost.
    int found = -1;
    for (int i = 0; i < back.get_subobject_count(); ++i)
      if (back.subobjects[i].name == "helper01") found = i;
    ASSERT_NE(found, -1) << "form " << form;
    EXPECT_EQ(back.subobjects[found].polygons.size(), s.polygons.size());
    ASSERT_FALSE(back.header.detail_levels.empty());
    // The parent was index 0 in the saved model, but the loaded index is looked up through the
    // first detail level instead of being taken for granted.
    EXPECT_EQ(back.subobjects[found].parent, back.header.detail_levels[0]);
    // An equal count rules out both errors: the named subobject swallowed as a helper, or the real
    // helper read as an extra subobject.
    EXPECT_EQ(back.get_subobject_count(), m.get_subobject_count());
    EXPECT_EQ(back.subobjects[back.header.detail_levels[0]].movement_axis, 2);
  }
}

int polygon_count(const hfg_file& m) {
  int n = 0;
  for (const hfg_sobj& s : m.subobjects) n += static_cast<int>(s.polygons.size());
  return n;
}
// Counts corners per polygon, not distinct points: two triangles that share an edge give 6, not 4.
int corner_count(const hfg_file& m) {
  int n = 0;
  for (const hfg_sobj& s : m.subobjects)
    for (const hfg_polygon& p : s.polygons) n += static_cast<int>(p.verts.size());
  return n;
}

// A reader that is not installed is a failure and not a skip, so a passing run means that each of
// the three has read both forms.
TEST(DaeOutsideReaders, AcceptEveryExport) {
  for (int form = 0; form < 2; ++form) {
    temp_dir dir;
    std::string path = dir.file("rich.dae");
    hfg_file m = round_trip_model();
    ASSERT_EQ(m.save_dae(path, nullptr, 1, form), 0);
    // Shield triangles are written as geometry too, so the readers see them as faces with three
    // corners each. Insignia faces are added in the loop below for the same reason.
    int faces = polygon_count(m) + m.get_shield_triangle_count();
    int corners = corner_count(m) + 3 * m.get_shield_triangle_count();
    for (const hfg_insig& in : m.insignia) faces += static_cast<int>(in.faces.size()), corners += 3 * static_cast<int>(in.faces.size());

    // With --noout nothing is printed and the exit status tells whether the XML is well formed. No
    // schema is given, so the COLLADA rules themselves are left to the other two readers.
    if (have("xmllint"))
      EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
    else
      ADD_FAILURE() << "xmllint is missing (scripts/setup installs libxml2-utils)";

    // Tries the import itself, since pycollada is a module and not a program. The same interpreter
    // path is used for the script below, so a success here holds there.
    if (std::system("/usr/bin/python3 -c 'import collada' >/dev/null 2>&1") == 0) {
      // Prints the face total, the corner total and the up axis. The index data is a flat array
      // for triangles but can be a list of arrays for other primitives, hence the two ways to
      // count corners.
      std::string script =
          "import collada,sys\n"
          "d=collada.Collada(sys.argv[1],ignore=[collada.common.DaeUnsupportedError,collada.common.DaeBrokenRefError])\n"
          "f=sum(len(p) for g in d.geometries for p in g.primitives)\n"
          "c=sum(len(p.vertex_index.flatten()) if hasattr(p.vertex_index,'flatten') else sum(len(x) for x in p.vertex_index) for g in d.geometries for p in g.primitives)\n"
          "print(f, c, d.assetInfo.upaxis)\n";
      write_text(dir.file("check.py"), script);
      std::string out = run("/usr/bin/python3 '" + dir.file("check.py") + "' '" + path + "' 2>&1");
      // The whole output must match, so a Python error fails too: 10 faces with 34 corners expect
      // "10 34 Z_UP" and a line break.
      EXPECT_EQ(out, std::to_string(faces) + " " + std::to_string(corners) + " Z_UP\n");
    } else {
      ADD_FAILURE() << "pycollada is missing (scripts/setup installs python3-collada)";
    }

    if (have("assimp")) {
      // The -r switch turns off post-processing. Triangulating or joining equal vertices would
      // change the numbers compared below.
      std::string out = run("assimp info '" + path + "' -r 2>&1");
      // Label, padding and line break are part of the search, so 12 faces are not mistaken for
      // 120. The padding follows assimp's column layout and has to change with it.
      EXPECT_NE(out.find("Faces:              " + std::to_string(faces) + "\n"), std::string::npos) << out;
      EXPECT_NE(out.find("Vertices:           " + std::to_string(corners) + "\n"), std::string::npos) << out;
    } else {
      ADD_FAILURE() << "assimp is missing (scripts/setup installs assimp-utils)";
    }
  }
}

}  // namespace
