// A save stopped by the process's file-size limit fails as a write: the
// program goes on, the old file is kept and no temporary file is left.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/cob_result.h"
#include "model/dae_result.h"
#include "model/hbx_result.h"
#include "model/pof_result.h"
#include "support/model_fixtures.h"
#include "support/temp_dir.h"
#include "tools/convert_formats.h"

namespace {

// Lowers the soft file-size limit for its lifetime.
class file_size_limit {
 public:
  explicit file_size_limit(rlim_t bytes) {
    ok_ = ::getrlimit(RLIMIT_FSIZE, &saved_) == 0;
    if (!ok_) return;
    rlimit r = saved_;
    r.rlim_cur = bytes;
    ok_ = ::setrlimit(RLIMIT_FSIZE, &r) == 0;
  }
  ~file_size_limit() {
    if (ok_) ::setrlimit(RLIMIT_FSIZE, &saved_);
  }
  bool ok() const { return ok_; }

 private:
  rlimit saved_{};
  bool ok_ = false;
};

std::vector<std::string> names_in(const temp_dir& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) out.push_back(e.path().filename().string());
  return out;
}

TEST(FileSizeLimit, EverySaveFailsAsAWriteAndLeavesNoTemporaryFile) {
  struct {
    model_format format;
    const char* name;
    int code;  // the save's result for a failed write
  } cases[] = {
      {model_format::hbx, "m.hbx", hbx_save_write_failed},
      {model_format::pof, "m.pof", pof_save_failed},
      {model_format::cob, "m.cob", cob_save_failed},
      {model_format::dae, "m.dae", dae_save_failed},
  };
  for (const auto& c : cases) {
    temp_dir dir;
    const std::string path = dir.file(c.name);
    const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
    write_bytes(path, old);
    hfg_file model = make_rich_model();
    int code;
    {
      file_size_limit limit(256);
      ASSERT_TRUE(limit.ok());
      code = save_model(model, path, c.format);
    }
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_EQ(read_bytes(path), old) << c.name;
    EXPECT_EQ(names_in(dir), std::vector<std::string>{c.name}) << c.name;
    // Without the limit the same save succeeds.
    EXPECT_EQ(save_model(model, path, c.format), 0) << c.name;
  }
  EXPECT_EQ(save_result_message(model_format::hbx, hbx_save_write_failed), "Could not write file");
}

// HBX and DAE saves hand their bytes to the file while they are still
// encoding: a limit reached part way through a large file fails the same.
TEST(FileSizeLimit, ASaveStoppedPartWayThroughALargeFileKeepsTheOldFile) {
  hfg_file model = make_rich_model();
  for (int i = 0; i < 40000; ++i)
    model.subobjects[0].polygons.push_back(
        polygon_of({{float(i), 0, 0}, {float(i), 1, 0}, {float(i), 0, 1}}, {1, 0, 0}));
  struct {
    model_format format;
    const char* name;
    int code;
  } cases[] = {{model_format::hbx, "m.hbx", hbx_save_write_failed}, {model_format::dae, "m.dae", dae_save_failed}};
  for (const auto& c : cases) {
    temp_dir dir;
    const std::string path = dir.file(c.name);
    const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
    write_bytes(path, old);
    int code;
    {
      file_size_limit limit(3 << 19);
      ASSERT_TRUE(limit.ok());
      code = save_model(model, path, c.format);
    }
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_EQ(read_bytes(path), old) << c.name;
    EXPECT_EQ(names_in(dir), std::vector<std::string>{c.name}) << c.name;
    EXPECT_EQ(save_model(model, path, c.format), 0) << c.name;
    EXPECT_GT(read_bytes(path).size(), std::size_t{2} << 20) << c.name;
  }
}

}  // namespace
