/*
 * Checks that POF model files survive loading and saving in memory, and that bad input is met with
 * the right result code, message or warning. Most tests build bytes with the pof_fixture helpers,
 * pass them to POF::load, look at fields or accessors, and then save again so that chunk_list can
 * measure the chunks that came out. Two parameterised suites run tables of cases: one of damaged
 * files that must leave a loaded object unchanged, one of single chunks that must be written back
 * byte for byte. The last group truncates a full file at every length and applies seeded random
 * edits. Tests share no state, since each builds its own POF objects.
 */
#include "pof/pof_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <random>

#include "model/io/byte_cursor.h"
#include "pof/pof_fixtures.h"

using pof_fixture::body;
using pof_fixture::file;

namespace {

// Uses EXPECT_TRUE rather than ASSERT_TRUE because the ASSERT macros return without a value and so
// do not compile in a function that returns a vector. After a failed save the caller still gets
// whatever was written.
std::vector<std::uint8_t> saved(const POF& p) {
  std::vector<std::uint8_t> out;
  EXPECT_TRUE(p.save(out));
  return out;
}

// The chunk ids of a file in order, with their length fields; checks that the
// frames add up to the file size.
std::vector<std::pair<std::string, std::int32_t>> chunk_list(const std::vector<std::uint8_t>& b) {
  std::vector<std::pair<std::string, std::int32_t>> out;
  byte_cursor c(b);
  // The first 8 bytes are the signature and the version, 4 bytes each; chunk frames start right
  // after them.
  c.skip(8);
  while (!c.at_end()) {
    std::string id = c.fixed_string(4);
    std::int32_t len = c.i32();
    // The length counts the body alone, without the 8 bytes of id and length, so skipping it lands
    // on the next id. A negative length would turn into a huge size_t here, and the walk relies on
    // the cursor refusing it.
    c.skip(static_cast<std::size_t>(len));
    out.emplace_back(id, len);
  }
  return out;
}

}  // namespace

TEST(PofFile, NewObjectIsEmpty) {
  POF p;
  EXPECT_EQ(p.version, 2117);
  EXPECT_EQ(p.get_subobject_count(), 0);
  EXPECT_EQ(p.get_slot_count(0), 0);
  EXPECT_TRUE(p.get_pinf_strings().empty());
  float moi[9];
  p.get_moment_of_inertia(moi);
  for (float f : moi) EXPECT_EQ(f, 0.0f);
  POF_Subobject s;
  // Unset links are -1 and not 0, because 0 is a valid subobject index.
  EXPECT_EQ(s.parent, -1);
  EXPECT_EQ(s.movement_type, -1);
  EXPECT_EQ(s.movement_axis, -1);
}

// Saving, loading and saving again must give equal bytes. That alone would not notice a reader and
// writer that mix up two fields in the same way, so the loaded object is also compared with known
// values, field by field.
TEST(PofFile, FullObjectRoundTripIsByteIdentical) {
  POF a = pof_fixture::make_full_pof();
  std::vector<std::uint8_t> first = saved(a);
  POF b;
  std::string err;
  ASSERT_EQ(b.load(first, nullptr, &err), pof_load_ok) << err;
  EXPECT_EQ(saved(b), first);

  // Field by field, through the object itself.
  EXPECT_EQ(b.textures, a.textures);
  EXPECT_EQ(b.header.flags, 3);
  EXPECT_EQ(b.header.detail_levels, a.header.detail_levels);
  EXPECT_EQ(b.header.lights.size(), 1u);
  EXPECT_EQ(b.header.lights[0].type, 7);
  EXPECT_EQ(b.header.moment_of_inertia[2][1], 8.0f);
  ASSERT_EQ(b.get_subobject_count(), 2);
  EXPECT_EQ(b.subobjects[1].name, "turret");
  EXPECT_EQ(b.subobjects[1].movement_axis, 2);
  EXPECT_EQ(b.get_subobject_bsp_size(1), 8);
  EXPECT_EQ((*b.subobjects[1].bsp_data)[4], 1);
  EXPECT_EQ(b.paths[0].verts[0].subobjects, std::vector<std::int32_t>{1});
  EXPECT_EQ(b.glows[0].properties, "$glow_texture=thrust");
  EXPECT_EQ(b.thrusters[0].properties, "$engine_subsystem=$engine");
  EXPECT_EQ(b.sldc_size, 37);
  // The strings come back without the zero bytes that separate them in the stored block.
  EXPECT_EQ(b.get_pinf_strings(), (std::vector<std::string>{"abc", "de"}));
  EXPECT_EQ(b.get_autocentre().x, 0.5f);
}

TEST(PofFile, ChunkOrderAndExactLengths) {
  std::vector<std::uint8_t> bytes = saved(pof_fixture::make_full_pof());
  auto chunks = chunk_list(bytes);  // throws if a length does not add up
  std::vector<std::string> ids;
  for (auto& c : chunks) ids.push_back(c.first);
  // The order is fixed by the writer and is part of what the test protects: textures come before
  // the header, and one OBJ2 chunk is written per subobject. Adding or moving a chunk in the
  // writer means changing this list.
  EXPECT_EQ(ids, (std::vector<std::string>{"TXTR", "HDR2", "OBJ2", "OBJ2", "SPCL", "GPNT", "MPNT",
                                           "TGUN", "TMIS", "DOCK", "FUEL", "SHLD", "EYE ", "ACEN",
                                           "INSG", "PATH", "GLOW", "SLDC", "PINF"}));
  // Keyed by id, so of the two OBJ2 chunks only the last length survives; OBJ2 is therefore not
  // checked below.
  std::map<std::string, std::int32_t> len;
  for (auto& c : chunks) len[c.first] = c.second;
  // Each sum follows the layout: a 4-byte count, then the fixed fields, then the variable parts.
  // Here that is the count, two 4-byte name lengths, and names of 4 and 7 characters, 23 bytes in
  // all. Strings carry a length and no terminator or padding, so any alignment added by the writer
  // would show up as a larger number.
  EXPECT_EQ(len["TXTR"], 4 + 8 + 4 + 7);
  // 104 bytes are the header with all its lists empty, list counts included. Then come 12 bytes of
  // detail level and debris entries, 16 for two cross sections of 8 bytes each, and 16 for one
  // light, a vector and a type.
  EXPECT_EQ(len["HDR2"], 104 + 8 + 4 + 16 + 16);
  EXPECT_EQ(len["SPCL"], 4 + 24 + 7 + 18);
  EXPECT_EQ(len["GPNT"], 4 + 4 + 48);
  EXPECT_EQ(len["TGUN"], 4 + 24 + 12);
  EXPECT_EQ(len["DOCK"], 4 + 12 + 10 + 4 + 24);
  EXPECT_EQ(len["FUEL"], 4 + 8 + 25 + 28);
  // Two counts, then three vertices of 12 bytes, then one face of 36: a normal, three corner
  // indices and three neighbour indices.
  EXPECT_EQ(len["SHLD"], 8 + 12 * (3 + 3));
  EXPECT_EQ(len["EYE "], 4 + 28);
  EXPECT_EQ(len["ACEN"], 12);
  // The 24 bytes are detail level, face count, vertex count and the offset vector. Three vertices
  // take 36 bytes, and one face takes another 36: three corners, each with an index, a u and a v.
  EXPECT_EQ(len["INSG"], 4 + 24 + 36 + 36);
  // The two path vertices differ in size: 20 bytes hold position, radius and a subobject count,
  // and the first vertex adds 4 for its single subobject number.
  EXPECT_EQ(len["PATH"], 4 + 12 + 7 + 7 + 24 + 20);
  // 32 bytes are eight integers: six settings, the point count and the length of the property
  // string. The string takes 20 and the one point 28.
  EXPECT_EQ(len["GLOW"], 4 + 32 + 20 + 28);
  EXPECT_EQ(len["SLDC"], 41);
  // "abc" and "de" with a zero after each make 7 bytes; the eighth is the extra zero that closes
  // the block.
  EXPECT_EQ(len["PINF"], 8);
}

