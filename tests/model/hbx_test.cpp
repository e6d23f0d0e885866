/*
 * Pins down the HBX format and its loader: exact bytes, round trips, older versions, damaged
 * input, failed saves and the repair of bad references. Most tests save a model to a temporary
 * folder, change the bytes by hand where a damaged or older file is wanted, load them into another
 * model and check the result code, the warnings and the model. Offsets are computed from the
 * layout of an empty file, so a change to the format means reworking them together. The last group
 * loads prepared files from the test data folder, or builds a model directly, to check what the
 * reference check repairs and reports.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <sys/stat.h>

#include "model/hbx_result.h"
#include "model/hfg_file.h"
#include "support/model_fixtures.h"
#include "support/recording_progress.h"
#include "support/temp_dir.h"
#include "tools/model_dump.h"

namespace {

// Overwrites four bytes in the host's byte order, which matches the file only on a little-endian
// machine. memcpy allows an unaligned position; the caller must make sure that pos + 4 lies within
// the buffer.
void put_i32(std::vector<std::uint8_t>& b, size_t pos, std::int32_t v) { std::memcpy(&b[pos], &v, 4); }

// Everything the HBX file stores compares equal; what it does not store is
// cleared on the expected side first.
void expect_same_stored_fields(hfg_file expected, const hfg_file& got) {
  // The expected model is taken by value, so clearing these fields leaves the caller's model as it
  // was.
  for (hfg_insig& in : expected.insignia) in.generator = hfg_insig_generator();
  for (hfg_sobj& s : expected.subobjects)
    for (hfg_polygon& p : s.polygons) p.centre = {0, 0, 0};
  EXPECT_TRUE(expected.header == got.header);
  EXPECT_TRUE(expected.autocentre == got.autocentre);
  EXPECT_EQ(expected.textures, got.textures);
  EXPECT_EQ(expected.info_strings, got.info_strings);
  // A fatal assertion here returns from this helper only, and the calling test carries on. It
  // still has to be fatal, because the loop below indexes both lists.
  ASSERT_EQ(expected.subobjects.size(), got.subobjects.size());
  for (size_t i = 0; i < got.subobjects.size(); ++i) EXPECT_TRUE(expected.subobjects[i] == got.subobjects[i]) << i;
  EXPECT_TRUE(expected.eyes == got.eyes);
  EXPECT_TRUE(expected.specials == got.specials);
  EXPECT_TRUE(expected.weapon_banks == got.weapon_banks);
  EXPECT_TRUE(expected.turrets == got.turrets);
  EXPECT_TRUE(expected.docks == got.docks);
  EXPECT_TRUE(expected.thrusters == got.thrusters);
  EXPECT_TRUE(expected.shield_triangles == got.shield_triangles);
  EXPECT_TRUE(expected.insignia == got.insignia);
  EXPECT_TRUE(expected.paths == got.paths);
  EXPECT_TRUE(expected.glow_banks == got.glow_banks);
  EXPECT_EQ(expected.smoothing_computed, got.smoothing_computed);
  ASSERT_EQ(expected.bsp_cache.size(), got.bsp_cache.size());
  for (size_t i = 0; i < got.bsp_cache.size(); ++i) {
    // Only size and flag are compared: the file keeps just the start of each block, so the full
    // data cannot match.
    EXPECT_EQ(expected.bsp_cache[i].size, got.bsp_cache[i].size);
    EXPECT_EQ(expected.bsp_cache[i].changed, got.bsp_cache[i].changed);
  }
  EXPECT_FALSE(got.bsp_cache_valid);
  EXPECT_EQ(dump_model(expected), dump_model(got));
}

// The 170 bytes are 8 for signature and version, 104 of header, 13 zero counts of 4 bytes each
// (52), and a 6-byte cache section made of a count and two closing bytes.
TEST(Hbx, EmptyModelIs170Bytes) {
  temp_dir d;
  hfg_file m;
  ASSERT_EQ(m.save_hbx(d.file("e.hbx"), nullptr), 0);
  std::vector<std::uint8_t> b = read_bytes(d.file("e.hbx"));
  ASSERT_EQ(b.size(), 170u);
  EXPECT_EQ(std::memcmp(b.data(), "HBX1", 4), 0);
  EXPECT_EQ(b[4], 102);
  hfg_file back;
  EXPECT_EQ(back.load_hbx(d.file("e.hbx"), nullptr), 0);
  EXPECT_EQ(back.get_subobject_count(), 0);
}

TEST(Hbx, EmptyFileBytesAndTheFieldOrderOfDocksAndThrusters) {
  temp_dir d;
  hfg_file m;
  ASSERT_EQ(m.save_hbx(d.file("e.hbx"), nullptr), 0);
  std::vector<std::uint8_t> b = read_bytes(d.file("e.hbx"));
  ASSERT_EQ(b.size(), 170u);
  const std::uint8_t head[8] = {'H', 'B', 'X', '1', 0x66, 0, 0, 0};
  const std::uint8_t one[4] = {0x00, 0x00, 0x80, 0x3F};
  EXPECT_EQ(std::memcmp(b.data(), head, 8), 0);
  for (size_t i = 8; i < b.size(); ++i) {
    // Bytes 60, 76 and 92 each start a float 1.0 (00 00 80 3F). They lie 16 bytes apart, as the
    // diagonal of a 3 by 3 matrix of floats does. A new model has this identity matrix, while
    // reset() leaves it all zero, as the second save shows.
    bool diagonal = (i >= 60 && i < 64) || (i >= 76 && i < 80) || (i >= 92 && i < 96);
    EXPECT_EQ(b[i], diagonal ? one[(i - 60) % 4] : 0) << "byte " << i;
  }
  m.reset();
  ASSERT_EQ(m.save_hbx(d.file("r.hbx"), nullptr), 0);
  b = read_bytes(d.file("r.hbx"));
  ASSERT_EQ(b.size(), 170u);
  for (size_t i = 8; i < b.size(); ++i) EXPECT_EQ(b[i], 0) << "byte " << i;

  // Dock: properties, path indices, points. Thruster: points, then properties.
  hfg_dock_point dock;
  dock.properties = "d";
  dock.paths = {3};
  dock.points.resize(1);
  m.add_dock(&dock);
  hfg_thruster thr;
  thr.points.push_back(hfg_thrust_glow{{1, 2, 3}, {0, 0, -1}, 0.5f});
  thr.properties = "$x";
  m.add_thruster(&thr);
  ASSERT_EQ(m.save_hbx(d.file("dt.hbx"), nullptr), 0);
  b = read_bytes(d.file("dt.hbx"));
  // 170 for the empty file, 41 for the dock (5 of text, 8 of path list, 4 of point count, 24 of
  // point) and 38 for the thruster (4 of point count, 28 of point, 6 of text).
  ASSERT_EQ(b.size(), 249u);
  const size_t docks = 8 + 104 + 4 * 7;  // header, then the seven counts of textures to turrets
  const std::uint8_t dock_bytes[] = {1, 0, 0, 0, 1, 0, 0, 0, 'd', 1, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&b[docks], dock_bytes, sizeof dock_bytes), 0);
  // The 24 bytes stepped over are the dock's single point, which is not compared here.
  const size_t thrusters = docks + sizeof dock_bytes + 24;
  const std::uint8_t thr_head[] = {1, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&b[thrusters], thr_head, sizeof thr_head), 0);
  const std::uint8_t thr_tail[] = {2, 0, 0, 0, '$', 'x'};
  // Skips the thruster count, the point count (4 bytes each) and the one 28-byte point, two
  // vectors and a float, to land on the length of the text.
  EXPECT_EQ(std::memcmp(&b[thrusters + 8 + 28], thr_tail, sizeof thr_tail), 0);
}

TEST(Hbx, RichModelRoundTripsFieldByFieldAndByteForByte) {
  temp_dir d;
  hfg_file m = make_rich_model();
  recording_progress wp;
  ASSERT_EQ(m.save_hbx(d.file("a.hbx"), &wp), 0);
  // Saving and loading both report 17 stages. Adding or removing a section changes these numbers
  // and the step indexes checked below.
  EXPECT_EQ(wp.get_total(), 17);
  EXPECT_EQ(wp.get_done(), 17);
  ASSERT_EQ(wp.steps.size(), 17u);
  EXPECT_EQ(wp.steps.front(), "Writing Filesig");
  EXPECT_EQ(wp.steps[6], "Writing Special");
  EXPECT_EQ(wp.steps[15], "Writing BSP Cache");

  hfg_file back;
  back.wireframe = true;
  recording_progress rp;
  ASSERT_EQ(back.load_hbx(d.file("a.hbx"), &rp), 0);
  EXPECT_EQ(rp.get_done(), 17);
  EXPECT_EQ(rp.steps[0], "Checking Filesig");
  EXPECT_EQ(rp.steps[6], "Reading Specials");
  EXPECT_TRUE(back.wireframe);  // the drawing choice survives an open
  expect_same_stored_fields(m, back);

  // The cache keeps the size and the first 4 bytes of each block.
  ASSERT_TRUE(back.bsp_cache[0].data);
  EXPECT_EQ(back.bsp_cache[0].data->size(), 1000u);
  EXPECT_EQ((*back.bsp_cache[0].data)[0], 0xDE);
  EXPECT_EQ((*back.bsp_cache[0].data)[3], 0xEF);
  EXPECT_EQ((*back.bsp_cache[0].data)[4], 0);

  ASSERT_EQ(back.save_hbx(d.file("b.hbx"), nullptr), 0);
  std::vector<std::uint8_t> a = read_bytes(d.file("a.hbx")), b = read_bytes(d.file("b.hbx"));
  ASSERT_EQ(a.size(), b.size());
  // The only difference: the cache-valid byte, second to last, is 0 after a read.
  EXPECT_EQ(a[a.size() - 2], 1);
  EXPECT_EQ(b[b.size() - 2], 0);
  // With the one known difference levelled out, the rest must match byte for byte, which also
  // catches a stored field that the comparison above does not cover.
  a[a.size() - 2] = 0;
  EXPECT_EQ(a, b);
}

TEST(Hbx, ShortCacheBlockIsPaddedNotOverRead) {
  temp_dir d;
  hfg_file m;
  m.add_subobject();
  // The file normally takes the first 4 bytes of a block. This one has 2, so a save copying 4
  // without looking would read past the vector's end.
  m.bsp_cache[0].size = 2;
  m.bsp_cache[0].data = std::make_shared<std::vector<std::uint8_t>>(2, 0xAB);
  ASSERT_EQ(m.save_hbx(d.file("s.hbx"), nullptr), 0);
  hfg_file back;
  ASSERT_EQ(back.load_hbx(d.file("s.hbx"), nullptr), 0);
  ASSERT_EQ(back.bsp_cache[0].data->size(), 2u);
  EXPECT_EQ((*back.bsp_cache[0].data)[1], 0xAB);
}

TEST(Hbx, ManyBareSubobjectsAreNotTakenForADamagedFile) {
  // A subobject with empty texts and no polygons is 76 bytes; the count
  // check must not ask for more, in any version.
  temp_dir d;
  hfg_file m;
  for (int i = 0; i < 12; ++i) m.add_subobject();
  ASSERT_EQ(m.save_hbx(d.file("b.hbx"), nullptr), 0);
  hfg_file back;
  ASSERT_EQ(back.load_hbx(d.file("b.hbx"), nullptr), 0);
  EXPECT_EQ(back.get_subobject_count(), 12);
  std::vector<std::uint8_t> b = read_bytes(d.file("b.hbx"));
  put_i32(b, 4, 101);
  // Cuts 66 bytes: a 4-byte count, two closing bytes, and for each of the 12 subobjects a 4-byte
  // size and a changed flag. Empty blocks add no data bytes.
  b.resize(b.size() - 6 - 12 * 5);  // no cache section
  write_bytes(d.file("b101.hbx"), b);
  // The same model is loaded again on purpose: 12 rather than 24 subobjects shows that a load
  // replaces the old content.
  ASSERT_EQ(back.load_hbx(d.file("b101.hbx"), nullptr), 0);
  EXPECT_EQ(back.get_subobject_count(), 12);
}

TEST(Hbx, ABigSubobjectsCacheBlockReadsBack) {
  // About 1 MB of polygons whose compiled data took 20 MB: the file that
  // was saved must open again.
  temp_dir d;
  hfg_file m;
  hfg_sobj s;
  hfg_polygon tri;
  tri.verts.resize(3);
  s.polygons.assign(8192, tri);
  m.add_subobject(&s);
  // The file records this size but only 4 bytes of the data, so a check of the size against the
  // bytes left in the file would refuse a valid save.
  m.bsp_cache[0].size = 20 << 20;
  m.bsp_cache[0].data = std::make_shared<std::vector<std::uint8_t>>(std::size_t(20) << 20, 0x5A);
  ASSERT_EQ(m.save_hbx(d.file("big.hbx"), nullptr), 0);
  hfg_file back;
  ASSERT_EQ(back.load_hbx(d.file("big.hbx"), nullptr), 0);
  ASSERT_EQ(back.bsp_cache.size(), 1u);
  EXPECT_EQ(back.bsp_cache[0].size, 20 << 20);
  // Index 3 is the last byte of the block that the file really carries.
  EXPECT_EQ((*back.bsp_cache[0].data)[3], 0x5A);
}

TEST(Hbx, SignatureAndVersionCodes) {
  temp_dir d;
  hfg_file m;
  ASSERT_EQ(m.save_hbx(d.file("e.hbx"), nullptr), 0);
  std::vector<std::uint8_t> good = read_bytes(d.file("e.hbx"));
  struct row {
    int version;
    char sig3;
    int code;
  } rows[] = {{102, '1', 0}, {99, '1', 3}, {103, '1', 3}, {100, '1', 0}, {102, '2', 2}};
  for (const row& r : rows) {
    std::vector<std::uint8_t> b = good;
    b[3] = static_cast<std::uint8_t>(r.sig3);
    put_i32(b, 4, r.version);
    if (r.version < 102) b.resize(b.size() - 6);  // no cache section
    write_bytes(d.file("v.hbx"), b);
    hfg_file back;
    // Puts something in the model beforehand, so that a load which fails without clearing it would
    // be noticed.
    back.add_texture("left over");
    EXPECT_EQ(back.load_hbx(d.file("v.hbx"), nullptr), r.code) << r.version << r.sig3;
    EXPECT_EQ(back.get_texture_count(), 0);  // reset also on failure
  }
  hfg_file back;
  EXPECT_EQ(back.load_hbx(d.file("missing.hbx"), nullptr), hbx_load_cannot_open);
}

TEST(Hbx, Version101ReadsWithoutACacheSection) {
  temp_dir d;
  hfg_file m = make_rich_model();
  // With no cache entries the section shrinks to 6 bytes, which is what lets the fixed cut below
  // remove exactly that section.
  m.bsp_cache.clear();
  m.smoothing_computed = false;
  ASSERT_EQ(m.save_hbx(d.file("r.hbx"), nullptr), 0);
  std::vector<std::uint8_t> b = read_bytes(d.file("r.hbx"));
  put_i32(b, 4, 101);
  b.resize(b.size() - 6);
  write_bytes(d.file("r.hbx"), b);
  hfg_file back;
  ASSERT_EQ(back.load_hbx(d.file("r.hbx"), nullptr), 0);
  EXPECT_TRUE(back.bsp_cache.empty());
  EXPECT_FALSE(back.smoothing_computed);
  EXPECT_EQ(back.get_subobject_count(), 4);
}

// Each row breaks one value and expects the damaged code with exactly one warning. For a bad count
// or length the offset is the position just after it: the texture count sits at 112, so its
// message says 116. The truncated header reports 20, where the data ends.
TEST(Hbx, HostileCountsAndLengthsAreRefusedSayingWhatAndWhere) {
  temp_dir d;
  hfg_file m;
  ASSERT_EQ(m.save_hbx(d.file("e.hbx"), nullptr), hbx_save_ok);
  std::vector<std::uint8_t> empty = read_bytes(d.file("e.hbx"));
  const size_t texture_count = 8 + 104;
  struct row {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* reason;
  };
  std::vector<row> rows;
  auto patched = [&](size_t pos, std::int32_t value) {
    std::vector<std::uint8_t> b = empty;
    put_i32(b, pos, value);
    return b;
  };
  rows.push_back({"huge texture count", patched(texture_count, 0x7FFFFFFF), "texture count larger than the data left at offset 116"});
  rows.push_back({"negative texture count", patched(texture_count, -1), "negative texture count at offset 116"});
  rows.push_back({"huge detail count", patched(8 + 28, 0x40000000), "index count larger than the data left at offset 40"});
  // The cache count is the first of the section's 6 bytes, at 164 in the 170-byte file, hence
  // offset 168 in the message.
  rows.push_back({"negative cache count", patched(empty.size() - 6, -5), "negative cache entry count at offset 168"});
  {  // a string of length -1 inside a texture list
    std::vector<std::uint8_t> b = patched(texture_count, 1);
    // The count at 112 now promises one texture, and these four bytes after it are that texture's
    // name length, -1.
    b.insert(b.begin() + texture_count + 4, {0xFF, 0xFF, 0xFF, 0xFF});
    rows.push_back({"negative string length", b, "negative string at offset 120"});
  }
  {  // a cache entry claiming a block of a gigabyte
    hfg_file one;
    one.add_subobject();
    ASSERT_EQ(one.save_hbx(d.file("c.hbx"), nullptr), hbx_save_ok);
    std::vector<std::uint8_t> b = read_bytes(d.file("c.hbx"));
    // Counted from the end: two closing bytes, one changed flag, then the 4-byte size. The file
    // has 251 bytes (170 + 76 + 5), so the size is at 244 and the message says 248.
    put_i32(b, b.size() - 2 - 1 - 4, 1 << 30);
    // Supplies the 4 leading data bytes that a non-empty block carries, placed before the flag and
    // the closing bytes, so the claimed size is the only thing wrong.
    b.insert(b.end() - 3, {1, 2, 3, 4});
    rows.push_back({"huge cache block", b, "BSP cache too large at offset 248"});
  }
  rows.push_back({"cut in the header", std::vector<std::uint8_t>(empty.begin(), empty.begin() + 20), "unexpected end of file reading vector at offset 20"});
  for (const row& r : rows) {
    write_bytes(d.file("h.hbx"), r.bytes);
    hfg_file back;
    collecting_warning_sink w;
    EXPECT_EQ(back.load_hbx(d.file("h.hbx"), nullptr, &w), hbx_load_damaged) << r.name;
    EXPECT_EQ(w.items(), std::vector<std::string>{std::string("The HBX file is damaged: ") + r.reason + "."}) << r.name;
  }
}

TEST(Hbx, EveryTruncationFailsWithAnEmptyModel) {
  temp_dir d;
  hfg_file m = make_rich_model();
  ASSERT_EQ(m.save_hbx(d.file("a.hbx"), nullptr), 0);
  std::vector<std::uint8_t> full = read_bytes(d.file("a.hbx"));
  // Runs from no bytes at all up to one byte short of the full file. Even that last cut must fail,
  // so the reader may not treat the closing bytes as optional.
  for (size_t n = 0; n < full.size(); ++n) {
    write_bytes(d.file("t.hbx"), std::vector<std::uint8_t>(full.begin(), full.begin() + n));
    hfg_file back;
    int code = back.load_hbx(d.file("t.hbx"), nullptr);
    ASSERT_NE(code, 0) << "prefix of " << n << " bytes";
    EXPECT_EQ(back.get_subobject_count(), 0);
  }
}

TEST(Hbx, SeededMutationsNeverCrash) {
  temp_dir d;
  hfg_file m = make_rich_model();
  ASSERT_EQ(m.save_hbx(d.file("a.hbx"), nullptr), 0);
  std::vector<std::uint8_t> full = read_bytes(d.file("a.hbx"));
  // A fixed seed, with a generator whose output the standard defines, makes a failing run number
  // repeatable.
  std::mt19937 rng(1234);
  for (int run = 0; run < 3000; ++run) {
    std::vector<std::uint8_t> b = full;
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      size_t pos = rng() % b.size();
      switch (rng() % 3) {
        case 0:
          b[pos] = static_cast<std::uint8_t>(rng());
          break;
        case 1:
          // Skipped when fewer than 4 bytes remain after pos, as put_i32 does not check its
          // bounds.
          if (pos + 4 <= b.size()) put_i32(b, pos, static_cast<std::int32_t>(rng()));
          break;
        case 2:
          b.resize(pos);
          break;
      }
      // A cut at position 0 empties the buffer, and another edit would then compute rng() % 0.
      // Leaving the loop also lets the loader be tried with no bytes.
      if (b.empty()) break;
    }
    hfg_file back;
    int code = back.load_hbx_bytes(b.data(), b.size(), nullptr);
    // Success counts as a pass too, since an edit may land in a value that stays valid; only a
    // code outside 0 to 4 is wrong.
    EXPECT_TRUE(code >= 0 && code <= 4) << "run " << run;
  }
}

TEST(Hbx, FailedSaveKeepsTheOldFile) {
  temp_dir d;
  hfg_file m = make_rich_model();
  ASSERT_EQ(m.save_hbx(d.file("a.hbx"), nullptr), 0);
  std::vector<std::uint8_t> before = read_bytes(d.file("a.hbx"));
  // A folder that cannot be written to: the temporary file cannot be made.
  ASSERT_EQ(::chmod(d.path().c_str(), 0500), 0);
  // An empty model, so that its bytes would differ from the rich file if the save went through
  // after all.
  hfg_file other;
  int code = other.save_hbx(d.file("a.hbx"), nullptr);
  ::chmod(d.path().c_str(), 0700);
  // Root is not held back by the folder's permissions, so its save may succeed. The failure code
  // is therefore demanded of ordinary users only, and the old content is compared only when the
  // save did fail.
  if (::geteuid() != 0) {
    EXPECT_EQ(code, hbx_save_cannot_write);
  }
  if (code == hbx_save_cannot_write) {
    EXPECT_EQ(read_bytes(d.file("a.hbx")), before);
  }
  EXPECT_EQ(other.save_hbx(d.file("no/such/folder/x.hbx"), nullptr), hbx_save_cannot_write);
}

TEST(Hbx, AFileThatCannotBeCreatedFailsBeforeAnyStage) {
  temp_dir d;
  hfg_file m = make_rich_model();
  recording_progress p;
  EXPECT_EQ(m.save_hbx(d.file("no/such/folder/x.hbx"), &p), hbx_save_cannot_write);
  // The total is announced before the file is opened, so a failed start shows 0 of 17 with no step
  // named.
  EXPECT_EQ(p.get_total(), 17);
  EXPECT_EQ(p.get_done(), 0);
  EXPECT_TRUE(p.steps.empty());
  EXPECT_FALSE(p.has_error());  // the worker, not the writer, records the failure
  EXPECT_FALSE(p.is_finished());
}

}  // namespace

// References that name nothing are repaired once the file is read, each
// with its warning, as every loader does it.
TEST(HbxReferences, WhatNamesNothingIsRepairedWithAWarningEach) {
  hfg_file m;
  collecting_warning_sink w;
  ASSERT_EQ(m.load_hbx(std::string(HFG2_TEST_DATA) + "/bad_references.hbx", nullptr, &w), hbx_load_ok);
  // The whole list is compared, so the order of the checks counts as well as the wording. List
  // entries such as detail levels, debris and dock paths are dropped, while single references are
  // set to -1, meaning none.
  EXPECT_EQ(w.items(), (std::vector<std::string>{
                           "The detail level list named subobject 99, which does not exist; it was dropped.",
                           "The debris list named subobject -5, which does not exist; it was dropped.",
                           "The debris list named subobject 7, which does not exist; it was dropped.",
                           "Eye point 0 named subobject 77, which does not exist; it now names none.",
                           "Turret 0 named subobject 50, which does not exist; it now names none.",
                           "Turret 0 named subobject 60, which does not exist; it now names none.",
                           "Glow bank 0 named subobject 40, which does not exist; it now names none.",
                           "Dock 0 named path 9, which does not exist; it was dropped.",
                           "Dock 0 named path -3, which does not exist; it was dropped.",
                       }));
  EXPECT_EQ(m.header.detail_levels, std::vector<int>{0});
  EXPECT_TRUE(m.header.debris.empty());
  EXPECT_EQ(m.eyes[0].parent_subobject, -1);
  EXPECT_EQ(m.turrets[0].base_subobject, -1);
  EXPECT_EQ(m.turrets[0].arm_subobject, -1);
  EXPECT_EQ(m.glow_banks[0].parent_subobject, -1);
  EXPECT_EQ(m.docks[0].paths, std::vector<int>{0});
  // Checked again, the model holds nothing more to repair.
  collecting_warning_sink again;
  EXPECT_EQ(m.check_references(&again), 0);
  EXPECT_TRUE(again.items().empty());
}

TEST(HbxReferences, TexturesPastTheListAndNumbersThatAreNotFinite) {
  hfg_file m;
  collecting_warning_sink w;
  ASSERT_EQ(m.load_hbx(std::string(HFG2_TEST_DATA) + "/bad_values.hbx", nullptr, &w), hbx_load_ok);
  EXPECT_EQ(w.items(),
            (std::vector<std::string>{
                "Subobject 0 (\"hull\"): 2 polygons named textures that do not exist; they are now untextured.",
                "Subobject 0 (\"hull\"): 2 polygons with a corner or normal that is not a finite number were dropped.",
                "1 shield triangles with a corner or normal that is not a finite number were dropped.",
            }));
  // Three polygons are left after two were dropped for values that are not finite. The two with
  // bad texture numbers stay and only lose their texture.
  ASSERT_EQ(m.subobjects[0].polygons.size(), 3u);
  EXPECT_EQ(m.subobjects[0].polygons[0].texture, 0);
  EXPECT_EQ(m.subobjects[0].polygons[1].texture, -1);  // was 32767 of 3
  EXPECT_EQ(m.subobjects[0].polygons[2].texture, -1);  // was -7
  EXPECT_EQ(m.shield_triangles.size(), 1u);
}

TEST(HbxReferences, RepairsAreCappedAndCachedBytesOfARepairedSubobjectAreNotReused) {
  hfg_file m;
  m.add_texture("t");
  m.add_subobject();
  m.add_subobject();
  for (int i = 0; i < 50; ++i) m.header.detail_levels.push_back(100 + i);
  hfg_polygon p;
  // The texture list has one entry, so index 3 names nothing. Only subobject 1 gets such a
  // polygon, which lets the cache flags of the two subobjects be told apart below.
  p.texture = 3;
  p.verts.resize(3);
  m.subobjects[1].polygons = {p};
  m.bsp_cache_valid = true;
  m.bsp_cache[0].changed = m.bsp_cache[1].changed = false;
  m.active_subobject = 9;
  collecting_warning_sink w;
  // 50 detail levels and one polygon texture make 51 repairs. The out-of-range active subobject is
  // also corrected, to 0, but is not counted.
  EXPECT_EQ(m.check_references(&w), 51);
  std::vector<std::string> items = w.items();
  // 40 warnings are given in full and one line sums up the other 51 - 40 = 11. Item 39 is thus the
  // fortieth detail level, 100 + 39 = 139.
  ASSERT_EQ(items.size(), 41u);
  EXPECT_EQ(items[39], "The detail level list named subobject 139, which does not exist; it was dropped.");
  EXPECT_EQ(items[40], "... and 11 more repairs.");
  EXPECT_FALSE(m.bsp_cache[0].changed);
  // The repair changed this subobject's polygons, so its cached bytes no longer match and it alone
  // is marked changed; the cache as a whole stays valid.
  EXPECT_TRUE(m.bsp_cache[1].changed);
  EXPECT_TRUE(m.bsp_cache_valid);
  EXPECT_EQ(m.active_subobject, 0);
  // A cache that does not stand for every subobject is no cache.
  m.bsp_cache.pop_back();
  // One cache entry now faces two subobjects, which clears the valid flag. The call also shows
  // that the check can run without a warning sink.
  m.check_references(nullptr);
  EXPECT_FALSE(m.bsp_cache_valid);
}
