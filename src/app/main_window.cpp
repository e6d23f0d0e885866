/*
 * Builds the frame around a factory-made panel and turns menu, tool bar and close commands into
 * calls on that panel, its 3D view and its model. Opens and saves run in worker threads: a command
 * starts one and returns, and the title, save target and recent files change when open_finished or
 * the save's end event reports success. Commands that would discard edits pass through
 * after_saving_question, which may park the rest of the command in after_save_ until a save has
 * ended. workers.busy() keeps commands off the model meanwhile, and a close asked for in that time
 * is remembered and tried again. shut_down joins the workers before the panel, and with it the
 * model, goes away.
 */
#include "app/main_window.h"

#include <memory>

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/stockitem.h>
#include <wx/toolbar.h>

#include "app/file_chooser.h"
#include "app/core/model_names.h"
#include "app/pictures.h"
#include "app/preferences_dlg.h"
#include "app/core/settings.h"
#include "editors/editor_events.h"
#include "editors/editor_ids.h"
#include "model/hfg_file.h"
#include "model/program_texts.h"
#include "model/result_messages.h"
#include "view/gl_canvas.h"

namespace {

// A function-local static is built on first use, so a factory can be registered during static
// initialisation of another source file without depending on the order of initialisation.
main_panel_factory& panel_factory() {
  static main_panel_factory f;
  return f;
}

// This and to_file_name are inverses that both use the file system's encoding. Names for display
// go through wxString; names for the panel and the workers stay 8-bit strings.
wxString from_file_name(const std::string& name) { return wxString(name.c_str(), *wxConvFileName); }
std::string to_file_name(const wxString& name) { return std::string(name.fn_str()); }

wxString file_filter() { return wxString::FromUTF8(file_type_filter.c_str()); }

// Commands that stay live while a worker runs: they touch neither the model
// nor the files (Exit waits for the worker's end).
bool live_while_busy(int id) {
  // The last test takes the whole id range from ID_PLANE_XZ to ID_GRID, so an id placed between
  // these two becomes live during a save as well.
  return id == wxID_EXIT || id == ID_QUERY_OPENGL || (id >= ID_PLANE_XZ && id <= ID_GRID);
}

}  // namespace

// The previous factory is handed back so that a caller can put it in again afterwards. A window
// that is already built keeps its panel.
main_panel_factory set_main_panel_factory(main_panel_factory factory) {
  main_panel_factory old = panel_factory();
  panel_factory() = std::move(factory);
  return old;
}

const main_panel_factory& current_main_panel_factory() { return panel_factory(); }

// EVT_MENU entries also serve the tool bar, because a tool sends the same command event as a menu
// item with its id. Ranges include both ends: ID_RECENT_FIRST + 8 gives nine ids, matching the
// nine entries the constructor gives history. The update-UI ranges decide which ids on_update_ui
// greys out while a worker runs.
wxBEGIN_EVENT_TABLE(HFG2_MainWindow, wxFrame)
  EVT_MENU(wxID_NEW, HFG2_MainWindow::on_new)
  EVT_MENU(wxID_OPEN, HFG2_MainWindow::on_open)
  EVT_MENU(wxID_SAVE, HFG2_MainWindow::on_save)
  EVT_MENU(wxID_SAVEAS, HFG2_MainWindow::on_save_as)
  EVT_MENU(ID_GLOBAL_IMPORT, HFG2_MainWindow::on_global_import)
  EVT_MENU_RANGE(ID_RECENT_FIRST, ID_RECENT_FIRST + 8, HFG2_MainWindow::on_recent_file)
  EVT_MENU(wxID_EXIT, HFG2_MainWindow::on_exit)
  EVT_MENU(wxID_UNDO, HFG2_MainWindow::on_undo)
  EVT_MENU(wxID_REDO, HFG2_MainWindow::on_redo)
  EVT_MENU(ID_IMPORT_GEOMETRY, HFG2_MainWindow::on_import_geometry)
  EVT_MENU_RANGE(ID_VIEW_TOP, ID_VIEW_RESET, HFG2_MainWindow::on_view_preset)
  EVT_MENU(wxID_PREFERENCES, HFG2_MainWindow::on_preferences)
  EVT_MENU(ID_QUERY_OPENGL, HFG2_MainWindow::on_query_opengl)
  EVT_MENU_RANGE(ID_PLANE_XZ, ID_PLANE_YZ, HFG2_MainWindow::on_movement_plane)
  EVT_MENU_RANGE(ID_LOCK_X, ID_LOCK_Z, HFG2_MainWindow::on_axis_lock)
  EVT_MENU_RANGE(ID_ORTHOGRAPHIC, ID_PERSPECTIVE, HFG2_MainWindow::on_projection)
  EVT_MENU(ID_GRID, HFG2_MainWindow::on_grid)
  EVT_MENU(ID_RENDER_TEXTURED, HFG2_MainWindow::on_render_textured)
  EVT_MENU(ID_RENDER_SOLID, HFG2_MainWindow::on_render_solid)
  EVT_MENU(ID_RENDER_WIREFRAME, HFG2_MainWindow::on_render_wireframe)
  EVT_MENU(ID_PREVIOUS_ITEM, HFG2_MainWindow::on_previous_item)
  EVT_MENU(ID_NEXT_ITEM, HFG2_MainWindow::on_next_item)
  EVT_MENU(ID_PREVIOUS_LIST, HFG2_MainWindow::on_previous_list)
  EVT_MENU(ID_NEXT_LIST, HFG2_MainWindow::on_next_list)
  EVT_MENU(ID_PURGE_BSP_CACHE, HFG2_MainWindow::on_purge_bsp_cache)
  EVT_MENU(ID_CALCULATE_SMOOTHING, HFG2_MainWindow::on_calculate_smoothing)
  EVT_UPDATE_UI_RANGE(wxID_OPEN, wxID_PREFERENCES, HFG2_MainWindow::on_update_ui)
  EVT_UPDATE_UI_RANGE(ID_RECENT_FIRST, ID_RECENT_FIRST + 8, HFG2_MainWindow::on_update_ui)
  EVT_UPDATE_UI_RANGE(ID_GLOBAL_IMPORT, ID_GLOBAL_IMPORT, HFG2_MainWindow::on_update_ui)
  EVT_UPDATE_UI_RANGE(ID_VIEW_TOP, ID_RENDER_TEXTURED, HFG2_MainWindow::on_update_ui)
  EVT_CLOSE(HFG2_MainWindow::on_close)