TEST(PofFile, EmptyObjectWritesOnlyTheHeader) {
  std::vector<std::uint8_t> b = saved(POF());
  // File head, chunk head and a header whose lists are all empty.
  ASSERT_EQ(b.size(), 8u + 8 + 104);
  // Little-endian values: 0x0845 is version 2117 and 0x68 is the body length 104. memcmp with an
  // explicit 16 is needed because the expected bytes contain zeros, at which a string comparison
  // would stop.
  EXPECT_EQ(std::memcmp(b.data(), "PSPO\x45\x08\x00\x00HDR2\x68\x00\x00\x00", 16), 0);
}

TEST(PofFile, AutocentreThresholdIsSinglePrecision) {
  // 0.0001f is stored as about 0.00009999999747, slightly below the double 0.0001. Comparing
  // against the double constant would drop a component of exactly 0.0001f, while a float
  // comparison that includes the limit keeps it. The negative row shows that the magnitude is what
  // counts.
  for (auto [x, written] : {std::pair<float, bool>{0.00005f, false}, {0.0001f, true}, {-0.0001f, true}}) {
    POF p;
    p.set_autocentre({x, 0, 0});
    auto chunks = chunk_list(saved(p));
    bool has = false;
    for (auto& c : chunks) has |= c.first == "ACEN";
    EXPECT_EQ(has, written) << x;
  }
}

// The chunk is written when a component is far from zero, so an auto-centre
// that is not a number at all is left out rather than saved.
TEST(PofFile, AutocentreThatIsNotANumberIsLeftOut) {
  // Every ordered comparison with NaN is false, so the "far enough from zero" test does not fire
  // for x, and y and z are zero.
  POF p;
  p.set_autocentre({std::nanf(""), 0, 0});
  for (auto& c : chunk_list(saved(p))) EXPECT_NE(c.first, "ACEN");
}

// Having no faces must not suppress the chunk: the body is the two counts plus one 12-byte vertex.
// Chunk 0 is the header, which is written in any case.
TEST(PofFile, ShieldWithVerticesOnlyIsWritten) {
  POF p;
  p.add_shield_vertex({1, 2, 3});
  auto chunks = chunk_list(saved(p));
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[1].first, "SHLD");
  EXPECT_EQ(chunks[1].second, 8 + 12);
}

// ---- the reader, chunk by chunk -------------------------------------------

TEST(PofRead, HeadOnlyAndVersions) {
  struct row {
    const char* sig;
    std::int32_t version;
    int result;
  };
  // 2116 is the oldest version accepted. The signature is compared with case, unlike chunk ids,
  // and a version above 2117 still loads.
  for (row r : {row{"PSPO", 2117, pof_load_ok}, row{"PSPO", 2116, pof_load_ok},
                row{"PSPO", 2115, pof_load_old_version}, row{"pspo", 2117, pof_load_bad_signature},
                row{"PSPP", 2117, pof_load_bad_signature}, row{"XSPO", 2117, pof_load_bad_signature},
                row{"PSPO", 2200, pof_load_ok}}) {
    POF p;
    EXPECT_EQ(p.load(file(r.version, r.sig).bytes()), r.result) << r.sig << " " << r.version;
    // After a successful load the object is always at 2117, the version it will be saved as,
    // whatever the file said. Only a refusal for age leaves the file's own number in the field, so
    // a caller can report it; with a bad signature the field keeps its initial 2117.
    EXPECT_EQ(p.version, r.result == pof_load_old_version ? r.version : 2117);
  }
  POF p;
  // Too short to hold a signature counts as a bad signature. Once the four letters match, a
  // missing or partial version is damage instead, as in the five-byte input.
  EXPECT_EQ(p.load(std::vector<std::uint8_t>{'P', 'S'}), pof_load_bad_signature);
  EXPECT_EQ(p.load(std::vector<std::uint8_t>{'P', 'S', 'P', 'O', 1}), pof_load_damaged);
}

TEST(PofRead, NewerVersionAndUnknownChunksAreReported) {
  collecting_warning_sink w;
  POF p;
  body junk;
  junk.i(1);
  file f(2118);
  // The header comes last on purpose: its mass can only arrive if the reader steps over the
  // unknown chunks by their length and carries on. EYEX appears twice to show that an id is
  // reported once per load, and it shares three letters with a known id, so all four must be
  // compared.
  f.chunk("EYEX", junk).chunk("ZZZZ", junk).chunk("EYEX", junk).chunk("HDR2", pof_fixture::header_body(7));
  ASSERT_EQ(p.load(f.bytes(), &w), pof_load_ok);
  EXPECT_EQ(p.header.mass, 7.0f);
  auto items = w.items();
  ASSERT_EQ(items.size(), 3u);  // the version, then each unknown id once
  EXPECT_NE(items[0].find("2118"), std::string::npos);
  EXPECT_NE(items[1].find("EYEX"), std::string::npos);
  EXPECT_NE(items[2].find("ZZZZ"), std::string::npos);
}

TEST(PofRead, ChunkIdsIgnoreCase) {
  body eye;
  eye.i(1).i(3).v(1, 2, 3).v(0, 0, 1);
  POF p;
  // The trailing space of "eYe " belongs to the id; ids are four bytes long with no terminator.
  ASSERT_EQ(p.load(file().chunk("hdr2", pof_fixture::header_body(7)).chunk("eYe ", eye).bytes()), pof_load_ok);
  EXPECT_EQ(p.header.mass, 7.0f);
  ASSERT_EQ(p.get_eye_count(), 1);
  EXPECT_EQ(p.eyes[0].subobject, 3);
}

