// The readers of everything besides subobject geometry: special points,
// docks, paths, thrusters, turrets, glow banks, shield, insignia, weapon
// banks, eye points, mass, moment of inertia and a subobject's helper data.
#include <cmath>
#include <cstdint>

#include "collada/dae_dom.h"
#include "collada/dae_handler.h"
#include "collada/dae_text.h"
#include "model/text.h"

namespace {

// The highest eye number set_eye accepts. eyes_ is resized to the number found in a node's name,
// so this bound limits how far one name can grow the list.
const int max_number = 999;

// The user properties of a node's own extra, if it has one.
daeElement* own_user_properties(daeElement* node) {
  // Looks only in extras directly under the node, so the properties of a nested node are not taken
  // for this one's. An extra without user_properties does not end the search.
  for (daeElement* c : dae_children(node))
    if (dae_is(c, "extra"))
      if (daeElement* up = dae_descendant(c, "user_properties")) return up;
  return nullptr;
}

// Gives the first child node whose name starts with "helper", or null. Any later helper of the
// same node is ignored.
daeElement* first_helper(daeElement* node) {
  for (daeElement* c : dae_child_nodes(node))
    if (dae_name_starts(dae_attribute(c, "name"), "helper")) return c;
  return nullptr;
}

std::string node_name(daeElement* node) { return dae_attribute(node, "name"); }

// Appends a property line, starting a new line when the text does not end
// with one, so that two properties never run together.
void append_line(std::string& text, const std::string& line) {
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += '\n';
  text += line;
}

}  // namespace

// Reads position and scale from the node with an identity parent matrix, stores the record, then
// lets read_special_helper add what the helper child holds. Properties can be set three times: the
// default or cleared text, the node's own extra, then a "properties" node in the helper. The last
// one found wins.
void DAEHandler::read_special(daeElement* node, bool is_subsystem) {
  auto sp = std::make_shared<hfg_special>();
  tolvar::matrix I;
  tolvar::matrix M = node_transform(node, I);
  std::string name = node_name(node);
  // The length of the name prefix to drop. A name no longer than the prefix leaves just "$".
  size_t cut = is_subsystem ? 9 : 7;
  if (!is_subsystem) sp->properties.clear();
  sp->name = "$" + dae_from_utf8(name.size() > cut ? name.substr(cut) : std::string());
  sp->point = node_position(node, I);
  sp->radius = tolvar::mean_scale(M);
  // The export keeps a special's properties in its own extra.
  if (daeElement* up = own_user_properties(node)) sp->properties = dae_from_utf8(dae_text(up));
  // The record has to be in the list before the helper is read, because read_special_helper finds
  // it by index.
  specials_.push_back(sp);
  read_special_helper(node, static_cast<int>(specials_.size()) - 1, M);
}

// Reads the helper's properties, then its thrusters and paths. Those are handed the special's
// matrix and point, since their positions are converted with M and are then relative to the
// special until the point is added.
void DAEHandler::read_special_helper(daeElement* node, int i, const tolvar::matrix& M) {
  daeElement* helper = first_helper(node);
  if (!helper) return;
  hfg_special& sp = *specials_[static_cast<size_t>(i)];
  std::vector<daeElement*> kids = dae_child_nodes(helper);
  for (daeElement* c : kids)
    if (dae_name_starts(node_name(c), "properties")) read_properties(c, sp.properties);
  for (daeElement* c : kids) {
    std::string n = node_name(c);
    if (dae_name_starts(n, "thrusters"))
      read_thrusters(c, sp.name, M, sp.point);
    else if (dae_name_starts(n, "bay") || dae_name_starts(n, "path"))
      read_path(c, sp.name, M, sp.point, -1);
  }
}