wxEND_EVENT_TABLE()

HFG2_MainWindow::HFG2_MainWindow(const worker_options& o)
    : wxFrame(nullptr, wxID_ANY, _("Hullforge 2"), wxDefaultPosition, wxSize(600, 400)),
      history(9, ID_RECENT_FIRST),
      options(o),
      presenter(this),
      relay(&presenter) {
  // Boxes the workers ask for go through this window's relay.
  set_application_request_relay(&relay);
  // A relay supplied by the caller in the options wins; otherwise the save worker's requests go to
  // this window's own relay.
  if (!options.requests) options.requests = &relay;
  // The earlier services are kept so that shut_down can put them back.
  previous_services = set_editor_services(this);

  // One cell with wxEXPAND lets the panel fill the client area and follow each resize.
  auto* sizer = new wxGridSizer(1, 1, 0, 0);
  SetIcon(window_icon());
  build_menus();
  build_tool_bar();
  status_bar = new wxStatusBar(this, ID_STATUS_BAR, wxSTB_DEFAULT_STYLE);
  SetStatusBar(status_bar);

  // The status bar has to exist by now, because the panel asks the host for it while being built.
  // With no factory registered the function object is empty and main_panel stays null, which is
  // why the handlers below test it.
  if (const main_panel_factory& make = current_main_panel_factory()) main_panel = make(this, *this);
  if (main_panel) sizer->Add(main_panel->window(), 1, wxEXPAND);
  SetSizer(sizer);

  // Bound for the save channel's id alone. The end of an open reaches this window through
  // open_finished instead.
  Bind(PROGRESS_START, &HFG2_MainWindow::on_save_progress_start, this, ID_PROGRESS_SAVE);
  Bind(PROGRESS_UPDATE, &HFG2_MainWindow::on_save_progress_update, this, ID_PROGRESS_SAVE);
  Bind(PROGRESS_END, &HFG2_MainWindow::on_save_progress_end, this, ID_PROGRESS_SAVE);

  // Comes after the panel is built, since the colours are written straight into its view; without
  // a view the call does nothing.
  load_light_settings();
  set_title_from_path(std::string());
}

// Covers a window deleted without a close event. After a normal close both calls find their work
// done and return at once.
HFG2_MainWindow::~HFG2_MainWindow() {
  shut_down();
  destroy_save_dialog();
}

wxMenu* HFG2_MainWindow::begin_menu() {
  current_menu = new wxMenu;
  return current_menu;
}