TEST(PofRead, StringsStopAtAnEmbeddedNul) {
  body t;
  // The first name claims 3 bytes but has a zero in the middle. It is cut to "a", yet the reader
  // must still consume all 3 bytes, or "cd" would be read from the wrong place.
  t.i(2).i(3).b({'a', 0, 'b'}).s("cd");
  POF p;
  ASSERT_EQ(p.load(file().chunk("TXTR", t).bytes()), pof_load_ok);
  EXPECT_EQ(p.textures, (std::vector<std::string>{"a", "cd"}));
  auto chunks = chunk_list(saved(p));
  // The new length follows the shortened name: count 4, two length fields 8, then 1 and 2
  // characters. What followed the zero is not saved.
  EXPECT_EQ(chunks[0].second, 4 + 8 + 1 + 2);
}

TEST(PofRead, CrossSectionCountMinusOne) {
  body h;
  h.f(1).i(0).i(0).v(0, 0, 0).v(0, 0, 0).i(0).i(0).f(42).v(0, 0, 0);
  for (int k = 0; k < 9; ++k) h.f(0);
  // A cross-section count of -1 is accepted as "none" and the light count follows directly. It is
  // the one negative count allowed here; -2 is among the damaged cases below.
  h.i(-1).i(0);
  POF p;
  ASSERT_EQ(p.load(file().chunk("HDR2", h).bytes()), pof_load_ok);
  EXPECT_EQ(p.header.mass, 42.0f);
  EXPECT_TRUE(p.header.cross_sections.empty());
}

TEST(PofRead, SubobjectsTakeChunkOrderAndReservedReadsZero) {
  auto obj = [](std::int32_t number, std::int32_t reserved) {
    body o;
    o.i(number).f(1).i(-1).v(0, 0, 0).v(0, 0, 0).v(1, 2, 3).v(4, 5, 6).s("n").s("");
    o.i(-1).i(0).i(reserved).i(0);
    return o;
  };
  POF p;
  // The numbers 5 and 3 are stored but do not place the subobjects: index 0 is simply the first
  // OBJ2 chunk in the file. Code that looks up by index must not assume that it equals the number
  // field.
  ASSERT_EQ(p.load(file().chunk("OBJ2", obj(5, 7)).chunk("OBJ2", obj(3, 0)).bytes()), pof_load_ok);
  ASSERT_EQ(p.get_subobject_count(), 2);
  EXPECT_EQ(p.subobjects[0].number, 5);
  EXPECT_EQ(p.subobjects[1].number, 3);
  // The file holds 7 in this field; the reader consumes it, to stay in step with the fields after
  // it, and stores 0.
  EXPECT_EQ(p.subobjects[0].reserved, 0);
  EXPECT_EQ(p.get_subobject_bsp_size(0), 0);
  // A deliberately odd starting pointer, never dereferenced, and a size of -1 prove that the call
  // really writes its outputs: success with no bytes gives size 0 and a null pointer.
  const std::uint8_t* data = reinterpret_cast<const std::uint8_t*>(1);
  int size = -1;
  ASSERT_TRUE(p.get_subobject_bsp_data(0, size, data));
  EXPECT_EQ(size, 0);
  EXPECT_EQ(data, nullptr);
}

TEST(PofRead, RepeatedChunkReplacesExceptObj2) {
  body t1, t2;
  t1.i(2).s("a").s("b");
  t2.i(1).s("c");
  POF p;
  // The second TXTR discards the two names of the first rather than adding to them. OBJ2 is the
  // exception because each of its chunks describes one subobject, so repeats accumulate, as the
  // test above shows.
  ASSERT_EQ(p.load(file().chunk("TXTR", t1).chunk("TXTR", t2).bytes()), pof_load_ok);
  EXPECT_EQ(p.textures, std::vector<std::string>{"c"});
}

TEST(PofRead, ThrusterPropertiesDependOnVersion) {
  // The 2116 layout: bank count, glow count, then position, normal and radius, with no property
  // string between the glow count and the glows.
  body fuel;
  fuel.i(1).i(1).v(1, 2, 3).v(0, 0, 1).f(0.5f);
  POF old;
  ASSERT_EQ(old.load(file(2116).chunk("FUEL", fuel).bytes()), pof_load_ok);
  ASSERT_EQ(old.get_thruster_count(), 1);
  EXPECT_EQ(old.thrusters[0].properties, "");
  ASSERT_EQ(old.thrusters[0].glows.size(), 1u);
  EXPECT_EQ(old.thrusters[0].glows[0].radius, 0.5f);
  EXPECT_EQ(old.version, 2117);
  auto chunks = chunk_list(saved(old));
  EXPECT_EQ(chunks[1].first, "FUEL");
  // Saving upgrades the layout: bank count 4, glow count 4, an empty property string's length
  // field 4, and one glow of 28. The result is 4 bytes longer than the 36 that were read.
  EXPECT_EQ(chunks[1].second, 40);

  // The same bytes as 2117 read a properties count where the glow starts:
  // 1.0f as a count is far larger than the chunk, so the file is damaged.
  POF now;
  EXPECT_EQ(now.load(file(2117).chunk("FUEL", fuel).bytes()), pof_load_damaged);
  body fuel17;
  fuel17.i(1).i(1).s("$x").v(1, 2, 3).v(0, 0, 1).f(0.5f);
  // Reuses the object whose load has just failed, so a refused file must not stop a later load
  // from working.
  ASSERT_EQ(now.load(file(2117).chunk("FUEL", fuel17).bytes()), pof_load_ok);
  EXPECT_EQ(now.thrusters[0].properties, "$x");
}

TEST(PofRead, FieldOrderOfInsigniaAndGlow) {
  body insg;
  // The vertices come before the offset, which is easy to swap because both are vectors: (1, 2, 3)
  // is the vertex and (0, 0, 9) the offset. The face count likewise precedes the vertex count.
  insg.i(1).i(2).i(1).i(1).v(1, 2, 3).v(0, 0, 9);  // lod 2, 1 face, 1 vertex
  // Each corner is stored as index, u, v. The accessor regroups them by coordinate, so u.y is the
  // second corner's u, 0.3, and vv.z is the third corner's v, 0.6.
  insg.i(0).f(0.1f).f(0.2f).i(0).f(0.3f).f(0.4f).i(0).f(0.5f).f(0.6f);
  body glow;
  // The six settings have different values so that reading any two in the wrong order would be
  // noticed.
  glow.i(1).i(10).i(20).i(30).i(4).i(5).i(6).i(1).s("p").v(1, 1, 1).v(0, 0, 1).f(2);
  POF p;
  ASSERT_EQ(p.load(file().chunk("INSG", insg).chunk("GLOW", glow).bytes()), pof_load_ok);
  ASSERT_EQ(p.get_insignia_count(), 1);
  EXPECT_EQ(p.insignia[0].detail_level, 2);
  EXPECT_EQ(p.insignia[0].offset.z, 9.0f);
  int v[3];
  vector3d u, vv;
  ASSERT_TRUE(p.get_insignia_face(0, 0, v, u, vv));
  EXPECT_EQ(u.y, 0.3f);
  EXPECT_EQ(vv.z, 0.6f);
  ASSERT_EQ(p.get_glow_bank_count(), 1);
  EXPECT_EQ(p.glows[0].parent_subobject, 4);
  EXPECT_EQ(p.glows[0].type, 6);
  EXPECT_EQ(p.glows[0].properties, "p");
  EXPECT_EQ(p.glows[0].points[0].radius, 2.0f);
}

