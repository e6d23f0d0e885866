// Conversion of COB scenes into the model: the real corpus files, small
// scenes for every naming convention, the result codes, and damaged or
// hostile files.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <random>

#include "cob/cob_conventions.h"
#include "cob/cob_import.h"
#include "cob/cob_scene.h"
#include "cob/point_index.h"
#include "model/hfg_file.h"
#include "model/result_messages.h"
#include "support/geometry_checks.h"
#include "support/recording_progress.h"
#include "support/temp_dir.h"

namespace {

// The folder path ends in a slash because tests append a bare file name to it. HFG2_TEST_DATA has
// to be a macro that the build defines as a string.
const std::string corpus = std::string(HFG2_TEST_DATA) + "/corpus/cob/";

// Writes the scene and imports it.
struct imported {
  // The progress and warning recorders sit beside the model so that a test can still read them
  // after import_scene has returned.
  hfg_file model;
  int code = 0;
  recording_progress progress;
  collecting_warning_sink warnings;
};

// Goes through a real file: the scene is serialised, written to a temporary folder and loaded
// back, so each caller exercises cob_file::write as well as the import. The folder object has to
// stay in scope until load_cob returns. The filter is off by default, which lets tests match
// polygons one to one with the faces they wrote.
void import_scene(cob_file& scene, imported& out, float scale = 1.0f, bool filter = false) {
  temp_dir dir;
  std::string path = dir.file("scene.cob");
  std::vector<std::uint8_t> bytes = scene.write();
  write_bytes(path, bytes);
  out.code = out.model.load_cob(path, &out.progress, scale, filter, &out.warnings);
}

// Sums corners over the polygons, so a mesh whose face count is right but whose faces lost or
// gained corners still shows up.
std::size_t corner_count(const hfg_sobj& s) {
  std::size_t n = 0;
  for (const hfg_polygon& p : s.polygons) n += p.verts.size();
  return n;
}

// The figures check one another: 128 triangles and 384 quads make 512 polygons, and 128 * 3 + 384
// * 4 = 1920 corners.
TEST(cob_corpus, MoleculeImportsAsOneDetailLevelWithEveryFace) {
  hfg_file m;
  recording_progress progress;
  collecting_warning_sink warnings;
  ASSERT_EQ(m.load_cob(corpus + "molecule.cob", &progress, 1.0f, true, &warnings), 0);
  // Fatal on purpose: the lines below index subobjects[0], which must exist first.
  ASSERT_EQ(m.get_subobject_count(), 1);
  EXPECT_EQ(m.header.detail_levels, std::vector<int>{0});
  const hfg_sobj& s = m.subobjects[0];
  EXPECT_EQ(s.name, "nitrogen");
  ASSERT_EQ(s.polygons.size(), 512u);
  EXPECT_EQ(corner_count(s), 1920u);
  int triangles = 0, quads = 0;
  for (const hfg_polygon& p : s.polygons) {
    if (p.verts.size() == 3) ++triangles;
    if (p.verts.size() == 4) ++quads;
    EXPECT_EQ(p.texture, -1);  // its materials carry no texture map
  }
  EXPECT_EQ(triangles, 128);
  EXPECT_EQ(quads, 384);
  EXPECT_TRUE(m.smoothing_computed);
  EXPECT_GT(m.header.max_radius, 0);
  EXPECT_FALSE(progress.steps.empty());
  EXPECT_EQ(progress.steps.front(), "Clearing active model");
  // The total is four steps per subobject plus eight fixed ones, so one subobject gives 12.
  EXPECT_EQ(progress.get_total(), 4 * 1 + 8);
}

// A polymodel that hangs under no group is not turned into a subobject by itself; the import stops
// with a result code and leaves the model empty.
TEST(cob_corpus, SpiderHasAMeshButNoGroup) {
  hfg_file m;
  recording_progress progress;
  EXPECT_EQ(m.load_cob(corpus + "spider_4_3.cob", &progress, 1.0f, true), cob_import_no_groups);
  EXPECT_EQ(open_result_message(model_format::cob, -1), "No groups defined");
  EXPECT_EQ(m.get_subobject_count(), 0);
}

TEST(cob_corpus, AsciiFilesAreNotBinaryCob) {
  for (const char* name : {"molecule_ascii.cob", "spider_4_3_ascii.cob"}) {
    hfg_file m;
    recording_progress progress;
    int code = m.load_cob(corpus + name, &progress, 1.0f, true);
    EXPECT_EQ(code, cob_import_not_binary) << name;
    EXPECT_EQ(open_result_message(model_format::cob, code), "Not a binary COB file");
  }
}

TEST(cob_corpus, MissingFileCannotBeOpened) {
  hfg_file m;
  recording_progress progress;
  int code = m.load_cob(corpus + "no such file.scn", &progress, 1.0f, true);
  EXPECT_EQ(code, cob_import_cannot_open);
  EXPECT_EQ(open_result_message(model_format::scn, code), "Could not open file");
}

// Reuses the corpus mesh that fails to import by itself, and shows that a parent group is what it
// lacked.
TEST(cob_corpus, SpiderMeshInsideAGroupImportsItsTriangles) {
  cob_file spider;
  ASSERT_EQ(spider.load(corpus + "spider_4_3.cob"), cob_load_ok);
  ASSERT_EQ(spider.polymodels.size(), 1u);
  ASSERT_EQ(spider.polymodels[0].faces.size(), 1368u);
  ASSERT_EQ(spider.polymodels[0].vertices.size(), 762u);
  // The same mesh and materials, hung under a group of the project's own writing.
  std::int32_t mesh = spider.polymodels[0].header.id;
  spider.add_group(scene_group("spider", 4242, 0));
  // The link from mesh to group is this parent id, which must equal the id given to the new group.
  // The mesh keeps its own id, by which its materials find it.
  spider.polymodels[0].header.parent_id = 4242;
  imported r;
  // The filter is on here, yet the face count must stay at 1368: a triangle has no concave corner
  // to split at.
  import_scene(spider, r, 1.0f, true);
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.model.get_subobject_count(), 1);
  const hfg_sobj& s = r.model.subobjects[0];
  ASSERT_EQ(s.polygons.size(), 1368u);
  // 1368 triangles with three corners each make 4104.
  EXPECT_EQ(corner_count(s), 4104u);
  for (const hfg_polygon& p : s.polygons) EXPECT_EQ(p.verts.size(), 3u);
  EXPECT_EQ(mesh, spider.polymodels[0].header.id);
}

// The capital S matters: were "Shield" not recognised, the group would be taken as ordinary
// geometry and the import would succeed.
TEST(cob_import, OnlyAShieldGroupGivesShieldThenNoGroups) {
  cob_file f;
  f.add_group(scene_group("Shield", 5, 0));
  // The quad is a valid shield face, so the zero triangle count below comes from clearing the
  // model after the failure and not from a face that could not be read.
  f.add_polymodel(scene_mesh("s", 6, 5, {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, {{0, 1, 2, 3}}));
  imported r;
  import_scene(f, r);
  EXPECT_EQ(r.code, cob_import_no_groups);
  EXPECT_EQ(r.model.get_shield_triangle_count(), 0);  // a failed import leaves no half-filled model
}

// A hull with one triangle, under which the tests hang what they check.
cob_file hull_scene() {
  cob_file f;
  // Parent 0 means no parent. Group 6 and mesh 60 are taken by this scene, so tests that extend it
  // must choose other ids, and those that need a child of the hull name 6 as parent.
  f.add_group(scene_group("Hull", 6, 0));
  f.add_polymodel(scene_triangle("hull", 60, 6));
  // The material is tied to mesh 60 and index 0. Its path is reduced to the texture name "hull",
  // which later tests expect as the sole entry of the texture list.
  f.add_material(scene_material(60, 0, "C:\\maps\\hull.pcx", 'a', 40));
  return f;
}

// The quad 0, 1, 2, 3 is fanned from its first corner into 0, 1, 2 and 0, 2, 3, so the second
// triangle starts again at corner 0 and its corner 1 is the first triangle's corner 2.
TEST(cob_import, ShieldFacesAreFannedIntoTriangles) {
  cob_file f = hull_scene();
  f.add_group(scene_group("shield", 5, 0));
  // COB points (Z, X, Y) of the model points (0,0,0), (1,0,0), (1,1,0), (0,1,0).
  f.add_polymodel(scene_mesh("s", 7, 5, {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, {{0, 1, 2, 3}}));
  f.add_material(scene_material(7, 0, "shield.bmp"));
  imported r;
  import_scene(f, r);
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.model.get_shield_triangle_count(), 2);
  const hfg_shield_triangle& a = r.model.shield_triangles[0];
  const hfg_shield_triangle& b = r.model.shield_triangles[1];
  EXPECT_TRUE(vectors_near(a.corners[0], {0, 0, 0}, 1e-4f));
  EXPECT_TRUE(vectors_near(a.corners[1], {1, 0, 0}, 1e-4f));
  EXPECT_TRUE(vectors_near(a.corners[2], {1, 1, 0}, 1e-4f));
  EXPECT_TRUE(vectors_near(b.corners[1], {1, 1, 0}, 1e-4f));
  EXPECT_TRUE(vectors_near(b.corners[2], {0, 1, 0}, 1e-4f));
  // The normal has to be computed from the converted corners. Taken from the COB points it would
  // be in the other axis order.
  EXPECT_TRUE(vectors_near(a.face_normal, normalize(triangle_normal(a.corners[0], a.corners[1], a.corners[2])), 1e-4f));
  // The shield's material left with its group: only the hull's texture is listed.
  EXPECT_EQ(r.model.textures, std::vector<std::string>{"hull"});
  // The shield group becomes shield triangles and must not appear as a subobject too, so the hull
  // alone is counted.
  EXPECT_EQ(r.model.get_subobject_count(), 1);
}

// The two group names differ in case and both must be recognised. The first holds two polymodels,
// the second one polymodel with a material that changes its texture coordinates.
TEST(cob_import, InsigniaGroupsBecomeOneRecordEach) {
  cob_file f = hull_scene();
  f.add_group(scene_group("InsgLOD0-0", 10, 6, {0, 0, 5}));
  f.add_polymodel(scene_triangle("a", 11, 10));
  f.add_polymodel(scene_triangle("b", 12, 10));
  f.add_group(scene_group("insglod1-1", 13, 6));
  f.add_polymodel(scene_triangle("c", 14, 13));
  // The repeat and offset are applied to the insignia's coordinates during the import, since the
  // material itself does not survive into the texture list.
  cob_material m = scene_material(14, 0, "insignia.bmp");
  m.u_repeat = 2;
  m.v_offset = 0.25f;
  f.add_material(m);
  imported r;
  import_scene(f, r);
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.model.get_insignia_count(), 2);
  const hfg_insig& a = r.model.insignia[0];
  EXPECT_EQ(a.lod, 0);
  EXPECT_EQ(a.faces.size(), 2u);  // both polymodels' faces, once
  // The group stands at COB (0, 0, 5). Model x, y, z are COB y, z, x, which gives (0, 5, 0).
  EXPECT_TRUE(vectors_near(a.offset, {0, 5, 0}, 1e-4f));
  const hfg_insig& b = r.model.insignia[1];
  EXPECT_EQ(b.lod, 1);
  ASSERT_EQ(b.faces.size(), 1u);
  // uv of corner 1 is (0.1, 0.5): u * 2 - 0, (1 - 0.5) * 1 + 0.25
  EXPECT_FLOAT_EQ(b.faces[0].u[1], 0.2f);
  EXPECT_FLOAT_EQ(b.faces[0].v[1], 0.75f);
  EXPECT_TRUE(vectors_near(b.faces[0].point[1], {1, 0, 0}, 1e-4f));
  // Insignia materials, like the shield's, leave no name in the texture list. An extra entry would
  // shift the indices that polygons store.
  EXPECT_EQ(r.model.textures, std::vector<std::string>{"hull"});
}