// Turns each child node that is not a helper into a dock point. The children are read with an
// identity parent, so the dock node's own transform plays no part.
void DAEHandler::read_dock(daeElement* node) {
  auto d = std::make_shared<hfg_dock_point>();
  tolvar::matrix I;
  for (daeElement* c : dae_child_nodes(node)) {
    if (dae_name_starts(node_name(c), "helper")) continue;
    hfg_hardpoint h;
    h.point = node_position(c, I);
    vector3d n = convert_point(up_, node_transform(c, I));
    // A null direction, such as one from a node scaled to zero, is replaced by the hardpoint's
    // default normal.
    h.normal = is_null_vector(n) ? hfg_hardpoint().normal : n;
    d->points.push_back(h);
  }
  // Must come before read_dock_helper, which works on the last dock in the list and passes its
  // index on to the paths.
  docks_.push_back(d);
  read_dock_helper(node);
}

void DAEHandler::read_dock_helper(daeElement* node) {
  hfg_dock_point& d = *docks_.back();
  int index = static_cast<int>(docks_.size()) - 1;
  // This searches the whole subtree, not just the node's own extra. A "properties" node in the
  // helper still replaces the result further down.
  if (daeElement* up = dae_descendant(node, "user_properties")) d.properties = dae_from_utf8(dae_text(up));
  daeElement* helper = first_helper(node);
  if (!helper) return;
  tolvar::matrix I;
  std::vector<daeElement*> kids = dae_child_nodes(helper);
  for (daeElement* c : kids)
    if (dae_name_starts(node_name(c), "properties")) read_properties(c, d.properties);
  // The export puts a dock's paths in its helper under their own names
  // (bay01 for $bay01): every other child is one of them.
  for (daeElement* c : kids)
    if (!dae_name_starts(node_name(c), "properties")) read_path(c, std::string(), I, make_vector(0, 0, 0), index);
}

// Makes one path with a vertex for each child node, in document order, the mean scale of the child
// giving the vertex radius. Callers pass base as the owner's position, and dock as an index into
// docks_, or -1 when the path belongs to no dock.
void DAEHandler::read_path(daeElement* node, const std::string& owner, const tolvar::matrix& M,
                           const vector3d& base, int dock) {
  hfg_path p;
  p.name = "$" + dae_from_utf8(node_name(node));
  normalise_whitespace(p.name);
  p.parent = owner;
  for (daeElement* c : dae_child_nodes(node)) {
    hfg_pvert v;
    v.position = node_position(c, M) + base;
    v.radius = tolvar::mean_scale(node_transform(c, M));
    p.verts.push_back(v);
  }
  // The count is taken before add_path, so it is the index the new path gets when appended: with
  // four paths stored, the dock records 4. Swapping the two lines would link the dock to the wrong
  // path.
  if (dock >= 0 && dock < static_cast<int>(docks_.size())) docks_[dock]->paths.push_back(model_->get_path_count());
  model_->add_path(&p);
}

// Glows sit two levels below the owner: the group's position is converted with M and added to
// base, and each glow's position is converted with the group's matrix M2 and added to that.
void DAEHandler::read_thrusters(daeElement* node, const std::string& owner, const tolvar::matrix& M,
                                const vector3d& base) {
  vector3d b = node_position(node, M) + base;
  tolvar::matrix M2 = node_transform(node, M);
  hfg_thruster t;
  // Special names already start with "$" and other owners' may not, so "engine" and "$engine" both
  // give "$engine_subsystem=$engine".
  if (!owner.empty()) t.properties = owner[0] == '$' ? "$engine_subsystem=" + owner : "$engine_subsystem=$" + owner;
  for (daeElement* c : dae_child_nodes(node)) {
    hfg_thrust_glow g;
    tolvar::matrix X = node_transform(c, M2);
    g.position = node_position(c, M2) + b;
    vector3d n = safe_normalize(convert_point(forward_, X));
    // A null direction leaves the glow's default normal in place.
    if (!is_null_vector(n)) g.normal = n;
    g.radius = tolvar::mean_scale(X);
    t.points.push_back(g);
  }
  model_->add_thruster(&t);
}

