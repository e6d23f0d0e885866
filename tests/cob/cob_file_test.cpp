// The COB chunk file: hand-built chunks of every kind load to the expected
// records and write back byte for byte; damaged files are refused with a
// code and never read outside the buffer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <random>

#include "cob/cob_file.h"
#include "cob/cob_scene.h"
#include "support/temp_dir.h"

namespace {

// Pairs a function that builds one in-memory file with a function that checks the records loaded
// from it. The fixture below runs build once and check twice: on the file as built, then on what
// the writer made of it. A check may therefore only expect values that survive a write and a
// second load.
struct chunk_case {
  const char* name;
  std::function<void(cob_bytes&)> build;
  // Has to return void, because the ASSERT_ macros inside the checks leave the function with a
  // plain return.
  std::function<void(const cob_file&)> check;
};

// GoogleTest prints a failing parameter through this operator. It has to be in the same namespace
// as the type to be found by argument-dependent lookup; without it the raw bytes of the struct
// would be printed.
std::ostream& operator<<(std::ostream& o, const chunk_case& c) { return o << c.name; }

class cob_chunk_fixture : public ::testing::TestWithParam<chunk_case> {};

TEST_P(cob_chunk_fixture, LoadsToTheRecordsAndWritesBackStably) {
  cob_bytes b;
  GetParam().build(b);
  cob_file f;
  std::string error;
  ASSERT_EQ(f.load_bytes(b.bytes(), &error), cob_load_ok) << error;
  // A failed ASSERT_ in the check leaves only the lambda, so the test still goes on to the write
  // and reload below.
  GetParam().check(f);
  // What the writer emits loads to the same records and writes the same bytes.
  std::vector<std::uint8_t> first = f.write();
  ASSERT_FALSE(first.empty());
  // A fresh object is needed because loading appends to the lists, so reusing f would double the
  // records and break the size checks.
  cob_file again;
  ASSERT_EQ(again.load_bytes(first), cob_load_ok);
  GetParam().check(again);
  // The second write is compared with the first, not with the built input. Some inputs hold things
  // that are dropped on load, such as a Mat1 chunk without a texture map, and so can't come back
  // out.
  EXPECT_EQ(again.write(), first);
}

const chunk_case chunk_cases[] = {
    {"group",
     [](cob_bytes& b) {
       // The two numbers after the version are the chunk's own id and its parent's id. The group
       // data is 100 fixed bytes plus the name: 2 for the number before the name, 2 for the name
       // length, 48 for axes and 48 for position. "Hull" gives the 104 checked below.
       b.chunk("Grou", 0, 1, 7, 3, chunk_data().group_fields("Hull", 1, 2, 3).bytes());
       b.end();
     },
     [](const cob_file& f) {
       ASSERT_EQ(f.groups.size(), 1u);
       const cob_group& g = f.groups[0];
       EXPECT_EQ(g.name, "Hull");
       EXPECT_EQ(g.header.id, 7);
       EXPECT_EQ(g.header.parent_id, 3);
       EXPECT_EQ(g.header.size, 104);
       EXPECT_EQ(g.axes[0], 1);
       EXPECT_EQ(g.axes[2], 3);
       // The position is a row-major 3x4 matrix, so index 10 is the last element of the identity
       // diagonal 0, 5, 10.
       EXPECT_EQ(g.position[10], 1);
     }},
    {"chunk_types_ignore_case",
     [](cob_bytes& b) {
       b.chunk("grou", 0, 1, 1, 0, chunk_data().group_fields("a").bytes());
       b.chunk("GROU", 0, 1, 2, 0, chunk_data().group_fields("b").bytes());
       // The lower-case end chunk must stop the reader. The group after it would otherwise load as
       // a third record and fail the size check.
       b.chunk("end ", 1, 0, 0, 0, {});
       b.chunk("Grou", 0, 1, 3, 0, chunk_data().group_fields("after the end").bytes());
     },
     [](const cob_file& f) {
       ASSERT_EQ(f.groups.size(), 2u);
       EXPECT_EQ(f.groups[1].name, "b");
     }},
    {"unknown_chunks_are_skipped_by_size",
     [](cob_bytes& b) {
       b.chunk("Unit", 0, 1, 1, 0, chunk_data().i16(2).bytes());
       // Neither Unit nor BitM has a record list, so the reader can only get past them by their
       // declared size. The group after them is found only if the skip lands exactly on its
       // header, here after 77 bytes of filler.
       b.chunk("BitM", 0, 1, 2, 0, std::vector<std::uint8_t>(77, 0xEE));
       b.chunk("Grou", 0, 1, 3, 0, chunk_data().group_fields("Hull").bytes());
       b.end();
     },
     [](const cob_file& f) {
       ASSERT_EQ(f.groups.size(), 1u);
       EXPECT_EQ(f.groups[0].name, "Hull");
     }},
    {"name_cut_at_zero_byte",
     [](cob_bytes& b) {
       // The explicit length of 5 keeps the zero byte and the letters after it in the string. The
       // reader must still consume all 5 bytes, or the axes that follow would be read from the
       // wrong offset, yet keep only "Hu".
       b.chunk("Grou", 0, 1, 1, 0, chunk_data().group_fields(std::string("Hu\0ll", 5)).bytes());
       b.end();
     },
     [](const cob_file& f) {
       ASSERT_EQ(f.groups.size(), 1u);
       EXPECT_EQ(f.groups[0].name, "Hu");
     }},
    {"light_without_options",
     [](cob_bytes& b) {
       // After the group fields come the light type, the option flag, three colour floats, two
       // parameters and the trailer. A flag of 0 means no option numbers follow, so the floats
       // start at once.
       b.chunk("Lght", 0, 4, 5, 1,
               chunk_data().group_fields("SPCL=engine", 1, 2, 3).i16(2).i16(0).floats({0.5f, 0.25f, 1, 360, 7}).i16(9).bytes());
       b.end();
     },
     [](const cob_file& f) {
       ASSERT_EQ(f.lights.size(), 1u);
       const cob_light& l = f.lights[0];
       EXPECT_EQ(l.name, "SPCL=engine");
       EXPECT_EQ(l.light_type, 2);
       EXPECT_EQ(l.colour[1], 0.25f);
       EXPECT_EQ(l.param1, 360);
       EXPECT_EQ(l.param2, 7);
       EXPECT_EQ(l.trailer, 9);
       // A light without options takes 126 bytes plus its name: 100 of fixed group fields, 2 for
       // the type, 2 for the flag, 20 for five floats and 2 for the trailer. "SPCL=engine" adds
       // 11.
       EXPECT_EQ(l.header.size, 126 + 11);
     }},
    {"light_option1_only_under_minor_version_3",
     [](cob_bytes& b) {
       // The flag is set, but at minor version 3 just one option number follows it. A reader
       // expecting three would take the first float for options 2 and 3 and shift everything after
       // it, which the param2 and trailer checks would catch.
       b.chunk("Lght", 0, 3, 5, 1, chunk_data().group_fields("L").i16(1).i16(1).i16(3).floats({0, 0, 0, 1, 2}).i16(4).bytes());
       b.end();
     },
     [](const cob_file& f) {
       ASSERT_EQ(f.lights.size(), 1u);
       const cob_light& l = f.lights[0];
       EXPECT_EQ(l.option1, 3);
       EXPECT_EQ(l.option2, 0);
       EXPECT_EQ(l.option3, 0);
       EXPECT_EQ(l.param2, 2);
       EXPECT_EQ(l.trailer, 4);
       EXPECT_EQ(l.data_size(), 126 + 1 + 2);
     }},
    {"light_with_all_three_options",
     [](cob_bytes& b) {
       b.chunk("Lght", 0, 4, 5, 1,
               chunk_data().group_fields("L").i16(1).i16(1).i16(4).i16(11).i16(12).floats({0, 0, 0, 1, 2}).i16(4).bytes());
       b.end();
     },
     [](const cob_file& f) {
       ASSERT_EQ(f.lights.size(), 1u);
       const cob_light& l = f.lights[0];
       EXPECT_EQ(l.option1, 4);
       EXPECT_EQ(l.option2, 11);
       EXPECT_EQ(l.option3, 12);
       EXPECT_EQ(l.param1, 1);
       // The three options add 2 bytes each, hence 6, where the minor version 3 case above adds
       // only 2.
       EXPECT_EQ(l.data_size(), 126 + 1 + 6);
     }},
    {"textured_material",
     [](cob_bytes& b) {
       // The layout is material number, three single bytes, eight floats, then the "T:" tag with
       // its flag byte, the texture path, and the offset and repeat pairs.
       b.chunk("Mat1", 0, 5, 9, 8,
               chunk_data()
                   .i16(3).u8('p').u8('a').u8(45)
                   .floats({1, 0.5f, 0.25f, 1, 0, 0, 0, 1})
                   .raw("T:").u8(2).str("C:\\maps\\hull.pcx")
                   .floats({0.1f, 0.2f, 2, 3})
                   .bytes());
       b.end();
     },
     [](const cob_file& f) {
       ASSERT_EQ(f.materials.size(), 1u);
       const cob_material& m = f.materials[0];
       EXPECT_EQ(m.number, 3);
       EXPECT_EQ(m.facet, 'a');
       EXPECT_EQ(m.facet_angle, 45);
       EXPECT_EQ(m.green, 0.5f);
       EXPECT_EQ(m.texture, "C:\\maps\\hull.pcx");
       EXPECT_EQ(m.v_offset, 0.2f);
       EXPECT_EQ(m.v_repeat, 3);
       // The lookup goes by the parent id, 8, and the material number, 3, not by the chunk's own
       // id, 9. It returns an index into materials, or -1 when nothing matches.
       EXPECT_EQ(f.find_material(8, 3), 0);
       EXPECT_EQ(f.find_material(8, 2), -1);
     }},
    {"material_without_texture_map_is_not_kept",
     [](cob_bytes& b) {
       // An "e:" map alone doesn't count as a texture map, so the material is read without error
       // but not stored.
       b.chunk("Mat1", 0, 5, 9, 8,
               chunk_data().i16(0).u8('p').u8('s').u8(0).floats({1, 1, 1, 1, 0, 0, 0, 1}).raw("e:").u8(0).str("env.bmp").bytes());
       // As trueSpace writes an untextured material: the chunk ends before any map tag.
       b.chunk("Mat1", 0, 8, 10, 8, chunk_data().i16(1).u8('p').u8('a').u8(40).floats({1, 1, 1, 1, 0, 0.1f, 0, 1}).bytes());
       b.end();
     },
     [](const cob_file& f) {
       EXPECT_TRUE(f.materials.empty());
       EXPECT_EQ(f.find_material(8, 0), -1);
     }},
    {"polymodel_with_hole_faces",
     [](cob_bytes& b) {
       chunk_data d;
       d.group_fields("Mesh").i32(3).floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).i32(2).floats({0, 0, 1, 1}).i32(3);
       // An ordinary face is its flags, a corner count, a 16-bit material number, then a pair of
       // vertex index and uv index for each corner.
       d.u8(0).u16(3).i16(2).i32(0).i32(0).i32(1).i32(1).i32(2).i32(0);
       d.u8(8).u16(3).i32(2).i32(1).i32(1).i32(0).i32(0).i32(1);  // hole: no material number
       // 24 is 8 plus 16, so the hole test has to look at the one bit and not compare the whole
       // flag byte. Otherwise two bytes of the first corner would be taken for a material number.
       d.u8(24).u16(1).i32(1).i32(1);
       // Later chunk versions carry more data after the faces.
       d.u8(0xAA).u8(0xBB);
       // The two extra bytes lie inside the declared chunk size, so the reader must move on by
       // that size rather than from the last face, or it would miss the END header.
       b.chunk("PolH", 0, 8, 8, 1, d.bytes());
       b.end();
     },
     [](const cob_file& f) {
       ASSERT_EQ(f.polymodels.size(), 1u);
       const cob_polymodel& p = f.polymodels[0];
       EXPECT_EQ(p.name, "Mesh");
       ASSERT_EQ(p.vertices.size(), 3u);
       EXPECT_EQ(p.vertices[1].x, 1);
       ASSERT_EQ(p.uvs.size(), 2u);
       EXPECT_EQ(p.uvs[1].v, 1);
       ASSERT_EQ(p.faces.size(), 3u);
       EXPECT_EQ(p.faces[0].material, 2);
       EXPECT_EQ(p.faces[0].corners[2].vertex, 2);
       EXPECT_EQ(p.faces[1].material, -1);
       EXPECT_EQ(p.faces[1].corners[0].vertex, 2);
       EXPECT_EQ(p.faces[2].material, -1);
       EXPECT_EQ(p.faces[2].corners.size(), 1u);
     }},
    {"header_and_end_only",
     [](cob_bytes& b) { b.end(); },
     [](const cob_file& f) {
       EXPECT_TRUE(f.groups.empty());
       EXPECT_TRUE(f.lights.empty());
       EXPECT_TRUE(f.materials.empty());
       EXPECT_TRUE(f.polymodels.empty());
     }},
};

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(chunk_kinds, cob_chunk_fixture, ::testing::ValuesIn(chunk_cases),
                         [](const ::testing::TestParamInfo<chunk_case>& i) { return std::string(i.param.name); });

