// The editors' view of the program: absent, faked, and the labels read from
// the model.
#include <gtest/gtest.h>

#include "editors/logic/editor_services.h"
#include "model/hfg_file.h"
#include "support/fake_editor_services.h"

namespace {

// Gives the label tests three subobjects (indices 0 to 2), one texture, one special and two
// turrets, so each kind has an index that exists and one just past the end.
hfg_file named_model() {
  hfg_file m;
  const char* names[] = {"hull", "turret01", "radar"};
  for (const char* n : names) {
    hfg_sobj s;
    s.name = n;
    m.add_subobject(&s);
  }
  m.add_texture("plating");
  hfg_special engine;
  engine.name = "$engine";
  m.add_special(&engine);
  hfg_turret t;
  // The base is an index into the subobjects, in the order they were added: 1 names "turret01".
  t.base_subobject = 1;
  m.add_turret(t);
  t.base_subobject = 7;
  m.add_turret(t);
  return m;
}

TEST(editor_services, absent_services_give_nothing) {
  // An assertion, not an expectation: with services left installed by another test, the checks
  // below would prove nothing.
  ASSERT_EQ(current_editor_services(), nullptr);
  // The entry already present tells a list left alone from one that was cleared; an empty vector
  // could not show the difference.
  std::vector<std::string> names{"kept"};
  get_subobject_names(names);
  get_path_names(names);
  get_subsystem_names(names);
  EXPECT_EQ(names, std::vector<std::string>{"kept"});
  enable_undo_command(true);
  enable_redo_command(true);
  EXPECT_EQ(current_model(), nullptr);
  EXPECT_EQ(get_texture_name(0), "");
  EXPECT_EQ(get_special_name(0), "");
  EXPECT_EQ(get_turret_subobject_name(0), "");
}

TEST(editor_services, set_returns_the_previous_and_the_fake_restores_it) {
  {
    fake_editor_services outer;
    EXPECT_EQ(current_editor_services(), &outer);
    {
      fake_editor_services inner;
      EXPECT_EQ(current_editor_services(), &inner);
    }
    EXPECT_EQ(current_editor_services(), &outer);
    fake_editor_services* raw = &outer;
    // Each call hands back what was installed before it. The second returns null, which proves the
    // first really removed the fake, and puts the outer fake back before its scope ends.
    EXPECT_EQ(set_editor_services(nullptr), raw);
    EXPECT_EQ(set_editor_services(raw), nullptr);
  }
  EXPECT_EQ(current_editor_services(), nullptr);
}

TEST(editor_services, forwarders_reach_the_fake) {
  fake_editor_services services;
  services.subobject_names = {"a", "b"};
  services.path_names = {"p"};
  services.subsystem_names = {"s"};
  // The leading "x" shows that the forwarders append. The result also follows the order of the
  // calls: "a", "b", then "p", then "s".
  std::vector<std::string> names{"x"};
  get_subobject_names(names);
  get_path_names(names);
  get_subsystem_names(names);
  EXPECT_EQ(names, (std::vector<std::string>{"x", "a", "b", "p", "s"}));
  // Redo goes first and the two flags differ, so swapped commands or a lost argument would change
  // the log.
  enable_redo_command(false);
  enable_undo_command(true);
  EXPECT_EQ(services.log, (std::vector<std::string>{"redo(0)", "undo(1)"}));
  EXPECT_TRUE(services.undo_enabled);
  EXPECT_FALSE(services.redo_enabled);
}

TEST(editor_services, labels_read_the_model) {
  // Declared before the services, so it outlives the fake that is given its address.
  hfg_file m = named_model();
  fake_editor_services services;
  EXPECT_EQ(get_texture_name(0), "");  // no model yet
  services.model = &m;

  EXPECT_EQ(get_texture_name(0), "plating");
  EXPECT_EQ(get_texture_name(1), "");
  EXPECT_EQ(get_texture_name(-1), "");
  EXPECT_EQ(get_special_name(0), "$engine");
  EXPECT_EQ(get_special_name(1), "");
  EXPECT_EQ(get_turret_subobject_name(0), "turret01");
  EXPECT_EQ(get_turret_subobject_name(1), "");  // base 7 names no subobject
  EXPECT_EQ(get_turret_subobject_name(2), "");

}

}  // namespace