// Each child node is a fire point, and the turret's normal is the normalised sum of their up
// directions: two guns pointing along (0, 1, 0) sum to (0, 2, 0) and give (0, 1, 0). For
// "firepoints" the base and arm are the same subobject; for "multifirepoints" the base is the
// parent and the arm the subobject itself.
void DAEHandler::read_turret(daeElement* node, int base, int arm, const tolvar::matrix& M) {
  hfg_turret t;
  t.type = 0;
  t.base_subobject = base;
  t.arm_subobject = arm;
  vector3d sum = make_vector(0, 0, 0);
  for (daeElement* c : dae_child_nodes(node)) {
    t.fire_points.push_back(node_position(c, M));
    sum += convert_point(up_, node_transform(c, M));
  }
  // A base outside the list, such as -1, skips only the properties; the turret itself is still
  // added.
  if (base >= 0 && base < static_cast<int>(subobjects_.size())) {
    std::string& props = subobjects_[static_cast<size_t>(base)]->properties;
    // The base needs special, fov and name properties, and only those missing are added. With
    // "$special=subsystem" and "$fov=90" present, just the name line is appended. A second turret
    // on the same base finds all three and changes nothing. The tests are plain substring
    // searches, so the word counts wherever it stands in the text.
    if (props.empty()) {
      props = "$special=subsystem\n$fov=180\n$name=GunTurret\n";
    } else {
      if (props.find("special") == std::string::npos) append_line(props, "$special=subsystem\n");
      if (props.find("fov") == std::string::npos) append_line(props, "$fov=180\n");
      if (props.find("name") == std::string::npos) append_line(props, "$name=GunTurret\n");
    }
  }
  // Without fire points there is no direction: the normal keeps its default.
  vector3d n = safe_normalize(sum);
  // Directions that cancel each other out also give a null vector and keep the default.
  if (!is_null_vector(n)) t.normal = n;
  model_->add_turret(t);
}

// Walks all children rather than just nodes, because properties may come from an extra as well as
// from a helper. Whichever comes later in the document replaces the earlier text.
void DAEHandler::read_glow_bank(daeElement* node, int parent, const tolvar::matrix& M) {
  hfg_glow_array g;
  g.parent_subobject = parent;
  for (daeElement* c : dae_children(node)) {
    if (dae_is(c, "node")) {
      if (dae_name_starts(node_name(c), "helper")) {
        std::vector<daeElement*> kids = dae_child_nodes(c);
        // Only the helper's first child is read, whatever its name.
        if (!kids.empty()) read_properties(kids[0], g.properties);
      } else {
        hfg_thrust_glow p;
        p.position = node_position(c, M);
        p.normal = make_vector(0, 0, 0);
        p.radius = tolvar::mean_scale(node_transform(c, M));
        g.points.push_back(p);
      }
    } else if (dae_is(c, "extra")) {
      if (daeElement* up = dae_descendant(c, "user_properties")) g.properties = dae_from_utf8(dae_text(up));
    }
  }
  // Has to wait until the loop is done: it takes the numbers out of the final text, and a later
  // properties source would overwrite the cleaned one.
  read_glow_properties(g);
  model_->add_glow_bank(&g);
}

