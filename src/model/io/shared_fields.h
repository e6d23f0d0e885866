// Runs of fields that the HBX and the POF file store in the same bytes, read
// and written here once for both. Each file keeps its own record types, so
// these take any record with the members named. A reader is given the words
// its messages use for the fields: POF names each field, HBX only the kind of
// value, and a damaged file must keep saying what it always said.
#pragma once

#include "model/io/byte_cursor.h"
#include "model/io/byte_writer.h"

// ---- the header from its bounding box to its centre of mass --------------

struct header_field_words {
  const char* box;
  const char* detail_count;
  const char* debris_count;
  const char* mass;
  const char* mass_center;
};

template <class Header>
void write_header_fields(byte_writer& w, const Header& h) {
  w.vec3(h.bbox_min);
  w.vec3(h.bbox_max);
  w.int_list(h.detail_levels);
  w.int_list(h.debris);
  w.f32(h.mass);
  w.vec3(h.mass_center);
}

template <class Header>
void read_header_fields(byte_cursor& c, Header& h, const header_field_words& words) {
  h.bbox_min = c.vec3(words.box);
  h.bbox_max = c.vec3(words.box);
  h.detail_levels = c.int_list(words.detail_count);
  h.debris = c.int_list(words.debris_count);
  h.mass = c.f32(words.mass);
  h.mass_center = c.vec3(words.mass_center);
}

// ---- a subobject from its offset to its movement axis --------------------

struct subobject_field_words {
  const char* offset;
  const char* centre;
  const char* box;
  const char* name;
  const char* properties;
  const char* movement_type;
  const char* movement_axis;
};

template <class Subobject>
void write_subobject_fields(byte_writer& w, const Subobject& s) {
  w.vec3(s.offset);
  w.vec3(s.geometric_center);
  w.vec3(s.bbox_min);
  w.vec3(s.bbox_max);
  w.length_string(s.name);
  w.length_string(s.properties);
  w.i32(s.movement_type);
  w.i32(s.movement_axis);
}

template <class Subobject>
void read_subobject_fields(byte_cursor& c, Subobject& s, const subobject_field_words& words) {
  s.offset = c.vec3(words.offset);
  s.geometric_center = c.vec3(words.centre);
  s.bbox_min = c.vec3(words.box);
  s.bbox_max = c.vec3(words.box);
  s.name = c.length_string(words.name);
  s.properties = c.length_string(words.properties);
  s.movement_type = c.i32(words.movement_type);
  s.movement_axis = c.i32(words.movement_axis);
}

// ---- a special point: name, properties, point, radius --------------------

struct special_field_words {
  const char* name;
  const char* properties;
  const char* point;
  const char* radius;
};

// The fewest bytes a special point takes: two string lengths and 16 of numbers.
const std::size_t special_min_size = 24;

template <class Special>
void write_special_fields(byte_writer& w, const Special& s) {
  w.length_string(s.name);
  w.length_string(s.properties);
  w.vec3(s.point);
  w.f32(s.radius);
}

template <class Special>
void read_special_fields(byte_cursor& c, Special& s, const special_field_words& words) {
  s.name = c.length_string(words.name);
  s.properties = c.length_string(words.properties);
  s.point = c.vec3(words.point);
  s.radius = c.f32(words.radius);
}

// ---- a dock: properties, path numbers, points with their normals ----------

struct dock_field_words {
  const char* properties;
  const char* path_count;
  const char* point_count;
  const char* point;
  const char* normal;
};

// The fewest bytes a dock takes: a string length and two counts.
const std::size_t dock_min_size = 12;

template <class Dock>
void write_dock_fields(byte_writer& w, const Dock& d) {
  w.length_string(d.properties);
  w.int_list(d.paths);
  w.i32(static_cast<std::int32_t>(d.points.size()));
  for (const auto& q : d.points) {
    w.vec3(q.point);
    w.vec3(q.normal);
  }
}

template <class Dock>
void read_dock_fields(byte_cursor& c, Dock& d, const dock_field_words& words) {
  d.properties = c.length_string(words.properties);
  d.paths = c.int_list(words.path_count);
  d.points.resize(c.read_count(24, words.point_count));
  for (auto& q : d.points) {
    q.point = c.vec3(words.point);
    q.normal = c.vec3(words.normal);
  }
}