// Each block builds its own file and model, so no state of one failure can reach the next.
TEST(cob_import, ResultCodes) {
  {
    cob_file f = hull_scene();
    f.add_group(scene_group("InsgLOD0-0", 10, 6));
    // A quad insignia face is refused outright, whereas the same quad in a shield group is fanned
    // into triangles.
    f.add_polymodel(scene_mesh("q", 11, 10, {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, {{0, 1, 2, 3}}));
    imported r;
    import_scene(f, r);
    EXPECT_EQ(r.code, cob_import_insignia_not_triangles);
    EXPECT_EQ(open_result_message(model_format::cob, r.code), "Insig mesh is not triangulated");
  }
  {
    cob_file f = hull_scene();
    // The hull before it is complete, yet the import fails as a whole and the subobject count goes
    // back to 0.
    f.add_group(scene_group("empty", 9, 6));
    imported r;
    import_scene(f, r);
    EXPECT_EQ(r.code, cob_import_group_without_polymodel);
    EXPECT_EQ(open_result_message(model_format::cob, r.code), "Geometry group contained no polymodels");
    EXPECT_EQ(r.model.get_subobject_count(), 0);
  }
  {
    // Starts from an empty file instead of hull_scene, because the hull would supply the detail
    // level whose absence is tested.
    cob_file f;
    f.add_group(scene_group("debris01", 9, 0));
    f.add_polymodel(scene_triangle("d", 10, 9));
    imported r;
    import_scene(f, r);
    EXPECT_EQ(r.code, cob_import_no_detail_level);
    EXPECT_EQ(open_result_message(model_format::cob, r.code),
              "No Detail Geometry Present (Detail Geometry name cannot match \"insig*\", \"shield*\" or \"debris*\").");
  }
}

// The name keeps what follows the last backslash and loses its last extension. A forward slash is
// not a separator here, so "maps/hull.pcx" and "C:\\maps\\hull.pcx" give two different textures.
TEST(cob_import, TextureNamesAndUntexturedFaces) {
  EXPECT_EQ(cob_texture_name("C:\\maps\\hull.pcx"), "hull");
  EXPECT_EQ(cob_texture_name("hull"), "hull");
  EXPECT_EQ(cob_texture_name("maps/hull.pcx"), "maps/hull");
  EXPECT_EQ(cob_texture_name("a.b.tga"), "a.b");
  EXPECT_EQ(cob_texture_name(".bmp"), "");
  // Names are cut to 255 characters; 300 go in.
  EXPECT_EQ(cob_texture_name(std::string(300, 'x')).size(), 255u);

  cob_file f;
  f.add_group(scene_group("Hull", 6, 0));
  // Four faces, one for each case: the first two name materials with a texture, the third a
  // material whose name is empty after the extension is dropped, the fourth a material index that
  // does not exist.
  cob_polymodel p = scene_mesh("h", 60, 6, {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}},
                               {{0, 1, 2}, {1, 3, 2}, {0, 1, 3}, {0, 3, 2}});
  p.faces[1].material = 1;
  p.faces[2].material = 2;
  p.faces[3].material = 7;  // names no material
  f.add_polymodel(p);
  f.add_material(scene_material(60, 0, "C:\\maps\\hull.pcx"));
  f.add_material(scene_material(60, 1, "maps/hull.pcx"));
  f.add_material(scene_material(60, 2, ".bmp"));  // what the export writes for untextured polygons
  f.add_material(scene_material(99, 0, "hull.tga"));  // same name from another mesh: one texture
  imported r;
  import_scene(f, r);
  ASSERT_EQ(r.code, 0);
  // Four materials give two entries: "hull" appears twice but is stored once, and the empty name
  // is not stored at all. Polygons therefore refer to positions in this list and not to material
  // indices.
  EXPECT_EQ(r.model.textures, (std::vector<std::string>{"hull", "maps/hull"}));
  const std::vector<hfg_polygon>& polys = r.model.subobjects[0].polygons;
  ASSERT_EQ(polys.size(), 4u);
  EXPECT_EQ(polys[0].texture, 0);
  EXPECT_EQ(polys[1].texture, 1);
  EXPECT_EQ(polys[2].texture, -1);
  EXPECT_EQ(polys[3].texture, -1);
  // Without a material the corners keep a zero normal and no smoothing.
  EXPECT_EQ(polys[3].verts[0].smoothing, -1.0f);
  EXPECT_TRUE(vectors_near(polys[3].verts[0].normal, {0, 0, 0}, 1e-4f));
  // With a smooth material, 360 degrees.
  EXPECT_EQ(polys[0].verts[0].smoothing, 360.0f);
}

// Checks the axis change and the scale apart from any file. The point is moved by the matrix
// first, then reordered from COB x, y, z to model z, x, y, and multiplied by the scale.
TEST(cob_import, ScaleAndMatrixMapping) {
  // Three rows of four values; the fourth of each row is the translation.
  float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  EXPECT_TRUE(vectors_near(cob_transform_point({0.3f, 0.1f, 0.2f}, identity, 10), {1, 2, 3}, 1e-4f));
  // The way back divides by the scale: (1, 2, 3) / 10 with z put first gives (0.3, 0.1, 0.2).
  EXPECT_TRUE(vectors_near(model_to_cob({1, 2, 3}, 10), {0.3f, 0.1f, 0.2f}, 1e-4f));
  float moved[12] = {2, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 5};
  // COB (1, 1, 1) -> (3, 1, 6) -> model (1, 6, 3)
  EXPECT_TRUE(vectors_near(cob_transform_point({1, 1, 1}, moved, 1), {1, 6, 3}, 1e-4f));
}