TEST(cob_file, HoleFaceIsWrittenWithoutMaterialNumber) {
  cob_file f;
  // A material of -1 makes scene_mesh give a hole face, which the flag byte 8 checked below
  // confirms.
  cob_polymodel p = scene_mesh("m", 1, 0, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, -1);
  p.header.size = 12345;  // the writer stores the real size
  f.add_polymodel(p);
  std::vector<std::uint8_t> b = f.write();
  // header, chunk header, group fields "m", 3 counts, 3 vertices, 3 uvs, one face of 3 corners
  std::size_t face = 32 + 20 + 101 + 4 + 36 + 4 + 24 + 4;
  // The face starts at offset 225. It takes 3 bytes for flags and corner count and 24 for three
  // corners of two 32-bit indices, and the 20-byte END chunk brings the file to 272.
  ASSERT_EQ(b.size(), face + 3 + 24 + 20);
  EXPECT_EQ(b[face], 8);
  EXPECT_EQ(b[face + 1], 3);
  EXPECT_EQ(b[face + 2], 0);
  // A material of -1 written here would show as 0xFF, so a zero proves the number was left out.
  EXPECT_EQ(b[face + 3], 0);  // first corner's vertex index follows at once
  // The 112 is 100 fixed bytes of group fields plus three 4-byte counts. With the name, vertices,
  // uvs and face the sum is 200, which replaces the 12345 set above.
  EXPECT_EQ(f.polymodels[0].header.size, 112 + 1 + 36 + 24 + 3 + 24);
}

