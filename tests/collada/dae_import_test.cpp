/*
 * Imports small COLLADA documents built as strings and compares the resulting model with values
 * worked out by hand. A test joins nodes and a geometry library, passes the text to
 * import_dae_text, or to load_dae through a temporary file when progress is watched, and checks
 * the result code before it looks into the model. Two conversions run through the expected
 * numbers: the axes change with the document's up axis, and a polygon's corners come out in
 * reverse order. The last test works below the import and compares number lists read ahead with
 * those the COLLADA DOM reads itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "model/dae_result.h"
#include "collada/dae_text.h"
#include "dae_test_util.h"
#include "support/geometry_checks.h"

namespace {

struct axis_case {
  const char* name;
  const char* up;
  // Turns the sign of the model's x around: under Z_UP the document's x of 1 gives -1, and 1 with
  // this set.
  bool mirror_x;
  vector3d corner;  // model point of the document point (1, 2, 3)
};

class DaeAxes : public ::testing::TestWithParam<axis_case> {};

TEST_P(DaeAxes, DocumentPointConvertsByUpAxis) {
  const axis_case& c = GetParam();
  dae_import r = import_dae_text(dae_document(dae_node("detail0", "tri"), one_triangle_library(), c.up), c.mirror_x);
  ASSERT_EQ(r.result, 0);
  ASSERT_EQ(r.model.get_subobject_count(), 1);
  ASSERT_EQ(r.model.subobjects[0].polygons.size(), 1u);
  // The document's first corner lands in the last slot.
  EXPECT_TRUE(vectors_near(r.model.subobjects[0].polygons[0].verts[2].point, c.corner, 1e-5f));
}

// Y_UP maps (x, y, z) to (-x, -y, z) and Z_UP maps it to (-x, z, y), so (1, 2, 3) becomes (-1, -2,
// 3) or (-1, 3, 2). A document without an up axis is read as Y_UP. The X_UP corner ends with the
// Y_UP signs, (-2, 1, 3) to (2, -1, 3).
INSTANTIATE_TEST_SUITE_P(
    UpAxes, DaeAxes,
    ::testing::Values(axis_case{"YUp", "Y_UP", false, {-1, -2, 3}}, axis_case{"ZUp", "Z_UP", false, {-1, 3, 2}},
                      axis_case{"NoUpAxis", "", false, {-1, -2, 3}},
                      axis_case{"ZUpMirrorX", "Z_UP", true, {1, 3, 2}},
                      // X up: the document's (1, 2, 3) is (-2, 1, 3) in a Y-up one.
                      axis_case{"XUp", "X_UP", false, {2, -1, 3}}),
    [](const ::testing::TestParamInfo<axis_case>& i) { return std::string(i.param.name); });

TEST(DaeImport, XUpDirectionsAreNotZero) {
  // The matrix is the identity, so the eye's direction comes from the axis conversion alone. The
  // document's (1, 0, 0) is (0, 1, 0) in a Y-up one and (0, -1, 0) in the model.
  std::string eye = "<node id=\"eyepoint01\" name=\"eyepoint01\"><matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix></node>";
  dae_import r = import_dae_text(dae_document(dae_node("detail0", "tri") + eye, one_triangle_library(), "X_UP"));
  ASSERT_EQ(r.result, 0);
  ASSERT_EQ(r.model.get_eye_count(), 1);
  // X is up: the model's up direction, as in a Y-up document.
  EXPECT_TRUE(vectors_near(r.model.eyes[0].normal, make_vector(0, -1, 0), 1e-5f));
}

TEST(DaeImport, TrianglesAndPolylistsReverseTheirCorners) {
  // The corners of a unit square: 0 is (0, 0), 1 is (1, 0), 2 is (0, 1) and 3 is (1, 1), all at z
  // 0. The polylist's vcount "4 3" splits its seven indices into 0 1 3 2 and 0 1 2.
  std::string positions = "0 0 0 1 0 0 0 1 0 1 1 0";
  std::string lib = "<library_geometries>" +
                    dae_geometry("g", positions, 12, dae_triangles("g", 2, "0 1 2 2 1 3")) +
                    dae_geometry("q", positions, 12,
                                 "<polylist count=\"2\"><input semantic=\"VERTEX\" source=\"#q-vtx\" "
                                 "offset=\"0\"/><vcount>4 3</vcount><p>0 1 3 2 0 1 2</p></polylist>") +
                    "</library_geometries>";
  dae_import r = import_dae_text(
      dae_document(dae_node("detail0", "g") + dae_node("detail1", "q"), lib, "Y_UP"));
  ASSERT_EQ(r.result, 0);
  ASSERT_EQ(r.model.get_subobject_count(), 2);
  const hfg_sobj& a = r.model.subobjects[0];
  ASSERT_EQ(a.polygons.size(), 2u);
  // Y_UP: (x, y, z) -> (-x, -y, z); positions 2, 1, 0 and 3, 1, 2 in the slots.
  EXPECT_TRUE(vectors_near(a.polygons[0].verts[0].point, make_vector(0, -1, 0), 1e-5f));
  EXPECT_TRUE(vectors_near(a.polygons[0].verts[1].point, make_vector(-1, 0, 0), 1e-5f));
  EXPECT_TRUE(vectors_near(a.polygons[0].verts[2].point, make_vector(0, 0, 0), 1e-5f));
  EXPECT_TRUE(vectors_near(a.polygons[1].verts[0].point, make_vector(-1, -1, 0), 1e-5f));
  for (const hfg_polygon_vertex& v : a.polygons[0].verts) EXPECT_EQ(v.smoothing, 180);
  // Without normals the face normal comes from the corners and is a unit vector.
  EXPECT_NEAR(magnitude(a.polygons[0].normal), 1.0f, 1e-5f);
  const hfg_sobj& b = r.model.subobjects[1];
  ASSERT_EQ(b.polygons.size(), 2u);
  EXPECT_EQ(b.polygons[0].verts.size(), 4u);
  EXPECT_EQ(b.polygons[1].verts.size(), 3u);
  // The quad 0 1 3 2 is stored as 2 3 1 0, so the last slot holds position 0 and the first slot
  // position 2, whose (0, 1, 0) turns into (0, -1, 0).
  EXPECT_TRUE(vectors_near(b.polygons[0].verts[3].point, make_vector(0, 0, 0), 1e-5f));
  EXPECT_TRUE(vectors_near(b.polygons[0].verts[0].point, make_vector(0, -1, 0), 1e-5f));
}

// The check-12 document: subobject at offset (1, 2, 3), one textured triangle.
std::string textured_triangle_document() {
  // The texture is reached through a chain of ids: the triangles' material symbol, the bound
  // material, its effect, the surface parameter and the image. A corner takes three numbers from
  // p, at offsets 0, 1 and 2 for position, normal and texture coordinate, so "0 0 0 1 0 1 2 0 2"
  // is three corners that share normal 0.
  std::string lib =
      "<library_images><image id=\"hull-img\"><init_from>textures/hull.tga</init_from></image></library_images>"
      "<library_effects><effect id=\"hull-fx\"><profile_COMMON><newparam sid=\"s\"><surface type=\"2D\">"
      "<init_from>hull-img</init_from></surface></newparam><technique sid=\"t\"><phong/></technique>"
      "</profile_COMMON></effect></library_effects>"
      "<library_materials><material id=\"hull-mat\"><instance_effect url=\"#hull-fx\"/></material></library_materials>"
      "<library_geometries><geometry id=\"g\"><mesh>"
      "<source id=\"g-pos\"><float_array id=\"g-pos-a\" count=\"9\">-0 1 0 -0 0 1 -1 0 0</float_array>"
      "<technique_common><accessor source=\"#g-pos-a\" count=\"3\" stride=\"3\"><param name=\"X\"/><param name=\"Y\"/>"
      "<param name=\"Z\"/></accessor></technique_common></source>"
      "<source id=\"g-n\"><float_array id=\"g-n-a\" count=\"3\">-0 1 0</float_array><technique_common>"
      "<accessor source=\"#g-n-a\" count=\"1\" stride=\"3\"><param name=\"X\"/><param name=\"Y\"/><param name=\"Z\"/>"
      "</accessor></technique_common></source>"
      "<source id=\"g-uv\"><float_array id=\"g-uv-a\" count=\"6\">0 0 1 1 0 1</float_array><technique_common>"
      "<accessor source=\"#g-uv-a\" count=\"3\" stride=\"2\"><param name=\"S\"/><param name=\"T\"/></accessor>"
      "</technique_common></source>"
      "<vertices id=\"g-v\"><input semantic=\"POSITION\" source=\"#g-pos\"/></vertices>"
      "<triangles count=\"1\" material=\"hull-mat\"><input semantic=\"VERTEX\" source=\"#g-v\" offset=\"0\"/>"
      "<input semantic=\"NORMAL\" source=\"#g-n\" offset=\"1\"/><input semantic=\"TEXCOORD\" source=\"#g-uv\" "
      "offset=\"2\"/><p>0 0 0 1 0 1 2 0 2</p></triangles></mesh></geometry></library_geometries>";
  // No up axis is passed on below, and the document converts like Z_UP, (x, y, z) to (-x, z, y),
  // so the translation -1 3 2 becomes the offset (1, 2, 3).
  std::string node =
      "<node id=\"detail0\" name=\"detail0\"><translate>-1 3 2</translate><instance_geometry url=\"#g\">"
      "<bind_material><technique_common><instance_material symbol=\"hull-mat\" target=\"#hull-mat\"/>"
      "</technique_common></bind_material></instance_geometry></node>";
  return dae_document(node, lib);
}

TEST(DaeImport, GeometryMaterialsBoundsAndMass) {
  dae_import r = import_dae_text(textured_triangle_document());
  ASSERT_EQ(r.result, 0) << (r.warnings.empty() ? "" : r.warnings[0]);
  // The warning list must stay empty, so a new warning on ordinary input fails here.
  EXPECT_TRUE(r.warnings.empty());
  ASSERT_EQ(r.model.get_texture_count(), 1);
  EXPECT_EQ(r.model.textures[0], "hull");
  const hfg_sobj& s = r.model.subobjects[0];
  EXPECT_TRUE(vectors_near(s.offset, make_vector(1, 2, 3), 1e-5f));
  ASSERT_EQ(s.polygons.size(), 1u);
  const hfg_polygon& p = s.polygons[0];
  EXPECT_EQ(p.texture, 0);
  // Slot 0 holds the document's last corner, (-1, 0, 0), which turns into (1, 0, 0); slot 2 holds
  // the first, (0, 1, 0), which turns into (0, 0, 1).
  EXPECT_TRUE(vectors_near(p.verts[0].point, make_vector(1, 0, 0), 1e-5f));
  EXPECT_TRUE(vectors_near(p.verts[1].point, make_vector(0, 1, 0), 1e-5f));
  EXPECT_TRUE(vectors_near(p.verts[2].point, make_vector(0, 0, 1), 1e-5f));
  // The v coordinate is flipped to 1 - v while u stays as written: slot 0 has the document's (0,
  // 1) and gets v 0, slot 2 has (0, 0) and gets v 1.
  EXPECT_NEAR(p.verts[0].u, 0, 1e-6);
  EXPECT_NEAR(p.verts[0].v, 0, 1e-6);
  EXPECT_NEAR(p.verts[1].u, 1, 1e-6);
  EXPECT_NEAR(p.verts[2].v, 1, 1e-6);
  EXPECT_TRUE(vectors_near(p.verts[0].normal, make_vector(0, 0, 1), 1e-5f));
  EXPECT_EQ(r.model.header.detail_levels, std::vector<int>{0});
  // The box takes in the origin as well as the triangle: with the offset added the corners start
  // at (1, 2, 3), yet the minimum is (0, 0, 0).
  EXPECT_TRUE(vectors_near(r.model.get_bbox_min(), make_vector(0, 0, 0), 1e-5f));
  EXPECT_TRUE(vectors_near(r.model.get_bbox_max(), make_vector(2, 3, 4), 1e-5f));
  // The farthest corner is (0, 0, 1) plus the offset, (1, 2, 4), and 1 + 4 + 16 is 21; the other
  // two corners give 17 and 19.
  EXPECT_NEAR(r.model.get_max_radius(), std::sqrt(21.0f), 1e-4);
  // The document has no mass node, so the mass is derived; 24 matches the volume of the box, 2 x 3
  // x 4.
  EXPECT_NEAR(r.model.get_mass(), 24, 1e-4);
}

TEST(DaeImport, TextureNamesAsTheFileWritesThem) {
  // The DOM keeps image paths as URIs and would escape or drop these.
  struct path_case {
    const char* path;
    const char* name;
  };
  // Both kinds of slash end a directory, only the last extension is cut, and percent and XML
  // escapes are decoded. The two UTF-8 bytes c3 a9 come out as the single byte e9. A path that
  // ends in a slash leaves an empty name, which still takes up a texture entry.
  for (path_case c : {path_case{"C:\\maps\\a.b.dds", "a.b"}, path_case{"textures/Hull 01.TGA", "Hull 01"},
                      path_case{"caf\xc3\xa9.tga", "caf\xe9"}, path_case{"file:///abs/x%20y.png", "x y"},
                      path_case{"a&amp;b.tga", "a&b"}, path_case{"maps/", ""}}) {
    std::string doc = textured_triangle_document();
    // The path is put into the finished XML text, which is why the ampersand case has to be
    // written as an entity.
    doc.replace(doc.find("textures/hull.tga"), std::strlen("textures/hull.tga"), c.path);
    dae_import r = import_dae_text(doc);
    ASSERT_EQ(r.result, 0);
    ASSERT_EQ(r.model.get_texture_count(), 1);
    EXPECT_EQ(r.model.textures[0], c.name) << c.path;
  }
}

TEST(DaeImport, DispatchOrderBanksEyesAndChildren) {
  std::string lib = one_triangle_library();
  // Written b before a, yet expected as a, b. The hull-trans node has geometry but yields no
  // subobject of its own.
  std::string children = dae_node("b", "tri") + dae_node("a", "tri") + dae_node("hull-trans", "tri") +
                         "<node id=\"h\" name=\"Helper\"><node id=\"eyepoint03\" name=\"eyepoint03\"/></node>";
  // The details come as 10, 1, 0 and gun bank 2 stands before GUNBANK01, so both the sorting and
  // the indifference to capitals are tested. The matrix keeps its translation in the fourth
  // column; (1, 2, 3) comes out as (-1, 3, 2).
  std::string nodes = dae_node("detail10", "tri") + dae_node("detail1", "tri") +
                      dae_node("detail0", "tri", children) +
                      "<node id=\"g2\" name=\"gunbank02\"><node id=\"p\" name=\"p\"><matrix>1 0 0 1 0 1 0 2 0 0 1 3 0 0 0 1</matrix></node></node>"
                      "<node id=\"m1\" name=\"missilebank01\"/>"
                      "<node id=\"e\" name=\"eyepoint\"/>"
                      "<node id=\"G1\" name=\"GUNBANK01\"/>";
  dae_import r = import_dae_text(dae_document(nodes, lib));
  ASSERT_EQ(r.result, 0);
  // detail0 (with children a, b), detail1, detail10.
  ASSERT_EQ(r.model.get_subobject_count(), 5);
  EXPECT_EQ(r.model.subobjects[0].name, "detail0");
  EXPECT_EQ(r.model.subobjects[1].name, "a");
  EXPECT_EQ(r.model.subobjects[2].name, "b");
  EXPECT_EQ(r.model.subobjects[1].parent, 0);
  EXPECT_EQ(r.model.subobjects[3].name, "detail1");
  EXPECT_EQ(r.model.subobjects[4].name, "detail10");
  // The entries are subobject indices, not detail numbers: a and b take 1 and 2, so detail1 is at
  // 3 and detail10 at 4.
  EXPECT_EQ(r.model.header.detail_levels, (std::vector<int>{0, 3, 4}));
  // gun banks 1 and 2, then the missile bank.
  ASSERT_EQ(r.model.get_weapon_bank_count(), 3);
  // Type 0 is a gun bank and 1 a missile bank. GUNBANK01 has no child nodes, so its bank exists
  // but holds no points.
  EXPECT_EQ(r.model.weapon_banks[0].type, 0);
  EXPECT_TRUE(r.model.weapon_banks[0].points.empty());
  ASSERT_EQ(r.model.weapon_banks[1].points.size(), 1u);
  EXPECT_TRUE(vectors_near(r.model.weapon_banks[1].points[0].point, make_vector(-1, 3, 2), 1e-5f));
  EXPECT_EQ(r.model.weapon_banks[2].type, 1);
  bool finalising_gun = false;
  // The step text counts banks from 0, while the node names start at 01. One matching step is
  // enough.
  for (const std::string& s : r.steps) finalising_gun |= s == "Finalising gun 0";
  EXPECT_TRUE(finalising_gun);
  // The helper's eyepoint03 grows the list to three; "eyepoint" is ignored.
  ASSERT_EQ(r.model.get_eye_count(), 3);
  // The eye sits in detail0's helper and so belongs to subobject 0. Eye 0, which no node
  // describes, only fills its place in the list and has no parent, -1.
  EXPECT_EQ(r.model.eyes[2].parent_subobject, 0);
  EXPECT_EQ(r.model.eyes[0].parent_subobject, -1);
}

TEST(DaeImport, ProgressEndsAtItsTotal) {
  temp_dir dir;
  write_text(dir.file("a.dae"), dae_document(dae_node("detail0", "tri"), one_triangle_library()));
  hfg_file m;
  recording_progress p;
  ASSERT_EQ(m.load_dae(dir.file("a.dae"), &p, false, false, false), 0);
  // The bar must land on its total exactly, neither short of it nor past it.
  EXPECT_EQ(p.get_done(), p.get_total());
  EXPECT_EQ(p.steps.front(), "Opening and Reading DAE");
  EXPECT_EQ(p.steps.back(), "Setting mass");
}

TEST(DaeImport, ManyTopLevelNodesNeverRunTheBarPastItsEnd) {
  std::string nodes = dae_node("detail0", "tri");
  // These nodes add nothing to the model; they only make the number of top-level nodes large.
  for (int i = 0; i < 300; ++i) nodes += "<node id=\"x" + std::to_string(i) + "\" name=\"other\"/>";
  temp_dir dir;
  write_text(dir.file("many.dae"), dae_document(nodes, one_triangle_library()));
  // The final state would not reveal an overshoot that is taken back later, so the check runs on
  // each notification and the flag, once set, stays set. The base version is called first to keep
  // the recording going.
  struct checking_progress : recording_progress {
    bool over = false;
    void on_notify() override {
      recording_progress::on_notify();
      over |= get_done() > get_total();
    }
  } p;
  hfg_file m;
  ASSERT_EQ(m.load_dae(dir.file("many.dae"), &p, false, false, false), 0);
  EXPECT_FALSE(p.over);
  EXPECT_EQ(p.get_done(), p.get_total());
}

TEST(DaeImport, CompanionTransGeometryJoinsTheSubobject) {
  std::string lib = one_triangle_library();
  // The companion is matched by its id, detail0-trans, since its name says nothing about detail0;
  // its triangle and detail0's own make two polygons. The hull node is no detail level and gives
  // no subobject despite its geometry.
  std::string nodes = dae_node("hull", "tri") + dae_node("detail0", "tri") +
                      "<node id=\"detail0-trans\" name=\"other\"><instance_geometry url=\"#tri\"/></node>";
  dae_import r = import_dae_text(dae_document(nodes, lib));
  ASSERT_EQ(r.result, 0);
  ASSERT_EQ(r.model.get_subobject_count(), 1);
  EXPECT_EQ(r.model.subobjects[0].polygons.size(), 2u);
}

TEST(DaeImport, TransformsComposeInDocumentOrder) {
  // A child rotated about Z under a parent scaled in y: COLLADA turns the
  // child's points first and scales them afterwards.
  std::string child = "<node id=\"c\" name=\"c\"><rotate>0 0 1 90</rotate><instance_geometry url=\"#tri\"/></node>";
  // The parent needs geometry to count as a subobject, so it draws p, a triangle whose three
  // corners coincide.
  std::string nodes = "<node id=\"detail0\" name=\"detail0\"><scale>1 2 1</scale><instance_geometry url=\"#p\"/>" +
                      child + "</node>";
  std::string lib = "<library_geometries>" +
                    dae_geometry("tri", "1 0 0 0 1 0 0 0 1", 9, dae_triangles("tri", 1, "0 1 2")) +
                    dae_geometry("p", "0 0 0 0 0 0 0 0 0", 9, dae_triangles("p", 1, "0 1 2")) +
                    "</library_geometries>";
  dae_import r = import_dae_text(dae_document(nodes, lib));
  ASSERT_EQ(r.result, 0);
  ASSERT_EQ(r.model.get_subobject_count(), 2);
  const hfg_polygon& t = r.model.subobjects[1].polygons[0];
  // (1, 0, 0) turns onto the y axis and is then doubled.
  EXPECT_NEAR(magnitude(t.verts[2].point), 2.0f, 1e-5f);
  // The document's y is the model's z here, hence the check on z. Scaling before turning would
  // leave this corner at length 1 and stretch the other one to 2, so the two checks together
  // settle the order. The absolute value leaves the direction of the turn open.
  EXPECT_NEAR(float_abs(t.verts[2].point.z), 2.0f, 1e-5f);
  // (0, 1, 0) turns onto the x axis, which the scale leaves alone.
  EXPECT_NEAR(magnitude(t.verts[1].point), 1.0f, 1e-5f);
  EXPECT_NEAR(float_abs(t.verts[1].point.x), 1.0f, 1e-5f);
}

TEST(DaeImport, HelperDataOfSubobjects) {
  std::string lib = one_triangle_library();
  std::string base_props =
      "<extra><technique profile=\"FCOLLADA\"><user_properties>$fov=90</user_properties></technique></extra>";
  // The nodes under helper attach data to detail0, the subobject around them: firepoints0 makes a
  // turret, glowbank a glow bank, rotate the movement and thrusters a thruster. The breaks in the
  // user properties are real newlines, one key to a line.
  std::string helper =
      "<node id=\"h\" name=\"helper\">"
      "<node id=\"fp\" name=\"firepoints0\"><node id=\"f1\" name=\"f1\"><matrix>1 0 0 0 0 0 1 0 0 1 0 0 0 0 0 1</matrix></node></node>"
      "<node id=\"gb\" name=\"glowbank\"><node id=\"gh\" name=\"helper\"/><node id=\"gp\" name=\"glowpoint\">"
      "<scale>0.5 0.5 0.5</scale><translate>1 2 3</translate></node>"
      "<extra><technique profile=\"FCOLLADA\"><user_properties>$glow_texture=x\ntype=1\non=200\noff=300\n"
      "displacement=0\nlod=2</user_properties></technique></extra></node>"
      "<node id=\"r\" name=\"rotate\"><matrix>1 0 0 0 0 1 -2 0 0 0 0.5 0 0 0 0 1</matrix></node>"
      "<node id=\"t\" name=\"thrusters\"><node id=\"t1\" name=\"thruster\"><matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix></node></node>"
      "</node>";
  dae_import r = import_dae_text(dae_document(dae_node("detail0", "tri", base_props + helper), lib));
  ASSERT_EQ(r.result, 0);
  const hfg_sobj& s = r.model.subobjects[0];
  // The appended turret lines start on a line of their own; the rotation
  // adds its speed.
  EXPECT_EQ(s.properties, "$fov=90\n$special=subsystem\n$name=GunTurret\n$rotate=-2");
  EXPECT_EQ(s.movement_type, 1);
  EXPECT_EQ(s.movement_axis, 3);
  ASSERT_EQ(r.model.get_turret_count(), 1);
  EXPECT_EQ(r.model.turrets[0].base_subobject, 0);
  ASSERT_EQ(r.model.get_glow_bank_count(), 1);
  const hfg_glow_array& g = r.model.glow_banks[0];
  // The keys type, on, off, displacement and lod move into fields of their own, which leaves just
  // the $glow_texture line in the properties.
  EXPECT_EQ(g.type, 1);
  EXPECT_EQ(g.on_time, 200);
  EXPECT_EQ(g.off_time, 300);
  EXPECT_EQ(g.displacement_time, 0);
  EXPECT_EQ(g.lod, 2);
  EXPECT_EQ(g.properties, "$glow_texture=x");
  // The bank's child named helper is not taken as a glow point, so one point remains; its radius
  // is the node's scale, 0.5.
  ASSERT_EQ(g.points.size(), 1u);
  EXPECT_NEAR(g.points[0].radius, 0.5f, 1e-6);
  ASSERT_EQ(r.model.get_thruster_count(), 1);
  // The thruster refers to the subobject that holds it, by name with a dollar sign in front.
  EXPECT_EQ(r.model.thrusters[0].properties, "$engine_subsystem=$detail0");
}

TEST(DaeImport, SpecialsAndMassAndMomentOfInertia) {
  // The prefix subsystem or special is cut off, whatever its capitals, and a dollar sign put in
  // front; of the two, subsystem also adds a property line. Mass and moi carry their values in the
  // name of a child node, and the comma after the ninth number is accepted.
  std::string nodes = dae_node("detail0", "tri") +
                      "<node id=\"s1\" name=\"subsystemengine01\"><translate>1 2 3</translate><scale>2 2 2</scale></node>"
                      "<node id=\"s2\" name=\"SPECIALfoo\"/>"
                      "<node id=\"m\" name=\"mass\"><node id=\"mv\" name=\"12.5\"/></node>"
                      "<node id=\"i\" name=\"moi\"><node id=\"iv\" name=\"1,2,3,4,5,6,7,8,9,\"/></node>";
  dae_import r = import_dae_text(dae_document(nodes, one_triangle_library()));
  ASSERT_EQ(r.result, 0);
  ASSERT_EQ(r.model.get_special_count(), 2);
  EXPECT_EQ(r.model.specials[0].name, "$engine01");
  EXPECT_EQ(r.model.specials[0].properties, "$special=subsystem");
  // The radius comes from the node's scale, while the translation goes through the same axis
  // conversion as geometry.
  EXPECT_NEAR(r.model.specials[0].radius, 2, 1e-6);
  EXPECT_TRUE(vectors_near(r.model.specials[0].point, make_vector(-1, 3, 2), 1e-5f));
  EXPECT_EQ(r.model.specials[1].name, "$foo");
  EXPECT_EQ(r.model.specials[1].properties, "");
  // An explicit mass node takes the place of the mass derived from the bounds.
  EXPECT_FLOAT_EQ(r.model.get_mass(), 12.5f);
  std::vector<float> moi(9);
  r.model.get_moment_of_inertia(moi);
  EXPECT_EQ(moi, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(DaeImport, WarningsReachTheSinkAndTheRunGoesOn) {
  // Two defects in one mesh: source s announces three floats and holds two, and source bad names
  // its parameters A and B, which are no axes.
  std::string short_array = "<library_geometries><geometry id=\"tri\"><mesh><source id=\"s\"><float_array id=\"a\" "
                            "count=\"3\">1 2</float_array><technique_common><accessor source=\"#a\" stride=\"3\">"
                            "<param name=\"X\"/><param name=\"Y\"/><param name=\"Z\"/></accessor></technique_common>"
                            "</source><source id=\"bad\"><float_array id=\"b\" count=\"2\">1 2</float_array>"
                            "<technique_common><accessor source=\"#b\" stride=\"2\"><param name=\"A\"/><param name=\"B\"/>"
                            "</accessor></technique_common></source><vertices id=\"v\"><input semantic=\"POSITION\" "
                            "source=\"#s\"/></vertices><triangles count=\"0\"><input semantic=\"VERTEX\" source=\"#v\" "
                            "offset=\"0\"/><input semantic=\"TEXCOORD\" source=\"#bad\" offset=\"0\"/><p></p></triangles>"
                            "</mesh></geometry></library_geometries>";
  std::string nodes = dae_node("detail0", "tri", "<node id=\"x\" name=\"nogeometry\"/>");
  dae_import r = import_dae_text(dae_document(nodes, short_array));
  EXPECT_EQ(r.result, 0);
  EXPECT_TRUE(has_warning(r, "Found 2 items \"1 2\", expected 3. This may break something later..."));
  EXPECT_TRUE(has_warning(r, "Incorrect number of coordinate axes found!"));
  EXPECT_TRUE(has_warning(r, "instance_geometry not found for subobject nogeometry"));
  // The child without geometry is reported and left out, so detail0 remains the only subobject and
  // the result is still 0.
  EXPECT_EQ(r.model.get_subobject_count(), 1);
}

TEST(DaeImport, ResultCodes) {
  hfg_file m;
  collecting_warning_sink sink;
  EXPECT_EQ(m.load_dae("/nonexistent/dir/none.dae", nullptr, false, false, false, &sink), dae_import_cannot_open);
  // No detail level: "No detail0 found".
  dae_import r = import_dae_text(dae_document(dae_node("hull", "tri"), one_triangle_library()));
  EXPECT_EQ(r.result, dae_import_no_detail_level);
  // A scene without nodes gets the same code as one whose nodes are no detail levels.
  dae_import empty = import_dae_text(dae_document(""));
  EXPECT_EQ(empty.result, dae_import_no_detail_level);
}

TEST(DaeImport, NumbersReadTheSameUnderADecimalCommaLocale) {
  // The returned string belongs to the C library and may be overwritten by the next setlocale
  // call, so it is copied before the locale changes.
  const char* saved = std::setlocale(LC_ALL, nullptr);
  std::string keep = saved ? saved : "C";
  // A failed setlocale changes nothing, so skipping here needs no restore.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  // Where the comma is the decimal sign, the C number functions stop at a point: 0.5 would read as
  // 0 and 2.5 as 2.
  std::string lib = "<library_geometries>" +
                    dae_geometry("tri", "0.5 0 0 0 1.25 0 0 0 2.5", 9, dae_triangles("tri", 1, "0 1 2")) +
                    "</library_geometries>";
  dae_import r = import_dae_text(
      dae_document(dae_node("detail0", "tri", "<translate>0.5 0 0</translate>") +
                       "<node id=\"m\" name=\"mass\"><node id=\"mv\" name=\"2.5\"/></node>",
                   lib));
  // The locale is restored before the first ASSERT, which returns on failure and would leave later
  // tests of the process running with decimal commas.
  std::setlocale(LC_ALL, keep.c_str());
  ASSERT_EQ(r.result, 0);
  EXPECT_TRUE(vectors_near(r.model.subobjects[0].offset, make_vector(-0.5f, 0, 0), 1e-5f));
  // Slot 0 is the third corner, (0, 0, 2.5), whose z becomes the model's y.
  EXPECT_TRUE(vectors_near(r.model.subobjects[0].polygons[0].verts[0].point, make_vector(0, 2.5f, 0), 1e-5f));
  EXPECT_FLOAT_EQ(r.model.get_mass(), 2.5f);
}

}  // namespace

#include <dom/domFloat_array.h>
#include <dom/domP.h>
#include <dom/domPolylist.h>

#include "collada/dae_dom.h"
#include "collada/dae_lists.h"
#include "collada/dae_xml.h"

namespace {

// Every typed number list of a document, as text of its exact values.
std::vector<std::string> typed_lists(DAE& dae) {
  using namespace ColladaDOM141;
  std::vector<std::string> out;
  char buf[64];
  for (daeElement* e : dae.getDatabase()->typeLookup(domFloat_array::ID())) {
    std::string s = dae_attribute(e, "id") + ":";
    for (std::size_t i = 0; i < daeSafeCast<domFloat_array>(e)->getValue().getCount(); ++i) {
      // The %a format writes a double in hexadecimal without rounding, so neighbouring values
      // never look alike and -0 stays apart from 0. As text, two NaNs can also match, which a
      // numeric comparison would deny.
      std::snprintf(buf, sizeof buf, " %a", daeSafeCast<domFloat_array>(e)->getValue()[i]);
      s += buf;
    }
    out.push_back(s);
  }
  // Index lists have no id to label them, so they are told apart by their kind and content alone.
  auto indices = [&](const char* what, daeTArray<unsigned long long>& l) {
    std::string s = what;
    for (std::size_t i = 0; i < l.getCount(); ++i) s += " " + std::to_string(l[i]);
    out.push_back(s);
  };
  for (daeElement* e : dae.getDatabase()->typeLookup(domP::ID())) indices("p:", daeSafeCast<domP>(e)->getValue());
  for (daeElement* e : dae.getDatabase()->typeLookup(domPolylist::domVcount::ID()))
    indices("vcount:", daeSafeCast<domPolylist::domVcount>(e)->getValue());
  // Sorting makes two documents comparable without relying on the order in which the database
  // returns its elements.
  std::sort(out.begin(), out.end());
  return out;
}

std::string mesh_document(const std::string& floats, const std::string& indices, const std::string& extra) {
  // The second source holds plain numbers in each document built here, so there is a list to read
  // ahead whatever the floats and indices contain. The index in the polygons is 2 to the power 63,
  // one past the signed 64-bit range.
  return "<?xml version=\"1.0\"?>\n<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
         "version=\"1.4.1\"><library_geometries><geometry id=\"g\"><mesh>"
         "<source id=\"s\"><float_array id=\"a\" count=\"9\">" + floats + "</float_array></source>"
         "<source id=\"t\"><float_array id=\"b\" count=\"2\">\n0.5\r\n  -0\n</float_array></source>"
         "<triangles count=\"1\"><p>" + indices + "</p></triangles>"
         "<polylist count=\"1\"><vcount>\n3 </vcount><p>0 1 2</p></polylist>"
         "<polygons count=\"1\"><ph><p>9223372036854775808</p><h>1</h></ph></polygons>"
         "</mesh></geometry></library_geometries>" + extra + "</COLLADA>";
}

// The lists read ahead of the DOM must be what the DOM makes of the text,
// value for value, whatever the numbers look like; lists that are not
// plain numbers are left to the DOM, and a document whose markers do not
// all come back is opened whole.
TEST(DaeImport, ListsReadAheadAreWhatTheDomReads) {
  // The second entry covers the ends of the double range: 4.9e-324 is the smallest subnormal and
  // 1.7976931348623157e308 the largest finite value. Its first number has more digits than a
  // double can hold and must round as the DOM rounds it.
  const std::string floats[] = {
      "1 2 3 -4.5 0.1 1e-5 -0 5. .5",
      "\n 0.30000000000000000000000000001 123456789012345678 4.9e-324 2.2250738585072011e-308\t1.7976931348623157e308 "
      "-1E+2 1e-310 0000.25 7",
      "1 2 +3 4",             // a plus sign: the DOM's own
      "1 2 0x10 inf nan 1e400 1e-400 1e 3",  // what sscanf reads its own way
      "1 2 <!-- c --> 3",     // a comment inside
      "1 &#50; 3",            // a character reference
      "",                     // empty
  };
  // 18446744073709551615 is the largest unsigned 64-bit number; 9999999999999999999 is past the
  // signed range but still fits the unsigned one.
  const std::string indices[] = {"0 1 2", "000 18446744073709551615 2", "-1 2 3", "1 2 3 9999999999999999999"};
  const std::string extras[] = {
      "",
      // Lists of the same names in a profile's own content are no typed lists.
      "<library_visual_scenes><visual_scene id=\"v\"><extra><technique profile=\"x\"><mesh><source>"
      "<float_array>1 2 3</float_array></source><triangles><p>1 2</p></triangles></mesh></technique></extra>"
      "</visual_scene></library_visual_scenes>",
  };
  // Seven float lists, four index lists and two extras make 56 documents; the trace below prints
  // the one at hand with a failure.
  for (const std::string& f : floats)
    for (const std::string& i : indices)
      for (const std::string& x : extras) {
        std::string text = mesh_document(f, i, x);
        SCOPED_TRACE(text);
        dae_session session(nullptr);
        DAE whole(nullptr, nullptr, "1.4.1");
        ASSERT_TRUE(whole.openFromMemory("file:///a.dae", text.c_str()));
        // The order of calls matters: the index locates the lists in the text, read takes their
        // numbers and leaves markers, the DOM opens the marked text, and fill then puts the
        // numbers back.
        dae_xml_index index;
        ASSERT_TRUE(index.parse(text));
        dae_read_ahead lists;
        DAE ahead(nullptr, nullptr, "1.4.1");
        if (lists.read(text, index.list_texts())) {
          ASSERT_TRUE(ahead.openFromMemory("file:///a.dae", lists.text().c_str()));
          // The polygons' p holds the first index list's marker: it comes
          // back twice, and the document must be opened whole.
          EXPECT_FALSE(lists.fill(ahead));
          // Line breaks stay where they were.
          EXPECT_EQ(std::count(lists.text().begin(), lists.text().end(), '\n'),
                    std::count(text.begin(), text.end(), '\n'));
        }
        // Without the polygons' marker-looking index every list comes back.
        std::string plain = text;
        // The number has 19 digits, so exactly its text is swapped for an ordinary index.
        plain.replace(plain.find("9223372036854775808"), 19, "7");
        // The edited text is 18 characters shorter than the one the first index was built from, so
        // it is parsed anew.
        dae_xml_index plain_index;
        ASSERT_TRUE(plain_index.parse(plain));
        DAE plain_whole(nullptr, nullptr, "1.4.1");
        ASSERT_TRUE(plain_whole.openFromMemory("file:///a.dae", plain.c_str()));
        dae_read_ahead plain_lists;
        ASSERT_TRUE(plain_lists.read(plain, plain_index.list_texts()));  // the second source is plain
        DAE plain_ahead(nullptr, nullptr, "1.4.1");
        ASSERT_TRUE(plain_ahead.openFromMemory("file:///a.dae", plain_lists.text().c_str()));
        // This must come before the comparison: until fill has run, the DOM holds markers where
        // the numbers belong.
        ASSERT_TRUE(plain_lists.fill(plain_ahead));
        EXPECT_EQ(typed_lists(plain_ahead), typed_lists(plain_whole));
      }
}

}  // namespace