void HFG2_MainWindow::build_menus() {
  menu_bar = new wxMenuBar;

  wxMenu* m = begin_menu();
  // Items appended with a stock id and no text get their label from wxWidgets.
  m->Append(wxID_NEW);
  m->Append(wxID_OPEN);
  m->Append(wxID_SAVE);
  m->Append(wxID_SAVEAS);
  m->AppendSeparator();
  m->Append(ID_GLOBAL_IMPORT, _("Global &Import"), _("Import All Non-Subobject Data From Another Model"));
  m->AppendSeparator();
  recent_menu = new wxMenu;
  m->AppendSubMenu(recent_menu, _("&Recent Files"));
  m->AppendSeparator();
  m->Append(wxID_EXIT);
  menu_bar->Append(m, _("&File"));

  m = begin_menu();
  m->Append(wxID_UNDO, _("&Undo\tCTRL+z"), _("Undoes the last major edit"));
  m->Append(wxID_REDO, _("&Redo\tCTRL+y"), _("Undoes the last undo"));
  m->AppendSeparator();
  m->Append(ID_IMPORT_GEOMETRY, _("&Import Geometry\tCTRL+i"), _("Imports Geometry into currently loaded model"));
  menu_bar->Append(m, _("&Edit"));

  m = begin_menu();
  m->Append(ID_VIEW_TOP, _("&Top"), _("View from the top of the model"));
  m->Append(ID_VIEW_BOTTOM, _("&Bottom"), _("View from the bottom of the model"));
  m->Append(ID_VIEW_LEFT, _("&Left"), _("View from the left of the model"));
  m->Append(ID_VIEW_RIGHT, _("&Right"), _("View from the right of the model"));
  m->Append(ID_VIEW_FRONT, _("&Front"), _("View from the front of the model"));
  m->Append(ID_VIEW_BACK, _("B&ack"), _("View from the back of the model"));
  m->Append(ID_VIEW_RESET, _("Re&set"), _("Set the view back to it's default position"));
  menu_bar->Append(m, _("&View"));

  m = begin_menu();
  m->Append(wxID_PREFERENCES, wxString(), _("HFG2 Program Preferences"));
  m->Append(ID_QUERY_OPENGL, _("&Query OpenGL"), _("Information about your Open GL Version"));
  menu_bar->Append(m, _("&Options"));

  m = begin_menu();
  m->Append(ID_ADD_LIST, _("Add &List\tCTRL+SHIFT+L"), _("Adds a new high level list of data, i.e. a new thruster bank"));
  m->Append(ID_ADD_ITEM, _("&Add Item\tCTRL+SHIFT+I"), _("Adds new low level data, i.e. a new thruster point"));
  m->AppendSeparator();
  m->Append(ID_COPY_LIST, _("Copy List\tCTRL+L"), _("Copies current high level list of data"));
  // Ctrl+I belongs to Import Geometry.
  m->Append(ID_COPY_ITEM, _("&Copy Item"), _("Copies current low level data"));
  m->AppendSeparator();
  m->Append(ID_DELETE_LIST, _("Delete List\tCTRL+ALT+SHIFT+L"), _("Copies current high level list of data"));
  m->Append(ID_DELETE_ITEM, _("&Delete Item\tCTRL+ALT+SHIFT+I"), _("Copies current low level data"));
  m->AppendSeparator();
  m->Append(ID_PREVIOUS_ITEM, _("&Previous Item\tEND"), _("Move selection to the item preceding the currently selected one"));
  m->Append(ID_NEXT_ITEM, _("&Next Item\tHOME"), _("Move selection to the item following the currently selected one"));
  m->Append(ID_PREVIOUS_LIST, _("Previous List\tPGDN"), _("Move selection to the list preceding the currently selected one"));
  m->Append(ID_NEXT_LIST, _("Next List\tPGUP"), _("Move selection to the list following the currently selected one"));
  m->AppendSeparator();
  m->Append(ID_PURGE_BSP_CACHE, _("Purge BSP Cache"), _("Purges the BSP cache on a model if a recompile needs to be forced."));
  m->Append(ID_CALCULATE_SMOOTHING, _("Calculate Smoothing Data"), _("Attempts to reverse engineer facet/smooth/autofacet data"));
  menu_bar->Append(m, _("&Data"));
  current_menu = nullptr;

  SetMenuBar(menu_bar);
  // Undo and Redo start disabled, in step with the tool bar, until enable_undo or enable_redo
  // reports that there is something to step through.
  menu_bar->Enable(wxID_UNDO, false);
  menu_bar->Enable(wxID_REDO, false);

  // The menu is attached before Load so that the entries read from the settings appear in it. The
  // config path is set back to the root afterwards, so the history group does not remain the
  // current one for later users of the same config.
  history.UseMenu(recent_menu);
  settings_access s;
  s->SetPath("/history/");
  history.Load(s.config());
  s->SetPath("/");
}

void HFG2_MainWindow::build_tool_bar() {
  tool_bar = CreateToolBar();
  tool_bar->SetMargins(5, 5);
  tool_bar->SetToolBitmapSize(wxSize(23, 21));
  wxBitmap pictures[tool_picture_count];
  for (int i = 0; i < tool_picture_count; ++i) pictures[i] = tool_picture(i);

  struct tool_entry {
    int id;
    int picture;
    wxItemKind kind;
    const char* label;
    const char* tip;   // null: the label
    const char* help;  // null: none
  };
  // Each inner array is one tool group of up to three entries. Shorter groups are filled with
  // zeroed entries, whose null label makes the loop below skip them. Labels and tips stay plain
  // literals here and are translated when the tool is added.
  const tool_entry groups[][3] = {
      {{wxID_NEW, PIC_NEW, wxITEM_NORMAL, "New", nullptr, "Start a new model"}},
      {{wxID_OPEN, PIC_OPEN, wxITEM_NORMAL, "Open", nullptr, "Open project"},
       {wxID_SAVE, PIC_SAVE, wxITEM_NORMAL, "Save", nullptr, "Save project"}},
      // The Import Geometry tool shows the Open picture.
      {{ID_IMPORT_GEOMETRY, PIC_OPEN, wxITEM_NORMAL, "Import Geometry", nullptr,
        "Imports Geometry into currently loaded model"}},
      {{wxID_UNDO, PIC_UNDO, wxITEM_NORMAL, "Undo", nullptr, "undoes the last major edit"},
       {wxID_REDO, PIC_REDO, wxITEM_NORMAL, "Redo", nullptr, "undoes the last undo"}},
      {{ID_PLANE_XZ, PIC_PLANE_XZ, wxITEM_RADIO, "XZ Plane", "Constrain Movement to the XZ Plane", nullptr},
       {ID_PLANE_XY, PIC_PLANE_XY, wxITEM_RADIO, "XY Plane", "Constrain Movement to the XY Plane", nullptr},
       {ID_PLANE_YZ, PIC_PLANE_YZ, wxITEM_RADIO, "YZ Plane", "Constrain Movement to the YZ Plane", nullptr}},
      {{ID_LOCK_X, PIC_LOCK_X, wxITEM_CHECK, "Lock X", nullptr, "Toggle Movement Along the X Axis"},
       {ID_LOCK_Y, PIC_LOCK_Y, wxITEM_CHECK, "Lock Y", nullptr, "Toggle Movement Along the Y Axis"},
       {ID_LOCK_Z, PIC_LOCK_Z, wxITEM_CHECK, "Lock Z", nullptr, "Toggle Movement Along the Z Axis"}},
      {{ID_PERSPECTIVE, PIC_PERSPECTIVE, wxITEM_RADIO, "Perspective", "Use Perspective Projection", nullptr},
       {ID_ORTHOGRAPHIC, PIC_ORTHOGRAPHIC, wxITEM_RADIO, "Orthographic", "Use Orthographic Projection", nullptr}},
      {{ID_GRID, PIC_GRID, wxITEM_CHECK, "Grid", nullptr, "Toggle the Auto-Grid"}},
      {{ID_RENDER_TEXTURED, PIC_TEXTURED, wxITEM_RADIO, "Textured", "Render the model textured", nullptr},
       {ID_RENDER_SOLID, PIC_SOLID, wxITEM_RADIO, "Solid", "Render the model as a textureless solid", nullptr},
       {ID_RENDER_WIREFRAME, PIC_WIREFRAME, wxITEM_RADIO, "Wireframe", "Render the model as a wireframe", nullptr}},
  };
  bool first = true;
  for (const auto& group : groups) {
    // The separator also ends a run of radio tools: wxWidgets treats adjacent radio tools as one
    // exclusive group, so the planes, projections and render modes need something between them.
    if (!first) tool_bar->AddSeparator();
    first = false;
    for (const tool_entry& t : group) {
      if (!t.label) continue;
      const wxString label = wxGetTranslation(t.label);
      const wxString tip = t.tip ? wxGetTranslation(t.tip) : label;
      tool_bar->AddTool(t.id, label, pictures[t.picture], tip, t.kind);
      if (t.help) tool_bar->SetToolLongHelp(t.id, wxGetTranslation(t.help));
    }
  }
  // The first radio tool of a group starts pressed, here the XZ plane, in which Y does not move.
  // This is the state on_movement_plane sets for plane 0.
  tool_bar->EnableTool(ID_LOCK_Y, false);
  tool_bar->EnableTool(wxID_UNDO, false);
  tool_bar->EnableTool(wxID_REDO, false);
  // Tools added to a wxToolBar show up once Realize has run, so it has to follow the last AddTool.
  tool_bar->Realize();
}