TEST(cob_file, HeaderAndEndBytes) {
  cob_file f;
  std::vector<std::uint8_t> b = f.write();
  // Eighteen bytes of text, thirteen zeros and a closing newline make up the 32-byte header.
  const std::uint8_t expected_header[32] = {'C', 'a', 'l', 'i', 'g', 'a', 'r', 'i', ' ', 'V', '0', '0', '.', '0', '1', 'B',
                                            'L', 'H', 0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   '\n'};
  const std::uint8_t expected_end[20] = {'E', 'N', 'D', ' ', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(b.size(), 52u);
  EXPECT_EQ(std::vector<std::uint8_t>(b.begin(), b.begin() + 32), std::vector<std::uint8_t>(expected_header, expected_header + 32));
  EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 32, b.end()), std::vector<std::uint8_t>(expected_end, expected_end + 20));
}

TEST(cob_file, FindAndRemove) {
  cob_file f;
  f.add_group(scene_group("a", 10, 0));
  f.add_group(scene_group("b", 11, 0));
  f.add_group(scene_group("c", 11, 0));
  // Two groups share id 11, and the first one in the list wins.
  EXPECT_EQ(f.find_group(11), 1);
  EXPECT_EQ(f.find_group(12), -1);
  // The argument is an index, not an id. With three groups, 3 is one past the end and must be
  // refused without changing the list.
  EXPECT_FALSE(f.remove_group(3));
  EXPECT_TRUE(f.remove_group(1));
  ASSERT_EQ(f.groups.size(), 2u);
  EXPECT_EQ(f.groups[1].name, "c");
  f.add_material(scene_material(5, 0, "x"));
  EXPECT_FALSE(f.remove_material(1));
  EXPECT_TRUE(f.remove_material(0));
  EXPECT_TRUE(f.materials.empty());
}

