/*
 * Saves small models as COLLADA and checks the result in three ways: as raw text, as a document
 * reopened through the DOM, and as a model loaded back. Most tests start from
 * one_triangle_model(), whose points, offset and texture name are the source of the expected
 * numbers, so changing it changes them too. awkward_model() instead feeds the byte comparison
 * between the exporter's own list writing and the DOM's. Coordinates change on the way out: x is
 * negated and y and z trade places, so (1, 2, 3) is written as -1 3 2.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <set>

#include "model/dae_result.h"
#include "collada/dae_dom.h"
#include "collada/dae_exporter.h"
#include "collada/dae_text.h"
#include "dae_test_util.h"
#include "support/model_fixtures.h"

namespace {

// A written document opened again for queries.
struct written_document {
  // Members are initialised in the order they are declared, so the session exists before the DAE
  // object is constructed and before open() runs in the body.
  explicit written_document(const std::string& path) : session(nullptr), dae(nullptr, nullptr, "1.4.1") {
    root = dae.open(path);
  }
  // Returns the first element the database holds under the id, or null when there is none, so
  // callers can assert on the pointer.
  daeElement* by_id(const std::string& id) {
    std::vector<daeElement*> v = dae.getDatabase()->idLookup(id);
    return v.empty() ? nullptr : v[0];
  }
  // Every node below e, depth first, with their names.
  void nodes(daeElement* e, std::vector<daeElement*>& out) {
    // A node is stored before its own subtree is searched, which gives document order. Elements
    // that are not nodes are searched too, as the scene's nodes lie below library and scene
    // elements.
    for (daeElement* c : dae_children(e)) {
      if (dae_is(c, "node")) out.push_back(c);
      nodes(c, out);
    }
  }
  // The first match in document order wins, so a repeated name finds only the earliest node. Null
  // means that no node has the name.
  daeElement* node_named(const std::string& name) {
    std::vector<daeElement*> all;
    nodes(root, all);
    for (daeElement* n : all)
      if (dae_attribute(n, "name") == name) return n;
    return nullptr;
  }
  // Declared before dae so that it is also destroyed after it. Swapping the two would end the
  // session while the DAE object still exists.
  dae_session session;
  DAE dae;
  daeElement* root = nullptr;
};

std::vector<double> numbers(daeElement* e) { return dae_numbers(e); }

// One textured triangle on the three axis points, in a single subobject that is detail level 0.
// Its coordinates differ enough to show a swapped axis, a changed sign or a reversed corner order
// in the written numbers.
hfg_file one_triangle_model() {
  hfg_file m;
  m.textures = {"hull"};
  hfg_sobj s;
  s.name = "hull";
  s.offset = {1, 2, 3};
  hfg_polygon p;
  p.texture = 0;
  const vector3d pts[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const float uv[3][2] = {{0, 0}, {1, 0}, {0, 1}};
  for (int i = 0; i < 3; ++i) {
    hfg_polygon_vertex v;
    v.point = pts[i];
    v.normal = {0, 0, 1};
    v.u = uv[i][0];
    v.v = uv[i][1];
    p.verts.push_back(v);
  }
  s.polygons.push_back(p);
  m.add_subobject(&s);
  m.add_detail_level(0);
  return m;
}

// Floats over every range a float has: seeded random bits (the non-finite
// ones included), values of every leading digit, and the edges.
std::vector<float> awkward_floats(std::size_t count) {
  std::vector<float> out = {0.0f, -0.0f, 1e-5f, -1e-5f, 1e-45f, 1.17549435e-38f, 3.4028235e38f, -3.4028235e38f,
                            123456789.0f, 1e15f, 1e16f, 0.1f, 1e-7f, -0.00854261f, 70.6f, 559.382f, 1.0f / 3,
                            std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
  // The fixed seed makes the engine yield the same bits in each run, so a failure can be repeated.
  std::mt19937 rng(22);
  std::uniform_real_distribution<float> moderate(-1000.0f, 1000.0f);
  while (out.size() < count) {
    std::uint32_t bits = rng();
    float f;
    // Copying the bytes turns the bits into a float without breaking the aliasing rules.
    // Infinities, NaNs and denormals can come out of this as well.
    std::memcpy(&f, &bits, 4);
    // Odd positions take the raw bits and even ones a value within 1000 of zero. The list starts
    // with 19 fixed values, so the first one added is raw bits.
    out.push_back(out.size() % 2 ? f : moderate(rng));
  }
  return out;
}

// A model whose every list is long and holds awkward numbers: triangles and
// larger polygons on two textures and none, an empty subobject, a shield,
// insignia, and properties and names that look like the export's markup.
hfg_file awkward_model() {
  std::vector<float> f = awkward_floats(30000);
  std::size_t next = 0;
  // Hands out the list in turn and starts again at its end. point() draws from the same counter,
  // and braces evaluate left to right, so the model is the same for each exporter run.
  auto any = [&] { return f[next++ % f.size()]; };
  auto point = [&] { return vector3d{any(), any(), any()}; };
  hfg_file m;
  m.textures = {"hull", "<p>4503599627370496</p>"};
  hfg_sobj s;
  s.name = "4503599627370497";
  // Tags and long digit strings here are plain data. If the exporter took them for its own markers
  // when filling in the lists, the byte comparison would differ.
  s.properties = "<p>9223372036854775808</p>\n<float_array>4503599627370496</float_array>";
  for (int i = 0; i < 2400; ++i) {
    hfg_polygon p;
    // Cycles through texture 0, texture 1 and -1 for none, so three groups of polygons arise.
    p.texture = i % 3 == 2 ? -1 : i % 3;
    // Every seventh polygon may get extra corners: i = 7 gives 3 + 2 = 5 and i = 14 gives 3 + 4 =
    // 7, while the others stay triangles.
    std::size_t corners = 3 + (i % 7 == 0 ? i % 5 : 0);
    for (std::size_t c = 0; c < corners; ++c) {
      hfg_polygon_vertex v;
      // Some corners repeat, as shared corners of a mesh do.
      v.point = i % 4 == 1 ? vector3d{float(c), 1, 2} : point();
      v.normal = point();
      v.u = any();
      v.v = any();
      p.verts.push_back(v);
    }
    s.polygons.push_back(p);
  }
  m.add_subobject(&s);
  hfg_sobj empty;
  empty.name = "empty";
  empty.parent = 0;
  m.add_subobject(&empty);
  m.add_detail_level(0);
  for (int i = 0; i < 300; ++i) {
    hfg_shield_triangle t;
    t.face_normal = point();
    for (vector3d& c : t.corners) c = point();
    m.shield_triangles.push_back(t);
  }
  hfg_insig in;
  for (int i = 0; i < 200; ++i) {
    hfg_insig_face face;
    // The comma operator runs the three assignments in order under the one loop, so point, u and v
    // take successive values.
    for (int c = 0; c < 3; ++c) face.point[c] = point(), face.u[c] = any(), face.v[c] = any();
    in.faces.push_back(face);
  }
  m.insignia.push_back(in);
  return m;
}

// The export writes the long number lists itself in place of markers it
// hands the DOM: its text must be the bytes the DOM writes when it is
// handed every list, for every kind of number and list.
TEST(DaeExport, WritesTheBytesTheDomWritesWithEveryList) {
  hfg_file m = awkward_model();
  // Runs the comparison without and with the helper nodes, which bring further lists such as the
  // shield and insignia into the document.
  for (int helpers = 0; helpers <= 1; ++helpers) {
    SCOPED_TRACE("helpers " + std::to_string(helpers));
    std::vector<char> ours, dom;
    {
      // The block ends this exporter and its session before the second pair is made, so the two
      // documents are built apart from each other.
      dae_session session(nullptr);
      DAEExporter e("unused.dae", &m, helpers, 0, nullptr);
      ASSERT_TRUE(e.build_document());
      ASSERT_TRUE(e.document_text(ours));
    }
    {
      dae_session session(nullptr);
      DAEExporter e("unused.dae", &m, helpers, 0, nullptr);
      // Has to be set before build_document(), where the lists are handed to the DOM.
      e.set_lists_through_dom(true);
      ASSERT_TRUE(e.build_document());
      ASSERT_TRUE(e.document_text(dom));
    }
    // Two empty or cut-off texts would also compare equal, so a minimum size is asked for first.
    ASSERT_GT(dom.size(), 500000u);
    std::string a(ours.begin(), ours.end()), b(dom.begin(), dom.end());
    if (a != b) {
      std::size_t at = 0;
      while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
      // Shows up to 80 bytes before the difference. The test for at > 80 keeps the unsigned
      // subtraction from wrapping near the start.
      std::size_t from = at > 80 ? at - 80 : 0;
      FAIL() << "first difference at byte " << at << ":\n" << a.substr(from, 160) << "\nthe DOM's:\n"
             << b.substr(from, 160);
    }
    EXPECT_NE(a.find("<polylist"), std::string::npos);
    EXPECT_NE(a.find("<vcount>"), std::string::npos);
    EXPECT_NE(a.find("count=\"0\"/>"), std::string::npos);  // the empty subobject's lists
    EXPECT_EQ(a.back(), '\n');
  }
  // And the file the export writes is that text.
  temp_dir dir;
  ASSERT_EQ(m.save_dae(dir.file("a.dae"), nullptr, 1, 0), dae_save_ok);
  std::vector<char> text;
  dae_session session(nullptr);
  DAEExporter e("unused.dae", &m, 1, 0, nullptr);
  ASSERT_TRUE(e.build_document());
  ASSERT_TRUE(e.document_text(text));
  EXPECT_EQ(read_text(dir.file("a.dae")), std::string(text.begin(), text.end()));
}

TEST(DaeExport, MatrixTextCarriesTheNormalOnTheChosenAxis) {
  // The sixteen numbers are the matrix row by row, with the position in the last column: (1, 2, 3)
  // appears there as -1, 3, 2.
  EXPECT_EQ(matrix_text({1, 2, 3}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 1, 1),
            "1 -0 -0 -1 -0 0 1 3 -0 1 0 2 0 0 0 1");
  // A normal along the up vector replaces the up vector with (0, 1, 0).
  EXPECT_EQ(matrix_text({0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1),
            matrix_text({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, 1, 1));
  // A zero normal writes finite numbers.
  std::string zero = matrix_text({0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1);
  EXPECT_EQ(zero.find("nan"), std::string::npos);
  // Negating x = 0 gives negative zero, which is written as "-0". Text comparisons have to expect
  // that sign.
  EXPECT_EQ(vector_to_dae_text({0, 2, 3}, {1, 1, 1}), "-0 3 2");
}

TEST(DaeExport, HeaderMaterialsAndGeometry) {
  temp_dir dir;
  hfg_file m = one_triangle_model();
  recording_progress progress;
  ASSERT_EQ(m.save_dae(dir.file("x.dae"), &progress, 0, 0), 0);
  EXPECT_EQ(progress.get_total(), 5);
  EXPECT_EQ(progress.steps, (std::vector<std::string>{"Adding header", "Adding textures", "Adding geometry",
                                                      "Adding detail0", "Saving DAE"}));
  std::string text = read_text(dir.file("x.dae"));
  EXPECT_NE(text.find("version=\"1.4.1\""), std::string::npos);
  EXPECT_NE(text.find("http://www.collada.org/2005/11/COLLADASchema"), std::string::npos);

  written_document d(dir.file("x.dae"));
  ASSERT_TRUE(d.root);
  EXPECT_EQ(dae_text(dae_descendant(d.root, "up_axis")), "Z_UP");
  // The time stamps are fixed values, so the saved text does not depend on the clock.
  EXPECT_EQ(dae_text(dae_descendant(d.root, "created")), "2008-04-08T13:07:52");
  EXPECT_EQ(dae_text(dae_descendant(d.root, "modified")), "2008-04-08T13:07:52");
  EXPECT_EQ(dae_attribute(dae_descendant(d.root, "instance_visual_scene"), "url"), "#Scene");
  // The ids of a texture's image, effect and material are its name with -img, -fx and -mat added.
  // The image refers to the name with .tga appended.
  EXPECT_EQ(dae_text(dae_child(d.by_id("hull-img"), "init_from")), "hull.tga");
  daeElement* fx = d.by_id("hull-fx");
  ASSERT_TRUE(fx);
  daeElement* tex = dae_descendant(fx, "texture");
  EXPECT_EQ(dae_attribute(tex, "texture"), "hull-sampler");
  EXPECT_EQ(dae_attribute(tex, "texcoord"), "CHANNEL1");
  EXPECT_EQ(dae_attribute(dae_child(d.by_id("hull-mat"), "instance_effect"), "url"), "#hull-fx");

  daeElement* node = d.node_named("detail0");
  ASSERT_TRUE(node);
  EXPECT_EQ(numbers(dae_child(node, "translate")), (std::vector<double>{-1, 3, 2}));
  daeElement* im = dae_descendant(node, "instance_material");
  // The symbol has to equal the material attribute of the triangles, checked below, while the
  // target is a reference and so carries a '#'.
  EXPECT_EQ(dae_attribute(im, "symbol"), "hull-mat");
  EXPECT_EQ(dae_attribute(im, "target"), "#hull-mat");
  daeElement* bvi = dae_child(im, "bind_vertex_input");
  EXPECT_EQ(dae_attribute(bvi, "semantic"), "CHANNEL1");
  EXPECT_EQ(dae_attribute(bvi, "input_semantic"), "TEXCOORD");
  EXPECT_EQ(dae_attribute(bvi, "input_set"), "1");

  // The corners come out in reverse. The last point (0, 0, 1) becomes (-0, 1, 0) and is written
  // first, and (1, 0, 0) becomes (-1, 0, 0) and is written last. Negating x and swapping y and z
  // together keep handedness, so the reversal itself turns the winding round. The signs of zeros
  // are not tested, as -0.0 equals 0.
  EXPECT_EQ(numbers(d.by_id("detail0-geometry-position-array")),
            (std::vector<double>{-0.0, 1, 0, -0.0, 0, 1, -1, 0, 0}));
  // The three corners share one normal, so it is stored once.
  EXPECT_EQ(numbers(d.by_id("detail0-geometry-normals-array")), (std::vector<double>{-0.0, 1, 0}));
  // v is written as 1 - v, in the same reversed order: (0, 1) becomes (0, 0), (1, 0) becomes (1,
  // 1) and (0, 0) becomes (0, 1).
  EXPECT_EQ(numbers(d.by_id("detail0-geometry-uv-array")), (std::vector<double>{0, 0, 1, 1, 0, 1}));
  daeElement* tri = dae_descendant(d.by_id("detail0-geometry"), "triangles");
  ASSERT_TRUE(tri);
  EXPECT_EQ(dae_attribute(tri, "count"), "1");
  EXPECT_EQ(dae_attribute(tri, "material"), "hull-mat");
  // Three indices per corner, in the order of the offsets below: position, normal, uv. The normal
  // index stays 0 because there is only one normal.
  EXPECT_EQ(dae_indices(dae_child(tri, "p")), (std::vector<long long>{0, 0, 0, 1, 0, 1, 2, 0, 2}));
  std::vector<std::string> semantics, offsets;
  for (daeElement* c : dae_children(tri))
    if (dae_is(c, "input")) semantics.push_back(dae_attribute(c, "semantic")), offsets.push_back(dae_attribute(c, "offset"));
  EXPECT_EQ(semantics, (std::vector<std::string>{"VERTEX", "NORMAL", "TEXCOORD"}));
  EXPECT_EQ(offsets, (std::vector<std::string>{"0", "1", "2"}));
}

TEST(DaeExport, AQuadTurnsTheGroupIntoAPolylist) {
  temp_dir dir;
  hfg_file m = one_triangle_model();
  hfg_polygon quad = m.subobjects[0].polygons[0];
  // push_back() copes with an element of the same vector as its argument, even when it has to
  // reallocate. The copy supplies the normal and uv, and only the point is changed.
  quad.verts.push_back(quad.verts[0]);
  quad.verts.back().point = {1, 1, 0};
  m.subobjects[0].polygons.push_back(quad);
  ASSERT_EQ(m.save_dae(dir.file("q.dae"), nullptr, 0, 0), 0);
  written_document d(dir.file("q.dae"));
  daeElement* pl = dae_descendant(d.root, "polylist");
  ASSERT_TRUE(pl);
  // One larger polygon moves its whole texture group into the polylist, the triangle included, so
  // no triangles element remains.
  EXPECT_EQ(dae_indices(dae_child(pl, "vcount")), (std::vector<long long>{3, 4}));
  EXPECT_EQ(dae_descendant(d.root, "triangles"), nullptr);
}

TEST(DaeExport, NodeNamesOfDetailLevelsBanksSpecialsAndPaths) {
  temp_dir dir;
  hfg_file m;
  for (int i = 0; i < 12; ++i) {
    hfg_sobj s;
    s.name = "lod" + std::to_string(i);
    m.add_subobject(&s);
    m.add_detail_level(i);
  }
  hfg_slot gun, missile;
  missile.type = 1;
  // Numbers run separately for each type, so the second gun bank is gunbank02 although it is third
  // in the list.
  m.weapon_banks = {gun, missile, gun};
  hfg_special sp;
  sp.name = "$engine01";
  sp.radius = 1;
  m.add_special(&sp);
  hfg_path path;
  path.name = "$bay04";
  m.add_path(&path);
  // The two zero cases differ: a mass of zero still gets its node, whereas a moment of inertia of
  // all zeros gets none.
  m.set_mass(0);
  m.set_moment_of_inertia(0, 0, 0, 0, 0, 0, 0, 0, 0);
  ASSERT_EQ(m.save_dae(dir.file("n.dae"), nullptr, 1, 0), 0);
  written_document d(dir.file("n.dae"));
  // Level codes are single characters counted on from '0', so level 10 is ':' and level 11 is ';'.
  for (const char* n : {"detail0", "detail9", "detail:", "detail;", "gunbank01", "missilebank01", "gunbank02",
                        "subsystemengine01", "bay04", "mass"})
    EXPECT_TRUE(d.node_named(n)) << n;
  EXPECT_FALSE(d.node_named("moi"));

  dae_import r;
  r.result = r.model.load_dae(dir.file("n.dae"), nullptr, false, false, false);
  ASSERT_EQ(r.result, 0);
  ASSERT_EQ(r.model.get_detail_level_count(), 12);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(r.model.subobjects[r.model.header.detail_levels[i]].name, "detail" + dae_level_code(i));
  ASSERT_EQ(r.model.get_path_count(), 1);
  // The '$' is absent from the node names and has to be put back on loading.
  EXPECT_EQ(r.model.paths[0].name, "$bay04");
  EXPECT_EQ(r.model.specials[0].name, "$engine01");
}

TEST(DaeExport, RotationAndPropertiesInBothForms) {
  for (int as_helpers = 0; as_helpers < 2; ++as_helpers) {
    temp_dir dir;
    hfg_file m = one_triangle_model();
    m.subobjects[0].movement_type = 1;
    m.subobjects[0].movement_axis = 3;
    // The $rotate line is not written among the properties but as the scale of the rotate node's
    // matrix, hence the 2.5 entries below. Loading has to add the line again after the others.
    m.subobjects[0].properties = "$special=subsystem\n$fov=180\n$rotate=2.5";
    ASSERT_EQ(m.save_dae(dir.file("r.dae"), nullptr, 1, as_helpers), 0);
    written_document d(dir.file("r.dae"));
    daeElement* node = d.node_named("detail0");
    ASSERT_TRUE(node);
    daeElement* rotate = d.node_named("rotate");
    ASSERT_TRUE(rotate);
    EXPECT_EQ(numbers(dae_child(rotate, "matrix")),
              (std::vector<double>{2.5, -0.0, -0.0, -0.0, -0.0, 0, 2.5, 0, -0.0, 2.5, 0, 0, 0, 0, 0, 1}));
    if (as_helpers) {
      daeElement* props = d.node_named("properties");
      ASSERT_TRUE(props);
      std::vector<std::string> words;
      // In helper form each property word is the name of an empty child node, while the other form
      // keeps the lines as one text under extra.
      for (daeElement* c : dae_child_nodes(props)) words.push_back(dae_attribute(c, "name"));
      EXPECT_EQ(words, (std::vector<std::string>{"$special=subsystem", "$fov=180"}));
      EXPECT_EQ(dae_descendant(node, "user_properties"), nullptr);
    } else {
      EXPECT_EQ(dae_text(dae_descendant(dae_child(node, "extra"), "user_properties")), "$special=subsystem\n$fov=180");
    }
    dae_import r;
    ASSERT_EQ(r.model.load_dae(dir.file("r.dae"), nullptr, false, false, false), 0);
    EXPECT_EQ(r.model.subobjects[0].movement_axis, 3);
    EXPECT_EQ(r.model.subobjects[0].properties, "$special=subsystem\n$fov=180\n$rotate=2.5");
  }
}

TEST(DaeExport, HelperWordsSkipRepeatsAndSubobjectsWithoutDataGetNoHelper) {
  temp_dir dir;
  hfg_file m = one_triangle_model();
  m.subobjects[0].properties = "$name=Gun Turret a A b";
  hfg_sobj plain;
  plain.name = "plain";
  plain.parent = 0;
  m.add_subobject(&plain);
  ASSERT_EQ(m.save_dae(dir.file("w.dae"), nullptr, 1, 1), 0);
  written_document d(dir.file("w.dae"));
  std::vector<std::string> words;
  for (daeElement* c : dae_child_nodes(d.node_named("properties"))) words.push_back(dae_attribute(c, "name"));
  // The text is split at blanks, and "A" is dropped because it repeats "a" when case is ignored.
  EXPECT_EQ(words, (std::vector<std::string>{"$name=Gun", "Turret", "a", "b"}));
  daeElement* p = d.node_named("plain");
  ASSERT_TRUE(p);
  EXPECT_TRUE(dae_child_nodes(p).empty());
  EXPECT_EQ(dae_child(p, "extra"), nullptr);
}

TEST(DaeExport, AChildListedBeforeItsParentIsKept) {
  temp_dir dir;
  hfg_file m = one_triangle_model();
  hfg_sobj grandchild, child;
  grandchild.name = "grandchild";
  grandchild.parent = 2;  // listed before its parent
  child.name = "child";
  child.parent = 0;
  m.add_subobject(&grandchild);
  m.add_subobject(&child);
  ASSERT_EQ(m.save_dae(dir.file("c.dae"), nullptr, 1, 0), 0);
  hfg_file back;
  ASSERT_EQ(back.load_dae(dir.file("c.dae"), nullptr, false, false, false), 0);
  ASSERT_EQ(back.get_subobject_count(), 3);
  // Loading lists a parent before its children, so child moves to index 1 and grandchild's parent
  // changes from 2 to 1.
  EXPECT_EQ(back.subobjects[1].name, "child");
  EXPECT_EQ(back.subobjects[2].name, "grandchild");
  EXPECT_EQ(back.subobjects[2].parent, 1);
}

TEST(DaeExport, IdsAreUniqueEvenForRepeatedNames) {
  temp_dir dir;
  hfg_file m = make_rich_model();
  hfg_sobj twin = m.subobjects[1];
  m.add_subobject(&twin);  // a second "turret01" below detail0
  ASSERT_EQ(m.save_dae(dir.file("u.dae"), nullptr, 1, 1), 0);
  written_document d(dir.file("u.dae"));
  // Walks the whole document with an explicit stack. The order does not matter, as the set only
  // has to see each id once.
  std::vector<daeElement*> stack = {d.root};
  std::set<std::string> ids;
  int count = 0;
  while (!stack.empty()) {
    daeElement* e = stack.back();
    stack.pop_back();
    std::string id = dae_attribute(e, "id");
    if (!id.empty()) {
      ++count;
      EXPECT_TRUE(ids.insert(id).second) << "repeated id " << id;
    }
    for (daeElement* c : dae_children(e)) stack.push_back(c);
  }
  // Guards against passing on a document that holds hardly any ids.
  EXPECT_GT(count, 50);
  hfg_file back;
  ASSERT_EQ(back.load_dae(dir.file("u.dae"), nullptr, false, false, false), 0);
  // Both twins must come back with their own polygons, which also shows that references to the
  // repeated names still lead to geometry.
  int twins = 0;
  for (const hfg_sobj& s : back.subobjects)
    if (s.name == "turret01") {
      ++twins;
      EXPECT_EQ(s.polygons.size(), 2u);
    }
  EXPECT_EQ(twins, 2);
}

TEST(DaeExport, AFailedWriteIsReportedAndKeepsTheOldFile) {
  temp_dir dir;
  hfg_file m = one_triangle_model();
  EXPECT_EQ(m.save_dae(dir.file("missing/dir/x.dae"), nullptr, 1, 0), dae_save_failed);
  std::string target = dir.file("keep.dae");
  write_text(target, "old contents");
  ::chmod(dir.path().c_str(), 0500);
  // The directory is read-only at this point, so no new file can be created in it. Its permissions
  // are restored before the checks, so that it can be cleaned up even if they fail.
  int r = m.save_dae(target, nullptr, 1, 0);
  ::chmod(dir.path().c_str(), 0700);
  // Root is not bound by permission bits, so the save may succeed there and the checks are left
  // out.
  if (::geteuid() != 0) {
    EXPECT_EQ(r, 1);
    EXPECT_EQ(read_text(target), "old contents");
  }
}

TEST(DaeExport, NumbersAreWrittenTheSameUnderADecimalCommaLocale) {
  temp_dir dir;
  hfg_file m = one_triangle_model();
  m.subobjects[0].offset = {0.5f, 1.25f, 2.5f};
  m.set_mass(2.5f);
  const char* saved = std::setlocale(LC_ALL, nullptr);
  // A later setlocale() call may overwrite the string it returned, so the name is copied before
  // the locale changes.
  std::string keep = saved ? saved : "C";
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  int r = m.save_dae(dir.file("l.dae"), nullptr, 1, 0);
  hfg_file back;
  int rb = back.load_dae(dir.file("l.dae"), nullptr, false, false, false);
  // Saving and loading both ran under the comma locale. It is put back before the assertions,
  // since a failed one returns at once and would leave it set for later tests.
  std::setlocale(LC_ALL, keep.c_str());
  ASSERT_EQ(r, 0);
  ASSERT_EQ(rb, 0);
  std::string text = read_text(dir.file("l.dae"));
  EXPECT_NE(text.find("<translate>-0.5 2.5 1.25</translate>"), std::string::npos);
  // The mass is carried in a node's name, so its number must use a point there too.
  EXPECT_NE(text.find("name=\"2.5\""), std::string::npos);
  EXPECT_FLOAT_EQ(back.subobjects[0].offset.y, 1.25f);
  EXPECT_FLOAT_EQ(back.get_mass(), 2.5f);
}

TEST(DaeExport, FileNamesWithBlanksAndHashesWork) {
  temp_dir dir;
  // In a URI a '#' starts the fragment and a blank is not allowed, so a path used unescaped as one
  // would be cut short or rejected.
  std::filesystem::create_directories(dir.path() / "a b#c");
  std::string path = (dir.path() / "a b#c" / "x y#1.dae").string();
  hfg_file m = one_triangle_model();
  ASSERT_EQ(m.save_dae(path, nullptr, 1, 0), 0);
  EXPECT_NE(read_text(path).find("<init_from>hull.tga</init_from>"), std::string::npos);
  hfg_file back;
  ASSERT_EQ(back.load_dae(path, nullptr, false, false, false), 0);
  ASSERT_EQ(back.get_texture_count(), 1);
  EXPECT_EQ(back.textures[0], "hull");
}

TEST(DaeExport, HelperStagesAnnounceThemselves) {
  temp_dir dir;
  hfg_file m = one_triangle_model();
  recording_progress progress;
  ASSERT_EQ(m.save_dae(dir.file("p.dae"), &progress, 1, 0), 0);
  // Sixteen stages and the final save. Stages are announced even when the model has no records for
  // them, as here with turrets or paths.
  EXPECT_EQ(progress.get_total(), 1 + 16);
  EXPECT_EQ(progress.get_done(), progress.get_total());
  std::vector<std::string> expected = {"Adding header", "Adding textures", "Adding geometry", "Adding detail0",
                                       "Adding specials", "Adding turrets", "Adding dockpoints", "Adding thrusters",
                                       "Adding gunpoints", "Adding eyepoints", "Adding shield", "Adding paths",
                                       "Adding glowpoints", "Adding insignia", "Adding mass",
                                       "Adding moment of inertia", "Saving DAE"};
  EXPECT_EQ(progress.steps, expected);
}

TEST(DaeExport, ThrustersFollowTheirEngineOwner) {
  struct owner_case {
    const char* properties;
    float special_radius;
    bool under_special;
  };
  // The owner name ends at its line; a special without a radius owns nothing
  // (its points would be divided by zero).
  for (owner_case c : {owner_case{"$engine_subsystem=$engine01\r\n$other=1", 2, true},
                       owner_case{"$engine_subsystem=$engine01", 0, false},
                       owner_case{"$engine_subsystem=$nobody", 2, false}}) {
    SCOPED_TRACE(c.properties);
    temp_dir dir;
    hfg_file m = one_triangle_model();
    hfg_special sp;
    sp.name = "$engine01";
    sp.point = {1, 2, 3};
    sp.radius = c.special_radius;
    m.add_special(&sp);
    hfg_thruster t;
    t.properties = c.properties;
    // The special lies at (1, 2, 3) with radius 2 in the first case, so these values show whether
    // its position and size are undone on loading.
    t.points = {{{5, 6, 7}, {0, 0, -1}, 0.5f}};
    m.add_thruster(&t);
    ASSERT_EQ(m.save_dae(dir.file("t.dae"), nullptr, 1, 0), 0);
    std::string text = read_text(dir.file("t.dae"));
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_EQ(text.find("inf"), std::string::npos);
    hfg_file back;
    ASSERT_EQ(back.load_dae(dir.file("t.dae"), nullptr, false, false, false), 0);
    ASSERT_EQ(back.get_thruster_count(), 1);
    // Ownership is kept only by the node's place under the special, so the property is rebuilt
    // from there. Other lines such as $other=1 are not saved, and without an owner the properties
    // come back empty.
    EXPECT_EQ(back.thrusters[0].properties, c.under_special ? "$engine_subsystem=$engine01" : "");
    ASSERT_EQ(back.thrusters[0].points.size(), 1u);
    // Position, radius and normal have to match with and without an owner. The tolerance allows
    // for rounding in the conversion.
    EXPECT_NEAR(back.thrusters[0].points[0].position.x, 5, 1e-5);
    EXPECT_NEAR(back.thrusters[0].points[0].position.y, 6, 1e-5);
    EXPECT_NEAR(back.thrusters[0].points[0].position.z, 7, 1e-5);
    EXPECT_NEAR(back.thrusters[0].points[0].radius, 0.5f, 1e-5);
    EXPECT_NEAR(back.thrusters[0].points[0].normal.z, -1, 1e-5);
  }
}

TEST(DaeExport, UnusableRecordsAreLeftOutNotCrashedOn) {
  temp_dir dir;
  hfg_file m = one_triangle_model();
  hfg_turret t;
  t.base_subobject = 7;  // no such subobject
  t.arm_subobject = 0;
  t.fire_points = {{0, 0, 0}};
  m.add_turret(t);
  m.subobjects[0].movement_type = 1;
  m.subobjects[0].movement_axis = 9;
  // The x makes $fvec unreadable as three numbers, so no "vec" node may appear even though $uvec
  // is well formed.
  m.subobjects[0].properties = "$fvec:1,x,0\n$uvec:0,1,0";
  hfg_special nameless;
  nameless.name = "";
  m.add_special(&nameless);
  hfg_path path;
  path.name = "";
  m.add_path(&path);
  m.subobjects[0].polygons[0].verts[0].normal = {NAN, 0, 0};
  m.header.detail_levels.push_back(42);  // no such subobject
  // The save still reports success: a record that cannot be used is dropped and the rest of the
  // model is written.
  ASSERT_EQ(m.save_dae(dir.file("x.dae"), nullptr, 1, 0), 0);
  std::string text = read_text(dir.file("x.dae"));
  // The turret's valid arm is not enough, as its base index 7 names nothing. The searches after
  // this one look for traces of the bad axis, the bad vector and the NaN normal.
  EXPECT_EQ(text.find("firepoints"), std::string::npos);
  EXPECT_EQ(text.find("rotate"), std::string::npos);
  EXPECT_EQ(text.find("name=\"vec\""), std::string::npos);
  EXPECT_EQ(text.find("nan"), std::string::npos);
  hfg_file back;
  EXPECT_EQ(back.load_dae(dir.file("x.dae"), nullptr, false, false, false), 0);
}

}  // namespace