// Keeps the full path in current_path but shows the last part only: "/models/ship.pof" gives
// "ship.pof - " followed by the version text. An empty name gives the version text alone. The file
// a plain Save writes to is kept apart, in save_target_.
void HFG2_MainWindow::set_title_from_path(const std::string& name) {
  current_path = name;
  const wxString part = name.empty() ? wxString() : wxFileName(from_file_name(name)).GetFullName();
  const wxString version = wxString::FromUTF8(version_string.c_str());
  SetTitle(part.empty() ? version : part + " - " + version);
}

void HFG2_MainWindow::render() {
  if (main_panel && main_panel->view()) main_panel->view()->render();
}

// The event is handled before this returns, so the caller can read the model straight afterwards
// with the current chunk panel's edits in it. Saving and smoothing depend on that.
void HFG2_MainWindow::write_back() {
  if (!main_panel) return;
  send_editor_event(*main_panel->window(), EDITOR_DATA_CHANGED, GetId());
}

// Copies the stored light colours into the view as fractions of 255. The defaults 25 and 230
// become about 0.098 and 0.902. The mask keeps the low byte, so a stored 300 counts as 44 and the
// result stays within 0 to 1.
void HFG2_MainWindow::load_light_settings() {
  if (!main_panel || !main_panel->view()) return;
  wxGL_HBXCanvas* view = main_panel->view();
  {
    // The block ends the settings access before the panel and the view are called.
    settings_access s;
    const char* const keys[3] = {"R", "G", "B"};
    for (int i = 0; i < 3; ++i) {
      view->light_ambient[i] = static_cast<float>(s.read_long("/gr_options/ambient/", keys[i], 25) & 0xFF) / 255.0f;
      view->light_diffuse[i] = static_cast<float>(s.read_long("/gr_options/diffuse/", keys[i], 230) & 0xFF) / 255.0f;
    }
  }
  write_back();
  render();
}

void HFG2_MainWindow::open_file(const wxString& name, bool no_dialog) {
  // An open is refused, not queued, while another worker runs, since both would use the same
  // model.
  if (name.empty() || !main_panel || workers.busy() || shut_down_) return;
  // Absolute before the panel moves the working folder to the file's.
  wxFileName f(name);
  f.Normalize(wxPATH_NORM_ENV_VARS | wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE);
  const std::string full = to_file_name(f.GetFullPath());
  // The tool bar shows Textured after every open; the model draws so too.
  if (hfg_file* m = main_panel->model()) m->wireframe = m->solid = false;
  // This starts the load and returns; title, save target and history stay as they are until
  // open_finished, so a failed open leaves them describing the earlier file.
  main_panel->open_file(full, no_dialog);
  // ToggleTool sends no command event, so the model's flags had to be set by hand above.
  tool_bar->ToggleTool(ID_RENDER_TEXTURED, true);
}

// A failed open, or one without a name, skips the bookkeeping but still reaches the check for a
// waiting close.
void HFG2_MainWindow::open_finished(const std::string& full_name, bool ok) {
  if (ok && !full_name.empty()) {
    set_title_from_path(full_name);
    save_target_ = full_name;
    // A freshly loaded model equals its file, so it counts as unmodified whatever the panel did to
    // it while loading.
    if (main_panel) main_panel->set_modified(false);
    history.AddFileToHistory(from_file_name(full_name));
    {
      settings_access s;
      s->SetPath("/history/");
      history.Save(s.config());
      s->SetPath("/");
    }
    save_settings_reporting(this);
  }
  // The panel is still inside its own end handler here. Closing destroys the panel, so it is put
  // off until the event loop runs again.
  if (close_pending_) CallAfter([this] { Close(); });
}