TEST(cob_file, LoadAppendsToTheLists) {
  cob_bytes b;
  b.chunk("Grou", 0, 1, 1, 0, chunk_data().group_fields("x").bytes());
  b.end();
  cob_file f;
  ASSERT_EQ(f.load_bytes(b.bytes()), cob_load_ok);
  ASSERT_EQ(f.load_bytes(b.bytes()), cob_load_ok);
  EXPECT_EQ(f.groups.size(), 2u);
}

TEST(cob_file, Builders) {
  vector3d centre{1, 2, 3};
  cob_group g = make_cob_group("hull", centre, cob_identity_position, 0, 999);
  EXPECT_EQ(std::string(g.header.type, 4), "Grou");
  EXPECT_EQ(g.header.minor_version, 1);
  EXPECT_EQ(g.header.size, 104);
  EXPECT_EQ(g.axes[0], 3);  // stored as (z, x, y)
  EXPECT_EQ(g.axes[1], 1);
  EXPECT_EQ(g.axes[2], 2);
  cob_light l = make_cob_light("center_hull", 999, 1001, centre, cob_identity_position);
  EXPECT_EQ(l.header.size, 178);
  // The translation sits in the last column, elements 3, 7 and 11, in the same (z, x, y) order as
  // the axes, so the centre (1, 2, 3) becomes 3, 1, 2.
  EXPECT_EQ(l.position[3], 3);
  EXPECT_EQ(l.position[7], 1);
  EXPECT_EQ(l.position[11], 2);
  EXPECT_EQ(l.param1, 360);
  EXPECT_EQ(l.colour[2], 0.01f);
  cob_polymodel p = make_cob_polymodel("hull", 999, 1000, centre, cob_identity_position);
  EXPECT_EQ(p.header.minor_version, 4);
  EXPECT_EQ(p.data_size(), 104);
  p.vertices.resize(2);
  p.faces.resize(1);
  p.faces[0].corners.resize(3);
  // Two vertices take 12 bytes each. A face without the hole flag has 5 bytes ahead of its
  // corners: 1 for flags, 2 for the corner count and 2 for the material number.
  EXPECT_EQ(p.data_size(), 104 + 24 + 5 + 24);
  cob_material m = make_cob_material("hull", 1000, 1002, 0, 32, ".bmp");
  EXPECT_EQ(m.texture, "hull.bmp");
  // 37 bytes of number, single bytes and floats, 3 for tag and flags, 10 for the length and text
  // of "hull.bmp", and 16 for offsets and repeats.
  EXPECT_EQ(m.header.size, 66);
  EXPECT_EQ(m.header.minor_version, 5);
  EXPECT_EQ(m.map_flags, 2);
}