// Groups become subobjects in file order, so id 6 is index 0 and id 13 is index 7. The
// expectations below use those indices, and inserting a group in the middle would move them.
TEST(cob_import, HierarchyDetailLevelsAndDebris) {
  cob_file f;
  f.add_group(scene_group("Hull", 6, 0, {0, 0, 0}));
  f.add_group(scene_group("turret01base", 7, 6, {3, 1, 2}));   // model (1, 2, 3)
  f.add_group(scene_group("turret01arms", 8, 7, {3, 1, 2.5f}));  // model (1, 2.5, 3)
  f.add_group(scene_group("Debris01", 9, 6, {1, 0, 0}));        // under a group, still debris
  f.add_group(scene_group("detail1", 10, 6, {0, 4, 0}));        // under a group, still a detail level
  f.add_group(scene_group("Other", 11, 0, {0, 0, 0}));          // no parent group
  f.add_group(scene_group("Marked", 12, 6));
  f.add_group(scene_group("debris02", 13, 0));
  // Each group needs a polymodel, or the import would stop with
  // cob_import_group_without_polymodel.
  for (std::int32_t id = 6; id <= 13; ++id) f.add_polymodel(scene_triangle("m", 100 + id, id));
  // A light named "detail" in either case turns its group into a detail level. Group 12 is under
  // the hull, but as a detail level it loses that parent.
  f.add_light(scene_light("DETAIL", 12));
  f.add_light(scene_light("detail", 10));  // already a detail level by its name: listed once
  f.add_light(scene_light("detail", 13));  // debris stays debris
  imported r;
  import_scene(f, r);
  ASSERT_EQ(r.code, 0);
  const std::vector<hfg_sobj>& s = r.model.subobjects;
  ASSERT_EQ(s.size(), 8u);
  // Subobject names are stored in lower case, which matters to the pivot lights that are matched
  // against them.
  EXPECT_EQ(s[0].name, "hull");
  EXPECT_EQ(s[1].name, "turret01base");
  EXPECT_EQ(s[1].parent, 0);
  // The turret base gets the turret properties and turns about x; the arm under it gets no
  // properties and turns about y.
  EXPECT_EQ(s[1].properties, cob_turret_properties);
  EXPECT_EQ(s[1].movement_type, 1);
  EXPECT_EQ(s[1].movement_axis, 1);  // x
  EXPECT_EQ(s[2].parent, 1);
  EXPECT_EQ(s[2].properties, "");
  EXPECT_EQ(s[2].movement_type, 1);
  EXPECT_EQ(s[2].movement_axis, 2);  // y
  EXPECT_EQ(s[0].movement_type, 0);
  EXPECT_EQ(s[0].movement_axis, 0);  // none
  // Offsets are relative to the parent: (1, 2.5, 3) - (1, 2, 3) = (0, 0.5, 0).
  EXPECT_TRUE(vectors_near(s[2].offset, {0, 0.5f, 0}, 1e-4f));
  EXPECT_EQ(s[3].parent, -1);
  // Debris has no parent, so its offset is its full position: COB (1, 0, 0) is model (0, 0, 1).
  EXPECT_TRUE(vectors_near(s[3].offset, {0, 0, 1}, 1e-4f));
  EXPECT_EQ(s[4].parent, -1);
  // A detail level's offset is zero although its group stands at model (4, 0, 0).
  EXPECT_TRUE(vectors_near(s[4].offset, {0, 0, 0}, 1e-4f));
  EXPECT_EQ(s[5].parent, -1);
  EXPECT_EQ(s[6].parent, -1);
  // Index 4 is listed by its name, 5 because it has no parent and 6 through its light. Index 7 has
  // a light as well, but debris takes precedence.
  EXPECT_EQ(r.model.header.detail_levels, (std::vector<int>{0, 4, 5, 6}));
  EXPECT_EQ(r.model.header.debris, (std::vector<int>{3, 7}));
  ASSERT_EQ(r.model.get_turret_count(), 1);
  EXPECT_EQ(r.model.turrets[0].base_subobject, 1);
  EXPECT_EQ(r.model.turrets[0].arm_subobject, 2);
  // Progress counts from the subobject stage on.
  EXPECT_EQ(r.progress.get_total(), 4 * 8 + 8);
  EXPECT_NE(std::find(r.progress.steps.begin(), r.progress.steps.end(), "Processing Objects (0/8) [Typing]"),
            r.progress.steps.end());
  EXPECT_NE(std::find(r.progress.steps.begin(), r.progress.steps.end(), "Processing Objects (7/8) [Adding]"),
            r.progress.steps.end());
}

// Parent ids can be resolved only when every group is known, since a child may come before its
// parent. File order gives child 0, hull 1, self 2, parent 3, a 4 and b 5.
TEST(cob_import, ParentsLaterInTheFileSelfParentsAndCycles) {
  cob_file f;
  f.add_group(scene_group("child", 7, 9, {0, 1, 0}));  // parent comes later
  f.add_group(scene_group("Hull", 6, 0));
  f.add_group(scene_group("self", 8, 8));
  f.add_group(scene_group("parent", 9, 6, {0, 0.5f, 0}));
  f.add_group(scene_group("a", 20, 21));
  f.add_group(scene_group("b", 21, 20));
  for (std::int32_t id : {6, 7, 8, 9, 20, 21}) f.add_polymodel(scene_triangle("m", 100 + id, id));
  imported r;
  import_scene(f, r);
  ASSERT_EQ(r.code, 0);
  const std::vector<hfg_sobj>& s = r.model.subobjects;
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(s[0].parent, 3);
  // The child is at model (1, 0, 0) and its parent at (0.5, 0, 0), which leaves (0.5, 0, 0).
  EXPECT_TRUE(vectors_near(s[0].offset, {0.5f, 0, 0}, 1e-4f));
  EXPECT_EQ(s[2].parent, -1);
  EXPECT_EQ(s[4].parent, -1);  // the cycle is broken at its first group
  // Only the link that closes the loop is cut: a becomes a root and b stays its child, so the rest
  // of the hierarchy is kept.
  EXPECT_EQ(s[5].parent, 4);
  // Every parent walk ends.
  for (int i = 0; i < r.model.get_subobject_count(); ++i) r.model.get_subobject_offset(i);
  EXPECT_FALSE(r.warnings.items().empty());
}

// A light named center_ or c_ plus the subobject's name sets the pivot in place of the group's own
// position.
TEST(cob_import, PivotLights) {
  cob_file f;
  f.add_group(scene_group("Hull", 6, 0, {5, 5, 5}));
  f.add_group(scene_group("Gun", 7, 6, {0, 0, 0}));
  f.add_group(scene_group("Arm", 8, 6, {0, 0, 0}));
  for (std::int32_t id : {6, 7, 8}) f.add_polymodel(scene_triangle("m", 100 + id, id));
  // The stored name is "hull", so "center_Hull" does not match and the hull keeps the group
  // position (5, 5, 5).
  f.add_light(scene_light("center_Hull", 6, {9, 9, 9}));  // case differs: no match
  f.add_light(scene_light("center_gun", 7, {1, 0, 0}));
  f.add_light(scene_light("c_gun", 7, {2, 0, 0}));  // the last one wins
  f.add_light(scene_light("c_arm", 8, {0, 3, 0}));
  imported r;
  import_scene(f, r);
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(vectors_near(r.model.subobjects[0].geometric_center, {5, 5, 5}, 1e-4f));
  // Both lights match this subobject; the later one at COB (2, 0, 0) gives model (0, 0, 2).
  EXPECT_TRUE(vectors_near(r.model.subobjects[1].geometric_center, {0, 0, 2}, 1e-4f));
  EXPECT_TRUE(vectors_near(r.model.subobjects[2].geometric_center, {3, 0, 0}, 1e-4f));
  // Corner points are relative to the pivot: COB (0, 1, 0) is model (1, 0, 0).
  EXPECT_TRUE(vectors_near(r.model.subobjects[1].polygons[0].verts[1].point, {1, 0, -2}, 1e-4f));
}

TEST(cob_import, SmoothingFromMaterials) {
  // Two faces meeting at 90 degrees along an edge.
  cob_file f;
  f.add_group(scene_group("Hull", 6, 0));
  // In COB axes the first face lies in the plane x = 0 and the second in z = 0, and they share the
  // edge between vertices 0 and 1.
  cob_polymodel p = scene_mesh("h", 60, 6, {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, 1, 2}, {0, 3, 1}});
  // The copy needs its own id, 61, because materials are looked up by mesh id and the flat
  // material must not reach the first mesh.
  cob_polymodel q = p;
  q.header.id = 61;
  f.add_polymodel(p);
  f.add_material(scene_material(60, 0, "t", 'a', 200));
  f.add_group(scene_group("flat", 7, 6));
  q.header.parent_id = 7;
  f.add_polymodel(q);
  f.add_material(scene_material(61, 0, "t", 'f', 0));
  imported r;
  import_scene(f, r);
  ASSERT_EQ(r.code, 0);
  const hfg_sobj& smooth = r.model.subobjects[0];
  const hfg_polygon& a = smooth.polygons[0];
  const hfg_polygon& b = smooth.polygons[1];
  EXPECT_EQ(a.verts[0].smoothing, 200.0f);
  // Corner 0 lies on both faces: the mean of the two face normals.
  EXPECT_TRUE(vectors_near(a.verts[0].normal, (a.normal + b.normal) / 2, 1e-4f));
  // Corner 2 lies on face a only.
  EXPECT_TRUE(vectors_near(a.verts[2].normal, a.normal, 1e-4f));
  const hfg_sobj& flat = r.model.subobjects[1];
  // A flat material is stored as the limit -1, the same value a corner without a material gets,
  // but here the corner takes the face normal instead of zero.
  EXPECT_EQ(flat.polygons[0].verts[0].smoothing, -1.0f);
  EXPECT_TRUE(vectors_near(flat.polygons[0].verts[0].normal, flat.polygons[0].normal, 1e-4f));
}