// Commands ------------------------------------------------------------------

void HFG2_MainWindow::after_saving_question(std::function<void()> then) {
  // With nothing to lose, the command runs at once and without a question.
  if (!main_panel || !main_panel->is_modified()) {
    then();
    return;
  }
  const wxString part = current_path.empty() ? wxString() : wxFileName(from_file_name(current_path)).GetFullName();
  const wxString text = wxString::Format(_("Save changes to %s?"), part.empty() ? wxString(_("Untitled")) : part);
  const int answer = wxMessageBox(text, _("Unsaved Changes"), wxYES_NO | wxCANCEL | wxICON_QUESTION, this);
  if (answer == wxNO) {
    then();
  } else if (answer == wxYES) {
    // A save is asynchronous, so "yes" parks the command for on_save_progress_end, which runs it
    // if the save succeeds. When no save starts, for example because the file chooser was
    // cancelled, the command is dropped, just as for Cancel.
    if (save_to_known_file()) after_save_ = std::move(then);
  }
}

void HFG2_MainWindow::on_new(wxCommandEvent&) {
  after_saving_question([this] {
    // Tested again here because this code may run much later, after the question and a save.
    if (!main_panel || workers.busy()) return;
    // Title and current_path stay (Save As proposes the old name); a plain
    // Save must not write the empty model over the old file.
    save_target_.clear();
    main_panel->reset_model();
    main_panel->set_modified(false);
  });
}

void HFG2_MainWindow::choose_and_open() {
  file_chooser_request r;
  r.parent = this;
  r.title = _("Select File(s)");
  r.wildcard = file_filter();
  r.style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
  const wxString name = choose_file(r);
  if (!name.empty()) open_file(name, false);
}

void HFG2_MainWindow::on_open(wxCommandEvent&) {
  // The chooser comes up after the question is settled, and after the save if there was one.
  after_saving_question([this] { choose_and_open(); });
}

void HFG2_MainWindow::on_recent_file(wxCommandEvent& e) {
  // The id's distance from the first recent id is the place in the history: ID_RECENT_FIRST + 2 is
  // the third entry. An id beyond the files present is ignored.
  const size_t index = static_cast<size_t>(e.GetId() - ID_RECENT_FIRST);
  if (index >= history.GetCount()) return;
  // The name is copied now and captured by value, since the continuation may outlive this handler
  // and the index could mean another file by then.
  const wxString name = history.GetHistoryFile(index);
  after_saving_question([this, name] { open_file(name, false); });
}

void HFG2_MainWindow::on_save(wxCommandEvent&) { save_to_known_file(); }

void HFG2_MainWindow::on_save_as(wxCommandEvent&) { save_as_chosen_file(); }

// True means that a save was started, not that it succeeded. With no target, as after File > New,
// or with a name whose format cannot be written, it falls back to Save As.
bool HFG2_MainWindow::save_to_known_file() {
  if (!save_target_.empty() && format_for_save(save_target_) != model_format::none) return start_save(save_target_);
  return save_as_chosen_file();
}

// Proposes current_path, which survives File > New. Cancelling returns false, so callers park no
// continuation. save_target_ changes when the save has succeeded, not here.
bool HFG2_MainWindow::save_as_chosen_file() {
  file_chooser_request r;
  r.parent = this;
  r.title = _("Save File");
  r.default_file = from_file_name(current_path);
  r.wildcard = file_filter();
  r.style = wxFD_SAVE | wxFD_OVERWRITE_PROMPT;
  const wxString name = choose_file(r);
  if (name.empty()) return false;
  wxFileName f(name);
  f.Normalize(wxPATH_NORM_ENV_VARS | wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE);
  return start_save(to_file_name(f.GetFullPath()));
}

// Returns false without touching anything if there is no model, a worker is running or the window
// is shutting down.
bool HFG2_MainWindow::start_save(const std::string& name) {
  if (!main_panel || !main_panel->model() || workers.busy() || shut_down_) return false;
  // Has to come before the worker starts: from then on the model belongs to the worker, and edits
  // still in the panel would be missing from the file.
  write_back();
  save_dialogs_enabled = true;
  // Remembered so that the end handler can judge the result and make this name the new save
  // target.
  saving_path_ = name;
  // The worker writes the model (the BSP cache, the compile report): the
  // view must not draw it meanwhile.
  if (wxGL_HBXCanvas* view = main_panel->view()) {
    // The earlier state is kept because the view may already be disabled for another reason; the
    // end handler puts back this value rather than simply enabling the view.
    view_was_disabled_ = view->disabled;
    view->disabled = true;
  }
  // The channel carries this window and the save id, which is how the worker's progress events
  // find the three handlers bound in the constructor.
  auto* channel = new wxAsyncProgress(this, ID_PROGRESS_SAVE, false);
  return workers.start(std::make_unique<wxHFG2SaveThread>(main_panel->model(), name, channel, options));
}

// Clearing the pointer and the pending flag together lets the next save build a fresh dialog and
// makes a second call harmless.
void HFG2_MainWindow::destroy_save_dialog() {
  if (!save_dialog) return;
  save_dialog->Destroy();
  save_dialog = nullptr;
  save_close_pending = false;
}

