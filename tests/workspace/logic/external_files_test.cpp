// The file a texture is opened externally with: plain files as they are,
// archive entries copied byte for byte into a folder of their own with the
// entry's name, and a failed copy leaving nothing behind.
#include "workspace/logic/external_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"
#include "view/files/vp_builder.h"

namespace fs = std::filesystem;

namespace {

int entries_in(const fs::path& folder) {
  int n = 0;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) ++n;
  return n;
}

}  // namespace

TEST(ExternalFiles, PlainFilesAreOpenedInPlace) {
  temp_dir tmp;
  external_file f = file_for_external_program("/textures/hull.png", tmp.path().string());
  EXPECT_EQ(f.path, "/textures/hull.png");
  EXPECT_EQ(f.extension, "png");
  EXPECT_FALSE(f.copied);
  EXPECT_TRUE(file_for_external_program("", tmp.path().string()).path.empty());
  EXPECT_EQ(entries_in(tmp.path()), 0);
}

TEST(ExternalFiles, ArchiveEntryIsCopiedWithItsNameAndExtension) {
  temp_dir dir, tmp;
  vp_builder b;
  const std::string bytes("DDS \x7c\0\0\0 and more", 17);
  b.folder("data").folder("maps").add("hull.dds", bytes).add("other.tga", "TGA").folder("..").folder("..");
  write_bytes(dir.file("mod.vp"), b.build());

  external_file f = file_for_external_program(dir.file("mod.vp") + ":hull.dds", tmp.path().string());
  ASSERT_FALSE(f.path.empty());
  EXPECT_TRUE(f.copied);
  EXPECT_EQ(f.extension, "dds");
  EXPECT_EQ(fs::path(f.path).filename(), "hull.dds");
  EXPECT_EQ(fs::path(f.path).parent_path().parent_path(), tmp.path());
  const std::vector<std::uint8_t> got = read_bytes(f.path);
  EXPECT_EQ(std::string(got.begin(), got.end()), bytes);

  // A second copy of the same entry gets a folder of its own.
  external_file g = file_for_external_program(dir.file("mod.vp") + ":HULL.DDS", tmp.path().string());
  ASSERT_FALSE(g.path.empty());
  EXPECT_NE(fs::path(g.path).parent_path(), fs::path(f.path).parent_path());
  EXPECT_EQ(g.extension, "DDS");
}

TEST(ExternalFiles, FailedCopiesLeaveNothing) {
  temp_dir dir, tmp;
  vp_builder b;
  b.add("hull.dds", "DDS");
  write_bytes(dir.file("mod.vp"), b.build());
  write_bytes(dir.file("broken.vp"), {'V', 'P', 'V', 'P', 1});
  const std::string names[] = {
      dir.file("mod.vp") + ":missing.dds",      // no such entry
      dir.file("absent.vp") + ":hull.dds",      // no such archive
      dir.file("broken.vp") + ":hull.dds",      // not an archive
      dir.file("mod.vp") + ":",                 // no entry name
      dir.file("mod.vp") + ":..",               // not a file name
  };
  for (const std::string& name : names) {
    external_file f = file_for_external_program(name, tmp.path().string());
    EXPECT_TRUE(f.path.empty()) << name;
    EXPECT_EQ(entries_in(tmp.path()), 0) << name;
  }
  // A temporary folder that cannot be written to: nothing is started.
  EXPECT_TRUE(file_for_external_program(dir.file("mod.vp") + ":hull.dds", dir.file("none/such")).path.empty());
}