// Splits the text into lines and the lines into tokens, and rebuilds it from the tokens it does
// not use. From "$name=a" followed by a line "type=2 on=500" it sets type 2 and on_time 500 and
// keeps "$name=a". Rebuilding also drops blank lines and reduces the space between tokens to one
// blank.
void DAEHandler::read_glow_properties(hfg_glow_array& bank) {
  // The bank's numbers travel as key=value lines after its own properties;
  // those lines are taken out, every other line stays.
  std::string kept;
  std::string& text = bank.properties;
  size_t i = 0;
  // The bound includes size() so that empty text or text ending in a line break gets one last,
  // empty line, where the search finds no further break and the loop ends.
  while (i <= text.size()) {
    size_t end = text.find_first_of("\r\n", i);
    std::string line = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
    std::string rest;
    size_t w = 0;
    while (w < line.size()) {
      size_t a = line.find_first_not_of(" \t\v\f", w);
      if (a == std::string::npos) break;
      size_t b = line.find_first_of(" \t\v\f", a);
      std::string token = line.substr(a, b == std::string::npos ? std::string::npos : b - a);
      w = b == std::string::npos ? line.size() : b;
      size_t eq = token.find('=');
      bool used = false;
      // A token starting with "$" is an ordinary property and is kept, even when its name
      // resembles one of the keys, as in "$type=2".
      if (token[0] != '$' && eq != std::string::npos) {
        std::string key = token.substr(0, eq);
        long long v;
        // A known key whose value is not an integer or does not fit 32 bits stores 0, and its
        // token is still taken out.
        bool number = dae_parse_int(token.substr(eq + 1), v) && v >= INT32_MIN && v <= INT32_MAX;
        int iv = number ? static_cast<int>(v) : 0;
        used = true;
        if (ascii_iequals(key, "type")) bank.type = iv;
        else if (ascii_iequals(key, "on")) bank.on_time = iv;
        else if (ascii_iequals(key, "off")) bank.off_time = iv;
        else if (ascii_iequals(key, "displacement")) bank.displacement_time = iv;
        else if (ascii_iequals(key, "lod")) bank.lod = iv;
        else used = false;
      }
      if (!used) rest += (rest.empty() ? "" : " ") + token;
    }
    if (!rest.empty()) kept += (kept.empty() ? "" : "\n") + rest;
    if (end == std::string::npos) break;
    i = end + 1;
  }
  text = kept;
}

// Follows the node's instance_geometry to the geometry, its mesh and the first triangles element
// there. A reference that finds nothing is warned about by find; a node without instance_geometry,
// or a mesh without triangles, gives null without a warning from here.
daeElement* DAEHandler::instanced_triangles(daeElement* node) {
  daeElement* ig = dae_child(node, "instance_geometry");
  if (!ig) return nullptr;
  daeElement* mesh = dae_child(
      find(reference(ig, "url"), "geometry", "the node " + dae_attribute(node, "name") + " adds nothing from it"),
      "mesh");
  return dae_child(mesh, "triangles");
}

namespace {

// The record r of a source as a point, r already checked.
vector3d source_point(const dae_source& s, long long r) {
  // With stride 3 and x, y, z at 0, 1, 2, record 2 starts at value 6 and reads values 6, 7 and 8.
  size_t b = static_cast<size_t>(r) * s.stride;
  const std::vector<float>& d = *s.data;
  return make_vector(d[b + s.x], d[b + s.y], d[b + s.z]);
}

// True when `count` triangles fit the index list and every index used names
// a record of its source.
bool triangles_fit(const std::vector<long long>& p, long long count, int stride,
                   const std::vector<std::pair<int, const dae_source*>>& uses) {
  // Two triangles with stride 2 need 2 * 3 * 2 = 12 indices; a longer list is accepted and the
  // surplus ignored. A negative count is refused.
  if (count < 0 || count * 3 * stride > static_cast<long long>(p.size())) return false;
  for (auto& u : uses) {
    // Checking every used index up front is what lets the callers read records in their loops
    // without testing each one.
    long long records = u.second->records();
    for (long long c = 0; c < count * 3; ++c) {
      long long r = p[static_cast<size_t>(c * stride + u.first)];
      if (r < 0 || r >= records) return false;
    }
  }
  return true;
}

}  // namespace