// Markers are lights whose names carry their meaning and their place in a list. Letter case is
// ignored, as the two spellings of Path01 show.
TEST(cob_import, MarkerLights) {
  cob_file f = hull_scene();
  f.add_light(scene_light("EngGlow02-05", 6, {1, 2, 3}));
  f.add_light(scene_light("SPCL=engine", 6, {0, 0, 1}));
  f.add_light(scene_light("Path01-02-02", 6, {0, 0, 2}));
  f.add_light(scene_light("path01-02-01", 6, {0, 0, 1}));
  imported r;
  import_scene(f, r);
  ASSERT_EQ(r.code, 0);
  // The number in EngGlow02 is a position counted from 1, so the list grows to two entries and the
  // first one exists without points.
  ASSERT_EQ(r.model.get_thruster_count(), 2);
  EXPECT_EQ(r.model.thrusters[0].properties, "$engine_subsystem=$engine01");
  EXPECT_TRUE(r.model.thrusters[0].points.empty());
  EXPECT_EQ(r.model.thrusters[1].properties, "$engine_subsystem=$engine02");
  // The second number, 05, does not reserve places: one light gives one point.
  ASSERT_EQ(r.model.thrusters[1].points.size(), 1u);
  // COB (1, 2, 3) is model (2, 3, 1).
  EXPECT_TRUE(vectors_near(r.model.thrusters[1].points[0].position, {2, 3, 1}, 1e-4f));
  EXPECT_TRUE(vectors_near(r.model.thrusters[1].points[0].normal, {0, 0, -1}, 1e-4f));
  EXPECT_EQ(r.model.thrusters[1].points[0].radius, 20);
  ASSERT_EQ(r.model.get_special_count(), 1);
  EXPECT_EQ(r.model.specials[0].name, "$engine");
  EXPECT_EQ(r.model.specials[0].properties, "$special=subsystem");
  EXPECT_EQ(r.model.specials[0].radius, 50);
  ASSERT_EQ(r.model.get_path_count(), 1);
  EXPECT_EQ(r.model.paths[0].name, "$path01");
  ASSERT_EQ(r.model.paths[0].verts.size(), 2u);
  // A path light names the path, its vertex count and its own vertex number. The lights were added
  // as 02, then 01, and the vertices must come out in number order.
  EXPECT_TRUE(vectors_near(r.model.paths[0].verts[0].position, {0, 1, 0}, 1e-4f));
  EXPECT_TRUE(vectors_near(r.model.paths[0].verts[1].position, {0, 2, 0}, 1e-4f));
  EXPECT_EQ(r.model.paths[0].verts[1].radius, 1.0f);
}

// Turrets are found by the two-digit number in a subobject's name, and fire points by the number
// in a light's name. The subobjects are hull 0, base 1, arms 2, turret2arm 3 and turret03 4.
TEST(cob_import, TurretNamingAndFirePoints) {
  cob_file f = hull_scene();
  f.add_group(scene_group("turret01base", 7, 6, {0, 1, 0}));  // model (1, 0, 0)
  f.add_group(scene_group("turret01arms", 8, 7, {0, 1, 1}));  // model (1, 1, 0)
  f.add_group(scene_group("turret2arm", 9, 6));
  f.add_group(scene_group("turret03", 10, 6));
  for (std::int32_t id : {7, 8, 9, 10}) f.add_polymodel(scene_triangle("m", 100 + id, id));
  f.add_light(scene_light("Turret01-Fp00", 8, {0, 1, 2}));  // model (1, 2, 0)
  f.add_light(scene_light("turret01-fp03", 8, {0, 1, 3}));
  imported r;
  import_scene(f, r);
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.model.get_turret_count(), 3);
  const hfg_turret& t = r.model.turrets[0];
  EXPECT_EQ(t.base_subobject, 1);
  EXPECT_EQ(t.arm_subobject, 2);
  // Fire points 00 and 03 make a list of two; the gap in the numbers leaves no empty entries.
  ASSERT_EQ(t.fire_points.size(), 2u);
  // Relative to the arm, which the export writes them against.
  EXPECT_TRUE(vectors_near(t.fire_points[0], {0, 1, 0}, 1e-4f));
  EXPECT_TRUE(vectors_near(t.fire_points[1], {0, 2, 0}, 1e-4f));
  EXPECT_TRUE(vectors_near(t.normal, {0, 1, 0}, 1e-4f));
  // "turret2arm" does not contain turret02.
  EXPECT_EQ(r.model.turrets[1].base_subobject, -1);
  EXPECT_EQ(r.model.turrets[2].base_subobject, 4);
  // With one subobject for the turret, base and arm are the same index.
  EXPECT_EQ(r.model.turrets[2].arm_subobject, 4);
  EXPECT_EQ(r.model.subobjects[4].properties, cob_turret_properties);
}

// Numbers in names decide how long lists become, so an unbounded number could ask for a huge
// allocation. One is too big for a 32-bit int and another has 15 digits, which also tests the
// parsing.
TEST(cob_import, HugeNumbersInNamesAreBounded) {
  cob_file f = hull_scene();
  f.add_group(scene_group("turret99999999", 7, 6));
  f.add_group(scene_group("turret123456789012345", 8, 6));
  f.add_polymodel(scene_triangle("m", 107, 7));
  f.add_polymodel(scene_triangle("m", 108, 8));
  f.add_light(scene_light("EngGlow4000000000-01", 6));
  // A number of ordinary size is still honoured after the refused one: it gives three thrusters.
  f.add_light(scene_light("EngGlow03-01", 6));
  f.add_light(scene_light("Path01-99999999-01", 6));
  f.add_light(scene_light("Path02-02-07", 6));  // vertex 7 of 2
  f.add_light(scene_light("Path02-02-00", 6));
  f.add_light(scene_light("Path02-02-01", 6, {0, 0, 4}));
  f.add_light(scene_light("Path777777-01-01", 6));
  imported r;
  auto start = std::chrono::steady_clock::now();
  import_scene(f, r);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.model.get_turret_count(), 0);
  EXPECT_EQ(r.model.get_thruster_count(), 3);
  ASSERT_EQ(r.model.get_path_count(), 2);
  // The path whose vertex count is refused stays in the list without vertices, so path 2 keeps its
  // index.
  EXPECT_TRUE(r.model.paths[0].verts.empty());
  ASSERT_EQ(r.model.paths[1].verts.size(), 2u);
  // Vertex numbers count from 1, so 01 fills verts[0]: COB (0, 0, 4) is model (0, 4, 0). The
  // lights numbered 07 and 00 fall outside 1 to 2 and add nothing.
  EXPECT_TRUE(vectors_near(r.model.paths[1].verts[0].position, {0, 4, 0}, 1e-4f));
  EXPECT_FALSE(r.warnings.items().empty());
}

// Damage inside a mesh costs the face or coordinate concerned and not the whole import, so the
// result code stays 0.
TEST(cob_import, BrokenReferencesAreSkippedWithAWarning) {
  cob_file f;
  f.add_group(scene_group("Hull", 6, 0));
  // Of the four faces the first is usable. The others name vertex 1000 of 3, have two corners, and
  // name vertex -1.
  cob_polymodel p = scene_mesh("h", 60, 6, {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}, {0, 1, 1000}, {0, 1}, {0, -1, 2}});
  // A missing texture coordinate does not drop the face; its corner gets u and v of 0.
  p.faces[0].corners[1].uv = 5000;
  f.add_polymodel(p);
  f.add_material(scene_material(60, 0, "hull"));
  f.add_group(scene_group("InsgLOD0-0", 10, 6));
  f.add_polymodel(scene_mesh("i", 11, 10, {{0, 0, 0}}, {{0, 0, 7}}));  // material missing, vertex missing
  f.add_light(scene_light("Turret01-Fp00", 6));                       // no turret subobject at all
  imported r;
  import_scene(f, r);
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.model.subobjects[0].polygons.size(), 1u);
  EXPECT_EQ(r.model.subobjects[0].polygons[0].verts[1].u, 0);
  EXPECT_EQ(r.model.subobjects[0].polygons[0].verts[1].v, 0);
  // The insignia record survives even when its one face has been dropped.
  EXPECT_EQ(r.model.insignia[0].faces.size(), 0u);
  EXPECT_GE(r.warnings.items().size(), 2u);
}

// Corners are stored relative to their subobject. The far triangle's own points have z = 0, so the
// 10 in the box can come only from adding the subobject's offset.
TEST(cob_import, HeaderBoxUsesEachSubobjectsPosition) {
  cob_file f;
  f.add_group(scene_group("Hull", 6, 0));
  f.add_group(scene_group("far", 7, 6, {10, 0, 0}));  // model (0, 0, 10)
  f.add_polymodel(scene_triangle("m", 106, 6));
  f.add_polymodel(scene_triangle("m", 107, 7));
  imported r;
  import_scene(f, r);
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(vectors_near(r.model.header.bbox_max, {1, 1, 10}, 1e-4f));
  EXPECT_TRUE(vectors_near(r.model.header.bbox_min, {0, 0, 0}, 1e-4f));
  EXPECT_NEAR(r.model.header.mass, 10, 1e-4);
}

TEST(cob_import, DamagedFileIsReported) {
  temp_dir dir;
  cob_file f = hull_scene();
  std::vector<std::uint8_t> b = f.write();
  // Cutting the tail leaves the file's beginning intact, so the file is still recognised as binary
  // COB and fails later, while its contents are read.
  b.resize(b.size() - 30);
  write_bytes(dir.file("cut.cob"), b);
  hfg_file m;
  recording_progress progress;
  collecting_warning_sink warnings;
  int code = m.load_cob(dir.file("cut.cob"), &progress, 1.0f, true, &warnings);
  EXPECT_EQ(code, cob_import_damaged);
  EXPECT_EQ(open_result_message(model_format::cob, code), "COB file is damaged");
  ASSERT_EQ(warnings.items().size(), 1u);
  // The warning has to tell where in the file reading stopped; the exact figure is left open, so a
  // change of the written layout does not break the test.
  EXPECT_NE(warnings.items()[0].find("offset"), std::string::npos);
}

