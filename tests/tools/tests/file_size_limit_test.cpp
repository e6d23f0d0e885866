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

// Saves `model` as `name` over an old file while the limit holds, then
// without it: the first fails with `code`, keeps the old bytes and leaves no
// temporary file; the second succeeds. Returns the size the second wrote.
std::size_t expect_stopped_save_keeps_old_file(const hfg_file& model, model_format format, const char* name, int code,
                                               rlim_t limit_bytes) {
  temp_dir dir;
  const std::string path = dir.file(name);
  const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
  write_bytes(path, old);
  hfg_file copy = model;  // a POF save writes its compile report into the model
  int result;
  {
    file_size_limit limit(limit_bytes);
    EXPECT_TRUE(limit.ok());
    if (!limit.ok()) return 0;
    result = save_model(copy, path, format);
  }
  EXPECT_EQ(result, code) << name;
  EXPECT_EQ(read_bytes(path), old) << name;
  EXPECT_EQ(names_in(dir), std::vector<std::string>{name}) << name;
  EXPECT_EQ(save_model(copy, path, format), 0) << name;
  return read_bytes(path).size();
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
  const hfg_file model = make_rich_model();
  for (const auto& c : cases) expect_stopped_save_keeps_old_file(model, c.format, c.name, c.code, 256);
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
  for (const auto& c : cases)
    EXPECT_GT(expect_stopped_save_keeps_old_file(model, c.format, c.name, c.code, 3 << 19), std::size_t{2} << 20)
        << c.name;
}

}  // namespace