// Lengths and counts that do not fit their bytes: the load fails and the
// object keeps what it had.
struct damaged_case {
  const char* name;
  std::vector<std::uint8_t> bytes;
  const char* reason;  // what the reader says went wrong, and where
};

// Carries no state of its own; it exists to give the table of damaged files its own suite and
// parameter type.
class PofDamaged : public ::testing::TestWithParam<damaged_case> {};

// Starts from a full object rather than an empty one, so that a load which fills fields before
// finding the damage would be caught by the final comparison of saved bytes. The message is
// compared whole, offset included, so rewording an error in the reader breaks these cases.
TEST_P(PofDamaged, RefusedWithoutTouchingTheObject) {
  POF p = pof_fixture::make_full_pof();
  std::vector<std::uint8_t> before = saved(p);
  std::string err;
  EXPECT_EQ(p.load(GetParam().bytes, nullptr, &err), pof_load_damaged);
  EXPECT_EQ(err, GetParam().reason);
  EXPECT_EQ(saved(p), before);
}

// Puts one chunk behind a valid file head. The chunk body then starts at offset 16, which is the
// base of the offsets in the messages below.
std::vector<std::uint8_t> with_chunk(const char* id, const body& b) { return file().chunk(id, b).bytes(); }

std::vector<damaged_case> damaged_cases() {
  std::vector<damaged_case> out;
  {
    file f;
    // Writes the chunk head by hand, because a negative length is not something the size of a body
    // could produce. The length field starts at 8 + 4 = 12.
    f.w.raw("TXTR", 4);
    f.w.i32(-4);
    out.push_back({"negative_length", f.bytes(), "negative chunk length at offset 12"});
  }
  // The count occupies bytes 16 to 19 and the message gives the position just after it, 20. The
  // count must be refused against the bytes left before any storage is sized from it.
  out.push_back({"count_too_large", with_chunk("TXTR", body().i(0x7fffffff)), "texture count larger than the data left at offset 20"});
  out.push_back({"negative_count", with_chunk("EYE ", body().i(-2)), "negative eye count at offset 20"});
  out.push_back({"string_past_chunk", with_chunk("TXTR", body().i(1).i(50).b({'a', 'b'})), "texture name larger than the data left at offset 24"});
  // The size field is the last of 84 fixed bytes, two empty strings included, so reading stops at
  // 16 + 84 = 100, where the data should begin.
  out.push_back({"bsp_size_past_chunk", with_chunk("OBJ2", body().i(0).f(0).i(-1).v(0, 0, 0).v(0, 0, 0).v(0, 0, 0).v(0, 0, 0).s("").s("").i(0).i(0).i(0).i(1000)), "BSP data size larger than the data left at offset 100"});
  out.push_back({"sldc_size_past_chunk", with_chunk("SLDC", body().i(64).i(0)), "shield tree size larger than the data left at offset 20"});
  out.push_back({"cross_section_minus_two", with_chunk("HDR2", [] {
                   body h;
                   h.f(1).i(0).i(0).v(0, 0, 0).v(0, 0, 0).i(0).i(0).f(0).v(0, 0, 0);
                   for (int k = 0; k < 9; ++k) h.f(0);
                   // Everything up to and including the cross-section count is 100 bytes, hence 16
                   // + 100 = 116.
                   h.i(-2).i(0);
                   return h;
                 }()), "negative cross-section count at offset 116"});
  // Here the chunk's frame is complete and its body of 8 bytes is all present; it simply ends
  // before the third field, at 16 + 8 = 24. That makes it damage, even though it is also the end
  // of the file.
  out.push_back({"header_cut_short", with_chunk("HDR2", body().f(1).i(0)), "unexpected end of file reading subobject count at offset 24"});
  out.push_back({"acen_cut_short", with_chunk("ACEN", body().f(1)), "unexpected end of file reading auto-centre at offset 20"});
  // A chunk too short for its fields in the middle of the file is damage,
  // not a file cut short.
  out.push_back({"acen_cut_short_before_header",
                 file().chunk("ACEN", body().f(1)).chunk("HDR2", pof_fixture::header_body(3)).bytes(),
                 "unexpected end of file reading auto-centre at offset 20"});
  return out;
}

// Case names become part of the test names, so they must be unique and made of letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, PofDamaged, ::testing::ValuesIn(damaged_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A file that ends inside a chunk's frame is treated as an interrupted copy: the load succeeds
// with the chunks before the cut and gives one warning. Both ways of being cut are covered, inside
// the 8-byte chunk head and inside the body.
TEST(PofRead, FileCutShortOpensWhatPrecedesTheCut) {
  std::vector<std::uint8_t> head_cut = file().chunk("HDR2", pof_fixture::header_body(3)).bytes();
  head_cut.insert(head_cut.end(), {'T', 'X', 'T'});
  std::vector<std::uint8_t> body_cut = file().chunk("HDR2", pof_fixture::header_body(3)).bytes();
  // The length field says 100 but only 4 bytes follow it. Those 4 would make a plausible texture
  // count of 2, so the empty texture list checked below shows that a partial chunk is not parsed
  // at all.
  const std::vector<std::uint8_t> txtr = {'T', 'X', 'T', 'R', 100, 0, 0, 0, 2, 0, 0, 0};
  body_cut.insert(body_cut.end(), txtr.begin(), txtr.end());
  // Offset of the cut chunk's own head: file head, header chunk head, header body.
  const std::string at = std::to_string(8 + 8 + pof_fixture::header_body(3).size());
  struct cut_case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::string warning;
  } cases[] = {
      {"head", head_cut, "The POF file is cut short: the chunk head at offset " + at +
                             " is incomplete; whatever followed it is lost."},
      {"body", body_cut, "The POF file is cut short: chunk \"TXTR\" at offset " + at +
                             " needs 100 bytes, but only 4 remain; it and whatever followed it are lost."},
  };
  for (const cut_case& c : cases) {
    collecting_warning_sink w;
    POF p;
    EXPECT_EQ(p.load(c.bytes, &w), pof_load_ok) << c.name;
    EXPECT_EQ(p.header.mass, 3.0f) << c.name;
    EXPECT_TRUE(p.textures.empty()) << c.name;
    EXPECT_EQ(w.items(), std::vector<std::string>{c.warning}) << c.name;
  }
}

// ---- the accessors --------------------------------------------------------

