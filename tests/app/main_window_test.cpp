// The main window in-process: the program's own application object starts
// (settings in a temporary home), then each test builds a window on a
// recording main panel, or on the workspace's main panel with the real
// converters.
#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/progdlg.h>
#include <wx/statusbr.h>
#include <wx/stockitem.h>
#include <wx/toolbar.h>
#include <wx/weakref.h>
#include <wx/wfstream.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include <unistd.h>

#include "app/file_chooser.h"
#include "app/hfg2_app.h"
#include "app/core/settings.h"
#include "editors/editor_events.h"
#include "editors/editor_ids.h"
#include "app/app_test_support.h"
#include "app/main_window_support.h"
#include "model/program_texts.h"
#include "support/gui/gui_harness.h"
#include "support/model_fixtures.h"
#include "workspace/main_panel.h"

namespace {

// Before the toolkit starts: a home of our own and the program's own
// application object, whose window gets a recording panel.
const bool configured = [] {
  // The initializer runs during static initialization, ahead of main, so the home is in place and
  // both factories are registered before the harness can start the toolkit. Moving the home comes
  // first because the settings file is looked up through HOME and XDG_CONFIG_HOME. The bool exists
  // so that there is something to initialize.
  use_temporary_home();
  // A window takes its panel from the factory that is installed while its constructor runs. Tests
  // that need the real panel therefore swap this one out, build the window and put it back.
  set_main_panel_factory([](wxWindow* parent, main_panel_host& host) -> main_panel_interface* {
    return new recording_panel(parent, host);
  });
  // The harness calls this later, when it creates the application. The stub workers must be set
  // before the application starts, because its own main window is built from them.
  gui_test::set_app_factory([] {
    auto* app = new HFG2_App;
    app->show_splash = false;
    app->workers = stub_options();
    return static_cast<wxApp*>(app);
  });
  return true;
}();

// Reads the bytes as UTF-8 whatever the current locale is. wxString::FromUTF8 gives an empty
// string for malformed input, so a broken name shows up as a mismatch in the comparison.
wxString utf8(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

// Installs a file chooser for the length of a block. The function it holds may point into a
// scripted_chooser, so that object has to be declared before the scope: locals are destroyed in
// reverse order, and the old chooser is then back before the script goes away.
class chooser_scope {
 public:
  explicit chooser_scope(file_chooser c) : old_(set_file_chooser(std::move(c))) {}
  // Runs as well when a failed ASSERT returns from the test early, so the next test does not
  // inherit this chooser.
  ~chooser_scope() { set_file_chooser(old_); }

 private:
  file_chooser old_;
};

// A chooser that records its requests and answers from a list ("" cancels).
struct scripted_chooser {
  std::vector<file_chooser_request> requests;
  std::deque<wxString> answers;
  // The returned function captures this, so the scripted_chooser must stay where it is, alive, for
  // as long as the function is installed. Once the list has run out, an empty string is returned,
  // which counts as a cancel: with one queued answer, a second request is cancelled.
  file_chooser function() {
    return [this](const file_chooser_request& r) {
      requests.push_back(r);
      wxString a;
      if (!answers.empty()) {
        a = answers.front();
        answers.pop_front();
      }
      return a;
    };
  }
};

using MainWindowTest = recording_window_test;

// Looks at the window the application built for itself at startup, not at one from the fixture.
TEST(AppStart, TitleFirstRunSettingsAndNumericLocale) {
  HFG2_App& app = wxGetApp();
  ASSERT_NE(app.main_window, nullptr);
  EXPECT_EQ(app.main_window->GetTitle(), utf8(version_string));
  EXPECT_EQ(wxTheApp->GetTopWindow(), app.main_window);
  EXPECT_EQ(app.main_window->GetStatusBar()->GetId(), ID_STATUS_BAR);
  // The whole settings file is compared, so one extra key fails the test. Opening a file adds
  // /history/file1, for example, so this check needs the file as the first start left it.
  const std::map<std::string, std::string> expected = {
      {"/convoptions/cobscale", "20"},
      {"/convoptions/use_geometry_filter", "1"},
      {"/gr_options/use_vertex_buffer_objects", "0"},
      {"/tpaths/numpaths", "3"},
      {"/tpaths/path0", "./"},
      {"/tpaths/path1", "<appdir>/textures/"},
      {"/tpaths/path2", "~/games/spacegame/"},
  };
  EXPECT_EQ(keys_of(config_file()), expected);
  // With a null argument setlocale only asks for the current value. The C numeric locale keeps the
  // point as decimal sign in printf and strtod; under a locale with a decimal comma, "0.5" would
  // be read as 0.
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

// One expected menu item in a window that was just built. A null label together with an empty help
// text means that both are compared with the toolkit's stock texts for that id.
struct menu_row {
  int id;
  const char* label;  // as the menu reads it back; null: the stock label
  const char* help;
  bool enabled;
};

TEST_F(MainWindowTest, MenusHoldTheirLabelsHelpAndEnabling) {
  wxMenuBar* bar = window->GetMenuBar();
  ASSERT_EQ(bar->GetMenuCount(), 5u);
  const char* const titles[5] = {"&File", "&Edit", "&View", "&Options", "&Data"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(bar->GetMenuLabel(i), titles[i]);
  const menu_row rows[] = {
      {wxID_NEW, nullptr, "", true},
      {wxID_OPEN, nullptr, "", true},
      {wxID_SAVE, nullptr, "", true},
      {wxID_SAVEAS, nullptr, "", true},
      {ID_GLOBAL_IMPORT, "Global &Import", "Import All Non-Subobject Data From Another Model", true},
      {wxID_EXIT, nullptr, "", true},
      {wxID_UNDO, "&Undo\tCTRL+z", "Undoes the last major edit", false},
      {wxID_REDO, "&Redo\tCTRL+y", "Undoes the last undo", false},
      {ID_IMPORT_GEOMETRY, "&Import Geometry\tCTRL+i", "Imports Geometry into currently loaded model", true},
      {ID_VIEW_TOP, "&Top", "View from the top of the model", true},
      {ID_VIEW_BOTTOM, "&Bottom", "View from the bottom of the model", true},
      {ID_VIEW_LEFT, "&Left", "View from the left of the model", true},
      {ID_VIEW_RIGHT, "&Right", "View from the right of the model", true},
      {ID_VIEW_FRONT, "&Front", "View from the front of the model", true},
      {ID_VIEW_BACK, "B&ack", "View from the back of the model", true},
      {ID_VIEW_RESET, "Re&set", "Set the view back to it's default position", true},
      {wxID_PREFERENCES, nullptr, "HFG2 Program Preferences", true},
      {ID_QUERY_OPENGL, "&Query OpenGL", "Information about your Open GL Version", true},
      {ID_ADD_LIST, "Add &List\tCTRL+SHIFT+L", "Adds a new high level list of data, i.e. a new thruster bank", true},
      {ID_ADD_ITEM, "&Add Item\tCTRL+SHIFT+I", "Adds new low level data, i.e. a new thruster point", true},
      {ID_COPY_LIST, "Copy List\tCTRL+L", "Copies current high level list of data", true},
      {ID_COPY_ITEM, "&Copy Item", "Copies current low level data", true},
      {ID_DELETE_LIST, "Delete List\tCTRL+ALT+SHIFT+L", "Copies current high level list of data", true},
      {ID_DELETE_ITEM, "&Delete Item\tCTRL+ALT+SHIFT+I", "Copies current low level data", true},
      {ID_PREVIOUS_ITEM, "&Previous Item\tEND", "Move selection to the item preceding the currently selected one", true},
      {ID_NEXT_ITEM, "&Next Item\tHOME", "Move selection to the item following the currently selected one", true},
      {ID_PREVIOUS_LIST, "Previous List\tPGDN", "Move selection to the list preceding the currently selected one", true},
      {ID_NEXT_LIST, "Next List\tPGUP", "Move selection to the list following the currently selected one", true},
      {ID_PURGE_BSP_CACHE, "Purge BSP Cache", "Purges the BSP cache on a model if a recompile needs to be forced.", true},
      {ID_CALCULATE_SMOOTHING, "Calculate Smoothing Data", "Attempts to reverse engineer facet/smooth/autofacet data", true},
  };
  // FindItem searches all menus of the bar, so this loop checks what the items hold, not which
  // menu they are in or their order.
  for (const menu_row& r : rows) {
    wxMenuItem* item = bar->FindItem(r.id);
    ASSERT_NE(item, nullptr) << r.id;
    // Labels the program sets are compared whole, with ampersand and accelerator. Stock labels are
    // compared as plain text, with wxStripMenuCodes taking those marks off the expected side, as
    // GetItemLabelText does for the item.
    if (r.label) EXPECT_EQ(std::string(item->GetItemLabel().utf8_str()), r.label) << r.id;
    else EXPECT_EQ(item->GetItemLabelText(), wxStripMenuCodes(wxGetStockLabel(r.id))) << r.id;
    // A stock item without help of its own shows the toolkit's stock help.
    const wxString help = !r.label && !*r.help ? wxGetStockHelpString(r.id) : wxString::FromUTF8(r.help);
    EXPECT_EQ(std::string(item->GetHelp().utf8_str()), std::string(help.utf8_str())) << r.id;
    EXPECT_EQ(item->IsEnabled(), r.enabled) << r.id;
  }
  // The File menu's order: New, Open, Save, Save As, -, Global Import, -, Recent Files, -, Exit.
  wxMenu* file = bar->GetMenu(0);
  const int order[] = {wxID_NEW, wxID_OPEN, wxID_SAVE, wxID_SAVEAS, wxID_SEPARATOR, ID_GLOBAL_IMPORT, wxID_SEPARATOR};
  for (size_t i = 0; i < sizeof order / sizeof order[0]; ++i)
    EXPECT_EQ(file->FindItemByPosition(i)->GetId(), order[i]) << i;
  // Compared as a pointer: the submenu on display must be the same object the window keeps as
  // recent_menu, or newly opened files would be added to a menu nobody sees.
  EXPECT_EQ(file->FindItemByPosition(7)->GetSubMenu(), window->recent_menu);
  EXPECT_EQ(file->FindItemByPosition(7)->GetItemLabel(), "&Recent Files");
  EXPECT_EQ(file->FindItemByPosition(9)->GetId(), wxID_EXIT);
  // The Data entries without a command change nothing.
  panel->calls.clear();
  // Walks the ids by number, so it relies on the ids from ID_ADD_LIST to ID_DELETE_ITEM being
  // consecutive, with no working command among them. The calls were cleared just before, so those
  // made while the window was built do not count.
  for (int id = ID_ADD_LIST; id <= ID_DELETE_ITEM; ++id) command(*window, id);
  EXPECT_TRUE(panel->calls.empty());
  EXPECT_FALSE(panel->modified);
}

// One expected tool. The tip is the short help shown at the pointer, help is the long text for the
// status bar, and toggled is the pressed state before any command has run.
struct tool_row {
  int id;
  wxItemKind kind;
  const char* label;
  const char* tip;
  const char* help;
  bool enabled;
  bool toggled;
};

TEST_F(MainWindowTest, ToolsHoldTheirTipsHelpAndStates) {
  wxToolBar* bar = window->tool_bar;
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetToolBitmapSize(), wxSize(23, 21));
  EXPECT_EQ(bar->GetMargins(), wxSize(5, 5));
  // The rows stand in toolbar order, which the second loop depends on. The starting states belong
  // together: the XZ plane is pressed, so Lock Y, the axis outside that plane, is the one lock
  // that is disabled.
  const tool_row rows[] = {
      {wxID_NEW, wxITEM_NORMAL, "New", "New", "Start a new model", true, false},
      {wxID_OPEN, wxITEM_NORMAL, "Open", "Open", "Open project", true, false},
      {wxID_SAVE, wxITEM_NORMAL, "Save", "Save", "Save project", true, false},
      {ID_IMPORT_GEOMETRY, wxITEM_NORMAL, "Import Geometry", "Import Geometry",
       "Imports Geometry into currently loaded model", true, false},
      {wxID_UNDO, wxITEM_NORMAL, "Undo", "Undo", "undoes the last major edit", false, false},
      {wxID_REDO, wxITEM_NORMAL, "Redo", "Redo", "undoes the last undo", false, false},
      {ID_PLANE_XZ, wxITEM_RADIO, "XZ Plane", "Constrain Movement to the XZ Plane", "", true, true},
      {ID_PLANE_XY, wxITEM_RADIO, "XY Plane", "Constrain Movement to the XY Plane", "", true, false},
      {ID_PLANE_YZ, wxITEM_RADIO, "YZ Plane", "Constrain Movement to the YZ Plane", "", true, false},
      {ID_LOCK_X, wxITEM_CHECK, "Lock X", "Lock X", "Toggle Movement Along the X Axis", true, false},
      {ID_LOCK_Y, wxITEM_CHECK, "Lock Y", "Lock Y", "Toggle Movement Along the Y Axis", false, false},
      {ID_LOCK_Z, wxITEM_CHECK, "Lock Z", "Lock Z", "Toggle Movement Along the Z Axis", true, false},
      {ID_PERSPECTIVE, wxITEM_RADIO, "Perspective", "Use Perspective Projection", "", true, true},
      {ID_ORTHOGRAPHIC, wxITEM_RADIO, "Orthographic", "Use Orthographic Projection", "", true, false},
      {ID_GRID, wxITEM_CHECK, "Grid", "Grid", "Toggle the Auto-Grid", true, false},
      {ID_RENDER_TEXTURED, wxITEM_RADIO, "Textured", "Render the model textured", "", true, true},
      {ID_RENDER_SOLID, wxITEM_RADIO, "Solid", "Render the model as a textureless solid", "", true, false},
      {ID_RENDER_WIREFRAME, wxITEM_RADIO, "Wireframe", "Render the model as a wireframe", "", true, false},
  };
  // GetToolsCount counts separators too, so the bar holds 26 entries: 18 tools and 8 separators.
  int tools = 0, separators = 0;
  for (size_t i = 0; i < bar->GetToolsCount(); ++i)
    (bar->GetToolByPos(static_cast<int>(i))->IsSeparator() ? separators : tools)++;
  EXPECT_EQ(tools, 18);
  EXPECT_EQ(separators, 8);
  // Walks the bar beside the rows, stepping over separators. The position is moved on after the
  // comparison, so the next row is matched with the next real tool.
  int position = 0;
  for (const tool_row& r : rows) {
    wxToolBarToolBase* t = bar->FindById(r.id);
    ASSERT_NE(t, nullptr) << r.id;
    while (bar->GetToolByPos(position)->IsSeparator()) ++position;
    EXPECT_EQ(bar->GetToolByPos(position++)->GetId(), r.id) << "tool order";
    EXPECT_EQ(t->GetKind(), r.kind) << r.id;
    EXPECT_EQ(t->GetLabel(), r.label) << r.id;
    EXPECT_EQ(bar->GetToolShortHelp(r.id), r.tip) << r.id;
    EXPECT_EQ(bar->GetToolLongHelp(r.id), r.help) << r.id;
    EXPECT_EQ(bar->GetToolEnabled(r.id), r.enabled) << r.id;
    EXPECT_EQ(bar->GetToolState(r.id), r.toggled) << r.id;
    EXPECT_TRUE(t->GetNormalBitmap().IsOk()) << r.id;
  }
}

// One continuous session: each step starts from the state the previous one left. The
// movement_plane values seen here are 0 for XZ, 1 for XY and 2 for YZ.
TEST_F(MainWindowTest, MovementPlaneEnablesTheLocksThatMakeSenseAndKeepsToggles) {
  wxGL_HBXCanvas* view = panel->view();
  command(*window, ID_LOCK_X);
  EXPECT_TRUE(window->tool_bar->GetToolState(ID_LOCK_X));
  EXPECT_FALSE(view->allow_x);
  // X does not lie in the YZ plane, so its lock is disabled, but the tool stays pressed and
  // allow_x stays false. Back in the XY plane the lock is enabled again with the choice made
  // before, and nobody has to set it a second time.
  command(*window, ID_PLANE_YZ);
  EXPECT_EQ(view->movement_plane, 2);
  EXPECT_FALSE(window->tool_bar->GetToolEnabled(ID_LOCK_X));
  EXPECT_TRUE(window->tool_bar->GetToolState(ID_LOCK_X));
  EXPECT_TRUE(window->tool_bar->GetToolEnabled(ID_LOCK_Y));
  EXPECT_TRUE(window->tool_bar->GetToolEnabled(ID_LOCK_Z));
  EXPECT_FALSE(view->allow_x);
  command(*window, ID_PLANE_XY);
  EXPECT_EQ(view->movement_plane, 1);
  EXPECT_TRUE(window->tool_bar->GetToolEnabled(ID_LOCK_X));
  EXPECT_TRUE(window->tool_bar->GetToolEnabled(ID_LOCK_Y));
  EXPECT_FALSE(window->tool_bar->GetToolEnabled(ID_LOCK_Z));
  // Fired while the XY plane has the Lock Z tool disabled; the command still reaches the view. Two
  // firings take allow_z to false and back to true, so the following steps start with Z free.
  command(*window, ID_LOCK_Z);
  EXPECT_FALSE(view->allow_z);
  command(*window, ID_LOCK_Z);
  EXPECT_TRUE(view->allow_z);
  command(*window, ID_PLANE_XZ);
  EXPECT_EQ(view->movement_plane, 0);
  EXPECT_FALSE(window->tool_bar->GetToolEnabled(ID_LOCK_Y));
  // Projection and grid.
  command(*window, ID_ORTHOGRAPHIC);
  EXPECT_EQ(view->perspective, 0);
  command(*window, ID_PERSPECTIVE);
  EXPECT_EQ(view->perspective, 1);
  command(*window, ID_GRID);
  EXPECT_TRUE(view->grid);
  command(*window, ID_GRID);
  EXPECT_FALSE(view->grid);
}

TEST_F(MainWindowTest, ViewPresetsRenderModesAndPurge) {
  hfg_file* m = panel->model();
  // The presets take their distance from this radius: with 20, the view moves to z = -30, one and
  // a half times the radius.
  m->header.max_radius = 20;
  wxGL_HBXCanvas* view = panel->view();
  struct preset {
    int id;
    vector3d rotation;
  };
  const preset presets[] = {{ID_VIEW_TOP, {90, 0, 0}},  {ID_VIEW_BOTTOM, {-90, 0, 0}}, {ID_VIEW_LEFT, {0, -90, 0}},
                            {ID_VIEW_RIGHT, {0, 90, 0}}, {ID_VIEW_FRONT, {0, 0, 0}},   {ID_VIEW_BACK, {0, 180, 0}}};
  for (const preset& p : presets) {
    // Moves the view off the expected place before each preset. Without it, the -30 left by the
    // preset before would let one that sets no translation pass.
    view->translation = {1, 2, 3};
    command(*window, p.id);
    EXPECT_TRUE(view->rotation == p.rotation) << p.id;
    EXPECT_TRUE(view->translation == (vector3d{0, 0, -30})) << p.id;
  }
  command(*window, ID_VIEW_RESET);
  EXPECT_TRUE(view->rotation == (vector3d{-33, 66, 0}));
  EXPECT_TRUE(view->translation == (vector3d{0, 0, -30}));

  struct mode {
    int id;
    bool wireframe, solid;
  };
  // The order matters: wireframe has to clear the solid flag set just before it, and textured,
  // coming last, has to clear the wireframe flag.
  for (const mode& r : {mode{ID_RENDER_SOLID, false, true}, mode{ID_RENDER_WIREFRAME, true, false},
                        mode{ID_RENDER_TEXTURED, false, false}}) {
    command(*window, r.id);
    EXPECT_EQ(m->wireframe, r.wireframe) << r.id;
    EXPECT_EQ(m->solid, r.solid) << r.id;
  }

  // Purging must empty the entries and also drop the valid flag, since an empty cache still marked
  // valid would be taken as current. It counts as an edit, so the panel ends up modified.
  m->bsp_cache.resize(3);
  m->bsp_cache_valid = true;
  command(*window, ID_PURGE_BSP_CACHE);
  EXPECT_TRUE(m->bsp_cache.empty());
  EXPECT_FALSE(m->bsp_cache_valid);
  EXPECT_TRUE(panel->modified);

  panel->modified = false;
  panel->calls.clear();
  // The order of the two calls is the point. Pending edits in the panel go to the model before the
  // smoothing data is worked out from it, and the panel is reloaded afterwards to show the new
  // values.
  command(*window, ID_CALCULATE_SMOOTHING);
  EXPECT_EQ(panel->calls, (std::vector<std::string>{"write_back", "reload_current_panel"}));
  EXPECT_TRUE(panel->modified);
}

TEST_F(MainWindowTest, NavigationReachesTheFirstArrayFoundDepthFirst) {
  struct target {
    wxWindow* window;
    std::vector<std::string> log;
  };
  // outer item array > inner item array; a list array beside them, deeper.
  auto* holder = new wxPanel(panel);
  auto* outer = new wxPanel(holder, ID_ITEM_ARRAY);
  auto* inner = new wxPanel(outer, ID_ITEM_ARRAY);
  auto* side = new wxPanel(holder);
  auto* list = new wxPanel(side, ID_LIST_ARRAY);
  std::vector<std::string> log;
  // Makes a handler that logs which window got the event. It does not call Skip, so the event ends
  // there: one sent to the inner array would be logged as "inner" and not travel on up to the
  // outer one.
  auto record = [&log](const char* who) {
    return [&log, who](wxCommandEvent& e) {
      log.push_back(std::string(who) + (e.GetEventType() == ARRAY_SELECT_NEXT ? " next " : " previous ") +
                    std::to_string(e.GetId()));
    };
  };
  for (auto* w : {static_cast<wxWindow*>(outer), static_cast<wxWindow*>(inner), static_cast<wxWindow*>(list)}) {
    const char* who = w == outer ? "outer" : w == inner ? "inner" : "list";
    w->Bind(ARRAY_SELECT_NEXT, record(who));
    w->Bind(ARRAY_SELECT_PREVIOUS, record(who));
  }
  // The events carry the id of the main window as their source, not that of the array that
  // receives them.
  const std::string id = std::to_string(window->GetId());
  command(*window, ID_PREVIOUS_ITEM);
  command(*window, ID_NEXT_ITEM);
  command(*window, ID_PREVIOUS_LIST);
  command(*window, ID_NEXT_LIST);
  // "inner" must not appear: the search meets a parent before its children, so the outer item
  // array wins. The list array is found although it lies one level deeper, under a sibling.
  EXPECT_EQ(log, (std::vector<std::string>{"outer next " + id, "outer previous " + id, "list next " + id,
                                           "list previous " + id}));
  // Destroy on a child window deletes it at once together with its children. The next search finds
  // no array, and no handler is left that refers to the local log.
  holder->Destroy();
  log.clear();
  command(*window, ID_PREVIOUS_ITEM);  // nothing to find: nothing happens
  EXPECT_TRUE(log.empty());
}

TEST_F(MainWindowTest, ServicesGiveTheModelNamesAndTheUndoSwitches) {
  // The free functions used below reach the model and the undo switches through the current editor
  // services, which must therefore be this window.
  EXPECT_EQ(current_editor_services(), window);
  EXPECT_EQ(window->get_model(), panel->model());
  hfg_file* m = panel->model();
  hfg_sobj s;
  s.name = "hull";
  s.properties = "$special=subsystem";
  m->add_subobject(&s);
  hfg_special sp;
  sp.name = "$engine";
  m->add_special(&sp);
  std::vector<std::string> names = {"x"};
  // Appends to the vector: "x" stays in front. "$engine" comes from the specials without its
  // dollar sign, and "hull" follows because its properties name it a subsystem.
  get_subsystem_names(names);
  EXPECT_EQ(names, (std::vector<std::string>{"x", "engine", "hull"}));
  // Replaces the vector, unlike the call before: "x" and "engine" are gone and only the subobject
  // name is left.
  get_subobject_names(names);
  EXPECT_EQ(names, (std::vector<std::string>{"hull"}));

  enable_undo_command(true);
  EXPECT_TRUE(window->GetMenuBar()->IsEnabled(wxID_UNDO));
  EXPECT_TRUE(window->tool_bar->GetToolEnabled(wxID_UNDO));
  EXPECT_FALSE(window->tool_bar->GetToolEnabled(wxID_REDO));
  // The update-UI pass sets the enabling of the commands anew. The window has to remember the
  // switch, or undo would go grey again as soon as the program is idle.
  update_ui(*window);
  EXPECT_TRUE(window->GetMenuBar()->IsEnabled(wxID_UNDO));
  enable_undo_command(false);
  enable_redo_command(true);
  update_ui(*window);
  EXPECT_FALSE(window->GetMenuBar()->IsEnabled(wxID_UNDO));
  EXPECT_TRUE(window->GetMenuBar()->IsEnabled(wxID_REDO));
  // The redo of the recording panel does no more than log the call, so the modified flag checked
  // below is set by the window itself.
  command(*window, wxID_REDO);
  EXPECT_EQ(panel->calls.back(), "redo");
  EXPECT_TRUE(panel->modified);
}

TEST_F(MainWindowTest, LightSettingsReachTheViewAndWriteBackFirst) {
  {
    settings_access s;
    s.write("/gr_options/ambient/", "R", 255L);
    // 256 + 51 is 307, whose low byte is 51, so the expected green share is 51 / 255 = 0.2.
    s.write("/gr_options/ambient/", "G", 256L + 51);  // the low byte counts
    s.write("/gr_options/diffuse/", "B", 0L);
  }
  panel->write_back_ids.clear();
  window->load_light_settings();
  wxGL_HBXCanvas* view = panel->view();
  EXPECT_FLOAT_EQ(view->light_ambient[0], 1.0f);
  EXPECT_FLOAT_EQ(view->light_ambient[1], 51 / 255.0f);
  // Ambient blue was not written, so this is the default of 25, about 0.098. Diffuse red below is
  // likewise a default, 230, or about 0.902.
  EXPECT_FLOAT_EQ(view->light_ambient[2], 25 / 255.0f);
  EXPECT_FLOAT_EQ(view->light_diffuse[0], 230 / 255.0f);
  EXPECT_FLOAT_EQ(view->light_diffuse[2], 0.0f);
  EXPECT_EQ(panel->write_back_ids, (std::vector<int>{window->GetId()}));
  {
    // The settings file is shared by the whole test binary, so the two groups are removed again
    // and later windows start with the default lights.
    settings_access s;
    s->DeleteGroup("/gr_options/ambient");
    s->DeleteGroup("/gr_options/diffuse");
  }
}

// The save road ----------------------------------------------------------------

struct save_case {
  const char* what;
  const char* name;
  // The value the stub converter returns for the save, 0 for success. Together with compile_error
  // it decides which boxes appear.
  int result;
  bool compile_error;
  std::vector<std::string> boxes;  // caption: message
  // Decides two checks: a save that worked clears the modified flag and makes its path the target
  // of the next Save; one that failed does neither.
  bool saved;
};

TEST_F(MainWindowTest, SaveRoadShowsTheBoxesOfEachOutcomeInOrder) {
  const std::string dir = temp_folder();
  // The cases run in this order on one window, and that matters. The HBX save after the failed POF
  // compile shows that an old compile error does not bring up its box again, and the failures
  // after a good save show that the earlier save target is kept.
  const std::vector<save_case> cases = {
      {"hbx saved", "x.hbx", 0, false, {}, true},
      {"unknown ending: the worker's box, then nothing", "x.abc", 0, false,
       {"Error: You have selected a non-supported file format"}, false},
      {"POF compile error", "x.pof", 2, true,
       {"Error Saving File: BSP Compilation Error Occured",
        "BSP Compilation Error: An error occured compiling the BSP data for one or more submodels"},
       false},
      {"a later HBX save has no compile box", "y.hbx", 0, false, {}, true},
      {"HBX save fails", "z.hbx", 1, false, {"Error Saving File: Could not open file for writing"}, false},
  };
  scripted_chooser chooser;
  chooser_scope scope(chooser.function());
  for (const save_case& c : cases) {
    const std::string path = dir + "/" + c.name;
    stubs().reset();
    {
      // The worker thread reads these values, so they are set under the same mutex, and before the
      // command that starts the worker.
      std::lock_guard<std::mutex> lock(stubs().mutex);
      stubs().save_result = c.result;
      stubs().compile_error = c.compile_error;
    }
    // The flag, the gauge list and the status text start out different from what the end of a save
    // should leave, so the checks below cannot pass on values from the case before.
    panel->modified = true;
    panel->gauge_values.clear();
    window->status_bar->SetStatusText("busy", 0);
    chooser.answers.push_back(utf8(path));
    // Lives for one case, so its list holds the boxes of that case alone. No answer is queued, so
    // each message box is answered with OK.
    dialog_answerer boxes;
    command(*window, wxID_SAVEAS);
    EXPECT_TRUE(wait_idle(*window)) << c.what;
    std::vector<std::string> shown;
    for (const shown_dialog& d : boxes.shown) shown.push_back(d.caption + ": " + d.message);
    EXPECT_EQ(shown, c.boxes) << c.what;
    EXPECT_EQ(window->status_bar->GetStatusText(0), "Idle") << c.what;
    ASSERT_FALSE(panel->gauge_values.empty()) << c.what;
    EXPECT_EQ(panel->gauge_values.back(), 0) << c.what;
    EXPECT_EQ(panel->modified, !c.saved) << c.what;
    // Compares two truths: after a failure the target must differ from the new path. After the
    // x.abc case, for instance, it is still x.hbx.
    EXPECT_EQ(window->save_target() == path, c.saved) << c.what;
    EXPECT_EQ(window->save_dialog, nullptr) << c.what;
    // The view has to be drawing again after every outcome, a failed save included.
    EXPECT_FALSE(panel->view()->disabled) << c.what;
  }
  ASSERT_FALSE(chooser.requests.empty());
  EXPECT_EQ(chooser.requests[0].title, "Save File");
  EXPECT_EQ(chooser.requests[0].style, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  EXPECT_EQ(chooser.requests[0].wildcard, utf8(file_type_filter));
}

TEST_F(MainWindowTest, SaveWritesBackFirstAndReusesTheFileLastSaved) {
  const std::string path = temp_folder() + "/again.hbx";
  std::vector<std::string> order;
  // The stubs and the recording panel append to this one vector, which shows how their calls
  // interleave. It is held as a plain pointer to a local, so it has to be taken back before the
  // test ends.
  stubs().order = &order;
  scripted_chooser chooser;
  chooser.answers.push_back(utf8(path));
  chooser_scope scope(chooser.function());
  command(*window, wxID_SAVE);  // nothing known yet: asks for a name
  ASSERT_TRUE(wait_idle(*window));
  command(*window, wxID_SAVE);  // the same file, without a dialog
  ASSERT_TRUE(wait_idle(*window));
  stubs().order = nullptr;
  EXPECT_EQ(chooser.requests.size(), 1u);
  EXPECT_EQ(order, (std::vector<std::string>{"write_back", "save_hbx " + path, "write_back", "save_hbx " + path}));
  // New forgets the file (Save asks again) but keeps the title's name.
  window->set_title_from_path(path);
  // The save just before left the panel unmodified, so New goes ahead without asking about unsaved
  // changes.
  command(*window, wxID_NEW);
  EXPECT_EQ(window->save_target(), "");
  EXPECT_EQ(window->current_path, path);
  EXPECT_EQ(window->GetTitle(), "again.hbx - " + utf8(version_string));
  command(*window, wxID_SAVE);  // chooser answers nothing: cancelled
  EXPECT_EQ(chooser.requests.size(), 2u);
  // The save target is empty by now, so the suggested name comes from current_path, which New
  // leaves alone.
  EXPECT_EQ(chooser.requests[1].default_file, utf8(path));
  // A cancelled chooser must not start a worker.
  EXPECT_FALSE(window->get_workers().busy());
}

// Feeds progress events straight to the window with no worker running, so odd values can be tried
// one by one.
TEST_F(MainWindowTest, SaveProgressShowsSafeGaugeValues) {
  window->save_dialogs_enabled = true;
  struct update {
    float percent;
    int gauge;
  };
  // Fractions are cut off, so 42.9 gives 42; values outside 0 to 100 are clamped, so 150 gives 100
  // and -5 gives 0. NaN and infinity both give 0: converting them to int is undefined in C++, so
  // they must be caught before the conversion.
  for (const update& u : {update{42.9f, 42}, update{150, 100}, update{std::numeric_limits<float>::quiet_NaN(), 0},
                          update{std::numeric_limits<float>::infinity(), 0}, update{-5, 0}}) {
    wxAsyncProgressUpdateEvt e(ID_PROGRESS_SAVE);
    e.percent = u.percent;
    e.set_message("Stage \xC3\x9C");
    // ProcessEvent handles the event before it returns, so the results can be checked at once
    // without pumping. No start event has come yet: gauge and status text work without a dialog.
    window->GetEventHandler()->ProcessEvent(e);
    ASSERT_FALSE(panel->gauge_values.empty());
    EXPECT_EQ(panel->gauge_values.back(), u.gauge) << u.percent;
    EXPECT_EQ(window->status_bar->GetStatusText(0), wxString::FromUTF8("Stage \xC3\x9C"));
  }
  // The dialog comes with the start event and goes with the end event.
  wxAsyncProgressStartEvt start(ID_PROGRESS_SAVE);
  window->GetEventHandler()->ProcessEvent(start);
  ASSERT_NE(window->save_dialog, nullptr);
  EXPECT_EQ(window->save_dialog->GetTitle(), "Saving File");
  wxAsyncProgressUpdateEvt half(ID_PROGRESS_SAVE);
  half.percent = 50;
  window->GetEventHandler()->ProcessEvent(half);
  EXPECT_EQ(window->save_dialog->GetValue(), 50);
  wxAsyncProgressEndEvt end(ID_PROGRESS_SAVE);
  window->GetEventHandler()->ProcessEvent(end);
  EXPECT_EQ(window->save_dialog, nullptr);
}

// Opens on the real main panel with the real converters ---------------------------

main_panel_factory real_panel() {
  return [](wxWindow* parent, main_panel_host& host) -> main_panel_interface* {
    return new main_panel(parent, host);
  };
}

// Builds a window with the real panel and leaves it ready to draw. The caller ends it with
// close_window.
HFG2_MainWindow* real_window() {
  ensure_event_loop();
  // Installed just for the constructor and put back straight after, so later windows get the
  // recording panel again.
  main_panel_factory old = set_main_panel_factory(real_panel());
  worker_options o;
  o.requests = nullptr;
  o.start_delay_ms = 0;
  auto* w = new HFG2_MainWindow(o);
  set_main_panel_factory(old);
  w->SetSize(640, 480);
  w->Show();
  // A GL context can be made current only on a window that is really shown, so the canvas is
  // initialized after this wait. The short pump afterwards lets the outstanding size and paint
  // events through.
  gui_test::pump_until([&] { return w->IsShownOnScreen(); });
  w->get_main_panel()->init_canvas_gl();
  gui_test::pump(30);
  return w;
}

// Gives a test its own copy of the sample under a name it chooses, making the folders on the way.
// A copy left by an earlier run is overwritten; without that option copy_file would fail on it.
std::string copy_sample(const std::string& name) {
  const std::string path = temp_folder() + "/" + name;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::filesystem::copy_file(HFG2_TEST_DATA "/sample.hbx", path, std::filesystem::copy_options::overwrite_existing);
  return path;
}

TEST(MainWindowOpen, TitleHistoryAndFailedOpens) {
  HFG2_MainWindow* w = real_window();
  const wxString version = utf8(version_string);
  const std::string good = copy_sample("open/ship.hbx");
  w->open_file(utf8(good), true);
  ASSERT_TRUE(wait_idle(*w));
  EXPECT_EQ(w->GetTitle(), "ship.hbx - " + version);
  EXPECT_EQ(w->current_path, good);
  EXPECT_GT(w->get_model()->get_subobject_count(), 0);
  EXPECT_EQ(w->status_bar->GetStatusText(0), "Idle");
  EXPECT_EQ(keys_of(config_file()).at("/history/file1"), good);

  const std::string bad = temp_folder() + "/open/bad.hbx";
  // The temporary stream is closed at the end of this statement, so the file is complete on disk
  // before the window opens it.
  std::ofstream(bad) << "ABCD not a model";
  {
    dialog_answerer boxes;
    w->open_file(utf8(bad), false);
    ASSERT_TRUE(wait_idle(*w));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Error Opening File");
    EXPECT_EQ(boxes.shown[0].message, "File Signature is not HBX");
  }
  // A failed open changes nothing the user relies on: title, save target and history still belong
  // to ship.hbx, and the bad file is not listed.
  EXPECT_EQ(w->GetTitle(), "ship.hbx - " + version);
  EXPECT_EQ(w->save_target(), good);
  EXPECT_EQ(w->history.GetCount(), 1u);

  // Ten files: the history keeps the last nine, newest first.
  for (int i = 0; i < 10; ++i) {
    w->open_file(utf8(copy_sample("open/s" + std::to_string(i) + ".hbx")), true);
    ASSERT_TRUE(wait_idle(*w));
  }
  // Eleven files were opened in all, ship.hbx and s0 to s9. The nine newest stay, so ship.hbx and
  // s0 have dropped out, entry 0 is s9 and entry 8 is s1.
  ASSERT_EQ(w->history.GetCount(), 9u);
  EXPECT_EQ(w->history.GetHistoryFile(0), utf8(temp_folder() + "/open/s9.hbx"));
  EXPECT_EQ(w->history.GetHistoryFile(8), utf8(temp_folder() + "/open/s1.hbx"));
  EXPECT_EQ(w->recent_menu->GetMenuItemCount(), 9u);
  {
    // Reads the file on disk rather than the window's own history, so it shows that the list has
    // been written out while the window is still open.
    wxFileInputStream in(config_file());
    wxFileConfig c(in);
    EXPECT_EQ(c.Read("/history/file1"), utf8(temp_folder() + "/open/s9.hbx"));
  }
  // A recent entry opens through the same road.
  command(*w, ID_RECENT_FIRST + 3);
  ASSERT_TRUE(wait_idle(*w));
  EXPECT_EQ(w->GetTitle(), "s6.hbx - " + version);
  close_window(w);
}

TEST(MainWindowOpen, RelativeAndNonAsciiNames) {
  HFG2_MainWindow* w = real_window();
  // The literal is split because a hex escape takes in all hex digits that follow: the "be" of
  // "ber" would otherwise become part of \x9C. The two bytes are the UTF-8 form of one capital
  // letter with an umlaut.
  const std::string name = "sub/Schiff \xC3\x9C" "ber.hbx";
  const std::string full = copy_sample("rel/" + name);
  const std::string start = temp_folder() + "/rel";
  // The name given to the window starts at this folder. The change applies to the whole process,
  // the worker threads included.
  ASSERT_EQ(chdir(start.c_str()), 0);
  w->open_file(wxString(name.c_str(), *wxConvFileName), true);
  ASSERT_TRUE(wait_idle(*w));
  EXPECT_EQ(w->GetTitle(), wxString::FromUTF8("Schiff \xC3\x9C" "ber.hbx - ") + utf8(version_string));
  // The path is kept in full although a relative one was given. It has to be resolved before the
  // working folder moves to sub, since "sub/..." would afterwards be looked for in sub/sub.
  EXPECT_EQ(w->current_path, full);
  EXPECT_GT(w->get_model()->get_subobject_count(), 0);
  EXPECT_EQ(w->history.GetHistoryFile(0), wxString(full.c_str(), *wxConvFileName));
  // The panel works in the file's folder now.
  EXPECT_EQ(wxGetCwd(), wxString((start + "/sub").c_str(), *wxConvFileName));
  close_window(w);
}

TEST(MainWindowOpen, CommandsWaitForASlowOpenAndCloseAfterIt) {
  stubs().reset();
  {
    std::lock_guard<std::mutex> lock(stubs().mutex);
    // The load blocks in the stub until it is released, so the window is busy for as long as the
    // test needs and the checks do not depend on timing.
    stubs().hold_loads = true;
  }
  ensure_event_loop();
  main_panel_factory old = set_main_panel_factory(real_panel());
  // The weak reference turns null when the window is deleted, which is how the test sees that a
  // delayed close has really happened.
  wxWeakRef<HFG2_MainWindow> w(new HFG2_MainWindow(stub_options()));
  set_main_panel_factory(old);
  w->Show();
  gui_test::pump_until([&] { return w->IsShownOnScreen(); });
  w->get_main_panel()->init_canvas_gl();
  w->open_file(utf8(temp_folder() + "/slow.hbx"), true);
  ASSERT_TRUE(w->get_workers().busy());
  update_ui(*w);
  // An id with a menu item is checked in the menu bar, the others on the toolbar. ID_RENDER_SOLID
  // exists just as a tool, so it takes the second way.
  for (int id : std::vector<int>{wxID_NEW, wxID_OPEN, wxID_SAVE, wxID_SAVEAS, ID_GLOBAL_IMPORT, ID_IMPORT_GEOMETRY,
                 wxID_PREFERENCES, ID_VIEW_TOP, ID_PURGE_BSP_CACHE, ID_CALCULATE_SMOOTHING, ID_RENDER_SOLID})
    EXPECT_FALSE(w->GetMenuBar()->FindItem(id) ? w->GetMenuBar()->IsEnabled(id) : w->tool_bar->GetToolEnabled(id))
        << id;
  EXPECT_FALSE(w->tool_bar->GetToolEnabled(ID_RENDER_SOLID));
  for (int id : std::vector<int>{wxID_EXIT, ID_QUERY_OPENGL}) EXPECT_TRUE(w->GetMenuBar()->IsEnabled(id)) << id;
  for (int id : std::vector<int>{ID_PLANE_XY, ID_LOCK_X, ID_PERSPECTIVE, ID_GRID}) EXPECT_TRUE(w->tool_bar->GetToolEnabled(id)) << id;
  // A busy worker outranks the switch: undo was allowed here, yet it stays disabled after the
  // update pass because the model is still being loaded.
  enable_undo_command(true);
  update_ui(*w);
  EXPECT_FALSE(w->GetMenuBar()->IsEnabled(wxID_UNDO));

  // Close returns false because the window refuses for now and remembers the request. The pump
  // that follows gives it the chance to disappear too early, which the next check would catch.
  EXPECT_FALSE(w->Close());  // waits for the worker
  gui_test::pump(50);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->close_is_pending());
  stubs().let_loads_go();
  // The window is destroyed once the end of the load has been handled, without a second Close. The
  // limit of ten seconds keeps a failure from hanging the run.
  EXPECT_TRUE(gui_test::pump_until([&] { return !w; }, 10000));
  stubs().reset();
}

// The question before unsaved edits are thrown away --------------------------------

struct question_case {
  const char* action;  // close, new, open, recent
  bool modified;
  int answer;          // wxID_YES, wxID_NO, wxID_CANCEL; ignored when not modified
  // Whether the stub was asked to save the known file, and, in the next field, whether the action
  // itself went ahead. Yes gives both, No gives only the second, Cancel gives neither.
  bool saved;
  bool done;
};

TEST(MainWindowQuestion, UnsavedEditsAreSavedKeptOrDropped) {
  const std::vector<question_case> cases = {
      {"close", false, 0, false, true},       {"close", true, wxID_YES, true, true},
      {"close", true, wxID_NO, false, true},  {"close", true, wxID_CANCEL, false, false},
      {"new", false, 0, false, true},         {"new", true, wxID_YES, true, true},
      {"new", true, wxID_NO, false, true},    {"new", true, wxID_CANCEL, false, false},
      {"open", true, wxID_YES, true, true},   {"open", true, wxID_NO, false, true},
      {"open", true, wxID_CANCEL, false, false}, {"recent", true, wxID_YES, true, true},
      {"recent", true, wxID_NO, false, true}, {"recent", true, wxID_CANCEL, false, false},
  };
  const std::string known = temp_folder() + "/question.hbx";
  const std::string other = temp_folder() + "/other.hbx";
  for (const question_case& c : cases) {
    const std::string what = std::string(c.action) + (c.modified ? " modified " : " clean ") + std::to_string(c.answer);
    stubs().reset();
    // Held weakly because a close that goes through deletes the window, and the checks below have
    // to notice that.
    wxWeakRef<HFG2_MainWindow> w(make_window());
    recording_panel* p = recording_panel::last;
    w->open_file(utf8(known), true);  // the recording panel reports a good open
    // A new history entry goes to the front, so ID_RECENT_FIRST now stands for the other file.
    w->history.AddFileToHistory(utf8(other));
    // Set after the open, so that the edits belong to the known file. Clearing the calls next
    // keeps the setup's own entries out of the checks.
    p->modified = c.modified;
    p->calls.clear();
    scripted_chooser chooser;
    // Meant for the open case. Saving after Yes goes to the file already known and asks for no
    // name, so the answer is still there when Open needs it.
    chooser.answers.push_back(utf8(other));
    chooser_scope scope(chooser.function());
    dialog_answerer boxes;
    if (c.modified) boxes.answer(c.answer);
    const std::string action = c.action;
    if (action == "close") w->Close();
    if (action == "new") command(*w, wxID_NEW);
    if (action == "open") command(*w, wxID_OPEN);
    if (action == "recent") command(*w, ID_RECENT_FIRST);
    // The weak reference is tested first because the window may be gone. When the worker is no
    // longer busy, the action that waited for the save may still be due, so a little more pumping
    // follows.
    gui_test::pump_until([&] { return !w || !w->get_workers().busy(); }, 5000);
    gui_test::pump(60);
    if (c.modified) {
      ASSERT_GE(boxes.shown.size(), 1u) << what;
      EXPECT_EQ(boxes.shown[0].caption, "Unsaved Changes") << what;
      EXPECT_EQ(boxes.shown[0].message, "Save changes to question.hbx?") << what;
    } else {
      EXPECT_TRUE(boxes.shown.empty()) << what;
    }
    bool saved = false;
    for (const std::string& call : stubs().calls) saved = saved || call == "save_hbx " + known;
    EXPECT_EQ(saved, c.saved) << what;
    bool done = false;
    if (action == "close") done = !w;
    // The plain panel pointer is used for New, Open and Recent alone, where the window is still
    // there; after a close the panel may have been destroyed with it.
    if (action == "new") done = std::find(p->calls.begin(), p->calls.end(), "reset_model") != p->calls.end();
    if (action == "open" || action == "recent")
      done = std::find(p->calls.begin(), p->calls.end(), "open_file " + other) != p->calls.end();
    EXPECT_EQ(done, c.done) << what;
    // A window that is still there, as after a cancelled close, is closed by force, so the
    // modified flag brings up no further question.
    if (w) close_window(w);
  }
  stubs().reset();
}

// The real panel draws a POF, and Save As writes one that reopens -------------------

hfg_file cube_model() {
  hfg_file m;
  hfg_sobj s;
  s.name = "detail0";
  const float h = 10;
  const vector3d c[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                         {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
  // Corners 0 to 3 lie at z = -10 and 4 to 7 at z = 10. Row n here belongs to normal n. The
  // corners run clockwise seen from outside: for 0, 1, 2 the right-hand rule gives +z, while the
  // outward normal is -z. A new face has to keep that direction.
  const int faces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7}, {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
  const vector3d normals[6] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  for (int f = 0; f < 6; ++f) {
    hfg_polygon p = polygon_of({c[faces[f][0]], c[faces[f][1]], c[faces[f][2]], c[faces[f][3]]}, normals[f]);
    // Index into the model's texture list; the texture added at the end is the first one, so it
    // gets index 0.
    p.texture = 0;
    s.polygons.push_back(p);
  }
  // Has to reach the corners: their distance is the root of 300, about 17.3, which 18 covers.
  s.radius = 18;
  s.bbox_min = {-h, -h, -h};
  s.bbox_max = {h, h, h};
  m.add_subobject(&s);
  m.header.detail_levels = {0};
  m.header.max_radius = 18;
  m.header.bbox_min = {-h, -h, -h};
  m.header.bbox_max = {h, h, h};
  m.add_texture("hull01");
  return m;
}

TEST(MainWindowRealPanel, DrawsAPofAndSavesOneThatReopens) {
  const std::string source = temp_folder() + "/pof/cube.pof";
  std::filesystem::create_directories(temp_folder() + "/pof");
  hfg_file cube = cube_model();
  ASSERT_EQ(cube.HBXSaveToPOF(source, nullptr), 0);

  HFG2_MainWindow* w = real_window();
  w->open_file(utf8(source), true);
  ASSERT_TRUE(wait_idle(*w));
  gui_test::pump(100);
  wxGL_HBXCanvas* view = w->get_main_panel()->view();
  ASSERT_FALSE(view->disabled);
  ASSERT_EQ(w->get_model()->get_subobject_count(), 1);
  // Asks for a copy of the pixels, so it must be set before the frame is rendered.
  view->capture_frame = true;
  view->render();
  ASSERT_GT(view->captured_width, 0);
  const int cx = view->captured_width / 2, cy = view->captured_height / 2;
  // Four bytes per pixel, row by row. In a frame of 640 by 480 the centre is (240 * 640 + 320) * 4
  // = 615680.
  const size_t i = (static_cast<size_t>(cy) * view->captured_width + cx) * 4;
  const int r = view->captured_pixels[i], g = view->captured_pixels[i + 1], b = view->captured_pixels[i + 2];
  // The cube sits around the origin, so it covers the centre of the view. The test asks for some
  // brightness, not an exact colour, since lighting and driver decide the shade.
  EXPECT_GT(r + g + b, 30) << r << "," << g << "," << b;
  gui_test::save_screenshot(*w, "main_window_cube");

  const std::string copy = temp_folder() + "/pof/copy.pof";
  scripted_chooser chooser;
  chooser.answers.push_back(utf8(copy));
  chooser_scope scope(chooser.function());
  command(*w, wxID_SAVEAS);
  // The real converter compiles BSP data here, so the wait is 30 seconds instead of the usual 10.
  ASSERT_TRUE(wait_idle(*w, 30000));
  hfg_file back;
  // Loads the copy into a fresh model without the window, so the comparison is with what was
  // written to disk and not with anything still in memory.
  ASSERT_EQ(back.load_pof(copy, nullptr), 0);
  ASSERT_EQ(back.get_subobject_count(), w->get_model()->get_subobject_count());
  EXPECT_EQ(back.subobjects[0].polygons.size(), w->get_model()->subobjects[0].polygons.size());
  EXPECT_EQ(back.textures, w->get_model()->textures);
  EXPECT_EQ(w->GetTitle(), "cube.pof - " + utf8(version_string));  // a save changes no title
  close_window(w);
}

}  // namespace