void HFG2_MainWindow::on_save_progress_start(wxAsyncProgressStartEvt&) {
  if (!save_dialogs_enabled || shut_down_) return;
  const wxString message = _("Starting File Save");
  // The depth counts the handlers working on the dialog. Its methods can dispatch events, so the
  // end event may arrive inside one of them, where deleting the dialog would pull it from under
  // the running call.
  ++save_dialog_depth;
  if (save_dialog) {
    save_dialog->Update(0, message);
  } else {
    save_dialog = new wxProgressDialog(_("Saving File"), message, 100, nullptr, wxPD_APP_MODAL | wxPD_AUTO_HIDE);
  }
  save_close_pending = false;
  save_dialog->SetSize(300, 125);
  --save_dialog_depth;
}

void HFG2_MainWindow::on_save_progress_update(wxAsyncProgressUpdateEvt& e) {
  const int value = e.gauge_value();
  const wxString text = wxString::FromUTF8(e.message.c_str());
  // The status text and gauge follow the save even when no dialog is shown.
  if (status_bar) status_bar->SetStatusText(text, 0);
  if (main_panel) main_panel->set_gauge(value);
  if (!save_dialogs_enabled || !save_dialog) return;
  // If the save ends during this Update, the end handler sees depth 1, hides the dialog and sets
  // save_close_pending. Back here the depth falls to 0 and the dialog is destroyed, after its last
  // use.
  ++save_dialog_depth;
  save_dialog->Update(value, text);
  --save_dialog_depth;
  if (save_dialog_depth == 0 && save_close_pending) destroy_save_dialog();
}

// Runs for failed saves too. The order matters: the dialog goes first, then the worker is reaped
// and the view restored, then errors are shown, and last the parked command runs.
void HFG2_MainWindow::on_save_progress_end(wxAsyncProgressEndEvt& e) {
  if (save_dialog) {
    if (save_dialog_depth > 0) {
      // A handler is inside the dialog's update: it deletes it on return.
      save_close_pending = true;
      save_dialog->Hide();
    } else {
      destroy_save_dialog();
    }
  }
  // Reaped before the parked command runs, because opening, File > New and a further save all
  // refuse to work while workers.busy().
  workers.reap();
  if (shut_down_) return;
  if (status_bar) status_bar->SetStatusText(_("Idle"), 0);
  if (main_panel) {
    main_panel->set_gauge(0);
    if (wxGL_HBXCanvas* view = main_panel->view()) {
      // The worker has finished with the model, so the view gets back its earlier state and is
      // drawn anew with whatever the save changed.
      view->disabled = view_was_disabled_;
      view->render();
    }
  }
  if (e.error)
    wxMessageBox(wxString::FromUTF8(e.message.c_str()), _("Error Saving File"), wxOK | wxICON_ERROR | wxCENTRE, this);
  // Only this save's own answer: an earlier POF save's compile error is
  // not this one's.
  if (e.flag)
    wxMessageBox(_("An error occured compiling the BSP data for one or more submodels"), _("BSP Compilation Error"),
                 wxOK | wxICON_ERROR | wxCENTRE, this);
  // A name the workers cannot write ends without an error flag after the
  // worker's own box: nothing was saved.
  const bool saved = !e.error && format_for_save(saving_path_) != model_format::none;
  // Moved out and cleared before it is called, since the command may itself start a save and park
  // a new one. A failed save drops it here, so it cannot run after some later, unrelated save.
  std::function<void()> then = std::move(after_save_);
  after_save_ = nullptr;
  // The model becomes unmodified before the parked command runs, so a Close among these commands
  // does not ask about the same changes again.
  if (saved) {
    save_target_ = saving_path_;
    if (main_panel) main_panel->set_modified(false);
    if (then) then();
  }
  // A close asked for during the save is tried again even if the save failed; on_close then asks
  // about changes if the model is still modified.
  if (close_pending_) CallAfter([this] { Close(); });
}

// Returns an absolute name in the file system's encoding, or an empty string when the chooser is
// cancelled, which the callers take as "do nothing".
std::string HFG2_MainWindow::choose_import_file(wxWindow* parent, const wxString& title) {
  file_chooser_request r;
  r.parent = parent;
  r.title = title;
  r.wildcard = file_filter();
  r.style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
  const wxString name = choose_file(r);
  if (name.empty()) return std::string();
  wxFileName f(name);
  f.MakeAbsolute();
  return to_file_name(f.GetFullPath());
}

// The panel marks the model modified when an import changed it; a load that
// failed, or a file that was cancelled, leaves it as it was.
void HFG2_MainWindow::on_global_import(wxCommandEvent&) {
  if (!main_panel) return;
  const std::string name = choose_import_file(nullptr, _("Select Import File"));
  if (!name.empty()) main_panel->import_non_subobject_data(name);
}

void HFG2_MainWindow::on_import_geometry(wxCommandEvent&) {
  if (!main_panel) return;
  const std::string name = choose_import_file(this, _("Select File(s)"));
  if (!name.empty()) main_panel->global_import(name);
}

void HFG2_MainWindow::on_exit(wxCommandEvent&) { Close(); }

void HFG2_MainWindow::on_undo(wxCommandEvent&) {
  if (!main_panel) return;
  main_panel->undo();
  // Stepping back counts as an edit too: the model may now differ from the file last saved, and no
  // check is made whether it has come back to that state.
  main_panel->set_modified(true);
}

void HFG2_MainWindow::on_redo(wxCommandEvent&) {
  if (!main_panel) return;
  main_panel->redo();
  main_panel->set_modified(true);
}