TEST(PofAccess, BadIndicesFailWithoutTouchingOutputs) {
  POF p = pof_fixture::make_full_pof();
  int n = p.get_subobject_count();
  // The index just below the range and the one just past its end. The preset 123 shows that a
  // failed getter leaves its output alone.
  for (int bad : {-1, n}) {
    float r = 123;
    EXPECT_FALSE(p.get_subobject_radius(bad, r));
    EXPECT_EQ(r, 123.0f);
    EXPECT_EQ(p.get_subobject_bsp_size(bad), -1);
  }
  // This getter returns the string itself and has no failure flag, so a bad index shows up as this
  // exact text. The count getters below answer -1, which keeps a bad index distinct from an item
  // that has zero entries.
  EXPECT_EQ(p.get_texture(-1), "Error: Invalid Index");
  EXPECT_EQ(p.get_texture(2), "Error: Invalid Index");
  EXPECT_EQ(p.get_texture(1), "glass-2");
  EXPECT_EQ(p.get_slot_point_count(0, 1), -1);
  EXPECT_EQ(p.get_bank_point_count(1, -1), -1);
  EXPECT_EQ(p.get_dock_path_count(1), -1);
  EXPECT_EQ(p.get_thruster_glow_count(1), -1);
  EXPECT_EQ(p.get_insignia_face_count(1), -1);
  EXPECT_EQ(p.get_path_vertex_count(1), -1);
  EXPECT_EQ(p.get_glow_point_count(1), -1);
  vector3d a{7, 7, 7}, b{7, 7, 7};
  // The outer index is valid here and the inner one is one past the end: two slot points, one dock
  // point, three insignia vertices and three shield vertices exist.
  EXPECT_FALSE(p.get_slot_point(0, 0, 2, a, b));
  EXPECT_FALSE(p.get_dock_point(0, 1, a, b));
  EXPECT_FALSE(p.get_insignia_vertex(0, 3, a));
  EXPECT_FALSE(p.get_shield_vertex(3, a));
  EXPECT_EQ(a.x, 7.0f);
  // Adding to a parent that does not exist is refused; it does not create the parent.
  EXPECT_FALSE(p.add_slot_point(0, 1, a, b));
  EXPECT_FALSE(p.add_bank_point(1, 1, a));
  EXPECT_FALSE(p.add_dock_path(1, 0));
  EXPECT_FALSE(p.add_thruster_glow(1, 0, a, b));
  EXPECT_FALSE(p.add_insignia_vertex(1, a));
  EXPECT_FALSE(p.add_path_vertex(1, a, 0));
  EXPECT_FALSE(p.add_glow_point(1, 0, a, b));
}

TEST(PofAccess, SelectorOnePicksMissilesAnyOtherGuns) {
  POF p;
  p.add_slot(0);
  p.add_slot(2);
  p.add_slot(1);
  // Selector 2 was stored with the guns, so selectors 0 and 2 both see the same two slots, while 1
  // sees its single missile slot.
  EXPECT_EQ(p.get_slot_count(0), 2);
  EXPECT_EQ(p.get_slot_count(2), 2);
  EXPECT_EQ(p.get_slot_count(1), 1);
  p.add_bank(1, 3, 4, {0, 1, 0});
  int parent = 0, physical = 0;
  vector3d n;
  ASSERT_TRUE(p.get_bank(1, 0, parent, physical, n));
  EXPECT_EQ(parent, 3);
  EXPECT_EQ(physical, 4);
  EXPECT_EQ(p.get_bank_count(0), 0);
}

TEST(PofAccess, PinfStrings) {
  struct row {
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> strings;
  };
  // An empty string ends the list, so a zero in first place hides "xyz" altogether. A last string
  // without its zero is still returned, as "bc" shows, and an empty block gives no strings.
  for (const row& r : {row{{'a', 'b', 'c', 0, 'd', 'e', 0, 0}, {"abc", "de"}},
                       row{{0, 'x', 'y', 'z', 0}, {}},
                       row{{'a', 0, 'b', 0}, {"a", "b"}},
                       row{{'a', 0, 'b', 'c'}, {"a", "bc"}},
                       row{{}, {}}}) {
    POF p;
    p.pinf = r.bytes;
    EXPECT_EQ(p.get_pinf_strings(), r.strings);
  }
  POF p;
  p.set_pinf("", 0);
  // One zero is added after the given bytes, so even an empty text leaves a block of one byte, and
  // "ab" becomes three bytes.
  EXPECT_EQ(p.pinf, std::vector<std::uint8_t>{0});
  EXPECT_TRUE(p.get_pinf_strings().empty());
  p.set_pinf("ab", 2);
  EXPECT_EQ(p.pinf, (std::vector<std::uint8_t>{'a', 'b', 0}));
}

TEST(PofAccess, SldcWithoutBytesHasNoSize) {
  POF p;
  // The size passed in is ignored when there are no bytes. Keeping 40 would announce data that
  // does not exist; with 0 no SLDC chunk is written and the header is the only chunk left.
  p.set_sldc(nullptr, 40);
  EXPECT_EQ(p.sldc_size, 0);
  EXPECT_EQ(chunk_list(saved(p)).size(), 1u);
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(10, 5);
  p.set_sldc(bytes, 10);
  bytes->clear();  // the object keeps its own copy
  EXPECT_EQ(p.sldc_size, 10);
  EXPECT_EQ(p.sldc_data->size(), 10u);
}

TEST(PofAccess, SubobjectBytesAreSharedAndCacheIsACopy) {
  POF p;
  POF_Subobject s;
  s.bsp_data_size = 4;
  s.bsp_data = std::make_shared<std::vector<std::uint8_t>>(4, 9);
  p.add_subobject(s);
  // Dropping the caller's pointer must not free the data: the object holds its own reference to
  // the same kind of shared block.
  s.bsp_data.reset();  // the caller lets go; the object still holds them
  int size = 0;
  pof_bytes copy;
  ASSERT_TRUE(p.get_subobject_bsp_cache(0, size, copy));
  EXPECT_EQ(size, 4);
  EXPECT_EQ(*copy, std::vector<std::uint8_t>(4, 9));
  // Compares addresses, not contents: a caller may change the returned copy without altering the
  // model.
  EXPECT_NE(copy.get(), p.subobjects[0].bsp_data.get());
  p.add_empty_subobject();
  ASSERT_TRUE(p.get_subobject_bsp_cache(1, size, copy));
  EXPECT_EQ(size, 0);
  // Without data the copy is an empty vector, not a null pointer, so callers can dereference it.
  // The raw-pointer accessor tested earlier gives null in the same situation.
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->empty());
}

TEST(PofAccess, BspSizeBeyondTheBytesIsNeverWritten) {
  POF p;
  POF_Subobject s;
  s.bsp_data_size = 100;  // claims more than it holds
  s.bsp_data = std::make_shared<std::vector<std::uint8_t>>(8, 0);
  p.add_subobject(s);
  auto chunks = chunk_list(saved(p));
  ASSERT_EQ(chunks.size(), 2u);
  // The length comes from the 8 bytes actually held, not from the claimed 100. 84 is the fixed
  // part of an OBJ2 body with an empty name and empty properties.
  EXPECT_EQ(chunks[1].second, 84 + 8);
}