// Builds a scene holding each kind of group and marker light, so that cuts and changed bytes reach
// the code for all of them. The result may be success or failure; what is required is no crash and
// an empty model after a failure.
TEST(cob_import, TruncatedAndMutatedFilesNeverCrash) {
  cob_file f = hull_scene();
  f.add_group(scene_group("shield", 5, 0));
  f.add_polymodel(scene_mesh("s", 7, 5, {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, {{0, 1, 2, 3}}));
  f.add_group(scene_group("InsgLOD0-0", 10, 6));
  f.add_polymodel(scene_triangle("i", 11, 10));
  f.add_group(scene_group("turret01", 12, 6));
  f.add_polymodel(scene_triangle("t", 13, 12));
  f.add_light(scene_light("Turret01-Fp00", 12));
  f.add_light(scene_light("EngGlow01-00", 6));
  f.add_light(scene_light("SPCL=x", 6));
  f.add_light(scene_light("Path01-01-01", 6));
  f.add_light(scene_light("center_turret01", 12));
  std::vector<std::uint8_t> full = f.write();
  temp_dir dir;
  std::string path = dir.file("m.cob");
  std::mt19937 rng(7);
  // Starts at length 0, the empty file, and goes up in steps of 7 bytes.
  for (std::size_t n = 0; n < full.size(); n += 7) {
    write_bytes(path, std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)));
    hfg_file m;
    basic_progress progress;
    int code = m.load_cob(path, &progress, 1.0f, true);
    if (code != 0) {
      EXPECT_EQ(m.get_subobject_count(), 0);
    }
  }
  for (int run = 0; run < 1000; ++run) {
    std::vector<std::uint8_t> b = full;
    // Changes one to four bytes. The first 32 stay as written, so the runs are spent on the
    // contents instead of on files rejected at the start.
    for (int e = 1 + static_cast<int>(rng() % 4); e > 0; --e) b[32 + rng() % (b.size() - 32)] = static_cast<std::uint8_t>(rng());
    hfg_file m;
    basic_progress progress;
    collecting_warning_sink warnings;
    // Loads from memory, which spares a thousand file writes.
    int code = m.load_cob_bytes(b.data(), b.size(), &progress, 1.0f, true, &warnings);
    if (code != 0) {
      EXPECT_EQ(m.get_subobject_count(), 0);
    }
    // Changed bytes can alter parent ids, and these walks would not end if a cycle had been let
    // through.
    for (int i = 0; i < m.get_subobject_count(); ++i) m.get_subobject_offset(i);
  }
}

// Checks the lookup structure against the slow scan on the same random points. The two results are
// compared with each other and not with fixed figures, since the values a standard distribution
// yields may differ between libraries.
TEST(cob_point_lookup, GivesWhatAScanGives) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> coarse(-2, 2);
  std::vector<hfg_polygon> polys(300);
  for (hfg_polygon& p : polys) {
    p.verts.resize(3 + rng() % 3);
    for (hfg_polygon_vertex& v : p.verts) {
      // Points on a coarse grid, jittered around the equality tolerance.
      v.point = {std::round(coarse(rng)) * 0.5f, std::round(coarse(rng)) * 0.5f, std::round(coarse(rng)) * 0.5f};
      // Shifts are 0, 0.00006 or 0.00012 either way. Neighbouring shifts are within the tolerance
      // and shifts two steps apart are not, so equality is not transitive: A may equal B and B
      // equal C while A differs from C.
      if (rng() % 2) v.point.x += (static_cast<float>(rng() % 5) - 2) * 0.00006f;
    }
  }
  // The index knows points by the order in which they were added; owner turns such a number back
  // into its polygon.
  point_index index;
  std::vector<int> owner;
  for (std::size_t p = 0; p < polys.size(); ++p)
    for (const hfg_polygon_vertex& v : polys[p].verts) {
      index.add(v.point);
      owner.push_back(static_cast<int>(p));
    }
  std::vector<int> hits;
  for (const hfg_polygon& p : polys)
    for (const hfg_polygon_vertex& v : p.verts) {
      // The vector is reused for every lookup, so find_all has to replace its contents and not
      // append.
      index.find_all(v.point, hits);
      std::vector<int> via_index;
      for (int e : hits) via_index.push_back(owner[static_cast<std::size_t>(e)]);
      // Comparing whole vectors checks order and repeats too. Order counts because the smoothing
      // adds normals in list order, and floating-point sums depend on it.
      ASSERT_EQ(via_index, polygons_sharing_point(polys, v.point, -1));
    }
  // First-match semantics of the shared-vertex lists.
  shared_point_list shared;
  std::vector<vector3d> scan;
  for (const hfg_polygon& p : polys)
    for (const hfg_polygon_vertex& v : p.verts) {
      // With a non-transitive equality a point can match two earlier entries, for example 0 with
      // entries at -0.00006 and 0.00006. The earliest must win, or the numbering would differ from
      // the scan's.
      int expected = find_vector(scan, v.point);
      if (expected < 0) {
        scan.push_back(v.point);
        expected = static_cast<int>(scan.size()) - 1;
      }
      ASSERT_EQ(shared.find_or_add(v.point), expected);
    }
  // Points that are not numbers match nothing, themselves included.
  float nan = std::nanf("");
  // A NaN compares unequal to itself, so the same point is appended twice and gets two successive
  // numbers.
  EXPECT_EQ(shared.find_or_add({nan, 0, 0}), static_cast<int>(scan.size()));
  EXPECT_EQ(shared.find_or_add({nan, 0, 0}), static_cast<int>(scan.size()) + 1);
  EXPECT_GE(index.find_first({1e30f, 0, 0}), -1);
}

}  // namespace

namespace {

// The smoothing pass as a plain scan: a table of points looked up in order,
// and the polygons at a point found by polygons_sharing_point.
// Appends a corner at `point` with the smoothing limit `smoothing`.
void add_corner(hfg_polygon& p, const vector3d& point, float smoothing) {
  hfg_polygon_vertex v;
  v.point = point;
  v.smoothing = smoothing;
  p.verts.push_back(v);
}

// Takes each corner with a limit, finds the first table entry equal to its point, and averages the
// polygon's own normal with those neighbours whose angle is within the corner's limit. The other
// tests treat its result as the truth, so its order of additions and its constants are part of
// what they check.
void reference_smoothing(std::vector<hfg_polygon>& polygons) {
  std::vector<vector3d> table;
  std::vector<std::vector<int>> lists;
  for (std::size_t p = 0; p < polygons.size(); ++p) {
    for (hfg_polygon_vertex& v : polygons[p].verts) {
      // A limit of -1 leaves the corner's normal as it was, and also keeps the corner from opening
      // a table entry.
      if (v.smoothing == -1.0f) continue;
      int t = find_vector(table, v.point);
      if (t < 0) {
        table.push_back(v.point);
        // The list belongs to the point that opened the entry. A later corner slightly off it, but
        // within the tolerance, uses this list and not one of its own, so the order of the
        // polygons affects the result.
        lists.push_back(polygons_sharing_point(polygons, v.point, -1));
        t = static_cast<int>(table.size()) - 1;
      }
      vector3d sum = polygons[p].normal;
      int taken = 0;
      for (int q : lists[static_cast<std::size_t>(t)]) {
        // The sum already starts with this polygon's normal, so finding the polygon in the list
        // again must not count it twice.
        if (q == static_cast<int>(p)) continue;
        // The rounded pi has to be the one the real pass uses. With it a right angle comes out
        // near 90.003 degrees, so a limit of exactly 90 does not take in such a neighbour.
        float angle = angle_between(polygons[p].normal, polygons[static_cast<std::size_t>(q)].normal) / 3.1415f * 180.0f;
        // The comparison is inclusive, and an angle that is not a number fails it, so that
        // neighbour is left out.
        if (v.smoothing >= angle) {
          sum += polygons[static_cast<std::size_t>(q)].normal;
          ++taken;
        }
      }
      // A plain mean without rescaling. The divisor is at least 1, so a corner with no accepted
      // neighbour gets its own face normal back.
      v.normal = sum / static_cast<float>(1 + taken);
    }
  }
}

TEST(cob_point_lookup, SmoothingGivesWhatTheScanGives) {
  std::mt19937 rng(5);
  std::vector<hfg_polygon> polys;
  // A jittered grid of triangles, and a fan of 60 triangles around one tip
  // (a long list), some of them coplanar.
  auto jitter = [&]() { return (static_cast<float>(rng() % 5) - 2) * 0.00004f; };
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      vector3d a{float(x), float(y), float((x * y) % 3) * 0.3f}, b{float(x + 1), float(y), 0}, c{float(x), float(y + 1), 0};
      hfg_polygon p;
      for (vector3d q : {a, b, c}) {
        hfg_polygon_vertex v;
        // Shifts reach 0.00008 either way, so two corners of one grid point may differ by up to
        // 0.00016: some still match and some do not.
        v.point = {q.x + jitter(), q.y, q.z};
        v.smoothing = static_cast<float>(rng() % 4) * 40.0f - 1.0f;  // -1, 39, 79, 119
        p.verts.push_back(v);
      }
      polys.push_back(p);
    }
  for (int k = 0; k < 60; ++k) {
    // The 60 triangles go round the tip in three rounds of 20. Triangles 0 to 9 recur as 20 to 29
    // and 30 to 39 as 50 to 59, which gives the tip's list repeated normals.
    float a0 = 0.1f * static_cast<float>(k % 20), a1 = a0 + 0.1f;
    hfg_polygon p;
    for (vector3d q : {vector3d{0, 0, 5}, vector3d{std::cos(a0), std::sin(a0), k < 30 ? 4.0f : 3.0f},
                       vector3d{std::cos(a1), std::sin(a1), k < 30 ? 4.0f : 3.0f}}) {
      add_corner(p, q, k % 7 == 0 ? 10.0f : 100.0f);
    }
    polys.push_back(p);
  }
  for (hfg_polygon& p : polys) p.normal = safe_normalize(triangle_normal(p.verts[0].point, p.verts[1].point, p.verts[2].point));
  // Copied after the face normals are set and before either pass runs, so both start from the same
  // input.
  std::vector<hfg_polygon> expected = polys;
  reference_smoothing(expected);
  cob_smooth_polygons(polys);
  for (std::size_t p = 0; p < polys.size(); ++p)
    for (std::size_t c = 0; c < polys[p].verts.size(); ++c) {
      // Compared within a tolerance, unlike the tests below: long lists are summed grouped by
      // normal, and another order of additions may change the last bits.
      EXPECT_TRUE(vectors_near(polys[p].verts[c].normal, expected[p].verts[c].normal, 1e-5f));
    }
}