// Adds triangles only after the whole index list has passed triangles_fit, so one bad index means
// no shield triangle is added rather than a partial shield.
void DAEHandler::read_shield(daeElement* node) {
  daeElement* tri = instanced_triangles(node);
  if (!tri) return;
  tolvar::matrix I;
  tolvar::matrix M = node_transform(node, I);
  DAEInputs in(tri, *this);
  if (!in.positions.present) {
    warn("Positions not found for shield");
    return;
  }
  if (!in.normals.present || in.normal_offset < 0) {
    warn("Normals not found for shield");
    return;
  }
  std::vector<long long> p = dae_indices(dae_descendant(tri, "p"));
  // Starts out negative, a value triangles_fit rejects.
  long long count = -1;
  dae_parse_int(dae_attribute(tri, "count"), count);
  if (!triangles_fit(p, count, in.index_stride,
                     {{in.vertex_offset, &in.positions}, {in.normal_offset, &in.normals}})) {
    warn("The shield's triangles do not fit their index list or sources; the shield is not read");
    return;
  }
  long long c = 0;
  for (long long f = 0; f < count; ++f) {
    hfg_shield_triangle t;
    vector3d sum = make_vector(0, 0, 0);
    // The slots run backwards while c runs forwards, which reverses the winding: the file's
    // corners 0, 1, 2 land in slots 2, 1, 0. c carries on across triangles, so the second one
    // reads corners 3 to 5.
    for (int slot = 2; slot >= 0; --slot, ++c) {
      size_t b = static_cast<size_t>(c * in.index_stride);
      t.corners[slot] = convert_point(source_point(in.positions, p[b + in.vertex_offset]), M);
      sum += convert_point(source_point(in.normals, p[b + in.normal_offset]), M);
    }
    // The face normal is the average of the three corner normals after conversion.
    t.face_normal = sum / 3.0f;
    model_->add_shield_triangle(&t);
  }
}

// Builds the insignia locally and adds it at the end, so each early return leaves the model
// without it.
void DAEHandler::read_insignia(daeElement* node) {
  hfg_insig in;
  std::string name = node_name(node);
  if (name.size() >= 10) {
    int n = dae_number_after(name, 8);
    // Names count from 1 and lod from 0: number 2 gives lod 1, and anything below 1 gives lod 0.
    in.lod = n >= 1 ? n - 1 : 0;
  }
  tolvar::matrix I;
  // The node's position is kept as the offset and is not added to the corners below.
  in.offset = node_position(node, I);
  daeElement* tri = instanced_triangles(node);
  if (!tri) return;
  tolvar::matrix M = node_transform(node, I);
  DAEInputs inputs(tri, *this);
  if (!inputs.positions.present) {
    warn("Positions not found for insignia");
    return;
  }
  if (!inputs.texcoords.present || inputs.texcoord_offset < 0) {
    warn("UV not found for insignia");
    return;
  }
  std::vector<long long> p = dae_indices(dae_descendant(tri, "p"));
  long long count = -1;
  dae_parse_int(dae_attribute(tri, "count"), count);
  if (!triangles_fit(p, count, inputs.index_stride,
                     {{inputs.vertex_offset, &inputs.positions}, {inputs.texcoord_offset, &inputs.texcoords}})) {
    warn("The triangles of insignia " + name + " do not fit their index list or sources; it is not read");
    return;
  }
  long long c = 0;
  for (long long f = 0; f < count; ++f) {
    hfg_insig_face face;
    // Corners are stored in reverse order, as for the shield; point, u and v must use the same
    // slot to stay matched.
    for (int slot = 2; slot >= 0; --slot, ++c) {
      size_t b = static_cast<size_t>(c * inputs.index_stride);
      face.point[slot] = convert_point(source_point(inputs.positions, p[b + inputs.vertex_offset]), M);
      const dae_source& T = inputs.texcoords;
      size_t q = static_cast<size_t>(p[b + inputs.texcoord_offset]) * T.stride;
      face.u[slot] = (*T.data)[q + T.s];
      // The vertical texture coordinate is flipped: 0.25 in the document becomes 0.75.
      face.v[slot] = 1.0f - (*T.data)[q + T.t];
    }
    in.faces.push_back(face);
  }
  model_->add_insignia(&in);
}