struct refusal_case {
  const char* name;
  std::vector<std::uint8_t> bytes;
  cob_load_result expected;
  const char* reason;  // what the reader says went wrong, and where
};

// Returns a valid 52-byte file, header plus END chunk, with one byte replaced. The index isn't
// checked, so it must be below 52.
std::vector<std::uint8_t> header_with(std::size_t at, char c) {
  cob_bytes b;
  b.end();
  std::vector<std::uint8_t> v = b.bytes();
  v[at] = static_cast<std::uint8_t>(c);
  return v;
}

// The declared size is given apart from the data so that the two can disagree. A size of 0 is
// filled in at the end of refusal_cases.
std::vector<std::uint8_t> one_chunk(const char* type, std::int32_t size, const std::vector<std::uint8_t>& data) {
  cob_bytes b;
  b.chunk_with_size(type, 0, 4, 1, 0, size, data);
  b.end();
  return b.bytes();
}

std::vector<refusal_case> refusal_cases() {
  std::vector<refusal_case> c;
  c.push_back({"empty", {}, cob_load_bad_signature, "no \"Caligari \" signature at offset 0"});
  c.push_back({"short_signature", {'C', 'a', 'l'}, cob_load_bad_signature, "no \"Caligari \" signature at offset 0"});
  c.push_back({"signature", header_with(0, 'K'), cob_load_bad_signature, "no \"Caligari \" signature at offset 0"});
  // Byte 13 turns the version into V00.91. The reported offset is 9, where the version field
  // starts, not the byte that differs.
  c.push_back({"version", header_with(13, '9'), cob_load_bad_version, "version is not V00.01 at offset 9"});
  c.push_back({"ascii", header_with(15, 'A'), cob_load_not_binary, "not marked binary at offset 15"});
  c.push_back({"lower_case_b", header_with(15, 'b'), cob_load_not_binary, "not marked binary at offset 15"});
  c.push_back({"byte_order", header_with(16, 'H'), cob_load_bad_byte_order, "byte order is not LH at offset 16"});
  // Replacing 'C' with 'C' changes nothing, so this is an intact file to cut short.
  std::vector<std::uint8_t> h = header_with(0, 'C');
  c.push_back({"header_without_padding", std::vector<std::uint8_t>(h.begin(), h.begin() + 20), cob_load_damaged, "unexpected end of file reading file header at offset 0"});
  // 40 bytes leave 8 of the chunk header, enough for the type and both version numbers, so the id
  // is the first field to run out.
  c.push_back({"partial_chunk_header", std::vector<std::uint8_t>(h.begin(), h.begin() + 40), cob_load_damaged, "unexpected end of file reading chunk id at offset 40"});
  std::vector<std::uint8_t> group = chunk_data().group_fields("Hull").bytes();
  c.push_back({"negative_size", one_chunk("Grou", -20, group), cob_load_damaged, "negative chunk size at offset 48"});
  c.push_back({"size_past_end", one_chunk("Unit", 1000, {}), cob_load_damaged, "unexpected end of file reading chunk data at offset 52"});
  // The data starts at offset 52 and the axes at 60, after 8 bytes of name fields. The 42 bytes
  // left hold ten whole floats, so the eleventh fails at offset 100.
  c.push_back({"group_shorter_than_fields", one_chunk("Grou", 50, std::vector<std::uint8_t>(group.begin(), group.begin() + 50)),
               cob_load_damaged, "unexpected end of file reading axes at offset 100"});
  c.push_back({"negative_name_length", one_chunk("Grou", 104, chunk_data().i16(0).i16(-1).raw(std::string(100, 'x')).bytes()),
               cob_load_damaged, "negative string length at offset 56"});
  c.push_back({"name_past_chunk", one_chunk("Grou", 104, chunk_data().i16(0).i16(2000).raw(std::string(100, 'x')).bytes()),
               cob_load_damaged, "unexpected end of file reading string at offset 56"});
  // The count ends at offset 157, where the error is reported. Refusing it against the bytes left
  // in the chunk keeps the reader from reserving room for two billion vertices.
  c.push_back({"huge_vertex_count", one_chunk("PolH", 0, chunk_data().group_fields("m").i32(0x7FFFFFFF).bytes()), cob_load_damaged, "vertex count larger than the data left at offset 157"});
  c.push_back({"negative_uv_count", one_chunk("PolH", 0, chunk_data().group_fields("m").i32(0).i32(-1).bytes()), cob_load_damaged, "negative uv count at offset 161"});
  c.push_back({"corner_count_past_chunk",
               one_chunk("PolH", 0, chunk_data().group_fields("m").i32(0).i32(0).i32(1).u8(0).u16(60000).i16(0).bytes()),
               cob_load_damaged, "corner count larger than the data left at offset 168"});
  c.push_back({"light_short_of_trailer", one_chunk("Lght", 0, chunk_data().group_fields("L").i16(2).i16(0).floats({0, 0, 0, 0, 0}).bytes()),
               cob_load_damaged, "unexpected end of file reading light trailer at offset 177"});
  // Sizes of 0 given above were patched to the data length where wanted.
  for (refusal_case& r : c) {
    // Files of 52 bytes or less have no chunk besides END. The three named cases are left out
    // because their declared size is the point of the test. Names are compared as std::string
    // since comparing two char pointers would compare addresses.
    if (r.bytes.size() > 52 && r.name != std::string("negative_size") && r.name != std::string("size_past_end") &&
        r.name != std::string("group_shorter_than_fields")) {
      // What remains after the file header, the chunk header and the END chunk is the data length.
      // For light_short_of_trailer that is 197 - 72 = 125.
      std::int32_t size = static_cast<std::int32_t>(r.bytes.size() - 32 - 20 - 20);
      std::memcpy(&r.bytes[32 + 16], &size, 4);
    }
  }
  return c;
}