// Needs the model as well as the view, since the camera distance depends on the model's size.
// Reset goes its own way and is left before the table is indexed, which has no row for it.
void HFG2_MainWindow::on_view_preset(wxCommandEvent& e) {
  if (!main_panel || !main_panel->view() || !main_panel->model()) return;
  wxGL_HBXCanvas* view = main_panel->view();
  if (e.GetId() == ID_VIEW_RESET) {
    view->reset_view();
    view->render();
    return;
  }
  // The row is the id's distance from ID_VIEW_TOP, so the rows have to stay in the order of the
  // ids; distance 3 gives {0, 90, 0}.
  static const vector3d rotations[6] = {{90, 0, 0}, {-90, 0, 0}, {0, -90, 0}, {0, 90, 0}, {0, 0, 0}, {0, 180, 0}};
  view->set_rotation(rotations[e.GetId() - ID_VIEW_TOP]);
  // The camera distance grows with the model: a radius of 20 puts z at -30.
  view->set_position(vector3d{0, 0, -1.5f * main_panel->model()->get_max_radius()});
}

void HFG2_MainWindow::on_preferences(wxCommandEvent&) {
  if (!main_panel) return;
  {
    HFG_Preferences dialog(this);
    dialog.ShowModal();
  }
  // After Cancel too: the colour options' OK may have stored new colours.
  load_light_settings();
  // The empty name opens no file; it makes the panel reload the view with the changed settings and
  // keeps the camera.
  main_panel->open_file(std::string(), false);
}

void HFG2_MainWindow::on_query_opengl(wxCommandEvent&) {
  if (main_panel && main_panel->view()) main_panel->view()->show_opengl_info();
}

void HFG2_MainWindow::on_movement_plane(wxCommandEvent& e) {
  const int plane = e.GetId() - ID_PLANE_XZ;  // 0 XZ, 1 XY, 2 YZ
  if (main_panel && main_panel->view()) {
    main_panel->view()->movement_plane = plane;
    main_panel->view()->render();
  }
  // The lock for the axis outside the chosen plane is switched off: XY is plane 1, so Lock Z is
  // disabled while Lock X and Lock Y stay usable. This runs without a view too, keeping the tools
  // in step with the radio buttons.
  tool_bar->EnableTool(ID_LOCK_X, plane != 2);
  tool_bar->EnableTool(ID_LOCK_Y, plane != 0);
  tool_bar->EnableTool(ID_LOCK_Z, plane != 1);
}

void HFG2_MainWindow::on_axis_lock(wxCommandEvent& e) {
  if (!main_panel || !main_panel->view()) return;
  wxGL_HBXCanvas* view = main_panel->view();
  // The tool has already changed state when its command arrives. Pressed means locked, so the
  // permission to move is the opposite.
  const bool allowed = !tool_bar->GetToolState(e.GetId());
  if (e.GetId() == ID_LOCK_X) view->allow_x = allowed;
  if (e.GetId() == ID_LOCK_Y) view->allow_y = allowed;
  if (e.GetId() == ID_LOCK_Z) view->allow_z = allowed;
  view->render();
}

void HFG2_MainWindow::on_projection(wxCommandEvent& e) {
  if (!main_panel || !main_panel->view()) return;
  // The two radio tools share this handler, and any id in their range other than orthographic
  // means perspective.
  main_panel->view()->perspective = e.GetId() != ID_ORTHOGRAPHIC;
  main_panel->view()->render();
}

void HFG2_MainWindow::on_grid(wxCommandEvent&) {
  if (!main_panel || !main_panel->view()) return;
  main_panel->view()->grid = tool_bar->GetToolState(ID_GRID);
  main_panel->view()->render();
}

// Textured is both flags false; the callers never set both. The flags live in the model, not the
// view, which is why open_file clears them there.
void HFG2_MainWindow::set_render_mode(bool wireframe, bool solid) {
  if (!main_panel || !main_panel->model()) return;
  main_panel->model()->wireframe = wireframe;
  main_panel->model()->solid = solid;
  render();
}

void HFG2_MainWindow::on_render_textured(wxCommandEvent&) { set_render_mode(false, false); }
void HFG2_MainWindow::on_render_solid(wxCommandEvent&) { set_render_mode(false, true); }
void HFG2_MainWindow::on_render_wireframe(wxCommandEvent&) { set_render_mode(true, false); }

// The list controls belong to the chunk panel on show, so the target is looked up by id each time.
// If the current panel has no such control, the command does nothing.
void HFG2_MainWindow::send_to_array(int window_id, bool next) {
  wxWindow* target = FindWindow(window_id);
  if (!target) return;
  send_editor_event(*target, next ? ARRAY_SELECT_NEXT : ARRAY_SELECT_PREVIOUS, GetId());
}

// The menu names and the events are crossed on purpose: "Previous Item"
// moves to the element after the current one.
void HFG2_MainWindow::on_previous_item(wxCommandEvent&) { send_to_array(ID_ITEM_ARRAY, true); }
void HFG2_MainWindow::on_next_item(wxCommandEvent&) { send_to_array(ID_ITEM_ARRAY, false); }
void HFG2_MainWindow::on_previous_list(wxCommandEvent&) { send_to_array(ID_LIST_ARRAY, true); }
void HFG2_MainWindow::on_next_list(wxCommandEvent&) { send_to_array(ID_LIST_ARRAY, false); }

void HFG2_MainWindow::on_purge_bsp_cache(wxCommandEvent&) {
  if (!main_panel || !main_panel->model()) return;
  main_panel->model()->bsp_cache.clear();
  // The flag falls together with the data, so the emptied cache is not taken for a usable one.
  main_panel->model()->bsp_cache_valid = false;
  main_panel->set_modified(true);
}

