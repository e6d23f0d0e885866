// Every binary reader parses a file's bytes from memory below its file entry
// point: the same bytes give the same result code, model and warnings
// whether they come from a file or from memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/model_fixtures.h"
#include "support/temp_dir.h"
#include "tools/convert_formats.h"
#include "tools/model_dump.h"

namespace {

// What one load leaves behind, in a form that EXPECT_EQ can compare field by field. Both loaders
// below overwrite the starting code on every path.
struct loaded {
  int code = -99;
  std::string dump;
  std::vector<std::string> warnings;
};

// Calls the reader for `f` directly on the buffer. COB takes two more arguments than the others;
// they have to agree with what open_model uses, or the two routes could build different models.
loaded from_memory(model_format f, const std::vector<std::uint8_t>& b) {
  loaded r;
  hfg_file m;
  collecting_warning_sink w;
  basic_progress progress;
  switch (f) {
    case model_format::hbx: r.code = m.load_hbx_bytes(b.data(), b.size(), &progress, &w); break;
    case model_format::pof: r.code = m.load_pof_bytes(b.data(), b.size(), &progress, &w); break;
    case model_format::cob: r.code = m.load_cob_bytes(b.data(), b.size(), &progress, 1.0f, true, &w); break;
    default: r.code = no_converter;
  }
  // The dump is taken whatever the code is, so a model left half filled by a failed load is
  // compared too.
  r.dump = dump_model(m);
  r.warnings = w.items();
  return r;
}

loaded from_file(model_format f, const std::string& path) {
  loaded r;
  hfg_file m;
  collecting_warning_sink w;
  r.code = open_model(m, path, f, &w);
  r.dump = dump_model(m);
  r.warnings = w.items();
  return r;
}

class from_memory_test : public ::testing::TestWithParam<model_format> {};

TEST_P(from_memory_test, gives_what_the_file_gives_whole_cut_and_damaged) {
  const model_format f = GetParam();
  temp_dir dir;
  const std::string name = f == model_format::hbx ? "m.hbx" : f == model_format::pof ? "m.pof" : "m.cob";
  hfg_file model = make_rich_model();
  int saved = save_model(model, dir.file(name), f);
  // A build without this converter skips the case instead of failing it.
  if (saved == no_converter) GTEST_SKIP() << "format not built";
  ASSERT_EQ(saved, 0);
  const std::vector<std::uint8_t> full = read_bytes(dir.file(name));
  ASSERT_FALSE(full.empty());

  // The whole file must stay first: input 0 is the only one that has to load with code 0.
  std::vector<std::vector<std::uint8_t>> inputs = {full, {}, {'x', 'y', 'z'}};
  // The min keeps the fixed cut of 40 from running past the end of a shorter file.
  for (std::size_t n : {full.size() / 2, full.size() / 3, std::size_t(40)})
    inputs.emplace_back(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(std::min(n, full.size())));
  std::vector<std::uint8_t> damaged = full;
  // Changes bytes 48, 145, 242 and so on, leaving the first 48 alone. XOR with a nonzero value
  // always alters the byte.
  for (std::size_t at = 48; at < damaged.size(); at += 97) damaged[at] ^= 0x5a;
  inputs.push_back(damaged);

  for (std::size_t k = 0; k < inputs.size(); ++k) {
    write_bytes(dir.file(name), inputs[k]);
    loaded a = from_file(f, dir.file(name));
    loaded b = from_memory(f, inputs[k]);
    EXPECT_EQ(a.code, b.code) << "input " << k;
    EXPECT_EQ(a.dump, b.dump) << "input " << k;
    EXPECT_EQ(a.warnings, b.warnings) << "input " << k;
    // Cut and damaged inputs may fail or load; they only have to do the same on both routes.
    if (k == 0) {
      EXPECT_EQ(b.code, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(readers, from_memory_test,
                         ::testing::Values(model_format::hbx, model_format::pof, model_format::cob),
                         [](const ::testing::TestParamInfo<model_format>& i) {
                           // Gives each case a readable suffix in place of its index, such as
                           // "hbx".
                           return std::string(i.param == model_format::hbx   ? "hbx"
                                              : i.param == model_format::pof ? "pof"
                                                                             : "cob");
                         });

}  // namespace