std::ostream& operator<<(std::ostream& o, const refusal_case& c) { return o << c.name; }

class cob_refusal : public ::testing::TestWithParam<refusal_case> {};

TEST_P(cob_refusal, IsRefusedWithItsCode) {
  cob_file f;
  std::string error;
  EXPECT_EQ(f.load_bytes(GetParam().bytes, &error), GetParam().expected) << error;
  // The whole message is compared, offset included, so a change to the wording or to the order in
  // which fields are read shows up here.
  EXPECT_EQ(error, GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(damaged, cob_refusal, ::testing::ValuesIn(refusal_cases()),
                         [](const ::testing::TestParamInfo<refusal_case>& i) { return std::string(i.param.name); });

TEST(cob_file, HeaderTextIgnoresCase) {
  std::vector<std::uint8_t> b = header_with(0, 'c');
  b[9] = 'v';
  // Byte 15, the binary mark, is left alone, because a lower-case 'b' there is refused.
  b[16] = 'l';
  b[17] = 'h';
  cob_file f;
  EXPECT_EQ(f.load_bytes(b), cob_load_ok);
}

TEST(cob_file, MissingFileCannotBeOpened) {
  temp_dir dir;
  cob_file f;
  EXPECT_EQ(f.load(dir.file("none.cob")), cob_load_cannot_open);
}

// A file holding every chunk kind, for the sweeps below.
std::vector<std::uint8_t> sample_file() {
  cob_file f;
  f.add_group(scene_group("Hull", 5, 0, {1, 2, 3}));
  f.add_group(scene_group("turret01", 6, 5));
  cob_light l = scene_light("Path01-02-01", 5, {1, 1, 1});
  // One light carries options and the other doesn't, and the two meshes below give a face with a
  // material and a hole face, so the sweeps reach both layouts of each.
  l.option_flag = 1;
  l.option1 = 2;
  f.add_light(l);
  f.add_light(scene_light("center_hull", 5));
  f.add_polymodel(scene_mesh("Hull", 7, 5, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2, 0}}, 0));
  f.add_polymodel(scene_mesh("t", 8, 6, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, -1));
  f.add_material(scene_material(7, 0, "c:\\maps\\hull.pcx", 'a', 40));
  return f.write();
}