TEST(cob_point_lookup, SmoothingMatchesTheScanBitForBit) {
  // Fans of 25 triangles (short lists, summed one by one as the scan does)
  // about points written as +0 and -0 and moved within and just past the
  // tolerance, with face normals at many angles, limits that are not whole
  // degrees, a null normal and corners that are not numbers.
  std::mt19937 rng(9);
  std::vector<hfg_polygon> polys;
  const float limits[] = {0.0f, 1e-3f, 29.5f, 45.0f, 60.0f, 89.99f, 90.0f, 135.0f, 179.9f, 180.0f, 360.0f};
  const float zeros[] = {0.0f, -0.0f};
  const float moves[] = {0.0f, 0.00004f, -0.00009f, 0.000101f};
  for (int k = 0; k < 400; ++k) {
    float a = 0.05f * static_cast<float>(k % 126);
    float tilt = 0.01f * static_cast<float>(k % 300);
    hfg_polygon p;
    // Gives 4 by 4 hubs, three units apart, with 25 successive triangles at each.
    float hx = static_cast<float>((k / 25) % 4) * 3.0f, hz = static_cast<float>(k / 100) * 3.0f;
    // The shifts 0.00004 and -0.00009 both match an unshifted hub but not each other, being
    // 0.00013 apart, while 0.000101 misses the unshifted hub and matches 0.00004. Which corner
    // opens a table entry therefore decides the list.
    vector3d hub{hx + zeros[k % 2] + moves[(k / 2) % 4], zeros[(k / 3) % 2], hz + zeros[(k / 5) % 2]};
    for (vector3d q : {hub, vector3d{std::cos(a), std::sin(a), tilt}, vector3d{std::cos(a + 0.4f), std::sin(a + 0.4f), -tilt}}) {
      add_corner(p, q, limits[rng() % (sizeof limits / sizeof limits[0])]);
    }
    if (k % 97 == 5) p.verts[1].point.x = std::nanf("");
    polys.push_back(p);
  }
  // Two polygons share one corner that is not a number, as two faces using
  // the same damaged vertex do.
  polys[11].verts[2].point = polys[12].verts[2].point = {0, std::nanf(""), 0};
  for (hfg_polygon& p : polys) p.normal = safe_normalize(triangle_normal(p.verts[0].point, p.verts[1].point, p.verts[2].point));
  // Set after the loop that computes the normals, which would overwrite it.
  polys[7].normal = {0, 0, 0};
  std::vector<hfg_polygon> expected = polys;
  reference_smoothing(expected);
  // The pass without vertex numbers, with one number per bit pattern, and
  // with some bit patterns under two numbers (a file repeating a vertex).
  for (int split : {-1, 0, 3}) {
    std::vector<int> corner_vertex;
    std::vector<vector3d> vertex_points;
    if (split >= 0) {
      // Keyed by bit pattern and not by float value, so that +0 and -0 get separate numbers and a
      // NaN can serve as a key; compared as a float it would break the map's ordering.
      std::map<std::array<std::uint32_t, 3>, int> numbers;
      int corner = 0;
      for (const hfg_polygon& p : polys)
        for (const hfg_polygon_vertex& v : p.verts) {
          std::array<std::uint32_t, 3> bits;
          std::memcpy(bits.data(), &v.point, sizeof bits);
          const int next = static_cast<int>(vertex_points.size());
          auto it = numbers.emplace(bits, next).first;
          // Each new pattern takes two slots holding the same point, so number n and n + 1 are
          // interchangeable. next was read before this insertion, which is why equality marks a
          // new entry.
          if (it->second == next) vertex_points.insert(vertex_points.end(), 2, v.point);
          // With split 3, corners 0, 3, 6 and so on use the second number of their point. The
          // counter moves only when split is above 0.
          corner_vertex.push_back(it->second + (split > 0 && corner++ % split == 0 ? 1 : 0));
        }
    }
    std::vector<hfg_polygon> smoothed = polys;
    cob_smooth_polygons(smoothed, corner_vertex, vertex_points);
    for (std::size_t p = 0; p < polys.size(); ++p)
      for (std::size_t c = 0; c < polys[p].verts.size(); ++c)
        ASSERT_EQ(std::memcmp(&smoothed[p].verts[c].normal, &expected[p].verts[c].normal, sizeof(vector3d)), 0)
            << "polygon " << p << " corner " << c << " numbering " << split;
  }
}

TEST(cob_point_lookup, SmoothingOfPointsEqualOnlyToThemselvesIsTheScan) {
  // Fans about lattice points, far apart, so that every point equals only
  // itself, up to 32 polygons at a point (longer lists are summed by normal,
  // see SmoothingGivesWhatTheScanGives); limits of every kind, corners left
  // unsmoothed, a null normal, normals of other lengths, quads, and a
  // polygon with two corners at one point. With and without vertex numbers,
  // and with a polygon of more corners than a byte numbers.
  for (bool large_polygon : {false, true}) {
    std::mt19937 rng(32);
    const float limits[] = {-1.0f, 0.0f, 12.5f, 45.0f, 89.99f, 90.0f, 179.9f, 360.0f};
    std::vector<hfg_polygon> polys;
    std::vector<int> corner_vertex;
    std::vector<vector3d> vertex_points;
    std::map<std::array<std::uint32_t, 3>, int> numbers;
    // corner_vertex is one flat list over all polygons, so corners must be added polygon by
    // polygon in the order in which the polygons are pushed. A polygon dropped after its corners
    // were added would shift every later number.
    auto corner = [&](hfg_polygon& p, const vector3d& q) {
      add_corner(p, q, limits[rng() % (sizeof limits / sizeof limits[0])]);
      std::array<std::uint32_t, 3> bits;
      std::memcpy(bits.data(), &q, sizeof bits);
      auto it = numbers.emplace(bits, static_cast<int>(vertex_points.size())).first;
      if (it->second == static_cast<int>(vertex_points.size())) vertex_points.push_back(q);
      corner_vertex.push_back(it->second);
    };
    for (int fan = 0; fan < 60; ++fan) {
      // Hubs are 10 apart and rim points at most 2 from their hub horizontally, so fans never
      // touch.
      const vector3d hub{static_cast<float>(fan % 8) * 10.0f, 0, static_cast<float>(fan / 8) * 10.0f};
      // Sizes run from 1 to 31. In the largest fan the doubled hub brings the list to 32 entries.
      const int size = 1 + fan % 31;  // with the hub twice in one polygon, 32 at the hub
      for (int k = 0; k < size; ++k) {
        const float a = 0.2f * static_cast<float>(k), tilt = 0.05f * static_cast<float>(rng() % 40);
        hfg_polygon p;
        corner(p, hub);
        corner(p, {hub.x + std::cos(a), tilt, hub.z + std::sin(a)});
        // The extra 0.01 keeps this corner below zero in y, while the next triangle's corner at
        // the same angle has y of zero or more, so the two never count as one point.
        corner(p, {hub.x + std::cos(a + 0.2f), -tilt - 0.01f, hub.z + std::sin(a + 0.2f)});
        if (k % 5 == 4) corner(p, {hub.x + 2 * std::cos(a + 0.1f), 0, hub.z + 2 * std::sin(a + 0.1f)});
        if (k == 2) corner(p, hub);  // the hub twice
        p.normal = safe_normalize(triangle_normal(p.verts[0].point, p.verts[1].point, p.verts[2].point));
        if (fan == 7 && k == 1) p.normal = {0, 0, 0};
        // Comes after the normal is computed and changes its length alone. Angles must not depend
        // on that length, but the mean does.
        if (k % 3 == 1) p.normal = p.normal * 2.5f;  // lengths other than 1
        polys.push_back(p);
      }
    }
    if (large_polygon) {
      hfg_polygon p;
      // 300 corners exceed the 256 values of a byte. The arc stops short of a full turn and lies
      // at x from -70 to -30, away from the hubs, so its points stay distinct.
      for (int k = 0; k < 300; ++k)
        corner(p, {-50.0f + 20.0f * std::cos(0.02f * static_cast<float>(k)), 0, 20.0f * std::sin(0.02f * static_cast<float>(k))});
      p.normal = {0, 1, 0};
      polys.push_back(p);
    }
    std::vector<hfg_polygon> expected = polys;
    // One reference serves both runs below, because vertex numbers may change how the lists are
    // found but never the result.
    reference_smoothing(expected);
    for (bool numbered : {false, true}) {
      std::vector<hfg_polygon> smoothed = polys;
      if (numbered) cob_smooth_polygons(smoothed, corner_vertex, vertex_points);
      else cob_smooth_polygons(smoothed);
      for (std::size_t p = 0; p < polys.size(); ++p)
        for (std::size_t c = 0; c < polys[p].verts.size(); ++c)
          ASSERT_EQ(std::memcmp(&smoothed[p].verts[c].normal, &expected[p].verts[c].normal, sizeof(vector3d)), 0)
              << "polygon " << p << " corner " << c << (numbered ? " numbered" : "")
              << (large_polygon ? " with a large polygon" : "");
    }
  }
}