TEST(PofAccess, FindInsigniaVertex) {
  POF p;
  p.add_insignia(0, {0, 0, 0});
  p.add_insignia_vertex(0, {0, 0, 0});
  p.add_insignia_vertex(0, {1, 0, 0});
  p.add_insignia_vertex(0, {2, 0, 0});
  // Matching is by closeness rather than equality: 2.00005 still finds the vertex at 2, index 2,
  // while 3 finds nothing. A bad insignia index also answers -1, so the result alone does not tell
  // the two apart.
  EXPECT_EQ(p.find_insignia_vertex(0, {2.00005f, 0, 0}), 2);
  EXPECT_EQ(p.find_insignia_vertex(0, {3, 0, 0}), -1);
  EXPECT_EQ(p.find_insignia_vertex(1, {0, 0, 0}), -1);
  p.add_path("p", "");
  p.add_path_vertex(0, {0, 0, 0}, 1);
  auto chunks = chunk_list(saved(p));
  EXPECT_EQ(chunks.back().first, "PATH");
  // A path vertex with no subobjects still writes its zero count: position 12, radius 4, count 4.
  EXPECT_EQ(chunks.back().second, 4 + 12 + 1 + 20);
}

// ---- hostile input --------------------------------------------------------

TEST(PofHostile, EveryTruncationKeepsTheChunksBeforeTheCut) {
  std::vector<std::uint8_t> full = saved(pof_fixture::make_full_pof());
  // Where each chunk starts, and its id.
  std::vector<std::pair<std::size_t, std::string>> starts;
  std::size_t at = 8;
  // Rebuilds the offsets from the lengths. The first chunk, TXTR, starts at 8 and has a 23-byte
  // body, so the second starts at 8 + 8 + 23 = 39.
  for (const auto& c : chunk_list(full)) {
    starts.push_back({at, c.first});
    at += 8 + static_cast<std::size_t>(c.second);
  }
  ASSERT_EQ(at, full.size());
  ASSERT_GT(starts.size(), 10u);
  // Stops one short of the full size, so each round really removes something.
  for (std::size_t n = 0; n < full.size(); ++n) {
    std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
    POF p;
    collecting_warning_sink w;
    std::string err;
    int r = p.load(cut.data(), cut.size(), &w, &err);
    if (n < 4) {
      EXPECT_EQ(r, pof_load_bad_signature) << n;
      continue;
    }
    if (n < 8) {  // no version: nothing to go on
      EXPECT_EQ(r, pof_load_damaged) << n;
      EXPECT_EQ(err, "unexpected end of file reading version at offset 4") << n;
      continue;
    }
    // ASSERT, because the comparisons below make no sense for a file that did not load.
    ASSERT_EQ(r, pof_load_ok) << n << ": " << err;
    // The last chunk that begins at or before the cut is the cut one (or the
    // first chunk after a clean cut at a boundary).
    std::size_t k = 0;
    while (k + 1 < starts.size() && starts[k + 1].first <= n) ++k;
    const std::size_t boundary = n < starts[0].first ? 8 : starts[k].first;
    // The same bytes without the partial chunk. With n = 20 the cut lies inside the first chunk,
    // so the boundary is 8 and just the file head remains; with n = 39 it is 39 and the texture
    // chunk is kept.
    std::vector<std::uint8_t> whole(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(boundary));
    POF expected;
    ASSERT_EQ(expected.load(whole), pof_load_ok);
    EXPECT_EQ(saved(p), saved(expected)) << n;
    std::vector<std::string> items = w.items();
    // A cut exactly between two chunks looks like a shorter but complete file, so there is nothing
    // to warn about.
    if (n == boundary) {
      EXPECT_TRUE(items.empty()) << n;
      continue;
    }
    ASSERT_EQ(items.size(), 1u) << n;
    const std::string where = std::to_string(starts[k].first);
    // Fewer than 8 bytes of the chunk means that its id or length is incomplete and cannot be
    // quoted. From 8 on, the message names the chunk; only its beginning is compared, since the
    // count of remaining bytes changes with each cut.
    if (n - boundary < 8)
      EXPECT_EQ(items[0], "The POF file is cut short: the chunk head at offset " + where +
                              " is incomplete; whatever followed it is lost.") << n;
    else
      EXPECT_EQ(items[0].rfind("The POF file is cut short: chunk \"" + starts[k].second + "\" at offset " + where +
                                   " needs ", 0), 0u) << n << ": " << items[0];
  }
}

