/*
 * Exercises atomic file replacement and whole-file reading against real files, links, folders and
 * device nodes in a fresh temporary folder per test. Content goes in through the one-call write or
 * through a streaming writer that must be flushed and then committed, and is read back from disk
 * for comparison. Folder listings are counted as well, so a stray temporary file fails a test even
 * when the content is right. The device cases rely on Linux paths such as /dev/full.
 */
#include "model/io/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "model/io/byte_writer.h"
#include "support/temp_dir.h"

namespace {

TEST(AtomicFile, ReplacesContentAndLeavesNoTemporaryFile) {
  temp_dir d;
  ASSERT_TRUE(write_file_atomically(d.file("a.bin"), std::string("first")));
  ASSERT_TRUE(write_file_atomically(d.file("a.bin"), std::string("second")));
  std::vector<std::uint8_t> b = read_bytes(d.file("a.bin"));
  EXPECT_EQ(std::string(b.begin(), b.end()), "second");
  int files = 0;
  // The folder holds a.bin alone, so a temporary file left by either write would raise the count
  // to 2.
  for (auto& e : std::filesystem::directory_iterator(d.path())) (void)e, ++files;
  EXPECT_EQ(files, 1);
}

TEST(AtomicFile, WritesThroughASymbolicLink) {
  temp_dir d;
  ASSERT_TRUE(write_file_atomically(d.file("real.bin"), std::string("old")));
  std::filesystem::create_symlink(d.file("real.bin"), d.file("link.bin"));
  ASSERT_TRUE(write_file_atomically(d.file("link.bin"), std::string("new")));
  // A plain rename over the link's path would turn the link into a regular file and leave real.bin
  // with the old bytes; this check and the next catch both.
  EXPECT_TRUE(std::filesystem::is_symlink(d.file("link.bin")));
  std::vector<std::uint8_t> b = read_bytes(d.file("real.bin"));
  EXPECT_EQ(std::string(b.begin(), b.end()), "new");
}

TEST(AtomicFile, RefusesWhatIsNotARegularFile) {
  temp_dir d;
  std::filesystem::create_directory(d.file("folder"));
  EXPECT_FALSE(write_file_atomically(d.file("folder"), std::string("x")));
  EXPECT_FALSE(write_file_atomically("/dev/full", std::string("x")));
  // The refusal must look at what a link leads to, since the link itself is neither a folder nor a
  // device. A dangling link has no target to replace and is refused too.
  std::filesystem::create_symlink("/dev/full", d.file("full"));
  EXPECT_FALSE(write_file_atomically(d.file("full"), std::string("x")));
  std::filesystem::create_symlink(d.file("nowhere"), d.file("dangling"));
  EXPECT_FALSE(write_file_atomically(d.file("dangling"), std::string("x")));
  EXPECT_FALSE(write_file_atomically("", std::string("x")));
}

// A writer handing its bytes to the file chunk by chunk writes what it
// would have held in memory; without a commit the old file stays and the
// temporary file goes.
TEST(AtomicFile, StreamedBytesAreTheBytesAndNeedTheCommit) {
  temp_dir d;
  ASSERT_TRUE(write_file_atomically(d.file("a.bin"), std::string("old")));
  auto fill = [](byte_writer& w) {
    w.raw("HEAD", 4);
    w.u32(0);  // patched below, while it is still held
    // The loop alone makes 4.2 MB of numbers, plus 700 strings of 0 to 6000 characters, so the
    // streamed run has to hand bytes on long before the end.
    for (std::uint32_t i = 0; i < 700000; ++i) {
      w.u16(static_cast<std::uint16_t>(i));
      w.f32(static_cast<float>(i) * 0.5f);
      if (i % 1000 == 0) w.length_string(std::string(i % 7000, 'x'));
    }
    w.vec3({1, 2, 3});
    w.zeros(3000000);
    w.u8(7);
  };
  byte_writer memory;
  fill(memory);
  memory.patch_u32(4, 0x01020304);
  {
    // The inner scope matters: the writer must be destroyed before the folder is looked at,
    // because that is when an uncommitted temporary file goes.
    atomic_file_writer file(d.file("a.bin"));
    ASSERT_TRUE(file.is_open());
    byte_writer streamed(&file);
    streamed.raw("HEAD", 4);
    streamed.u32(0);
    streamed.patch_u32(4, 0x01020304);
    ASSERT_TRUE(streamed.flush());
    // Left without a commit.
  }
  EXPECT_EQ(read_bytes(d.file("a.bin")), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(d.path())) (void)e, ++files;
  EXPECT_EQ(files, 1);

  atomic_file_writer file(d.file("a.bin"));
  byte_writer streamed(&file);
  fill(streamed);
  streamed.patch_u32(4, 0x01020304);  // already handed on: ignored
  EXPECT_EQ(streamed.size(), memory.size());
  ASSERT_TRUE(streamed.flush());
  ASSERT_TRUE(file.commit());
  std::vector<std::uint8_t> expected = memory.bytes();
  // Bytes 4 to 7 had left the streaming writer before the patch, so the file keeps the zeros first
  // written, while the in-memory copy took the patch.
  expected[4] = expected[5] = expected[6] = expected[7] = 0;
  EXPECT_EQ(read_bytes(d.file("a.bin")), expected);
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
  // The last argument is a size limit: 5 bytes against 4 fails, and the buffer still filled by the
  // previous read must come back empty.
  EXPECT_FALSE(read_whole_file(d.file("a.bin"), b, 4));
  EXPECT_TRUE(b.empty());
  // This device never reports an end, so reading until end of file would not return.
  EXPECT_FALSE(read_whole_file("/dev/zero", b));
  EXPECT_FALSE(read_whole_file(d.path().string(), b));
  EXPECT_FALSE(read_whole_file(d.file("missing"), b));
}

}  // namespace