TEST(cob_point_lookup, LargeMeshesSmoothPointByPointAsThroughTheLists) {
  // A rippled grid with enough points to be smoothed in several ranges side
  // by side, against the same grid smoothed through the general lists (one
  // far pair of points within the tolerance of each other sends the whole
  // pass there).
  const int n = 400;  // 160,801 points: two ranges of at least 65,536
  const float limits[] = {-1.0f, 10.0f, 45.0f, 60.0f, 180.0f};
  std::vector<hfg_polygon> grid;
  // Builds 400 * 400 cells of two triangles, 320,000 in all, which share their diagonal and cell
  // edges exactly because at() gives the same bits for the same arguments.
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      auto at = [](int i, int j) {
        return vector3d{0.1f * static_cast<float>(i), 0.3f * std::sin(0.7f * static_cast<float>(i)) * std::cos(0.4f * static_cast<float>(j)),
                        0.1f * static_cast<float>(j)};
      };
      const vector3d a = at(x, y), b = at(x + 1, y), c = at(x, y + 1), d = at(x + 1, y + 1);
      for (const std::array<vector3d, 3>& t : {std::array<vector3d, 3>{a, b, d}, std::array<vector3d, 3>{a, d, c}}) {
        hfg_polygon p;
        for (const vector3d& q : t) {
          // grid.size() does not change until the triangle is pushed, so its three corners share
          // one limit, while the two triangles of a cell get different ones.
          add_corner(p, q, limits[(x + 3 * y + static_cast<int>(grid.size())) % 5]);
        }
        p.normal = safe_normalize(triangle_normal(t[0], t[1], t[2]));
        grid.push_back(p);
      }
    }
  std::vector<hfg_polygon> lone = grid;
  cob_smooth_polygons(lone);
  std::vector<hfg_polygon> listed = grid;
  // The first corners lie 0.00005 apart at x = -100, far from the grid, so they change the route
  // of the pass and no grid normal. Appending them last keeps the grid's polygon indices the same
  // in both copies.
  for (float dx : {0.0f, 0.00005f}) {
    hfg_polygon p;
    for (vector3d q : {vector3d{-100 + dx, 0, 0}, vector3d{-99, 0, 0}, vector3d{-100, 0, 1}}) {
      add_corner(p, q, 45.0f);
    }
    p.normal = {0, 1, 0};
    listed.push_back(p);
  }
  cob_smooth_polygons(listed);
  int smoothed = 0;
  for (std::size_t p = 0; p < grid.size(); ++p)
    for (std::size_t c = 0; c < 3; ++c) {
      ASSERT_EQ(std::memcmp(&lone[p].verts[c].normal, &listed[p].verts[c].normal, sizeof(vector3d)), 0)
          << "polygon " << p << " corner " << c;
      if (std::memcmp(&lone[p].verts[c].normal, &grid[p].normal, sizeof(vector3d)) != 0) ++smoothed;
    }
  // Corners with the limit -1 may be counted too, but they are one in five, or 0.6 per triangle.
  // More than one per triangle therefore needs corners that really were averaged.
  EXPECT_GT(smoothed, static_cast<int>(grid.size()));  // the pass did work
}

TEST(cob_point_lookup, SmoothingDecidesAnglesAtTheLimitAsTheScan) {
  // Pairs of triangles meeting at one point, with normals at angles a few
  // floats either side of the limit, of lengths other than 1 (the cosine is
  // then a quotient), and either way round.
  std::vector<hfg_polygon> polys;
  const float limits[] = {29.5f, 45.0f, 60.0f, 89.99f, 90.0f, 135.0f, 179.9f};
  const float lengths[] = {1.0f, 0.37f, 3.0f, 1e-3f};
  int k = 0;
  for (float limit : limits)
    for (int step = -40; step <= 40; ++step, ++k) {
      // Uses the same 3.1415 as the pass, so that the converted angle lands on the limit. Each
      // step moves it by two millionths of the limit: at 45 degrees, 0.00009 a step and 0.0036 at
      // the ends.
      const double t = (limit + step * 2e-6 * limit) * 3.1415 / 180.0;
      const vector3d at{10.0f * static_cast<float>(k), 0, 0};
      // The two indices run through all 16 pairs of lengths in 16 successive rounds.
      const float la = lengths[k % 4], lb = lengths[(k / 4) % 4];
      const vector3d normals[2] = {{0, 0, la}, {lb * static_cast<float>(std::sin(t)), 0, lb * static_cast<float>(std::cos(t))}};
      for (int side = 0; side < 2; ++side) {
        hfg_polygon p;
        for (vector3d q : {at, vector3d{at.x + 1, at.y + static_cast<float>(side) + 1, 0}, vector3d{at.x, at.y - 1, 1}}) {
          add_corner(p, q, limit);
        }
        // Alternates which normal comes first, since the rounding of the cosine must not depend on
        // which polygon asks.
        p.normal = normals[(side + k) % 2];
        polys.push_back(p);
      }
    }
  std::vector<hfg_polygon> expected = polys;
  reference_smoothing(expected);
  cob_smooth_polygons(polys);
  int taken = 0;
  for (std::size_t p = 0; p < polys.size(); ++p) {
    ASSERT_EQ(std::memcmp(&polys[p].verts[0].normal, &expected[p].verts[0].normal, sizeof(vector3d)), 0) << "polygon " << p;
    // Without an accepted neighbour the mean is the polygon's own normal, bit for bit, so a
    // difference means that the neighbour was taken.
    if (std::memcmp(&polys[p].verts[0].normal, &polys[p].normal, sizeof(vector3d)) != 0) ++taken;
  }
  // Both answers occur near every limit.
  EXPECT_GT(taken, 100);
  EXPECT_LT(taken, static_cast<int>(polys.size()) - 100);
}

// The import hands the smoothing the file's vertex numbers; its normals must
// be those of the plain pass over the same polygons: with two polymodels in
// one group (the same vertex numbers at other points, an edge shared between
// them), a vertex the file repeats, and a concave face the filter splits.
TEST(cob_import, SmoothingWithVertexNumbersIsThePlainPass) {
  for (bool filter : {false, true}) {
    cob_file f;
    f.add_group(scene_group("Hull", 6, 0));
    std::vector<vector3d> grid;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) grid.push_back({0.3f * float((x * y) % 3), float(x), float(y)});
    grid.push_back(grid[5]);  // vertex 16 repeats vertex 5
    std::vector<std::vector<int>> faces;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) {
        // b, c and d are derived before a is replaced. Cell 5 thus names vertex 16 while its
        // neighbours name vertex 5: one point under two numbers within a mesh.
        int a = 4 * y + x, b = a + 1, c = a + 4, d = c + 1;
        if (a == 5) a = 16;
        faces.push_back({a, b, d});
        faces.push_back({a, d, c});
      }
    f.add_polymodel(scene_mesh("a", 60, 6, grid, faces));
    f.add_material(scene_material(60, 0, "hull", 'a', 60));
    // The second polymodel continues the grid past its last row, whose
    // points it shares, and has a concave face.
    std::vector<vector3d> more;
    // Vertices 0 to 3 here have the points of 12 to 15 in the first mesh, so a number identifies a
    // point only within its own polymodel.
    for (int k = 0; k < 4; ++k) more.push_back(grid[static_cast<std::size_t>(12 + k)]);
    for (int k = 0; k < 4; ++k) more.push_back({0.5f * float(k % 2), float(k), 4.0f});
    more.push_back({0, 1.5f, 4.5f});
    more.push_back({0, 3, 5});
    more.push_back({0, 0, 5});
    f.add_polymodel(scene_mesh("b", 61, 6, more, {{0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6},
                                                 {4, 8, 7, 9, 10}}));
    f.add_material(scene_material(61, 0, "hull", 'a', 45));
    imported r;
    import_scene(f, r, 1.0f, filter);
    ASSERT_EQ(r.code, 0);
    const std::vector<hfg_polygon>& got = r.model.subobjects[0].polygons;
    // 18 triangles and 7 faces make 25. More than that means the concave pentagon was split, which
    // must happen exactly when the filter is on.
    EXPECT_EQ(got.size() > 25u, filter);
    std::vector<hfg_polygon> plain = got;
    for (hfg_polygon& p : plain)
      for (hfg_polygon_vertex& v : p.verts) v.normal = p.normal;
    cob_smooth_polygons(plain);
    for (std::size_t p = 0; p < got.size(); ++p)
      for (std::size_t c = 0; c < got[p].verts.size(); ++c)
        ASSERT_EQ(std::memcmp(&got[p].verts[c].normal, &plain[p].verts[c].normal, sizeof(vector3d)), 0)
            << "polygon " << p << " corner " << c << (filter ? " filtered" : "");
  }
}