TEST(cob_file, WriteLoadWriteIsByteIdentical) {
  std::vector<std::uint8_t> first = sample_file();
  cob_file f;
  ASSERT_EQ(f.load_bytes(first), cob_load_ok);
  EXPECT_EQ(f.write(), first);
}

TEST(cob_file, EveryTruncationIsRefusedOrEndsAtAChunk) {
  std::vector<std::uint8_t> full = sample_file();
  for (std::size_t n = 0; n < full.size(); ++n) {
    cob_file f;
    cob_load_result r = f.load_bytes(std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)));
    // That code belongs to opening a file by path, so loading from memory must not return it.
    EXPECT_NE(r, cob_load_cannot_open) << n;
    if (r == cob_load_ok) {
      // Only a cut exactly between chunks reads as a (shorter) valid file.
      EXPECT_TRUE(n == 32 || f.groups.size() + f.lights.size() + f.polymodels.size() + f.materials.size() > 0) << n;
    }
  }
}

TEST(cob_file, SeededMutationsNeverReadOutside) {
  std::vector<std::uint8_t> full = sample_file();
  // The fixed seed gives the same edits on each run, so a failing run can be repeated.
  std::mt19937 rng(20261226);
  for (int run = 0; run < 20000; ++run) {
    std::vector<std::uint8_t> b = full;
    int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits; ++e) {
      std::size_t at = rng() % b.size();
      switch (rng() % 3) {
        case 0: b[at] = static_cast<std::uint8_t>(rng()); break;
        case 1: b[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
        default: {
          static const std::uint32_t extremes[] = {0, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0xFFFFu, 0x8000u};
          std::uint32_t v = extremes[rng() % 6];
          // The value goes in low byte first and is cut off at the end of the buffer. Landing on a
          // size or count field it gives a boundary value: 0x80000000 reads there as the lowest
          // 32-bit integer.
          for (int k = 0; k < 4 && at + static_cast<std::size_t>(k) < b.size(); ++k) b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
        }
      }
    }
    cob_file f;
    cob_load_result r = f.load_bytes(b);
    // Nothing is asserted about the result: the test fails only by crashing or under a memory
    // checker. Accepted files are also written, since mutated records must not upset the writer
    // either.
    if (r == cob_load_ok) f.write();
  }
}