// Child positions are converted with the bank's own matrix and moved by its position, so the
// points do not stay relative to the bank node. The bank is returned, not stored, and has no
// points when the node has no child nodes.
hfg_slot DAEHandler::read_weapon_bank(daeElement* node, int type) {
  hfg_slot bank;
  bank.type = type;
  tolvar::matrix I;
  tolvar::matrix M0 = node_transform(node, I);
  vector3d bp = node_position(node, I);
  for (daeElement* c : dae_child_nodes(node)) {
    hfg_hardpoint h;
    h.point = node_position(c, M0) + bp;
    vector3d n = convert_point(up_, node_transform(c, M0));
    if (!is_null_vector(n)) h.normal = n;
    bank.points.push_back(h);
  }
  return bank;
}

hfg_eye_pos DAEHandler::read_eye(daeElement* node, const tolvar::matrix& M, int parent) {
  hfg_eye_pos e;
  e.parent_subobject = parent;
  e.offset = node_position(node, M);
  vector3d n = convert_point(up_, node_transform(node, M));
  if (!is_null_vector(n)) e.normal = n;
  return e;
}

// The number in the name, counted from 1, decides the eye's place in the list, not the order of
// the nodes. Reading eye 3 first makes three entries, the first two holding defaults until their
// own nodes arrive. A repeated number replaces the earlier eye.
void DAEHandler::set_eye(daeElement* node, const std::string& name, const tolvar::matrix& M, int parent) {
  int n = dae_number_after(name, 8);
  if (n < 1 || n > max_number) {
    warn("Ignored the node " + name + ": its eye number is missing, 0 or too large");
    return;
  }
  if (static_cast<int>(eyes_.size()) < n) eyes_.resize(static_cast<size_t>(n));
  eyes_[static_cast<size_t>(n - 1)] = read_eye(node, M, parent);
}

// The mass is carried by the name of the first child node, so a child named "1500.5" sets 1500.5.
void DAEHandler::read_mass(daeElement* node) {
  std::vector<daeElement*> kids = dae_child_nodes(node);
  if (kids.empty()) return;
  std::string n = node_name(kids[0]);
  double v;
  // A name that does not start with a number leaves the mass to the box.
  if (dae_parse_float(n.data(), n.size(), v) > 0) model_->set_mass(static_cast<float>(v));
}

// All nine numbers stand in the first child node's name, as in "1 0 0 0 1 0 0 0 1". The model is
// changed only once all nine are read, so a short list leaves its moment of inertia alone.
void DAEHandler::read_moment_of_inertia(daeElement* node) {
  std::vector<daeElement*> kids = dae_child_nodes(node);
  if (kids.empty()) return;
  std::string n = node_name(kids[0]);
  double v[9];
  size_t i = 0;
  for (int k = 0; k < 9; ++k) {
    size_t used = i < n.size() ? dae_parse_float(n.data() + i, n.size() - i, v[k]) : 0;
    if (used == 0) {
      warn("The moment of inertia in " + n + " does not hold nine numbers; it is not read");
      return;
    }
    // Steps over the number and the one character after it, whatever that separator is.
    i += used + 1;
  }
  model_->set_moment_of_inertia(float(v[0]), float(v[1]), float(v[2]), float(v[3]), float(v[4]), float(v[5]),
                                float(v[6]), float(v[7]), float(v[8]));
}

