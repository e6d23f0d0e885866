/*
 * Builds small models in memory and checks the lists of names drawn from them for subsystems,
 * subobjects and paths. The subsystem list is appended to what the caller already holds, while the
 * other two replace the list's contents. The subsystem rules sit in a table whose rows are each
 * turned into a model, and the comparison covers the whole vector, so order counts as well as
 * content.
 */
#include <gtest/gtest.h>

#include "app/core/model_names.h"
#include "model/hfg_file.h"

namespace {

hfg_special special(const std::string& name, const std::string& properties) {
  hfg_special s;
  s.name = name;
  s.properties = properties;
  return s;
}

hfg_sobj subobject(const std::string& name, const std::string& properties) {
  hfg_sobj s;
  s.name = name;
  s.properties = properties;
  return s;
}

struct subsystem_case {
  const char* what;
  std::vector<hfg_special> specials;
  std::vector<hfg_sobj> subobjects;
  std::vector<std::string> before;
  std::vector<std::string> expected;
};

// Specials lose one leading $ and are skipped when nothing is left, so "$$radar" gives "$radar"
// and "$" gives nothing. Subobjects keep their names as they are, and an empty one still adds an
// entry.
TEST(ModelNames, SubsystemNamesTable) {
  const std::string sub = "$special=subsystem";
  const std::vector<subsystem_case> cases = {
      {"empty model appends nothing", {}, {}, {"kept"}, {"kept"}},
      {"one leading $ dropped, the second kept",
       {special("$engine", sub), special("$$radar", sub), special("plain", sub)},
       {},
       {},
       {"engine", "$radar", "plain"}},
      {"specials without the marker and empty names skipped",
       {special("$weapons", "$special=weapons"), special("", sub), special("$", sub),
        special("$comm", "x\n$special=subsystem\ny")},
       {},
       {},
       {"comm"}},
      {"specials first, then subobjects unchanged, appended to what was there",
       {special("$nav", sub)},
       {subobject("$turret01", sub), subobject("hull", ""), subobject("", sub),
        subobject("Bridge", "$name=b\n$special=subsystem")},
       {"old"},
       {"old", "nav", "$turret01", "", "Bridge"}},
      {"marker must match exactly", {special("$a", "$special=Subsystem")}, {subobject("b", "special=subsystem")}, {}, {}},
  };
  for (const subsystem_case& c : cases) {
    hfg_file m;
    // Specials and subobjects go in separately, in row order; the expected lists rely on that
    // order within each kind.
    for (const hfg_special& s : c.specials) m.add_special(&s);
    for (const hfg_sobj& s : c.subobjects) m.add_subobject(&s);
    std::vector<std::string> names = c.before;
    list_subsystem_names(m, names);
    EXPECT_EQ(names, c.expected) << c.what;
  }
}

TEST(ModelNames, SubobjectAndPathNamesReplaceTheList) {
  hfg_file m;
  for (const char* n : {"detail0", "turret \xC3\x9C", ""}) {
    hfg_sobj s = subobject(n, "");
    m.add_subobject(&s);
  }
  hfg_path p;
  p.name = "$path01";
  m.add_path(&p);
  // Five old entries are more than either result holds, so a call that only overwrote the front
  // would leave some behind.
  std::vector<std::string> names = {"a", "b", "c", "d", "e"};
  list_subobject_names(m, names);
  EXPECT_EQ(names, (std::vector<std::string>{"detail0", "turret \xC3\x9C", ""}));
  list_path_names(m, names);
  EXPECT_EQ(names, (std::vector<std::string>{"$path01"}));
  list_path_names(hfg_file(), names);
  EXPECT_TRUE(names.empty());
}

}  // namespace