TEST(cob_import, LargePolymodelsGiveThePolygonsOfSmallOnes) {
  // A group of 180,000 faces, with faces naming a missing vertex, corners
  // naming a missing uv and some quads strewn through it: the same faces
  // split into three polymodels (each numbering the same vertices anew)
  // must give the same polygons in the same order, smoothed alike, and the
  // same counts of what was skipped.
  const int n = 300;
  std::vector<vector3d> grid;
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x)
      grid.push_back({0.01f * static_cast<float>(x * y % 7), static_cast<float>(x), static_cast<float>(y)});
  // The grid has 301 * 301 = 90,601 vertices, so this index is just past the end.
  const int missing = static_cast<int>(grid.size()) + 5;
  std::vector<std::vector<int>> faces;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      int a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      faces.push_back({a, b, d});
      faces.push_back({a, d, c});
      if (faces.size() % 50 == 0) faces.back().push_back(b);  // a quad
      // faces.size() is even here, so multiples of 997 amount to multiples of 1994: 90 of the
      // 180,000 faces name the missing vertex.
      if (faces.size() % 997 == 0) faces.back()[1] = missing;
    }
  auto polymodel = [&](std::int32_t id, std::size_t first, std::size_t last) {
    cob_polymodel p = scene_mesh("h", id, 6, grid, std::vector<std::vector<int>>(faces.begin() + first, faces.begin() + last));
    for (std::size_t k = 0; k < p.faces.size(); ++k)
      if ((first + k) % 1231 == 0) p.faces[k].corners[2].uv = 999999;
    return p;
  };
  auto import = [&](const std::vector<std::size_t>& cuts, imported& r) {
    cob_file f;
    f.add_group(scene_group("Hull", 6, 0));
    // Neighbouring cuts bound one polymodel, so two cuts make one and four make three. Each gets
    // its own material with the same name and limit, as a material serves a single mesh id.
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
      const std::int32_t id = 60 + static_cast<std::int32_t>(k);
      f.add_polymodel(polymodel(id, cuts[k], cuts[k + 1]));
      f.add_material(scene_material(id, 0, "hull", 'a', 30));
    }
    import_scene(f, r);
    ASSERT_EQ(r.code, 0);
  };
  imported whole, pieces;
  import({0, faces.size()}, whole);
  import({0, 60000, 120000, faces.size()}, pieces);
  const std::vector<hfg_polygon>& a = whole.model.subobjects[0].polygons;
  const std::vector<hfg_polygon>& b = pieces.model.subobjects[0].polygons;
  auto refused = [&](std::size_t k) { return std::count(faces[k].begin(), faces[k].end(), missing) > 0; };
  std::size_t refusals = 0, missing_uvs = 0;
  for (std::size_t k = 0; k < faces.size(); ++k) {
    if (refused(k)) ++refusals;
    else if (k % 1231 == 0) ++missing_uvs;
  }
  ASSERT_GT(refusals, 50u);
  ASSERT_EQ(a.size(), faces.size() - refusals);
  ASSERT_EQ(b.size(), a.size());
  for (std::size_t p = 0; p < a.size(); ++p) {
    ASSERT_EQ(a[p].verts.size(), b[p].verts.size()) << "polygon " << p;
    ASSERT_EQ(a[p].texture, b[p].texture) << "polygon " << p;
    ASSERT_EQ(std::memcmp(&a[p].normal, &b[p].normal, sizeof(vector3d)), 0) << "polygon " << p;
    ASSERT_EQ(std::memcmp(a[p].verts.data(), b[p].verts.data(), a[p].verts.size() * sizeof(hfg_polygon_vertex)), 0)
        << "polygon " << p;
  }
  // Equal texts show that the skipped items are totalled for the group; counted per polymodel, the
  // three parts would report smaller figures.
  EXPECT_EQ(whole.warnings.items(), pieces.warnings.items());
  const std::string skipped = std::to_string(refusals) + " faces were skipped";
  const std::string no_uv = std::to_string(missing_uvs) + " polygon corners name texture coordinates";
  std::string all;
  for (const std::string& w : whole.warnings.items()) all += w + "\n";
  EXPECT_NE(all.find(skipped), std::string::npos) << all;
  EXPECT_NE(all.find(no_uv), std::string::npos) << all;
}

// Comparing each face at the tip with each other one would take about ten thousand million angle
// tests, so the time limit fails a pass that works pair by pair.
TEST(cob_import, ManyFacesAtOnePointStayFast) {
  // Every triangle shares the same tip and lies in one plane.
  cob_file f;
  f.add_group(scene_group("Hull", 6, 0));
  std::vector<vector3d> v{{0, 0, 0}};
  std::vector<std::vector<int>> faces;
  const int n = 100000;
  for (int k = 0; k < n; ++k) {
    // Vertex k + 1 lies in row k / 1000 + 1. Rows start at 1, so no rim point coincides with the
    // tip at the origin.
    v.push_back({0, static_cast<float>(k % 1000), static_cast<float>(k / 1000 + 1)});
    if (k > 0) faces.push_back({0, k, k + 1});
  }
  f.add_polymodel(scene_mesh("h", 60, 6, v, faces));
  f.add_material(scene_material(60, 0, "hull", 'a', 10));
  imported r;
  auto start = std::chrono::steady_clock::now();
  import_scene(f, r);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  ASSERT_EQ(r.code, 0);
  // Equal normals average to themselves. Triangles that join the end of one row to the start of
  // the next face the opposite way, and the limit of 10 degrees keeps them out of the mean.
  EXPECT_TRUE(
      vectors_near(r.model.subobjects[0].polygons[5].verts[0].normal, r.model.subobjects[0].polygons[5].normal, 1e-4f));
}

}  // namespace

namespace {

TEST(cob_import, GeometryFilterSplitsConcaveFacesWhenAsked) {
  // An L-shaped hexagon in the COB y-z plane (the model's x-y plane).
  auto scene = []() {
    cob_file f;
    f.add_group(scene_group("Hull", 6, 0));
    // Vertex 3, at y = 1 and z = 1, is the inward corner that makes the face concave.
    f.add_polymodel(scene_mesh("h", 60, 6, {{0, 0, 0}, {0, 2, 0}, {0, 2, 1}, {0, 1, 1}, {0, 1, 2}, {0, 0, 2}},
                               {{0, 1, 2, 3, 4, 5}}));
    f.add_material(scene_material(60, 0, "hull"));
    return f;
  };
  cob_file plain = scene(), filtered = scene();
  imported off, on;
  import_scene(plain, off, 1.0f, false);
  import_scene(filtered, on, 1.0f, true);
  ASSERT_EQ(off.code, 0);
  ASSERT_EQ(on.code, 0);
  // Without the filter the concave face passes through unchanged as one polygon.
  EXPECT_EQ(off.model.subobjects[0].polygons.size(), 1u);
  const std::vector<hfg_polygon>& pieces = on.model.subobjects[0].polygons;
  EXPECT_GT(pieces.size(), 1u);
  std::size_t corners = 0;
  for (const hfg_polygon& p : pieces) {
    corners += p.verts.size();
    EXPECT_EQ(p.texture, 0);
  }
  // Splitting may repeat corners in several pieces but must not lose any, so six is the least
  // possible.
  EXPECT_GE(corners, 6u);
  EXPECT_TRUE(on.warnings.items().empty());
}

}  // namespace

namespace {

// Scales up groups, materials and lights together, so a search through all groups for each light
// or parent would show in the time.
TEST(cob_import, ManyGroupsAndMarkersStayFast) {
  cob_file f;
  const int groups = 20000;
  for (int i = 0; i < groups; ++i) {
    // Multiples of 100 are tested before multiples of 7, so group 700 is a turret and not an
    // insignia. Turret numbers run from 1 to 199.
    std::string name = i == 0 ? "Hull" : (i % 100 == 0 ? "turret" + cob_two_digits(i / 100) : (i % 7 == 0 ? "InsgLOD0-" + std::to_string(i) : "part"));
    // Each parent is the group at (i - 1) / 2, a binary tree: groups 1 and 2 hang under the hull,
    // 3 and 4 under group 1.
    f.add_group(scene_group(name, 10 + i, i == 0 ? 0 : 10 + (i - 1) / 2));
    f.add_polymodel(scene_triangle("m", 100000 + i, 10 + i));
    f.add_material(scene_material(100000 + i, 0, "tex" + std::to_string(i % 50)));
    f.add_light(scene_light(i % 3 == 0 ? "EngGlow01-" + std::to_string(i) : (i % 3 == 1 ? "Turret01-Fp" + std::to_string(i) : "detail"), 10 + i));
  }
  imported r;
  auto start = std::chrono::steady_clock::now();
  import_scene(f, r);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  ASSERT_EQ(r.code, 0);
  // 2857 multiples of 7 less the 28 multiples of 700, which became turrets, leaves 2829.
  EXPECT_EQ(r.model.get_insignia_count(), groups / 7 - groups / 700);
  EXPECT_EQ(r.model.get_turret_count(), 199);
  EXPECT_EQ(r.model.textures.size(), 50u);
  ASSERT_EQ(r.model.get_thruster_count(), 1);
  // Every third light from 0 on is an engine glow, 6667 in all, and they share the number 01, so
  // they form a single thruster.
  EXPECT_EQ(r.model.thrusters[0].points.size(), static_cast<std::size_t>((groups + 2) / 3));
}

}  // namespace
