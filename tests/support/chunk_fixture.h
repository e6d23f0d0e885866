// A small ship holding a record of every kind the chunk panels edit: three
// subobjects (a hull and two turret bases), two turrets, a subsystem, a dock
// without paths and two paths ("$path03" serving turret01a, "$Path07"), then
// gun and missile banks, eyes, thrusters, a glow bank, insignia, shields,
// textures and comments. Link hfg2_test_support.
#pragma once

#include "model/hfg_file.h"
#include "support/model_fixtures.h"

// Builds a new model on each call, so a test can edit its own. Records refer to one another by
// index or name, so reordering or renaming the subobjects means updating the turrets, eye, glow
// bank and path below.
inline hfg_file make_chunk_fixture() {
  hfg_file m;
  auto sobj = [&](const char* name, int parent, vector3d offset, float radius) {
    hfg_sobj s;
    s.name = name;
    s.parent = parent;
    s.offset = offset;
    s.radius = radius;
    // The box is a cube around the subobject's own origin: radius 10 gives corners at -10 and 10
    // on each axis, whatever the offset.
    s.bbox_min = make_vector(-radius, -radius, -radius);
    s.bbox_max = make_vector(radius, radius, radius);
    m.add_subobject(&s);
  };
  sobj("hull", -1, make_vector(0, 0, 0), 100);
  sobj("turret01a", 0, make_vector(5, 0, 0), 10);
  sobj("turret02a", 0, make_vector(10, 0, 0), 50);
  const hfg_polygon tri =
      polygon_of({make_vector(0, 0, 0), make_vector(1, 0, 0), make_vector(0, 1, 0)}, make_vector(0, 0, 1));
  // Needs the subobjects added above, since it indexes them directly. The hull gets four copies of
  // one triangle, turret01a two, and turret02a is given none here.
  m.subobjects[0].polygons.assign(4, tri);
  m.subobjects[1].polygons.assign(2, tri);
  m.subobjects[0].properties = "$special=subsystem";

  // Works on a copy of the header, so fields not set here keep their values and nothing reaches
  // the model before set_header. The box is not derived from the subobjects: the hull's own spans
  // -100 to 100.
  header_data h = m.get_header();
  h.bbox_min = make_vector(-1, -2, -3);
  h.bbox_max = make_vector(1, 2, 3);
  h.max_radius = 3.5f;
  h.mass = 120;
  h.mass_center = make_vector(0.5f, 0, 0);
  h.detail_levels = {0};
  h.debris = {2};
  h.cross_sections = {{1.0f, 2.0f}, {3.0f, 4.0f}};
  m.set_header(h);
  m.set_autocentre(make_vector(1, 2, 3));

  // The two turrets differ only in their base subobject, 1 for turret01a and 2 for turret02a.
  for (int base : {1, 2}) {
    hfg_turret t;
    t.type = 1;
    t.base_subobject = base;
    t.arm_subobject = -1;
    t.normal = make_vector(0, 1, 0);
    t.fire_points = {make_vector(0, 1, 0), make_vector(0, 1, 1)};
    m.add_turret(t);
  }
  hfg_special engine;
  engine.name = "$Engine";
  engine.properties = "$special=subsystem";
  engine.point = make_vector(0, 0, -100);
  engine.radius = 20;
  m.add_special(&engine);

  hfg_dock_point dock;
  dock.properties = "$name=Docking Point";
  hfg_hardpoint dp;
  dp.point = make_vector(0, 10, 0);
  dp.normal = make_vector(0, 1, 0);
  dock.points = {dp};
  m.add_dock(&dock);

  hfg_path p3;
  p3.name = "$path03";
  // Matches the subobject by name, so the spelling must agree. The points stand 12 and 40 above
  // that turret's offset (5, 0, 0), both outside its radius of 10.
  p3.parent = "turret01a";
  p3.verts = {{make_vector(5, 12, 0), 300}, {make_vector(5, 40, 0), 7}};
  m.add_path(&p3);
  hfg_path p7;
  p7.name = "$Path07";
  p7.verts = {{make_vector(0, 0, 50), 10}};
  m.add_path(&p7);

  // Banks A (gun), C (missile), B (gun).
  auto bank = [&](int type, float x) {
    hfg_slot s;
    s.type = type;
    hfg_hardpoint a, b;
    a.point = make_vector(x, 0, 0);
    b.point = make_vector(-x, 0, 0);
    s.points = {a, b};
    m.add_weapon_bank(&s);
  };
  // The missile bank comes between the gun banks, so position among all banks and position within
  // a type differ: the third bank added is the second gun. The x values 1, 2 and 3 tell them
  // apart.
  bank(0, 1);
  bank(1, 2);
  bank(0, 3);

  hfg_eye_pos eye;
  eye.parent_subobject = 0;
  eye.offset = make_vector(0, 1, 20);
  m.add_eye(&eye);

  hfg_thruster thruster;
  thruster.properties = "$engine_subsystem=Engine";
  hfg_thrust_glow g;
  g.position = make_vector(0, 0, -110);
  g.radius = 4;
  // The same glow is used twice here and once more in the glow bank below, so changing g alters
  // both records.
  thruster.points = {g, g};
  m.add_thruster(&thruster);

  hfg_glow_array glow;
  glow.parent_subobject = 1;
  glow.properties = "$glow_texture=glow";
  glow.points = {g};
  m.add_glow_bank(&glow);

  hfg_insig with_faces;
  with_faces.lod = 0;
  with_faces.offset = make_vector(1, 0, 0);
  hfg_insig_face face;
  face.point[1] = make_vector(1, 0, 0);
  face.point[2] = make_vector(0, 1, 0);
  with_faces.faces = {face};
  m.add_insignia(&with_faces);
  // No faces yet: shows the square a projection onto the hull would cover.
  hfg_insig preview;
  preview.lod = 0;
  // Going along -z from here meets the hull's triangle at (0.25, 0.25, 0), which is inside it
  // because x + y = 0.5 is below 1.
  preview.generator.position = make_vector(0.25f, 0.25f, 1);
  preview.generator.projection = make_vector(0, 0, -1);
  preview.generator.up = make_vector(0, 1, 0);
  preview.generator.length = 0.5f;
  m.add_insignia(&preview);

  hfg_shield_triangle st;
  st.corners[1] = make_vector(1, 0, 0);
  st.corners[2] = make_vector(0, 1, 0);
  st.face_normal = make_vector(0, 0, 1);
  // Two identical triangles: a test can tell them apart by index, not by value.
  m.add_shield_triangle(&st);
  m.add_shield_triangle(&st);

  m.add_texture("hull.dds");
  m.add_texture("turret.dds");
  m.add_info_string("made for the tests");
  return m;
}
