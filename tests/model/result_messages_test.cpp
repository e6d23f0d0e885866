/*
 * Checks the rules that turn a file name into a model format and a format with a result code into
 * the text shown to the user. Opening and saving have separate lookups for both, because their
 * formats and codes differ. The message checks are driven by a table with one row per expected
 * text.
 */
#include "model/result_messages.h"

#include <gtest/gtest.h>

#include "model/cob_result.h"
#include "model/dae_result.h"
#include "model/hbx_result.h"
#include "model/pof_result.h"
#include "model/program_texts.h"

namespace {

TEST(FileTypes, ChosenByTheNamesOwnExtensionWithoutRegardToCase) {
  EXPECT_EQ(format_for_open("/x/SHIP.POF"), model_format::pof);
  // A dot in a directory's name must not decide the format, and of several extensions only the
  // last counts, so ship.pof.bak has none that is known.
  EXPECT_EQ(format_for_open("/models.hbx/ship.pof"), model_format::pof);
  EXPECT_EQ(format_for_open("ship.pof.bak"), model_format::none);
  EXPECT_EQ(format_for_open("scene.Scn"), model_format::scn);
  // A Scn scene can be opened but not saved.
  EXPECT_EQ(format_for_save("scene.scn"), model_format::none);
  EXPECT_EQ(format_for_open("noext"), model_format::none);
  EXPECT_EQ(format_for_open("dir.dae/noext"), model_format::none);
}

struct msg_case {
  // Selects the open or the save lookup; the same number can mean different things in each.
  bool open;
  model_format f;
  int code;
  const char* text;
};
class ResultMessages : public ::testing::TestWithParam<msg_case> {};
TEST_P(ResultMessages, Table) {
  const msg_case& c = GetParam();
  EXPECT_EQ(c.open ? open_result_message(c.f, c.code) : save_result_message(c.f, c.code), c.text);
}
// Code 0 gives an empty text, and a code without a message of its own, such as 5 for cob, gives
// the fallback. The scn row uses a cob import code, as both formats share them. Without a format,
// the text is about the format and not the code.
INSTANTIATE_TEST_SUITE_P(
    Codes, ResultMessages,
    ::testing::Values(
        msg_case{true, model_format::hbx, 0, ""}, msg_case{true, model_format::hbx, hbx_load_cannot_open, "Could not open file"},
        msg_case{true, model_format::hbx, hbx_load_bad_signature, "File Signature is not HBX"},
        msg_case{true, model_format::hbx, hbx_load_bad_version, "Unsupported HBX Version"},
        msg_case{true, model_format::hbx, hbx_load_damaged, "HBX file is damaged"},
        msg_case{true, model_format::pof, pof_open_not_pof, "Not a POF file"},
        msg_case{true, model_format::pof, pof_open_old_version, "Unsupported POF version"},
        msg_case{true, model_format::pof, pof_open_damaged, "POF file is damaged"},
        msg_case{true, model_format::cob, cob_import_not_binary, "Not a binary COB file"},
        msg_case{true, model_format::scn, cob_import_cannot_open, "Could not open file"},
        msg_case{true, model_format::cob, cob_import_no_detail_level,
                 "No Detail Geometry Present (Detail Geometry name cannot match \"insig*\", \"shield*\" or "
                 "\"debris*\")."},
        msg_case{true, model_format::cob, 5, "No error message exists for this error, bitch at veldo!"},
        msg_case{false, model_format::hbx, hbx_save_cannot_write, "Could not open file for writing"},
        msg_case{false, model_format::hbx, hbx_save_write_failed, "Could not write file"},
        msg_case{false, model_format::pof, pof_save_compile_error, "BSP Compilation Error Occured"},
        msg_case{false, model_format::cob, cob_save_failed, "COB Save Failed"},
        msg_case{false, model_format::dae, dae_save_failed, "Collada Save Failed"},
        msg_case{false, model_format::none, 1, "You have selected a non-supported file format"}));

TEST(ProgramTexts, VersionAndCompiler) {
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  // What stands between the brackets is left open.
  EXPECT_EQ(version_string.rfind("HFG 2.1 Alpha Release(", 0), 0u);
  EXPECT_EQ(version_string.back(), ')');
  EXPECT_EQ(bsp_compiler_version, "HFG 2.0 Compiler Version 2 Final");
  EXPECT_NE(file_type_filter.find("Caligari Scene (.scn)|*.scn"), std::string::npos);
}

}  // namespace
