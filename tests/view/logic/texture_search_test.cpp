/*
 * Checks how a texture name becomes a loaded image. prepare_texture_search lists the folders and
 * archives up front; find_and_load_texture then goes through them path by path, loose files before
 * archive entries, and returns a handle together with the place where the image was found. The
 * files are written to temporary folders, and the fake loader accepts content that begins with
 * 'O'. Its handles start at 10 and rise with each success, so the number shows how many loads have
 * worked so far.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "view/files/vp_builder.h"
#include "support/temp_dir.h"
#include "view/logic/texture_search.h"

namespace {

// "Loads" files and entries whose first byte is 'O'; records every attempt.
class fake_loader : public texture_image_loader {
 public:
  int load_file(const std::string& path) override {
    tried.push_back(path);
    std::vector<std::uint8_t> b = read_bytes(path);
    return !b.empty() && b[0] == 'O' ? next++ : -1;
  }
  // The type is recorded before the data is looked at, so failed attempts show up in types too.
  int load_memory(int type, const std::vector<std::uint8_t>& data) override {
    types.push_back(type);
    return !data.empty() && data[0] == 'O' ? next++ : -1;
  }
  std::vector<std::string> tried;
  std::vector<int> types;
  int next = 10;
};

// Archives as name -> ordered entries (name, bytes).
class fake_archives : public texture_archive_finder {
 public:
  // Resumes a search: *k is the archive to begin with and start the last entry already seen in it,
  // or -1 for none. A hit returns the entry index and sets *k, the name and the data; without a
  // hit -1 comes back and they stay as they were.
  int find(const file_list& archives, const std::string& name, int* k, int start, std::string* entry_name,
           std::vector<std::uint8_t>* data) override {
    ++calls;
    // The dot keeps "hull01" from matching "hull01-glow.dds".
    const std::string pattern = lower_copy(name + ".*");
    for (int a = *k; a < archives.size(); ++a) {
      // An archive the case did not fill gets an empty entry list here and is passed over.
      const auto& entries = content[archives.names[a]];
      // start belongs to the first archive only; later ones are read from entry 0.
      for (int e = (a == *k ? start + 1 : 0); e < static_cast<int>(entries.size()); ++e)
        if (wildcard_match(pattern.c_str(), lower_copy(entries[e].first).c_str())) {
          *k = a;
          *entry_name = entries[e].first;
          *data = entries[e].second;
          return e;
        }
    }
    return -1;
  }
  std::map<std::string, std::vector<std::pair<std::string, std::vector<std::uint8_t>>>> content;
  int calls = 0;
};

const std::vector<std::uint8_t> kGood{'O', 'K'};
const std::vector<std::uint8_t> kBad{'X'};

TEST(TextureSearch, FolderThenDataMapsThenArchivesWithPaths) {
  temp_dir d;
  std::filesystem::create_directories(d.path() / "Data" / "MAPS");
  write_bytes(d.file("HULL01.DDS"), kBad);  // found first or second, never loads
  write_bytes(d.file("hull01.tga"), kGood);
  write_bytes(d.file("readme.txt"), kGood);
  write_bytes((d.path() / "Data" / "MAPS" / "hull01-shine.png").string(), kGood);
  write_bytes(d.file("tex.VP"), {});
  fake_archives vp;
  vp.content["tex.VP"] = {{"other.dds", kGood}, {"hull01-glow.dds", kGood}};

  // The search path is given without a trailing separator.
  texture_search_paths s = prepare_texture_search({d.path().string()}, "/nowhere");
  ASSERT_EQ(s.archives[0].names, std::vector<std::string>{"tex.VP"});
  ASSERT_EQ(s.folders[0].names.size(), 4u);
  fake_loader loader;
  std::string path;
  // The .DDS file fails to load, which does not end the search: the .tga beside it is used.
  EXPECT_EQ(find_and_load_texture("hull01", &path, s, loader, &vp), 10);
  EXPECT_EQ(path, d.file("hull01.tga"));
  EXPECT_EQ(find_and_load_texture("hull01-shine", &path, s, loader, &vp), 11);
  EXPECT_EQ(path, (d.path() / "Data" / "MAPS" / "hull01-shine.png").string());
  EXPECT_EQ(find_and_load_texture("hull01-glow", &path, s, loader, &vp), 12);
  // An archive hit is reported as the archive's path, a colon and the entry name.
  EXPECT_EQ(path, d.file("tex.VP") + ":hull01-glow.dds");
  // The type code follows the entry's extension: 0x0437 for .dds here, 0x042A for .png in a later
  // case.
  EXPECT_EQ(loader.types.back(), 0x0437);
  EXPECT_EQ(find_and_load_texture("missing", &path, s, loader, &vp), -1);
  EXPECT_TRUE(path.empty());
}

TEST(TextureSearch, AppdirPrefixStandsForTheWorkingFolder) {
  temp_dir d;
  std::filesystem::create_directories(d.path() / "textures");
  write_bytes((d.path() / "textures" / "hull01.pcx").string(), kGood);
  texture_search_paths s = prepare_texture_search({"<appdir>/textures/", ""}, d.path().string());
  // Only the prefix is replaced; the rest of the path, with its trailing slash, is kept.
  EXPECT_EQ(s.paths[0], d.path().string() + "/textures/");
  fake_loader loader;
  std::string path;
  // A null archive finder is allowed, and loose files are still found.
  EXPECT_EQ(find_and_load_texture("hull01", &path, s, loader, nullptr), 10);
  EXPECT_EQ(path, (d.path() / "textures" / "hull01.pcx").string());
}

TEST(TextureSearch, LaterPathsAndFailedArchiveEntries) {
  temp_dir a, b;
  write_bytes(a.file("x.vp"), {});
  write_bytes(b.file("hull01.bmp"), kGood);
  fake_archives vp;
  // A hit without an image extension is passed over; an image entry that
  // does not decode ends this folder's archives, keeps its path, and the
  // search goes on in the next folder.
  vp.content["x.vp"] = {{"hull01.txt", kGood}, {"hull01.png", kBad}, {"hull01.jpg", kGood}};
  texture_search_paths s = prepare_texture_search({a.path().string(), b.path().string()}, "/");
  fake_loader loader;
  std::string path;
  EXPECT_EQ(find_and_load_texture("hull01", &path, s, loader, &vp), 10);
  EXPECT_EQ(path, b.file("hull01.bmp"));
  // A single attempt: the .txt entry was passed over before loading, and the .jpg after the failed
  // .png was not reached.
  EXPECT_EQ(loader.types, std::vector<int>{0x042A});

  texture_search_paths only_a = prepare_texture_search({a.path().string()}, "/");
  EXPECT_EQ(find_and_load_texture("hull01", &path, only_a, loader, &vp), -1);
  // The path still names the entry that failed, so a filled path does not mean success; the
  // returned handle decides.
  EXPECT_EQ(path, a.file("x.vp") + ":hull01.png");
}

TEST(TextureSearch, UnlistableFoldersGiveEmptyListings) {
  texture_search_paths s = prepare_texture_search({"/no/such/folder"}, "/");
  EXPECT_TRUE(s.folders[0].names.empty());
  EXPECT_TRUE(s.archives[0].names.empty());
  fake_loader loader;
  // Starts out filled, so the last check shows that a search without any candidate clears it.
  std::string path = "old";
  EXPECT_EQ(find_and_load_texture("a", &path, s, loader, nullptr), -1);
  EXPECT_TRUE(path.empty());
}

TEST(TextureSearch, RealArchivesAcrossTwoFiles) {
  temp_dir d;
  vp_builder a, b;
  a.folder("data").add("hull01.txt", "OK").add("HULL01.DDS", "XX");
  b.add("Hull01-Glow.PNG", "OK").add("hull01.tga", "OK");
  write_bytes(d.file("a.vp"), a.build());
  write_bytes(d.file("b.vp"), b.build());
  write_bytes(d.file("broken.vp"), {'V', 'P'});
  vp_texture_finder vp;
  texture_search_paths s = prepare_texture_search({d.path().string()}, "/");
  // The two-byte broken.vp is counted like the others.
  ASSERT_EQ(s.archives[0].size(), 3);
  fake_loader loader;
  std::string path;
  // a.vp's DDS entry is an image that does not decode: the archive search of
  // this folder ends there.
  EXPECT_EQ(find_and_load_texture("hull01", &path, s, loader, &vp), -1);
  // The entry was added as HULL01.DDS, but the real finder reports it in lower case. The fake one
  // above keeps the spelling.
  EXPECT_EQ(path, d.file("a.vp") + ":hull01.dds");
  EXPECT_EQ(loader.types, std::vector<int>{0x0437});
  EXPECT_EQ(find_and_load_texture("hull01-glow", &path, s, loader, &vp), 10);
  // a.vp has no entry of this name, so the search moves on to the next archive of the same folder.
  EXPECT_EQ(path, d.file("b.vp") + ":hull01-glow.png");
}

}  // namespace
