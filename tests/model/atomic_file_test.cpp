#include "model/io/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace {

TEST(AtomicFile, ReplacesContentAndLeavesNoTemporaryFile) {
  temp_dir d;
  ASSERT_TRUE(write_file_atomically(d.file("a.bin"), std::string("first")));
  ASSERT_TRUE(write_file_atomically(d.file("a.bin"), std::string("second")));
  std::vector<std::uint8_t> b = read_bytes(d.file("a.bin"));
  EXPECT_EQ(std::string(b.begin(), b.end()), "second");
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(d.path())) (void)e, ++files;
  EXPECT_EQ(files, 1);
}

TEST(AtomicFile, WritesThroughASymbolicLink) {
  temp_dir d;
  ASSERT_TRUE(write_file_atomically(d.file("real.bin"), std::string("old")));
  std::filesystem::create_symlink(d.file("real.bin"), d.file("link.bin"));
  ASSERT_TRUE(write_file_atomically(d.file("link.bin"), std::string("new")));
  EXPECT_TRUE(std::filesystem::is_symlink(d.file("link.bin")));
  std::vector<std::uint8_t> b = read_bytes(d.file("real.bin"));
  EXPECT_EQ(std::string(b.begin(), b.end()), "new");
}

TEST(AtomicFile, RefusesWhatIsNotARegularFile) {
  temp_dir d;
  std::filesystem::create_directory(d.file("folder"));
  EXPECT_FALSE(write_file_atomically(d.file("folder"), std::string("x")));
  EXPECT_FALSE(write_file_atomically("/dev/full", std::string("x")));
  std::filesystem::create_symlink("/dev/full", d.file("full"));
  EXPECT_FALSE(write_file_atomically(d.file("full"), std::string("x")));
  std::filesystem::create_symlink(d.file("nowhere"), d.file("dangling"));
  EXPECT_FALSE(write_file_atomically(d.file("dangling"), std::string("x")));
  EXPECT_FALSE(write_file_atomically("", std::string("x")));
}

}  // namespace

#include "model/io/byte_cursor.h"

namespace {

TEST(ReadWholeFile, OnlyRegularFilesWithinTheLimit) {
  temp_dir d;
  ASSERT_TRUE(write_file_atomically(d.file("a.bin"), std::string("12345")));
  std::vector<std::uint8_t> b;
  EXPECT_TRUE(read_whole_file(d.file("a.bin"), b));
  EXPECT_EQ(b.size(), 5u);
  EXPECT_FALSE(read_whole_file(d.file("a.bin"), b, 4));
  EXPECT_TRUE(b.empty());
  EXPECT_FALSE(read_whole_file("/dev/zero", b));
  EXPECT_FALSE(read_whole_file(d.path().string(), b));
  EXPECT_FALSE(read_whole_file(d.file("missing"), b));
}

}  // namespace