void HFG2_MainWindow::on_calculate_smoothing(wxCommandEvent&) {
  if (!main_panel || !main_panel->model()) return;
  // Edits still in the chunk panel go into the model first, so the calculation sees them.
  write_back();
  int processed = 0;
  main_panel->model()->compute_smoothing(processed);
  // Shows the new values in the panel; otherwise the next write-back could put the old ones over
  // them.
  main_panel->reload_current_panel();
  main_panel->set_modified(true);
}

// Enabling, keys, close -------------------------------------------------------

void HFG2_MainWindow::on_update_ui(wxUpdateUIEvent& e) {
  const int id = e.GetId();
  // Returning without Enable leaves these items as they were set elsewhere, so the tools that
  // on_movement_plane disables are not switched on again here.
  if (live_while_busy(id)) return;
  const bool busy = workers.busy();
  // Undo and Redo need both a step to take and an idle worker set. Their wish is kept in a flag,
  // so they come back by themselves once the worker has ended.
  if (id == wxID_UNDO) e.Enable(undo_enabled_ && !busy);
  else if (id == wxID_REDO) e.Enable(redo_enabled_ && !busy);
  else e.Enable(!busy);
}

// A close that cannot be vetoed, such as one forced by the system, skips the questions and goes
// straight to shut_down, which waits for the workers. Otherwise a running worker puts the close
// off and unsaved changes are asked about first.
void HFG2_MainWindow::on_close(wxCloseEvent& e) {
  if (shut_down_) {
    Destroy();
    return;
  }
  if (e.CanVeto()) {
    if (workers.busy()) {
      // The worker writes the model or the file: close once it has ended.
      close_pending_ = true;
      e.Veto();
      return;
    }
    if (main_panel && main_panel->is_modified()) {
      const wxString part =
          current_path.empty() ? wxString() : wxFileName(from_file_name(current_path)).GetFullName();
      const wxString text =
          wxString::Format(_("Save changes to %s?"), part.empty() ? wxString(_("Untitled")) : part);
      const int answer = wxMessageBox(text, _("Unsaved Changes"), wxYES_NO | wxCANCEL | wxICON_QUESTION, this);
      if (answer == wxCANCEL) {
        // A close that was waiting for a worker is given up as well, so the window does not try to
        // close again later.
        close_pending_ = false;
        e.Veto();
        return;
      }
      if (answer == wxYES) {
        close_pending_ = false;
        // The window stays open while the save runs. If it succeeds, the parked step posts a new
        // Close that runs after the end handler has returned; if it fails, the step is dropped and
        // the window stays with its changes.
        if (save_to_known_file()) after_save_ = [this] { CallAfter([this] { Close(); }); };
        e.Veto();
        return;
      }
    }
  }
  close_pending_ = false;
  shut_down();
  Destroy();
}

// Safe to call again, since the flag is set first; that flag also makes open_file, start_save and
// the save's handlers hold back while the rest is taken down.
void HFG2_MainWindow::shut_down() {
  if (shut_down_) return;
  shut_down_ = true;
  // Closed before the wait: this thread blocks in wait_all and cannot show boxes for a worker
  // during that time.
  relay.close();
  workers.stop_all();
  // The save worker holds a pointer to the panel's model, so the workers have to be joined before
  // the panel is destroyed below.
  workers.wait_all();
  // This and the next line undo the registration only if it is still this window's own, so a newer
  // window's entry is left in place.
  if (application_request_relay() == &relay) set_application_request_relay(nullptr);
  if (current_editor_services() == this) set_editor_services(previous_services);
  destroy_save_dialog();
  if (main_panel) {
    wxWindow* w = main_panel->window();
    // Cleared before Destroy, so that handlers called while the panel goes away find no panel
    // instead of a dying one.
    main_panel = nullptr;
    if (w) w->Destroy();
  }
}

// Services for the editors ----------------------------------------------------

hfg_file* HFG2_MainWindow::get_model() { return main_panel ? main_panel->model() : nullptr; }

// The wish is stored even while a worker runs, although the items stay grey until then;
// on_update_ui applies it later. The null tests allow calls made before the menus and the tool bar
// exist.
void HFG2_MainWindow::enable_undo(bool on) {
  undo_enabled_ = on;
  const bool enable = on && !workers.busy();
  if (menu_bar) menu_bar->Enable(wxID_UNDO, enable);
  if (tool_bar) tool_bar->EnableTool(wxID_UNDO, enable);
}

void HFG2_MainWindow::enable_redo(bool on) {
  redo_enabled_ = on;
  const bool enable = on && !workers.busy();
  if (menu_bar) menu_bar->Enable(wxID_REDO, enable);
  if (tool_bar) tool_bar->EnableTool(wxID_REDO, enable);
}

void HFG2_MainWindow::list_subobject_names(std::vector<std::string>& out) {
  // The leading :: is needed: without it the member of the same name hides the free function. With
  // no model the list is emptied, so the caller does not keep names from before.
  if (hfg_file* m = get_model()) ::list_subobject_names(*m, out);
  else out.clear();
}

void HFG2_MainWindow::list_path_names(std::vector<std::string>& out) {
  if (hfg_file* m = get_model()) ::list_path_names(*m, out);
  else out.clear();
}

void HFG2_MainWindow::list_subsystem_names(std::vector<std::string>& out) {
  if (hfg_file* m = get_model()) ::list_subsystem_names(*m, out);
}
