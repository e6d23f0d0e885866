// How model data travels in a COB scene: the coordinate and scale mapping,
// texture coordinates and names, smoothing in materials, and the names of
// the groups and marker lights. Import and export both use these helpers so
// that what one writes the other reads.
#pragma once

#include <cstdint>
#include <string>

#include "cob/cob_file.h"
#include "model/vector3d.h"

// A COB point (X, Y, Z) is the model point (Y, Z, X) times the scale; a
// model point (x, y, z) is written as (z, x, y) divided by the scale.
vector3d cob_to_model(const vector3d& cob_point, float scale);
vector3d model_to_cob(const vector3d& model_point, float scale);
// A scale that is not a positive finite number maps as 1.
float cob_usable_scale(float scale);

// A polymodel vertex through its polymodel's position matrix (row r gives
// coordinate r: three coefficients times the vertex plus the translation),
// then mapped to model axes and scaled.
vector3d cob_transform_point(const vector3d& p, const float position[12], float scale);
// The point a group or marker light stands for: the centre of its axes.
vector3d cob_marker_point(const cob_group& g, float scale);

// The texture name of a material's file name: the text after the last
// backslash, without its last extension; at most 255 characters.
std::string cob_texture_name(const std::string& path);

// Texture coordinates as the model holds them: u * u_repeat - u_offset and
// (1 - v) * v_repeat + v_offset.
void cob_uv_to_model(const cob_uv& uv, const cob_material* m, float& u, float& v);

// The smoothing a material gives its faces: facet a gives facet_angle
// degrees, f gives none (-1), anything else 360.
float cob_material_smoothing(const cob_material& m);
// The facet and facet angle written for a polygon's smoothing value: f for
// no smoothing (any negative value), a and the whole degrees for 0 up to
// 180, s from 180 on. The angle byte of f and s materials is 32.
void cob_facet_for_smoothing(float smoothing, char& facet, std::uint8_t& angle);

// Name tests: a prefix compared without regard to ASCII case.
bool cob_name_starts(const std::string& name, const std::string& prefix);
// The decimal digits of `text` from `pos` up to the first non-digit. False
// when there is no digit there or the number exceeds 999999999.
bool cob_read_number(const std::string& text, std::size_t pos, long& out, std::size_t* end = nullptr);

// Texts the import writes for the markers it reads.
extern const char* const cob_turret_properties;
std::string cob_engine_properties(int thruster_number);  // "$engine_subsystem=$engine%02d"
std::string cob_path_name(int path_number);              // "$path%02d"

// Marker and group names the export writes.
std::string cob_fire_point_name(int turret_number, int fire_point);       // "Turret%02d-Fp%02d"
std::string cob_glow_point_name(int thruster_number, int glow_point);     // "EngGlow%02d-%02d"
std::string cob_special_light_name(const std::string& special_name);      // "SPCL=" + name less a leading "$"
std::string cob_path_vertex_name(int path_number, int count, int vertex);  // "Path%02d-%02d-%02d"
std::string cob_insignia_name(int lod, int index);                        // "InsgLOD" lod "-" index
// "%02d" of n, for the import's name patterns.
std::string cob_two_digits(int n);