// Loading with the faces left in the file gives the same result and text as
// storing them, and the reader gives the stored faces: on the sample, on
// every declared size of its polymodel chunks (cutting into the faces) and
// on seeded mutations.
TEST(cob_file, FacesLeftInTheFileReadAsStoredOnes) {
  auto same = [](const std::vector<std::uint8_t>& b, const std::string& what) {
    cob_file stored, left;
    std::string stored_error, left_error;
    // The result isn't required to be ok. When a load fails, the records read before the failure
    // are compared as well, so both modes have to stop at the same point with the same message.
    cob_load_result r = stored.load_bytes(b.data(), b.size(), &stored_error);
    ASSERT_EQ(left.load_bytes(b.data(), b.size(), &left_error, cob_faces::left_in_file), r) << what;
    ASSERT_EQ(left_error, stored_error) << what;
    ASSERT_EQ(left.polymodels.size(), stored.polymodels.size()) << what;
    for (std::size_t p = 0; p < stored.polymodels.size(); ++p) {
      EXPECT_TRUE(left.polymodels[p].faces.empty());
      cob_face_reader reader(left.polymodels[p]);
      for (const cob_face& f : stored.polymodels[p].faces) {
        // The reader hands out one face at a time in file order and returns null after the last,
        // which is checked once the stored faces run out.
        const cob_face* g = reader.next();
        ASSERT_NE(g, nullptr) << what;
        ASSERT_EQ(g->flags, f.flags) << what;
        ASSERT_EQ(g->material, f.material) << what;
        ASSERT_EQ(g->corners.size(), f.corners.size()) << what;
        for (std::size_t k = 0; k < f.corners.size(); ++k) {
          ASSERT_EQ(g->corners[k].vertex, f.corners[k].vertex) << what;
          ASSERT_EQ(g->corners[k].uv, f.corners[k].uv) << what;
        }
      }
      ASSERT_EQ(reader.next(), nullptr) << what;
    }
  };
  const std::vector<std::uint8_t> full = sample_file();
  same(full, "sample");
  int cuts = 0;
  // The scan goes byte by byte rather than from chunk to chunk. The bound leaves room for a whole
  // 20-byte chunk header, so the size at offset 16 can be read.
  for (std::size_t at = 32; at + 20 <= full.size(); ++at) {
    if (std::memcmp(&full[at], "PolH", 4) != 0) continue;
    std::int32_t size;
    std::memcpy(&size, &full[at + 16], 4);
    // Each smaller size makes the reader take the rest of the polymodel's data for the next chunk
    // header. Whatever comes of that, both modes must agree on it.
    for (std::int32_t n = 0; n < size; ++n, ++cuts) {
      std::vector<std::uint8_t> b = full;
      std::memcpy(&b[at + 16], &n, 4);
      same(b, "PolH at " + std::to_string(at) + " of size " + std::to_string(n));
    }
  }
  // Guards against the scan finding no PolH chunk, in which case the loop above would pass without
  // testing anything.
  EXPECT_GT(cuts, 100);
  std::mt19937 rng(7);
  for (int run = 0; run < 3000; ++run) {
    std::vector<std::uint8_t> b = full;
    for (int e = 1 + static_cast<int>(rng() % 4); e > 0; --e) b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
    same(b, "mutation " + std::to_string(run));
  }
}

}  // namespace
