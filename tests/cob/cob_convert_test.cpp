// COB and SCN files through the dispatch the open and save workers use.
#include <gtest/gtest.h>

#include <filesystem>

#include "model/hfg_file.h"
#include "support/temp_dir.h"
#include "tools/convert_formats.h"
#include "tools/model_dump.h"

namespace {

const std::string corpus = std::string(HFG2_TEST_DATA) + "/corpus/cob/";

// A binary COB copied under an upper-case .SCN name opens as SCN, so the format follows the
// extension whatever its case. Saving then goes to a .cob name, and both models must give the same
// dump.
TEST(cob_convert, ScnOpensAndCobSavesAndOpensAgain) {
  temp_dir dir;
  std::string scn = dir.file("MOLECULE.SCN");
  std::filesystem::copy_file(corpus + "molecule.cob", scn);
  ASSERT_EQ(format_for_open(scn), model_format::scn);
  hfg_file m;
  collecting_warning_sink warnings;
  ASSERT_EQ(open_model(m, scn, format_for_open(scn), &warnings), 0);
  ASSERT_EQ(format_for_save(scn), model_format::none);  // SCN files are not written
  std::string cob = dir.file("out.cob");
  ASSERT_EQ(save_model(m, cob, format_for_save(cob)), 0);
  hfg_file back;
  ASSERT_EQ(open_model(back, cob, format_for_open(cob), &warnings), 0);
  EXPECT_EQ(dump_model(back), dump_model(m));
  // back is reused here for an ASCII COB; the refusal comes as -7, which open_result_message turns
  // into text.
  EXPECT_EQ(open_model(back, corpus + "spider_4_3_ascii.cob", model_format::cob, &warnings), -7);
  EXPECT_EQ(open_result_message(model_format::cob, -7), "Not a binary COB file");
}

}  // namespace