void DAEHandler::read_subobject_helper(daeElement* helper, int me, int parent, const tolvar::matrix& M) {
  hfg_sobj& s = *subobjects_[static_cast<size_t>(me)];
  // Paths and thrusters get this absolute offset as their base. Turrets, glow banks and eye points
  // do not; they record the subobject's index instead.
  vector3d abs = absolute_offset(make_vector(0, 0, 0), me);
  std::vector<daeElement*> kids = dae_child_nodes(helper);
  // Properties come first, in a pass of their own, because read_properties replaces the text. Read
  // later, they would wipe what turrets, vec and rotate nodes append, and those steps look at the
  // text to decide what to add.
  for (daeElement* c : kids)
    if (dae_name_starts(node_name(c), "properties")) read_properties(c, s.properties);
  for (daeElement* c : kids) {
    std::string n = node_name(c);
    // The subobject list may grow while turrets append properties: take the
    // record again each time.
    hfg_sobj& so = *subobjects_[static_cast<size_t>(me)];
    // The tests match prefixes, so "rotate-nospeed" must be tried before "rotate", which would
    // match it too and write a speed.
    if (dae_name_starts(n, "thrusters")) read_thrusters(c, so.name, M, abs);
    else if (dae_name_starts(n, "multifirepoints")) read_turret(c, parent, me, M);
    else if (dae_name_starts(n, "firepoints")) read_turret(c, me, me, M);
    else if (dae_name_starts(n, "glowbank")) read_glow_bank(c, me, M);
    else if (dae_name_starts(n, "bay") || dae_name_starts(n, "path")) read_path(c, so.name, M, abs, -1);
    else if (dae_name_starts(n, "vec")) read_vec(c, M, so.properties);
    else if (dae_name_starts(n, "rotate-nospeed")) read_rotate(c, M, so, false);
    else if (dae_name_starts(n, "rotate")) read_rotate(c, M, so, true);
    else if (dae_name_starts(n, "eyepoint") && n.size() > 8) set_eye(c, n, M, me);
  }
  // Runs last so that it also covers the lines appended in the loop above.
  normalise_whitespace(subobjects_[static_cast<size_t>(me)]->properties);
}

// Replaces the text instead of adding to it, so when a caller passes several nodes the last one
// counts. Without user_properties, the names of the child nodes become the lines, one each.
void DAEHandler::read_properties(daeElement* node, std::string& text) {
  if (!node) return;
  if (daeElement* up = dae_descendant(node, "user_properties")) {
    text = dae_from_utf8(dae_text(up));
    return;
  }
  std::string t;
  for (daeElement* c : dae_child_nodes(node)) t += dae_from_utf8(node_name(c)) + "\n";
  normalise_whitespace(t);
  text = t;
}

// Writes the node's up and forward directions as $uvec and $fvec with x negated, so an up of (0.6,
// 0.8, 0) is written with -0.6 first. Each is added on its own, and only if the text does not
// mention it already and the direction is not null.
void DAEHandler::read_vec(daeElement* node, const tolvar::matrix& M, std::string& text) {
  tolvar::matrix X = node_transform(node, M);
  vector3d u = safe_normalize(convert_point(up_, X));
  vector3d f = safe_normalize(convert_point(forward_, X));
  if (text.find("uvec") == std::string::npos && !is_null_vector(u))
    text += "\n$uvec:" + dae_general_text(-u.x) + ", " + dae_general_text(u.y) + ", " + dae_general_text(u.z);
  if (text.find("fvec") == std::string::npos && !is_null_vector(f))
    text += "\n$fvec:" + dae_general_text(-f.x) + ", " + dae_general_text(f.y) + ", " + dae_general_text(f.z);
}

// Picks the axis where the converted up vector is largest in size and keeps that component, sign
// included, as the speed. For (0.2, -5, 1) the axis is 2 and the line reads "$rotate=" with -5. On
// a tie the later axis wins.
void DAEHandler::read_rotate(daeElement* node, const tolvar::matrix& M, hfg_sobj& s, bool with_speed) {
  vector3d q = convert_point(up_, node_transform(node, M));
  float ax = float_abs(q.x), ay = float_abs(q.y), az = float_abs(q.z);
  int axis;
  float value;
  if (ax > ay) {
    axis = ax > az ? 1 : 3;
  } else {
    axis = ay > az ? 2 : 3;
  }
  // Axes count from 1 and components from 0.
  value = vector3d_component(q, axis - 1);
  s.movement_axis = axis;
  s.movement_type = 1;
  // A rotate entry already in the properties is left as it is; the axis and movement type above
  // are set either way.
  if (with_speed && s.properties.find("rotate") == std::string::npos)
    s.properties += "\n$rotate=" + dae_general_text(value);
}
