/*
 * Checks reading, searching and extracting from VP archives against files built in memory by
 * vp_builder and written to a temporary folder. Opening an archive loads its directory, whose
 * status is either the number of records or a negative code; entry data is fetched later by index,
 * with its own error codes. Many tests therefore patch single fields of a valid image and look at
 * which of the two stages refuses it. The texture searches add a layer above this that walks
 * several archives, and the closing sweeps run the whole interface over cut and altered images.
 */
#include "view/files/vp_archive.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "support/temp_dir.h"
#include "view/files/vp_builder.h"

namespace {

// Converts text to the vector type that read_entry fills, so results can be compared directly.
std::vector<char> chars(const std::string& s) { return std::vector<char>(s.begin(), s.end()); }

// The archive of a small mod: nested folders as size-0 records, as the
// game's tools write them, and entries whose names differ in case.
vp_builder nested_archive() {
  vp_builder b;
  // The records get the indexes 0 data, 1 maps, 2 Hull01.DDS, 3 hull01-glow.png, 4 "..", 5 models,
  // 6 fighter.pof, 7 and 8 "..". Other tests rely on these numbers, so a record inserted here
  // shifts their expected results.
  b.folder("data")
      .folder("maps")
      .add("Hull01.DDS", "DDS-bytes")
      .add("hull01-glow.png", "PNG-glow")
      .folder("..")
      .folder("models")
      .add("fighter.pof", std::string("PSPO\0\0\0\x01", 8))
      .folder("..")
      .folder("..");
  return b;
}

TEST(vp_archive, lists_every_record_flat_and_reads_each_entry_exactly) {
  temp_dir dir;
  vp_builder b = nested_archive();
  write_bytes(dir.file("mod.vp"), b.build());
  vp_archive a(dir.file("mod.vp"));
  // A good directory reports its record count as status; folders and ".." count like files.
  ASSERT_EQ(a.directory_status(), 9);
  ASSERT_EQ(a.count(), 9);
  for (int i = 0; i < a.count(); ++i) {
    EXPECT_EQ(a.entry_name(i), b.items[static_cast<std::size_t>(i)].name);
    // Starting with a byte in the buffer shows that a size-0 record empties it instead of leaving
    // old data behind.
    std::vector<char> data = {'x'};
    ASSERT_EQ(a.read_entry(i, data), static_cast<int>(b.items[static_cast<std::size_t>(i)].data.size()));
    EXPECT_EQ(std::vector<std::uint8_t>(data.begin(), data.end()), b.items[static_cast<std::size_t>(i)].data);
  }
  EXPECT_EQ(a.entry_name(-1), "");
  EXPECT_EQ(a.entry_name(9), "");
}

TEST(vp_archive, cut_directory_keeps_complete_records_and_counts_empty_ones) {
  temp_dir dir;
  vp_builder b;
  b.signature = "vpvp";
  b.add("Hull01.DDS", "abcd").add("empty.txt", "").add("hull01-glow.png", "pngdata").add("fourth.dds", "4444");
  std::vector<std::uint8_t> bytes = b.build();
  // A record takes 44 bytes: offset 4, size 4, name 32, timestamp 4. The header still announces
  // four records, but only three are complete.
  bytes.resize(bytes.size() - 44 + 20);  // the file ends 20 bytes into the 4th record
  write_bytes(dir.file("cut.vp"), bytes);

  vp_archive a(dir.file("cut.vp"));
  EXPECT_EQ(a.directory_status(), 3);
  EXPECT_EQ(a.find(-1, "HULL01.*"), 0);
  // The dot in the pattern is literal, so hull01-glow.png at index 2 is no match.
  EXPECT_EQ(a.find(0, "HULL01.*"), -1);
  EXPECT_EQ(a.find_exact("HULL01.dds"), 0);
  std::vector<char> data;
  // Index 3 was announced by the header but never loaded, so it is as invalid as -1.
  EXPECT_EQ(a.read_entry(3, data), vp_entry_bad_index);
  EXPECT_EQ(a.read_entry(-1, data), vp_entry_bad_index);
  EXPECT_EQ(a.read_entry(0, data), 4);
  EXPECT_EQ(data, chars("abcd"));
  // An empty entry is a success with 0 bytes, distinct from the negative error codes.
  EXPECT_EQ(a.read_entry(1, data), 0);
  EXPECT_TRUE(data.empty());
}

TEST(vp_archive, find_folds_case_and_continues_after_start) {
  temp_dir dir;
  write_bytes(dir.file("mod.vp"), nested_archive().build());
  vp_archive a(dir.file("mod.vp"));
  EXPECT_EQ(a.find(-1, "HULL01.*"), 2);
  // Because the search rewrites the stored names in small letters, a check of the original
  // spelling has to come before any find.
  EXPECT_EQ(a.entry_name(2), "hull01.dds");  // folded in place by find
  // Without the dot the pattern also takes hull01-glow.png, the record after the previous hit.
  EXPECT_EQ(a.find(2, "hull01*"), 3);
  EXPECT_EQ(a.find(3, "hull01*"), -1);
  EXPECT_EQ(a.find(-5, "DATA"), 0);
  EXPECT_EQ(a.find_exact("FIGHTER.POF"), 6);
  // The whole name must agree; a prefix without its extension is not enough.
  EXPECT_EQ(a.find_exact("fighter"), -1);
  EXPECT_EQ(a.find_exact(""), -1);
}

TEST(vp_archive, find_exact_compares_at_most_32_characters) {
  temp_dir dir;
  // Exactly 32 characters fill the name field and leave no room for a terminator, so the reader
  // has to stop at the field's width.
  std::string name32(32, 'n');
  vp_builder b;
  b.add(name32, "full").add("short", "s");
  write_bytes(dir.file("long.vp"), b.build());
  vp_archive a(dir.file("long.vp"));
  ASSERT_EQ(a.count(), 2);
  EXPECT_EQ(a.entry_name(0), name32);  // no NUL inside the 32 bytes
  // The query is cut to 32 characters before comparing, so the extra tail does not matter, whereas
  // a query of 31 characters is a different name.
  EXPECT_EQ(a.find_exact(name32 + "-longer"), 0);
  EXPECT_EQ(a.find_exact(name32.substr(0, 31)), -1);
}

struct header_case {
  const char* label;
  std::string signature;
  std::int32_t version;
  int expected;
};

void PrintTo(const header_case& c, std::ostream* os) { *os << c.label; }

class vp_header_test : public ::testing::TestWithParam<header_case> {};

TEST_P(vp_header_test, status_and_entries) {
  const header_case& c = GetParam();
  temp_dir dir;
  vp_builder b;
  b.signature = c.signature;
  b.version = c.version;
  b.add("hull01.dds", "x");
  write_bytes(dir.file("a.vp"), b.build());
  vp_archive a;
  // The return value of open only tells whether the file could be opened. A wrong signature or
  // version still gives true and shows up in directory_status.
  EXPECT_TRUE(a.open(dir.file("a.vp")));
  EXPECT_EQ(a.directory_status(), c.expected) << c.label;
  // A negative status must not leak into count, which loops use as their upper bound.
  EXPECT_EQ(a.count(), c.expected > 0 ? c.expected : 0);
  if (c.expected < 0) {
    EXPECT_EQ(a.find(-1, "*"), -1);
  }
}

INSTANTIATE_TEST_SUITE_P(cases, vp_header_test,
                         ::testing::Values(header_case{"upper", "VPVP", 2, 1}, header_case{"lower", "vpvp", 2, 1},
                                           header_case{"mixed", "vPvP", 2, 1},
                                           header_case{"other", "VPVQ", 2, vp_bad_signature},
                                           header_case{"version1", "VPVP", 1, vp_bad_version},
                                           header_case{"version3", "VPVP", 3, vp_bad_version}),
                         [](const ::testing::TestParamInfo<header_case>& i) { return std::string(i.param.label); });

TEST(vp_archive, files_that_are_not_archives) {
  temp_dir dir;
  vp_archive a;
  EXPECT_FALSE(a.open(dir.file("missing.vp")));
  EXPECT_EQ(a.directory_status(), vp_cannot_open);
  EXPECT_EQ(a.count(), 0);

  write_bytes(dir.file("empty.vp"), {});
  EXPECT_TRUE(a.open(dir.file("empty.vp")));
  // A file without bytes fails at the first check, the signature.
  EXPECT_EQ(a.directory_status(), vp_bad_signature);

  // Signature and version are fine here, but the file stops after 8 of the 16 header bytes, before
  // the directory offset and the count.
  write_bytes(dir.file("short.vp"), {'V', 'P', 'V', 'P', 2, 0, 0, 0});
  // The same object is opened again and again, so each open has to replace the status left by the
  // previous file.
  EXPECT_TRUE(a.open(dir.file("short.vp")));
  EXPECT_EQ(a.directory_status(), vp_damaged);
  EXPECT_EQ(a.count(), 0);
}

TEST(vp_archive, hostile_counts_and_offsets_are_clipped_or_refused) {
  temp_dir dir;
  vp_builder b;
  b.add("a.dds", "aaaa").add("b.dds", "bbbb");
  std::vector<std::uint8_t> good = b.build();

  // A count the file cannot hold: the two complete records, quickly.
  std::vector<std::uint8_t> huge = good;
  // Header bytes 8 to 11 hold the directory offset and bytes 12 to 15 the record count; the
  // patches below aim at these two fields.
  vp_builder::put32(huge, 12, 0x7FFFFFFF);
  write_bytes(dir.file("huge.vp"), huge);
  auto t0 = std::chrono::steady_clock::now();
  vp_archive a(dir.file("huge.vp"));
  EXPECT_EQ(a.directory_status(), 2);
  // The time limit catches a reader that loops or allocates by the announced count instead of by
  // the bytes present.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));

  std::vector<std::uint8_t> negative = good;
  vp_builder::put32(negative, 12, -1);
  write_bytes(dir.file("neg.vp"), negative);
  EXPECT_EQ(vp_archive(dir.file("neg.vp")).directory_status(), vp_damaged);

  std::vector<std::uint8_t> neg_dir = good;
  vp_builder::put32(neg_dir, 8, -16);
  write_bytes(dir.file("negdir.vp"), neg_dir);
  EXPECT_EQ(vp_archive(dir.file("negdir.vp")).directory_status(), vp_damaged);

  std::vector<std::uint8_t> far_dir = good;
  vp_builder::put32(far_dir, 8, 0x7FFFFFF0);
  write_bytes(dir.file("far.vp"), far_dir);
  // A directory offset beyond the end is not an error but an archive with no records, unlike the
  // negative offset above.
  EXPECT_EQ(vp_archive(dir.file("far.vp")).directory_status(), 0);
}

TEST(vp_archive, entries_outside_the_file_are_refused_when_read) {
  temp_dir dir;
  vp_builder b;
  b.add("a.dds", "aaaa").add("b.dds", "bbbb").add("c.dds", "cccc").add("d.dds", "dddd");
  std::vector<std::uint8_t> bytes = b.build();
  // The directory comes last, so its start is the file size less four records. Within a record, +0
  // is the offset and +4 the size.
  std::size_t dir_at = bytes.size() - 4 * 44;
  vp_builder::put32(bytes, dir_at + 0 * 44 + 4, -1);              // negative size
  vp_builder::put32(bytes, dir_at + 1 * 44 + 0, -5);              // negative offset
  vp_builder::put32(bytes, dir_at + 2 * 44 + 4, 0x7FFFFFFF);      // size past the end
  // The entry is 4 bytes long but starts 2 bytes before the end, so its last 2 bytes lie outside.
  vp_builder::put32(bytes, dir_at + 3 * 44 + 0, static_cast<std::int32_t>(bytes.size()) - 2);  // runs off the end
  write_bytes(dir.file("bad.vp"), bytes);
  vp_archive a(dir.file("bad.vp"));
  // All four records are still listed: the directory loads without judging the data ranges, and
  // read_entry does that for each entry.
  ASSERT_EQ(a.count(), 4);
  for (int i = 0; i < 4; ++i) {
    std::vector<char> data = {'x'};
    EXPECT_EQ(a.read_entry(i, data), vp_entry_damaged) << i;
    EXPECT_TRUE(data.empty()) << i;
  }
}

TEST(vp_archive, read_entry_leaves_the_buffer_alone_when_the_archive_is_gone) {
  temp_dir dir;
  vp_builder b;
  b.add("a.dds", "aaaa");
  write_bytes(dir.file("gone.vp"), b.build());
  vp_archive a(dir.file("gone.vp"));
  // The directory is already in memory, but entry data is read from the file on demand, so the
  // read fails only now.
  std::filesystem::remove(dir.file("gone.vp"));
  std::vector<char> data = chars("old");
  EXPECT_EQ(a.read_entry(0, data), vp_entry_cannot_open);
  // A failed open keeps the old contents, whereas a damaged entry empties the buffer.
  EXPECT_EQ(data, chars("old"));
}

TEST(vp_archive, extract_copies_exactly_and_reports_every_failure) {
  temp_dir dir;
  write_bytes(dir.file("mod.vp"), nested_archive().build());
  std::string out = dir.file("out.dds");
  ASSERT_TRUE(vp_archive::extract(dir.file("mod.vp"), "HULL01.dds", out));
  EXPECT_EQ(read_bytes(out), std::vector<std::uint8_t>({'D', 'D', 'S', '-', 'b', 'y', 't', 'e', 's'}));

  // Known contents in the target show that a failed extract neither truncates nor overwrites an
  // existing file.
  write_bytes(out, {'k', 'e', 'e', 'p'});
  EXPECT_FALSE(vp_archive::extract(dir.file("mod.vp"), "nothing.dds", out));
  EXPECT_FALSE(vp_archive::extract(dir.file("missing.vp"), "hull01.dds", out));
  EXPECT_FALSE(vp_archive::extract(dir.file("mod.vp"), "hull01.dds", dir.file("no/such/folder/x.dds")));
  EXPECT_EQ(read_bytes(out), std::vector<std::uint8_t>({'k', 'e', 'e', 'p'}));

  // An entry whose data lies outside the archive is not "extracted" as nothing.
  vp_builder b;
  b.add("x.dds", "xxxx");
  std::vector<std::uint8_t> bytes = b.build();
  // This is the size field of the only record. The whole file has 16 + 4 + 44 = 64 bytes, so 1000
  // cannot fit.
  vp_builder::put32(bytes, bytes.size() - 44 + 4, 1000);
  write_bytes(dir.file("bad.vp"), bytes);
  EXPECT_FALSE(vp_archive::extract(dir.file("bad.vp"), "x.dds", out));
  EXPECT_EQ(read_bytes(out), std::vector<std::uint8_t>({'k', 'e', 'e', 'p'}));
}

TEST(find_texture_in_archives, continues_in_the_archive_then_covers_the_next_from_its_start) {
  temp_dir dir;
  vp_builder a;
  for (int i = 0; i < 8; ++i) {
    // Only indexes 5 and 7 carry the wanted base name, with different extensions and letter case.
    std::string name = i == 5 ? "Hull01.dds" : i == 7 ? "hull01.PCX" : "other" + std::to_string(i) + ".dds";
    a.add(name, "a" + std::to_string(i));
  }
  vp_builder b;
  b.add("HULL01.tga", "b0").add("hull01.png", "b1");
  write_bytes(dir.file("a.vp"), a.build());
  write_bytes(dir.file("b.vp"), b.build());
  write_bytes(dir.file("readme.txt"), {'x'});

  file_list archives;
  archives.fill(dir.path().string(), "*.vp");
  ASSERT_EQ(archives.names, (std::vector<std::string>{"a.vp", "b.vp"}));

  std::string name = "hull01";
  int size = 0, k = 0;
  std::vector<char> data;
  std::string where;
  // The search starts after index 5, so the .dds there is passed over and the .PCX at 7 is the
  // hit. The name is both input and output: it comes back folded and with the extension found.
  int hit = find_texture_in_archives(archives, dir.path().string(), name, &size, &data, &where, &k, 5);
  EXPECT_EQ(hit, 7);
  EXPECT_EQ(k, 0);
  EXPECT_EQ(name, "hull01.pcx");
  EXPECT_EQ(data, chars("a7"));
  EXPECT_EQ(size, 2);
  EXPECT_EQ(where, dir.file("a.vp") + ":hull01.pcx");

  // The last call replaced the name with hull01.pcx, so the base name must be set again before
  // searching on.
  name = "hull01";
  // Nothing follows index 7 in the first archive, so the search moves to the second and starts at
  // its beginning. Carrying the 7 over would skip both of its records. The slash added to the
  // folder must not be doubled in the reported location.
  hit = find_texture_in_archives(archives, dir.path().string() + "/", name, &size, &data, &where, &k, hit);
  EXPECT_EQ(hit, 0);
  EXPECT_EQ(k, 1);
  EXPECT_EQ(where, dir.file("b.vp") + ":hull01.tga");
  EXPECT_EQ(data, chars("b0"));

  name = "hull01";
  k = 1;
  // Record 1 is the last one of the last archive, so nothing is left to search.
  EXPECT_EQ(find_texture_in_archives(archives, dir.path().string(), name, &size, &data, &where, &k, 1), -1);
  name = "nothing";
  k = 0;
  // The size, data and location outputs may be null.
  EXPECT_EQ(find_texture_in_archives(archives, dir.path().string(), name, nullptr, nullptr, nullptr, &k, -1), -1);
}

TEST(find_texture_in_archive, reports_an_unreadable_hit_with_a_negative_size) {
  temp_dir dir;
  vp_builder b;
  b.add("hull01.dds", "xxxx");
  std::vector<std::uint8_t> bytes = b.build();
  vp_builder::put32(bytes, bytes.size() - 44 + 4, 1 << 20);
  write_bytes(dir.file("a.vp"), bytes);
  std::string name = "hull01";
  int size = 0;
  std::vector<char> data = chars("old");
  std::string where;
  // The hit keeps its index even though its data cannot be read; the error code arrives through
  // size, so a caller must check both.
  EXPECT_EQ(find_texture_in_archive(dir.file("a.vp"), name, &size, &data, &where, -1), 0);
  EXPECT_EQ(size, vp_entry_damaged);
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(where, dir.file("a.vp") + ":hull01.dds");
}

// Truncated and mutated archives: every result is an error code or data
// that lies inside the file, and the sanitizers see no fault.
void exercise(const std::string& path, std::uint64_t file_size) {
  vp_archive a(path);
  // Each listed record needs 44 bytes of file, which bounds the count whatever the header says.
  ASSERT_LE(static_cast<std::uint64_t>(a.count()) * 44, file_size);
  // The same bytes read from memory give the same directory and entries.
  std::vector<std::uint8_t> bytes = read_bytes(path);
  vp_archive m;
  ASSERT_EQ(m.read_directory(bytes.data(), bytes.size()), a.directory_status());
  ASSERT_EQ(m.count(), a.count());
  // The range runs one step past both ends so that the refusal of bad indexes is compared too.
  for (int i = -1; i <= a.count(); ++i) {
    if (i >= 0 && i < a.count()) {
      ASSERT_EQ(m.entries[static_cast<std::size_t>(i)].name, a.entries[static_cast<std::size_t>(i)].name);
      ASSERT_EQ(m.entries[static_cast<std::size_t>(i)].offset, a.entries[static_cast<std::size_t>(i)].offset);
    }
    std::vector<char> from_file, from_memory;
    ASSERT_EQ(m.read_entry(i, bytes.data(), bytes.size(), from_memory), a.read_entry(i, from_file)) << i;
    ASSERT_EQ(from_memory, from_file) << i;
  }
  // The results are ignored: the calls run the searches over damaged names, and the loop below
  // then reads the entries again after the names were folded.
  a.find(-1, "*.dds");
  a.find_exact("hull01.dds");
  for (int i = -1; i <= a.count(); ++i) {
    std::vector<char> data;
    int n = a.read_entry(i, data);
    // A success must return exactly the buffer's length and no more than the file holds; an error
    // must leave the fresh buffer empty.
    if (n >= 0) {
      ASSERT_EQ(static_cast<std::size_t>(n), data.size());
      ASSERT_LE(static_cast<std::uint64_t>(n), file_size);
    } else {
      ASSERT_TRUE(data.empty());
    }
  }
}

TEST(vp_archive_sweep, every_truncation_fails_cleanly) {
  temp_dir dir;
  std::vector<std::uint8_t> good = nested_archive().build();
  // Covers every length from the empty file to one byte short of the whole.
  for (std::size_t n = 0; n < good.size(); ++n) {
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    write_bytes(dir.file("t.vp"), cut);
    exercise(dir.file("t.vp"), n);
  }
}

TEST(vp_archive_sweep, seeded_mutations_fail_cleanly) {
  temp_dir dir;
  std::vector<std::uint8_t> good = nested_archive().build();
  // The fixed seed makes a failing round repeatable.
  std::mt19937 rng(20261226);
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::uint8_t> m = good;
    int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits; ++e) {
      std::size_t at = rng() % m.size();
      switch (rng() % 4) {
        case 0: m[at] = static_cast<std::uint8_t>(rng()); break;
        case 1: m[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
        case 2:  // a hostile 32-bit field on a field boundary
          // The position is rounded down to a multiple of 4, so 14 becomes 12, the header's count.
          // The size check keeps put32 inside the buffer.
          if (at + 4 <= m.size()) vp_builder::put32(m, at & ~std::size_t(3), static_cast<std::int32_t>(rng()));
          break;
        // Cutting to at + 1 leaves at least one byte, so the next edit's modulo by the size cannot
        // divide by zero.
        default: m.resize(at + 1); break;
      }
    }
    write_bytes(dir.file("m.vp"), m);
    exercise(dir.file("m.vp"), m.size());
    // A fatal assertion in exercise only leaves that function, so the loop must stop itself; m.vp
    // then still holds the failing image.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