// Has no expectations: it passes if no load or save crashes, hangs or lets an exception out. The
// result of load is ignored because an edited file may well still be valid, and save runs either
// way, so an object must remain writable after a refused load.
TEST(PofHostile, SeededMutationsStayBounded) {
  std::vector<std::uint8_t> full = saved(pof_fixture::make_full_pof());
  // A fixed seed makes each run repeat the same edits, so a failure can be reproduced.
  std::mt19937 rng(20240601);
  const std::int32_t specials[] = {-1, 0, 0x7fffffff, static_cast<std::int32_t>(0x80000000), 1, 255};
  for (int run = 0; run < 2000; ++run) {
    std::vector<std::uint8_t> m = full;
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      std::size_t at = rng() % m.size();
      switch (rng() % 3) {
        case 0:
          m[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
          break;
        case 1: {  // an i32 field overwritten with an edge value
          std::int32_t v = specials[rng() % 6];
          // Low byte first, as the format stores integers. The position is any byte, so the value
          // may straddle two fields, and the bound on at + k keeps it inside the buffer near the
          // end.
          for (int k = 0; k < 4 && at + k < m.size(); ++k) m[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
          break;
        }
        default:
          // Truncates, possibly to nothing when at is 0.
          m.resize(at);
          break;
      }
      // The next edit takes a remainder by m.size(), which would divide by zero on an empty
      // buffer.
      if (m.empty()) break;
    }
    POF p;
    p.load(m);
    std::vector<std::uint8_t> again;
    p.save(again);
  }
}

TEST(PofTranslate, NegatesXBothWaysAndKeepsZeroPositive) {
  vector3d a = pof_translate({1.5f, 2, 3});
  EXPECT_EQ(a.x, -1.5f);
  EXPECT_EQ(a.y, 2.0f);
  EXPECT_EQ(a.z, 3.0f);
  // Applying the function twice gives back the original x, so one function serves both directions
  // of conversion.
  EXPECT_EQ(pof_translate(a).x, 1.5f);
  // Plain negation turns 0.0 into -0.0. The two compare equal, so EXPECT_EQ would not see the
  // difference and the sign bit is tested instead; a stray -0.0 would change the saved bytes.
  for (float zero : {0.0f, -0.0f}) EXPECT_FALSE(std::signbit(pof_translate({zero, 0, 0}).x));
}

// ---- one chunk at a time: read its fields, then write the same bytes -------

struct chunk_case {
  const char* name;
  const char* id;
  body data;
  // A plain function pointer, so the checks must be lambdas without captures. They return void,
  // which the ASSERT macros inside them require.
  void (*check)(const POF&);
};

// Carries no state; it binds the table of single-chunk cases to the test below.
class PofChunk : public ::testing::TestWithParam<chunk_case> {};

TEST_P(PofChunk, ReadsItsFieldsAndWritesTheSameBytes) {
  const chunk_case& c = GetParam();
  POF p;
  std::string err;
  ASSERT_EQ(p.load(file().chunk(c.id, c.data).bytes(), nullptr, &err), pof_load_ok) << err;
  // A failed ASSERT inside the check leaves only the check, so the byte comparison below still
  // runs.
  c.check(p);
  // The saved file holds the chunk byte for byte (after the header, which
  // is always written).
  std::vector<std::uint8_t> out = saved(p);
  std::vector<std::uint8_t> expected = file().chunk(c.id, c.data).bytes();
  // Drops the file head and keeps the chunk's id, length and body. A search is needed because the
  // chunk's place varies: textures are written before the header, the others after it.
  expected.erase(expected.begin(), expected.begin() + 8);
  auto at = std::search(out.begin(), out.end(), expected.begin(), expected.end());
  EXPECT_NE(at, out.end()) << "the chunk was not written back unchanged";
}

// For a case to pass, its bytes must be in the form the writer produces: current layout, no zero
// inside strings, no value that the reader normalises. Such inputs belong in the separate reader
// tests above.
std::vector<chunk_case> chunk_cases() {
  std::vector<chunk_case> out;
  out.push_back({"txtr", "TXTR", body().i(2).s("a").s("bc"), [](const POF& p) {
                   EXPECT_EQ(p.textures, (std::vector<std::string>{"a", "bc"}));
                 }});
  // The subobject count of 2 must come back although the file has no OBJ2 chunk, so the header
  // field is kept as read and not recomputed from the list.
  out.push_back({"hdr2", "HDR2", [] {
                   body h;
                   h.f(7).i(9).i(2).v(1, 2, 3).v(4, 5, 6).i(2).i(0).i(1).i(1).i(1).f(3).v(7, 8, 9);
                   // Values 1 to 9 in file order reveal a transposed matrix: row 1, column 0 is
                   // the fourth value, 4, where a transposed read would give 2.
                   for (int k = 0; k < 9; ++k) h.f(static_cast<float>(k + 1));
                   h.i(1).f(0.5f).f(1.5f).i(1).v(1, 1, 1).i(4);
                   return h;
                 }(),
                 [](const POF& p) {
                   EXPECT_EQ(p.header.max_radius, 7.0f);
                   EXPECT_EQ(p.header.flags, 9);
                   EXPECT_EQ(p.header.subobject_count, 2);
                   EXPECT_EQ(p.header.bbox_max.z, 6.0f);
                   EXPECT_EQ(p.header.detail_levels, (std::vector<std::int32_t>{0, 1}));
                   EXPECT_EQ(p.header.debris, std::vector<std::int32_t>{1});
                   EXPECT_EQ(p.header.mass, 3.0f);
                   EXPECT_EQ(p.header.mass_center.y, 8.0f);
                   EXPECT_EQ(p.header.moment_of_inertia[1][0], 4.0f);
                   ASSERT_EQ(p.header.cross_sections.size(), 1u);
                   EXPECT_EQ(p.header.cross_sections[0].radius, 1.5f);
                   ASSERT_EQ(p.header.lights.size(), 1u);
                   EXPECT_EQ(p.header.lights[0].type, 4);
                 }});
  // The third integer after the strings is the reserved field and has to be 0 here, since the
  // reader replaces anything else and the bytes would then differ. Number 4 and parent 1 are
  // accepted for a lone subobject, so they are not checked against the list.
  out.push_back({"obj2", "OBJ2",
                 body().i(4).f(2).i(1).v(1, 0, 0).v(0, 1, 0).v(-1, -1, -1).v(1, 1, 1).s("gun").s("$p")
                     .i(1).i(2).i(0).i(3).b({7, 8, 9}),
                 [](const POF& p) {
                   ASSERT_EQ(p.get_subobject_count(), 1);
                   const POF_Subobject& s = p.subobjects[0];
                   EXPECT_EQ(s.number, 4);
                   EXPECT_EQ(s.radius, 2.0f);
                   EXPECT_EQ(s.parent, 1);
                   EXPECT_EQ(s.offset.x, 1.0f);
                   EXPECT_EQ(s.geometric_center.y, 1.0f);
                   EXPECT_EQ(s.bbox_min.z, -1.0f);
                   EXPECT_EQ(s.name, "gun");
                   EXPECT_EQ(s.properties, "$p");
                   EXPECT_EQ(s.movement_type, 1);
                   EXPECT_EQ(s.movement_axis, 2);
                   EXPECT_EQ(p.get_subobject_bsp_size(0), 3);
                   EXPECT_EQ(*s.bsp_data, (std::vector<std::uint8_t>{7, 8, 9}));
                 }});
  out.push_back({"spcl", "SPCL", body().i(1).s("$e").s("$special=subsystem").v(1, 2, 3).f(4), [](const POF& p) {
                   std::string n, q;
                   vector3d pt;
                   float r = 0;
                   ASSERT_TRUE(p.get_special(0, n, q, pt, r));
                   EXPECT_EQ(n, "$e");
                   EXPECT_EQ(q, "$special=subsystem");
                   EXPECT_EQ(pt.z, 3.0f);
                   EXPECT_EQ(r, 4.0f);
                 }});
  // The second slot has no points and must still be kept, or the slot count and the later indices
  // would shift.
  out.push_back({"gpnt", "GPNT", body().i(2).i(1).v(1, 2, 3).v(0, 0, 1).i(0), [](const POF& p) {
                   EXPECT_EQ(p.get_slot_count(0), 2);
                   EXPECT_EQ(p.get_slot_point_count(0, 1), 0);
                   vector3d a, n;
                   ASSERT_TRUE(p.get_slot_point(0, 0, 0, a, n));
                   EXPECT_EQ(a.y, 2.0f);
                   EXPECT_EQ(n.z, 1.0f);
                 }});
  // Same layout as GPNT; the chunk id alone decides which list is filled, so the gun list has to
  // stay empty.
  out.push_back({"mpnt", "MPNT", body().i(1).i(1).v(5, 0, 0).v(1, 0, 0), [](const POF& p) {
                   EXPECT_EQ(p.get_slot_count(1), 1);
                   EXPECT_EQ(p.get_slot_count(0), 0);
                 }});
  out.push_back({"tgun", "TGUN", body().i(1).i(2).i(3).v(0, 1, 0).i(2).v(1, 0, 0).v(2, 0, 0), [](const POF& p) {
                   int parent = 0, physical = 0;
                   vector3d n, pt;
                   ASSERT_TRUE(p.get_bank(0, 0, parent, physical, n));
                   EXPECT_EQ(parent, 2);
                   EXPECT_EQ(physical, 3);
                   EXPECT_EQ(n.y, 1.0f);
                   ASSERT_TRUE(p.get_bank_point(0, 0, 1, pt));
                   EXPECT_EQ(pt.x, 2.0f);
                 }});
  out.push_back({"tmis", "TMIS", body().i(1).i(0).i(0).v(0, 0, 1).i(0), [](const POF& p) {
                   EXPECT_EQ(p.get_bank_count(1), 1);
                   EXPECT_EQ(p.get_bank_point_count(1, 0), 0);
                 }});
  // Two path numbers follow their own count, and the point count comes after them, not beside the
  // path count.
  out.push_back({"dock", "DOCK", body().i(1).s("$d").i(2).i(4).i(5).i(1).v(1, 0, 0).v(0, 0, -1), [](const POF& p) {
                   std::string q;
                   int path = 0;
                   vector3d a, n;
                   ASSERT_TRUE(p.get_dock_properties(0, q));
                   EXPECT_EQ(q, "$d");
                   ASSERT_TRUE(p.get_dock_path(0, 1, path));
                   EXPECT_EQ(path, 5);
                   ASSERT_TRUE(p.get_dock_point(0, 0, a, n));
                   EXPECT_EQ(n.z, -1.0f);
                 }});
  out.push_back({"fuel", "FUEL", body().i(1).i(1).s("$t").v(1, 2, 3).v(0, 0, -1).f(0.5f), [](const POF& p) {
                   std::string q;
                   float r = 0;
                   vector3d a, n;
                   ASSERT_TRUE(p.get_thruster_properties(0, q));
                   EXPECT_EQ(q, "$t");
                   ASSERT_TRUE(p.get_thruster_glow(0, 0, r, a, n));
                   EXPECT_EQ(r, 0.5f);
                   EXPECT_EQ(a.x, 1.0f);
                 }});
  // The neighbours -1, 2 and 3 are kept although the shield has a single face: indices are stored
  // as found, without a range check, so code that follows them has to check them itself.
  out.push_back({"shld", "SHLD", body().i(2).v(0, 0, 0).v(1, 0, 0).i(1).v(0, 0, 1).i(1).i(0).i(1).i(-1).i(2).i(3), [](const POF& p) {
                   vector3d n;
                   int v[3], nb[3];
                   ASSERT_TRUE(p.get_shield_face(0, n, v, nb));
                   EXPECT_EQ(v[0], 1);
                   EXPECT_EQ(v[2], 1);
                   EXPECT_EQ(nb[0], -1);
                   EXPECT_EQ(nb[2], 3);
                   EXPECT_EQ(p.get_shield_vertex_count(), 2);
                 }});
  out.push_back({"shld_vertices_only", "SHLD", body().i(1).v(1, 1, 1).i(0), [](const POF& p) {
                   EXPECT_EQ(p.get_shield_vertex_count(), 1);
                   EXPECT_EQ(p.get_shield_face_count(), 0);
                 }});
  out.push_back({"eye", "EYE ", body().i(1).i(2).v(1, 2, 3).v(0, 0, 1), [](const POF& p) {
                   int s = 0;
                   vector3d o, n;
                   ASSERT_TRUE(p.get_eye(0, s, o, n));
                   EXPECT_EQ(s, 2);
                   EXPECT_EQ(o.z, 3.0f);
                 }});
  // The components are well above the write threshold; values near zero would load but not be
  // written back.
  out.push_back({"acen", "ACEN", body().v(1, -2, 3), [](const POF& p) { EXPECT_EQ(p.get_autocentre().y, -2.0f); }});
  // With two vertices, the offset is the third vector. A reader that took it first would report
  // (1, 0, 0) and fail on off.z.
  out.push_back({"insg", "INSG", body().i(1).i(3).i(1).i(2).v(1, 0, 0).v(0, 1, 0).v(0, 0, 1).i(1).f(1).f(2).i(0).f(3).f(4).i(1).f(5).f(6), [](const POF& p) {
                   int lod = 0, v[3];
                   vector3d off, u, vv, pt;
                   ASSERT_TRUE(p.get_insignia(0, lod, off));
                   EXPECT_EQ(lod, 3);
                   EXPECT_EQ(off.z, 1.0f);
                   EXPECT_EQ(p.get_insignia_vertex_count(0), 2);
                   ASSERT_TRUE(p.get_insignia_vertex(0, 1, pt));
                   EXPECT_EQ(pt.y, 1.0f);
                   ASSERT_TRUE(p.get_insignia_face(0, 0, v, u, vv));
                   EXPECT_EQ(v[0], 1);
                   EXPECT_EQ(u.z, 5.0f);
                   EXPECT_EQ(vv.x, 2.0f);
                 }});
  // The two vertices have subobject lists of different length, 2 and 0, so the second is found
  // only if the first list is consumed in full.
  out.push_back({"path", "PATH", body().i(1).s("$p").s("$e").i(2).v(1, 0, 0).f(2).i(2).i(0).i(1).v(2, 0, 0).f(3).i(0), [](const POF& p) {
                   std::string n, q;
                   vector3d pos;
                   float r = 0;
                   ASSERT_TRUE(p.get_path(0, n, q));
                   EXPECT_EQ(q, "$e");
                   ASSERT_TRUE(p.get_path_vertex(0, 1, pos, r));
                   EXPECT_EQ(r, 3.0f);
                   EXPECT_EQ(p.paths[0].verts[0].subobjects, (std::vector<std::int32_t>{0, 1}));
                 }});
  out.push_back({"glow", "GLOW", body().i(1).i(1).i(2).i(3).i(4).i(5).i(6).i(1).s("$g").v(1, 0, 0).v(0, 1, 0).f(0.25f), [](const POF& p) {
                   int d = 0, on = 0, off = 0, par = 0, lod = 0, type = 0;
                   std::string q;
                   float r = 0;
                   vector3d pos, n;
                   ASSERT_TRUE(p.get_glow_bank(0, d, on, off, par, lod, type, q));
                   EXPECT_EQ(d, 1);
                   EXPECT_EQ(off, 3);
                   EXPECT_EQ(type, 6);
                   EXPECT_EQ(q, "$g");
                   ASSERT_TRUE(p.get_glow_point(0, 0, r, pos, n));
                   EXPECT_EQ(r, 0.25f);
                   EXPECT_EQ(n.y, 1.0f);
                 }});
  // The chunk has its own size field in front of the bytes, so its body is 4 + 3 long.
  out.push_back({"sldc", "SLDC", body().i(3).b({1, 2, 3}), [](const POF& p) {
                   EXPECT_EQ(p.sldc_size, 3);
                   EXPECT_EQ(*p.sldc_data, (std::vector<std::uint8_t>{1, 2, 3}));
                 }});
  // The chunk length is the only size this block has; the bytes are kept raw, closing zeros
  // included, and split into strings only on request.
  out.push_back({"pinf", "PINF", body().b({'a', 0, 'b', 0, 0}), [](const POF& p) {
                   EXPECT_EQ(p.get_pinf_strings(), (std::vector<std::string>{"a", "b"}));
                 }});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Cases, PofChunk, ::testing::ValuesIn(chunk_cases()),
                         [](const auto& info) { return std::string(info.param.name); });
