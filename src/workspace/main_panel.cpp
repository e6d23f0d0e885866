/*
 * Keeps one model, the panel editing a chunk of it, the tree and the 3D view in step. An edit goes
 * from the panel into the model with save_to_model, then to the view and the tree; a change made
 * in the model itself goes back with load_from_model before the panel is saved again, or its old
 * data would overwrite the change. A tree selection saves the current panel before another takes
 * its place. An open hands the model to a worker, and opening_ holds the editing handlers off
 * until the end event rebuilds panel, tree and history. The flags rebuilding_tree and
 * selecting_item keep the program's own tree changes from being taken for the user's.
 */
#include "workspace/main_panel.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/imaglist.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <algorithm>
#include <memory>

#include "app/core/model_workers.h"
#include "editors/editor_events.h"
#include "editors/editor_ids.h"
#include "editors/logic/model_text.h"
#include "editors/model_editor_ctrl.h"
#include "view/gl_canvas.h"
#include "workspace/chunk_hosts.h"
#include "workspace/transform_dialog.h"
#include "workspace/logic/subobject_commands.h"

wxDEFINE_EVENT(REBUILD_TREE, wxCommandEvent);

// The view knows a few chunk types by number; both sides must agree.
static_assert(wxGL_HBXCanvas::chunk_header == CHUNK_HEADER, "chunk numbering");
static_assert(wxGL_HBXCanvas::chunk_txtr == CHUNK_TXTR, "chunk numbering");
static_assert(wxGL_HBXCanvas::chunk_sobj == CHUNK_SOBJ, "chunk numbering");
static_assert(wxGL_HBXCanvas::chunk_shld == CHUNK_SHLD, "chunk numbering");
static_assert(wxGL_HBXCanvas::chunk_insg == CHUNK_INSG, "chunk numbering");

namespace {

// Model text is decoded to UTF-8 first because FromUTF8 gives an empty string for bytes that are
// not valid UTF-8, which would leave a tree item without a label.
wxString model_label(const std::string& bytes) { return wxString::FromUTF8(decode_model_text(bytes).utf8); }

// The twelve tree icons: 0-1 a green lamp (model data), 2-3 a red lamp
// (fixed items), 4-7 the same on a framed square (expanded), 8-9 a magenta
// lamp, 10-11 magenta corner frames; each second one (the unselected look)
// a little darker.
wxImageList* make_tree_icons() {
  struct look {
    wxColour colour;
    bool lamp, frame, corners;
  };
  const wxColour green(40, 200, 40), red(220, 40, 40), magenta(200, 40, 200);
  const look looks[6] = {{green, true, false, false}, {red, true, false, false}, {green, true, true, false},
                         {red, true, true, false},    {magenta, true, false, false}, {magenta, false, false, true}};
  // The mask colour turns transparent in the image list, so no look may draw with it. The lamp's
  // green (40, 200, 40) is different enough to stay visible.
  const wxColour mask(0, 255, 0);
  auto* list = new wxImageList(16, 16, true, 2);
  for (int i = 0; i < 12; ++i) {
    // Two images share a look: image 5 takes looks[2], the framed green lamp, and being odd gets
    // the darker colour.
    const look& l = looks[i / 2];
    const wxColour c = i % 2 ? l.colour.ChangeLightness(70) : l.colour;
    wxBitmap bmp(16, 16);
    {
      // The inner block ends the memory DC's life before the bitmap is added: a bitmap still
      // selected into a DC must not be used elsewhere.
      wxMemoryDC dc(bmp);
      dc.SetBackground(wxBrush(mask));
      dc.Clear();
      if (l.frame) {
        dc.SetPen(wxPen(wxColour(60, 60, 60)));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(0, 0, 16, 16);
      }
      if (l.lamp) {
        dc.SetPen(wxPen(c.ChangeLightness(60)));
        dc.SetBrush(wxBrush(c));
        dc.DrawCircle(8, 8, 5);
      }
      if (l.corners) {
        dc.SetPen(wxPen(c, 2));
        dc.DrawLine(1, 1, 6, 1);
        dc.DrawLine(1, 1, 1, 6);
        dc.DrawLine(14, 14, 9, 14);
        dc.DrawLine(14, 14, 14, 9);
      }
    }
    list->Add(bmp, mask);
  }
  return list;
}

}  // namespace

// The new host is a child window of `parent`, which destroys it if nobody does so earlier; the
// caller still has to put it into a sizer. Only the subobject host makes use of `a`.
model_editor_ctrl_base* create_host(int t, wxWindow* parent, hfg_file* model, int a) {
  switch (t) {
    case CHUNK_ACEN: return new auto_centre_host(parent, model, CHUNK_ACEN);
    case CHUNK_TXTR: return new texture_host(parent, model, CHUNK_TXTR);
    case CHUNK_SOBJ: return new subobject_host(parent, model, CHUNK_SOBJ, a);
    case CHUNK_PINF: return new comment_host(parent, model, CHUNK_PINF);
    case CHUNK_EYE: return new eye_host(parent, model, CHUNK_EYE);
    case CHUNK_SPCL: return new special_host(parent, model, CHUNK_SPCL);
    case CHUNK_WPNT:
    case CHUNK_GPNT: return new gun_host(parent, model, CHUNK_GPNT);
    case CHUNK_MPNT: return new missile_host(parent, model, CHUNK_MPNT);
    case CHUNK_TGUN: return new turret_host(parent, model, CHUNK_TGUN);
    case CHUNK_DOCK: return new dock_host(parent, model, CHUNK_DOCK);
    case CHUNK_FUEL: return new thruster_host(parent, model, CHUNK_FUEL);
    case CHUNK_SHLD: return new shield_host(parent, model, CHUNK_SHLD);
    case CHUNK_INSG: return new insignia_host(parent, model, CHUNK_INSG);
    case CHUNK_PATH: return new path_host(parent, model, CHUNK_PATH);
    case CHUNK_GLOW: return new glow_host(parent, model, CHUNK_GLOW);
    case CHUNK_HEADER:
    default: return new header_host(parent, model, CHUNK_HEADER);
  }
}

wxString int_to_wxstring(int n) { return wxString::Format(_("%d"), n); }

void delete_tree_children(wxTreeCtrl* tree, const wxTreeItemId& item) {
  wxTreeItemIdValue cookie;
  // Each pass asks for the first child afresh, since deleting an item makes a running cookie
  // useless. The loop ends when no child is left.
  for (wxTreeItemId c = tree->GetFirstChild(item, cookie); c.IsOk(); c = tree->GetFirstChild(item, cookie))
    tree->Delete(c);
}

main_panel::main_panel(wxWindow* parent, main_panel_host& owner)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER), owner_(owner) {
  status_bar = owner_.get_status_bar();
  frame = parent;
  const int W = parent->GetSize().x;
  // Without a status bar the gauge stays null as well, so later code tests both pointers before
  // using them.
  if (status_bar) {
    const status_widths w = status_field_widths(W);
    const int widths[3] = {w.left, w.middle, w.right};
    status_bar->SetFieldsCount(3, widths);
    gauge = new wxGauge(status_bar, wxID_ANY, 100, wxPoint(w.left + 5, 3), wxSize(w.middle, 17),
                        wxGA_HORIZONTAL | wxGA_SMOOTH);
    status_bar->SetStatusText(_("Idle"), 0);
  }

  auto* grid = new wxGridSizer(1, 1, 0, 0);
  outer_splitter = new wxSplitterWindow(this, wxID_ANY, wxPoint(0, 0), wxDefaultSize, wxSP_LIVE_UPDATE, "splitter");
  tree = new wxTreeCtrl(outer_splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                        wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT);
  // AssignImageList hands the list over to the tree, which deletes it; SetImageList would leave
  // that to this class.
  tree->AssignImageList(make_tree_icons());
  inner_splitter = new wxSplitterWindow(outer_splitter, wxID_ANY, wxPoint(0, 0), wxDefaultSize, wxSP_LIVE_UPDATE,
                                        "splitter");
  inner_splitter->SetMinimumPaneSize(30);
  // The attribute list is read as names with their values up to a closing 0. The first of the two
  // zeros is the value of WX_GL_LEVEL, the second ends the list.
  const int attributes[] = {WX_GL_RGBA, WX_GL_DOUBLEBUFFER, WX_GL_DEPTH_SIZE, 24, WX_GL_LEVEL, 0, 0};
  // The view, the hosts and the open's worker all get the address of model_, so the model is
  // emptied and refilled in place and its address stays good for the panel's whole life.
  view_ = new wxGL_HBXCanvas(inner_splitter, this, ID_VIEW, wxPoint(0, 0), wxSize(10, 10), &model_, attributes);
  control_panel = new wxPanel(inner_splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  load_button = new wxButton(control_panel, ID_LOAD, _("Load"));
  transform_button = new wxButton(control_panel, ID_TRANSFORM, _("Transform"));
  buttons->Add(load_button, 1, 0, 0);
  buttons->Add(transform_button, 1, 0, 0);
  control_sizer = new wxBoxSizer(wxVERTICAL);
  control_sizer->Add(buttons, 0, wxEXPAND);
  host = create_host(CHUNK_ACEN, control_panel, &model_, 0);
  // The panel's first state is what it loaded, so the first commit (a focus
  // change as the window appears) is not taken for an edit.
  host->push_undo_state();
  control_sizer->Add(host, 1, wxEXPAND);
  view_->chunk_type = CHUNK_ACEN;
  control_panel->SetSizer(control_sizer);
  layout_host();
  // A negative sash position counts from the right edge, so the control panel starts 30 pixels
  // wide. With gravity 1.0 the view on the left then takes up all the change when the window is
  // resized.
  inner_splitter->SplitVertically(view_, control_panel, -30);
  inner_splitter->SetSashGravity(1.0);
  outer_splitter->SetMinimumPaneSize(30);
  outer_splitter->SplitVertically(tree, inner_splitter, 30);
  // Gravity 0.0 leaves the tree's width alone on a resize and gives the difference to the view and
  // control panel.
  outer_splitter->SetSashGravity(0.0);
  grid->Add(outer_splitter, 1, wxEXPAND);
  SetSizer(grid);
  Layout();
  // The working widths are set after Layout, when the splitters have been given their size: 200
  // pixels from the right edge for the control panel, 150 for the tree.
  inner_splitter->SetSashPosition(-200, true);
  outer_splitter->SetSashPosition(150, true);

  // The fixed items; the root is hidden.
  fixed_items_.resize(static_cast<int>(tree_category::count));
  // The table must name a parent before its children, since an item is appended under the id its
  // parent stored in fixed_items_ on an earlier turn.
  for (const fixed_tree_item& f : fixed_tree_items()) {
    wxTreeItemId id;
    wxTreeItemData* data = f.has_data ? new tree_node_id(f.data) : nullptr;
    if (f.category == tree_category::root)
      id = tree->AddRoot(_(f.label), -1, -1, data);
    else
      id = tree->AppendItem(fixed_item(f.parent), _(f.label), f.images.normal, f.images.selected, data);
    fixed_items_[static_cast<int>(f.category)] = id;
  }
  // The images for the expanded state can be set only on items that exist. The hidden root needs
  // none.
  for (const fixed_tree_item& f : fixed_tree_items()) {
    if (f.category == tree_category::root) continue;
    tree->SetItemImage(fixed_item(f.category), f.images.expanded, wxTreeItemIcon_Expanded);
    tree->SetItemImage(fixed_item(f.category), f.images.selected_expanded, wxTreeItemIcon_SelectedExpanded);
  }

  // Progress events are told apart by window id. The end of an open has a handler of its own, as
  // the whole panel is rebuilt from the new model; texture and import loads share on_progress_end.
  Bind(PROGRESS_START, &main_panel::on_progress_start, this, ID_PROGRESS_OPEN);
  Bind(PROGRESS_UPDATE, &main_panel::on_progress_update, this, ID_PROGRESS_OPEN);
  Bind(PROGRESS_END, &main_panel::on_open_finished, this, ID_PROGRESS_OPEN);
  Bind(PROGRESS_START, &main_panel::on_progress_start, this, ID_PROGRESS_TEXTURES);
  Bind(PROGRESS_UPDATE, &main_panel::on_progress_update, this, ID_PROGRESS_TEXTURES);
  Bind(PROGRESS_END, &main_panel::on_progress_end, this, ID_PROGRESS_TEXTURES);
  Bind(PROGRESS_START, &main_panel::on_progress_start, this, ID_PROGRESS_IMPORT);
  Bind(PROGRESS_UPDATE, &main_panel::on_progress_update, this, ID_PROGRESS_IMPORT);
  Bind(PROGRESS_END, &main_panel::on_progress_end, this, ID_PROGRESS_IMPORT);
  Bind(wxEVT_BUTTON, &main_panel::on_load_button, this, ID_LOAD);
  // The empty handler ends the click here. Command events climb to the parent windows until one
  // handles them without Skip.
  Bind(wxEVT_BUTTON, [](wxCommandEvent&) {}, ID_SPARE_BUTTON);
  Bind(wxEVT_BUTTON, &main_panel::on_transform, this, ID_TRANSFORM);
  Bind(wxEVT_BUTTON, &main_panel::on_copy_subobject, this, ID_COPY_SUBOBJECT);
  Bind(wxEVT_BUTTON, &main_panel::on_delete_subobject, this, ID_DELETE_SUBOBJECT);
  Bind(wxEVT_BUTTON, &main_panel::on_reload_textures, this, ID_RELOAD_TEXTURES);
  Bind(wxEVT_BUTTON, &main_panel::on_open_texture_externally, this, ID_OPEN_EXTERNALLY);
  Bind(wxEVT_BUTTON, &main_panel::on_recalc_moi, this, ID_RECALC_MOI);
  Bind(wxEVT_SIZE, &main_panel::on_size, this);
  // A panel shown while the window was small gets its room once the window grows.
  inner_splitter->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    // CallAfter puts the widening off until the splitter has finished its own resize, so the sizes
    // read are the new ones. The panel may have begun to close by then, hence the second test of
    // closing.
    if (!closing) CallAfter([this] {
        if (!closing) widen_control_panel();
      });
  });
  Bind(wxEVT_PAINT, &main_panel::on_paint, this);
  tree->Bind(wxEVT_TREE_BEGIN_DRAG, &main_panel::on_tree_begin_drag, this);
  tree->Bind(wxEVT_TREE_BEGIN_RDRAG, &main_panel::on_tree_begin_drag, this);
  tree->Bind(wxEVT_TREE_END_DRAG, &main_panel::on_tree_end_drag, this);
  // Selection changes made by code arrive here too; the handler sorts them out by the flags set
  // around such changes.
  tree->Bind(wxEVT_TREE_SEL_CHANGED, &main_panel::on_tree_sel_changed, this);
  Bind(REBUILD_TREE, &main_panel::on_rebuild_tree_event, this);
  Bind(ARRAY_ITEM_ADDED, &main_panel::on_model_edited_fwd, this);
  Bind(ARRAY_ITEM_COPIED, &main_panel::on_model_edited_fwd, this);
  Bind(ARRAY_ITEM_DELETED, &main_panel::on_model_edited_fwd, this);
  Bind(EDITOR_DATA_CHANGED, &main_panel::on_model_edited, this);
  Bind(EDITOR_SELECTION_CHANGED, &main_panel::on_editor_selection_changed, this);
  Bind(DRAW_BSP_DEBUG_CHANGED, &main_panel::on_bsp_debug_toggled, this);
  // Text events climb up from the entry fields while the user types. They only redraw the view
  // from the panel; the model is not written here.
  Bind(wxEVT_TEXT, &main_panel::on_editor_selection_changed, this);
  Bind(POINT_PICKED, &main_panel::on_point_picked, this);
  Bind(EDITOR_POINT_MOVED, &main_panel::on_editor_value_applied, this);
}

main_panel::~main_panel() { close_progress_dialog(); }

bool main_panel::Destroy() {
  // Set before anything is taken down, because destroying windows can still send events and the
  // handlers that test this flag then return at once.
  closing = true;
  close_progress_dialog();
  // The host goes first: its panel's last focus loss must not reach a model
  // that is being emptied.
  if (host) {
    model_editor_ctrl_base* old = host;
    // The member is cleared before the host is destroyed, so a handler called during the
    // destruction finds null and stops.
    host = nullptr;
    old->Destroy();
  }
  model_.reset();
  if (view_) {
    view_->disabled = true;
    // Drawing runs on this thread: the view is mid-frame only when this
    // call came from inside a frame, and then it goes with its parent.
    if (!view_->rendering) view_->Destroy();
    view_ = nullptr;
  }
  if (gauge) {
    gauge->Destroy();
    gauge = nullptr;
  }
  return wxPanel::Destroy();
}

void main_panel::init_canvas_gl() {
  if (view_) view_->init_gl();
}

view_chunk_host* main_panel::current_host() { return host; }

AsyncProgress* main_panel::make_texture_progress() { return new wxAsyncProgress(this, ID_PROGRESS_TEXTURES, false); }

void main_panel::set_status_text(const wxString& text) {
  if (status_bar) status_bar->SetStatusText(text, 0);
}

void main_panel::set_gauge(int value) {
  // The gauge was made with a range of 100, so the value is held to 0 to 100: -5 shows as 0 and
  // 130 as 100.
  if (gauge) gauge->SetValue(value < 0 ? 0 : value > 100 ? 100 : value);
}

void main_panel::place_status_fields(int width) {
  if (!status_bar) return;
  const status_widths w = status_field_widths(width);
  const int widths[3] = {w.left, w.middle, w.right};
  status_bar->SetStatusWidths(3, widths);
  // The gauge is a child window laid over the middle field, not part of it, so it has to be moved
  // by hand whenever the field widths change.
  if (gauge) gauge->SetSize(w.left + 5, 3, w.middle - 2, status_bar->GetSize().y - 3);
}

void main_panel::on_size(wxSizeEvent& event) {
  if (closing) return;
  place_status_fields(event.GetSize().x);
  // Skip lets the panel's default handling lay out its sizer for the new size; without it the
  // splitters would keep the old one.
  event.Skip();
}

void main_panel::on_paint(wxPaintEvent&) {
  // The paint DC is made even when nothing is drawn with it. On Windows it is what marks the area
  // as painted; without it paint events would keep coming.
  wxPaintDC dc(this);
  if (view_ && !closing) view_->render();
}

void main_panel::layout_host() {
  control_sizer->Layout();
  if (!host) return;
  host->EnableScrolling(false, true);
  // FitInside takes the virtual size from the host's sizer, and the scroll rate of 0 across leaves
  // only the vertical scrollbar.
  host->FitInside();
  host->SetScrollRate(0, 10);
  widen_control_panel();
}

// The panel scrolls only up and down: a panel wider than its column would
// have fields cut off at the right, so the column grows to hold it (never
// shrinks, and the view keeps most of the window).
void main_panel::widen_control_panel() {
  if (!host || !inner_splitter->IsSplit()) return;
  // The width of a vertical scrollbar is added, so that the fields still fit when one appears.
  const int need = host->GetBestVirtualSize().x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, host);
  const int have = control_panel->GetSize().x;
  if (need <= have) return;
  const int total = inner_splitter->GetClientSize().x - inner_splitter->GetSashSize();
  // The view keeps a third of the width, but at least 200 pixels. With 900 pixels to share and a
  // panel needing 400, the view's minimum is 300 and the column gets 340; with 400 pixels to share
  // the view keeps 200 and the column gets at most 200.
  const int view_min = std::max(200, total / 3);
  // Text fields ask for room for their whole text: past a column's worth
  // the panel is left to clip them rather than crowd out the view.
  const int width = std::min({need, 340, total - view_min});
  if (width <= have) return;
  // The sash position counts from the left, so the column's width is taken off the total.
  inner_splitter->SetSashPosition(total - width, true);
  control_sizer->Layout();
  host->FitInside();
}

void main_panel::enable_editing(bool on) {
  tree->Enable(on);
  control_panel->Enable(on);
}

void main_panel::show_panel_points() {
  if (!host || !view_) return;
  // Only hands the data over: the callers redraw or reload the view afterwards.
  view_->set_overlay_points(host->get_overlay_points());
  // The host fills in the list and item; if it leaves them alone, -1 and -1 stand for no
  // selection.
  int list = -1, item = -1;
  host->get_overlay_selection(list, item);
  view_->selected_list = list;
  view_->selected_item = item;
}

void main_panel::record_state() {
  if (!host) return;
  // The revision is compared around the push, so a commit that records nothing new, such as a mere
  // change of focus, does not mark the model modified.
  const std::uint64_t before = host->history_revision();
  host->push_undo_state();
  if (host->history_revision() != before) modified_ = true;
}

void main_panel::write_back() {
  // During an open the model belongs to the worker, so the panel must not write into it.
  if (!host || !host->ready || opening_) return;
  host->save_to_model(&model_);
  record_state();
}

void main_panel::replace_host(int t, int a) {
  // The old host leaves the sizer and is destroyed before the new one
  // exists, so nothing reaches it half gone.
  model_editor_ctrl_base* old = host;
  host = nullptr;
  if (old) {
    control_sizer->Detach(old);
    old->Destroy();
  }
  // After this line `host` is set again. Callers that change the chunk type also set the view's
  // chunk_type, which is not done here.
  host = create_host(t, control_panel, &model_, a);
  control_sizer->Add(host, 1, wxEXPAND);
  layout_host();
}

int main_panel::subobject_for(int chunk, const std::vector<int>& path) const {
  // A subobject path {3} gives 3. An empty path, a negative index or another chunk type falls
  // through to the first detail level, and to 0 when the model has none.
  if (chunk == CHUNK_SOBJ && !path.empty() && path[0] >= 0) return path[0];
  // The count is tested first, so detail_levels[0] is not read when the list is empty.
  if (model_.get_detail_level_count() > 0 && model_.header.detail_levels[0] >= 0) return model_.header.detail_levels[0];
  return 0;
}

// ---- the tree

void main_panel::rebuild_tree() {
  // Deleting the selected item can itself send selection events. While the flag is set
  // on_tree_sel_changed ignores them, so the current panel is not swapped in the middle of a
  // rebuild.
  rebuilding_tree = true;
  tree->Freeze();
  // The fixed items stay and only what hangs below them is cleared. The root is left out because
  // clearing it would delete the fixed items themselves and leave dead ids in fixed_items_.
  for (const fixed_tree_item& f : fixed_tree_items())
    if (f.category != tree_category::root && f.category != tree_category::weapons)
      delete_tree_children(tree, fixed_item(f.category));
  const std::vector<tree_entry> entries = build_tree_entries(model_);
  std::vector<wxTreeItemId> items;
  items.reserve(entries.size());
  for (const tree_entry& e : entries) {
    // `items` runs parallel to `entries`, so parent_entry indexes both. An entry must therefore
    // come after its parent; a negative parent_entry hangs it straight under its fixed item.
    const wxTreeItemId parent = e.parent_entry >= 0 ? items[e.parent_entry] : fixed_item(e.category);
    wxTreeItemId id = tree->AppendItem(parent, model_label(e.label), e.images.normal, e.images.selected,
                                       new tree_node_id(e.data));
    if (e.images.expanded >= 0) {
      tree->SetItemImage(id, e.images.expanded, wxTreeItemIcon_Expanded);
      tree->SetItemImage(id, e.images.selected_expanded, wxTreeItemIcon_SelectedExpanded);
    }
    items.push_back(id);
  }
  tree->Thaw();
  rebuilding_tree = false;
  // The old selection went with the deleted items, so the tree is set back to what the panel is
  // showing.
  if (host) select_item(host->chunk_type, host->get_selection_path());
  tree->Update();
}

void main_panel::select_item(int chunk_type, const std::vector<int>& path) {
  const wxTreeItemId sel = tree->GetSelection();
  // Nothing is done when the right item is already selected, so the tree does not jump.
  if (sel.IsOk()) {
    auto* data = dynamic_cast<tree_node_id*>(tree->GetItemData(sel));
    if (data && data->chunk_type == chunk_type && data->path == path) return;
  }
  // The panel already shows this item, so the selection event must not lead to another save and
  // panel change. If no item matches, the old selection stays.
  selecting_item = true;
  select_tree_item(chunk_type, path, tree->GetRootItem());
  selecting_item = false;
}

bool main_panel::select_tree_item(int chunk_type, const std::vector<int>& path, const wxTreeItemId& item) {
  // Depth first, without recursion: a deep subobject chain makes a deep tree.
  std::vector<wxTreeItemId> pending;
  wxTreeItemIdValue cookie;
  std::vector<wxTreeItemId> level;
  for (wxTreeItemId c = tree->GetFirstChild(item, cookie); c.IsOk(); c = tree->GetNextChild(item, cookie))
    level.push_back(c);
  // Children go onto the stack in reverse, so that the first comes off first. With children A and
  // B, A is taken, its own children are laid on top of B, and B waits until A's whole branch is
  // done.
  pending.assign(level.rbegin(), level.rend());
  while (!pending.empty()) {
    wxTreeItemId c = pending.back();
    pending.pop_back();
    auto* data = dynamic_cast<tree_node_id*>(tree->GetItemData(c));
    // The first match in tree order wins. An item of the general weapon type also answers for the
    // gun and missile panels, provided the path is the same.
    if (data && data->path == path &&
        (data->chunk_type == chunk_type ||
         (data->chunk_type == CHUNK_WPNT && (chunk_type == CHUNK_GPNT || chunk_type == CHUNK_MPNT)))) {
      tree->SelectItem(c);
      return true;
    }
    level.clear();
    for (wxTreeItemId k = tree->GetFirstChild(c, cookie); k.IsOk(); k = tree->GetNextChild(c, cookie))
      level.push_back(k);
    pending.insert(pending.end(), level.rbegin(), level.rend());
  }
  return false;
}

void main_panel::on_rebuild_tree_event(wxCommandEvent&) { rebuild_tree(); }

// ---- routing

void main_panel::on_tree_sel_changed(wxTreeEvent& event) {
  // Besides the program's own selections, those during an open are ignored, as the model is being
  // filled then.
  if (rebuilding_tree || selecting_item || closing || opening_) return;
  auto* data = dynamic_cast<tree_node_id*>(tree->GetItemData(event.GetItem()));
  if (!data) return;
  const int t = data->chunk_type;
  // Type and path are copied out of the item's data, so the path can be changed below without
  // touching the tree.
  std::vector<int> P = data->path;
  // Edits still in the panel must reach the model before the panel is replaced or pointed at
  // another element.
  if (host) host->save_to_model(&model_);
  const int a = subobject_for(t, P);
  // A panel of the same chunk type is kept and only moved to the new path.
  const bool same = host && host->chunk_type == t;
  if (!same) replace_host(t, a);
  // "SubObjects" on a kept subobject panel shows the subobject made active.
  if (t == CHUNK_SOBJ && same && (P.empty() || P[0] < 0)) P = {a};
  host->select_path(P);
  if (t == CHUNK_SOBJ) {
    // The panel is loaded after select_path, so that it reads the subobject just chosen.
    host->load_from_model(&model_);
    model_.active_subobject = a;
  }
  layout_host();
  view_->chunk_type = host->chunk_type;
  // Sent once the panel and the view agree on the chunk, so that the new panel's points and
  // selection get drawn.
  send_editor_event(*this, EDITOR_SELECTION_CHANGED, GetId());
  host->refresh_undo_state();
  // Pushed straight to the host and not through record_state: showing a panel gives it a state to
  // return to but is no edit, so modified_ stays as it is.
  host->push_undo_state();
}

void main_panel::on_model_edited(wxCommandEvent&) {
  if (!host || !host->ready || !view_ || opening_ || closing) return;
  // The model is written first because the tree is built from it. The state is recorded last, once
  // view and tree have followed.
  host->save_to_model(&model_);
  show_panel_points();
  view_->render();
  rebuild_tree();
  record_state();
}

void main_panel::on_model_edited_fwd(wxCommandEvent& event) { on_model_edited(event); }

void main_panel::on_editor_selection_changed(wxCommandEvent&) {
  if (!host || !host->ready || !view_ || opening_ || closing) return;
  // Nothing is saved here: the overlay comes from the panel, so the view can follow a selection or
  // half-typed text.
  show_panel_points();
  view_->render();
}

void main_panel::on_editor_value_applied(wxCommandEvent&) {
  if (!host || !host->ready || !view_ || opening_ || closing) return;
  // The short form of on_model_edited: model and view follow the new value, but the tree is not
  // rebuilt and no history state is recorded.
  host->save_to_model(&model_);
  modified_ = true;
  show_panel_points();
  view_->render();
}

void main_panel::on_bsp_debug_toggled(wxCommandEvent& event) {
  model_.draw_bsp_debug = event.GetInt() != 0;
  if (view_) view_->render();
}

void main_panel::on_point_picked(wxCommandEvent&) {
  if (!host || !view_) return;
  // Selections normally run from panel to view; a pick in the view runs the other way, first into
  // the panel and then into the tree.
  host->set_overlay_selection(view_->selected_list, view_->selected_item);
  select_item(host->chunk_type, host->get_selection_path());
}

void main_panel::undo() {
  if (!host || opening_) return;
  // The present state is pushed first, so edits not yet recorded become a state of their own
  // instead of being lost by the step back.
  host->push_undo_state();
  host->undo();
  // Undo and redo change only the panel, so the result has to be written to the model before tree
  // and view are refreshed.
  host->save_to_model(&model_);
  modified_ = true;
  rebuild_tree();
  show_panel_points();
  if (view_) view_->render();
}

void main_panel::redo() {
  if (!host || opening_) return;
  host->redo();
  host->save_to_model(&model_);
  modified_ = true;
  rebuild_tree();
  show_panel_points();
  if (view_) view_->render();
}

void main_panel::reload_current_panel() {
  if (!host || opening_) return;
  // Runs from model to panel, so whatever the panel held unsaved is replaced. The modified flag is
  // left to the caller.
  host->load_from_model(&model_);
  show_panel_points();
  rebuild_tree();
  if (view_) view_->render();
}

// ---- drags

void main_panel::on_tree_begin_drag(wxTreeEvent& event) {
  auto* data = dynamic_cast<tree_node_id*>(tree->GetItemData(event.GetItem()));
  if (!data) return;
  // The toolkit refuses a tree drag unless the handler allows it.
  if (data->draggable) event.Allow();
  dragged = data;
  // A drag with the right button copies; one with the left button moves.
  data->copy = event.GetEventType() == wxEVT_TREE_BEGIN_RDRAG;
}

void main_panel::on_tree_end_drag(wxTreeEvent& event) {
  if (!event.GetItem().IsOk()) return;
  auto* target = dynamic_cast<tree_node_id*>(tree->GetItemData(event.GetItem()));
  tree_node_id* source = dragged;
  // Cleared at once, since the tree owns the data and the rebuild below deletes it.
  dragged = nullptr;
  if (!target || !source || !host || opening_) return;
  // Points moved in the view and unsaved field edits reach the model first.
  host->save_to_model(&model_);
  const tree_node src = *source, dst = *target;  // the rebuild deletes both items
  // A drop that is turned down ends here, before the model is marked modified.
  if (!apply_tree_drop(model_, src, dst)) return;
  modified_ = true;
  // The model changed behind the panel, so the panel is read anew. Otherwise its next save would
  // write the state from before the drop.
  host->load_from_model(&model_);
  rebuild_tree();
  show_panel_points();
  if (view_) view_->render();
}

// ---- subobject copy and delete

namespace {

// Wraps the message box in a callback, so that the subobject commands can ask without knowing any
// window. They pass UTF-8 text, which is translated here; the callback keeps only the parent's
// pointer and must not outlive that window.
yes_no_question message_box_question(wxWindow* parent) {
  return [parent](const std::string& text, const std::string& caption) {
    return wxMessageBox(wxGetTranslation(wxString::FromUTF8(text)), wxGetTranslation(wxString::FromUTF8(caption)),
                        wxYES_NO, parent) == wxYES;
  };
}

}  // namespace

void main_panel::on_copy_subobject(wxCommandEvent&) {
  if (!host || opening_) return;
  // The copy is made from the model, so the panel's unsaved edits have to be in it first.
  host->save_to_model(&model_);
  if (!copy_active_subobject(model_, message_box_question(wxGetTopLevelParent(this)))) return;
  // The command leaves its result in active_subobject. The panel moves there and loads it before
  // on_model_edited below saves the panel back into the model.
  host->select_path({model_.active_subobject});
  host->load_from_model(&model_);
  modified_ = true;
  // The event only fills the argument. Calling the handler directly finishes the update before
  // this method returns.
  wxCommandEvent e(EDITOR_DATA_CHANGED, GetId());
  on_model_edited(e);
}

void main_panel::on_delete_subobject(wxCommandEvent&) {
  if (!host || opening_) return;
  host->save_to_model(&model_);
  if (!delete_active_subobject(model_, message_box_question(wxGetTopLevelParent(this)))) return;
  host->select_path({model_.active_subobject});
  // Must come before on_model_edited, which starts by saving the panel: without the reload, data
  // of the deleted subobject could be written into the model.
  host->load_from_model(&model_);
  modified_ = true;
  wxCommandEvent e(EDITOR_DATA_CHANGED, GetId());
  on_model_edited(e);
}

// ---- opening

void main_panel::open_file(const std::string& name, bool no_dialog) {
  if (closing || !view_) return;
  show_progress_dialog = !no_dialog;
  // An empty name loads nothing: the view is switched on and reloaded with the model as it stands.
  if (name.empty()) {
    if (opening_) return;  // the open's end reloads the view anyway
    view_->disabled = false;
    view_->reload(false);
    return;
  }
  // The folder of the file: the view finds "./" textures there.
  const wxString folder = wxFileName(wxString(name.c_str(), *wxConvFileName)).GetPath();
  // A bare file name has no folder, and then the working directory stays as it is.
  if (!folder.empty()) wxSetWorkingDirectory(folder);
  // View, handlers and controls are all shut off before the model is emptied and given to the
  // worker. on_open_finished turns them on again.
  view_->disabled = true;
  opening_ = true;
  opening_name_ = name;
  enable_editing(false);
  auto* channel = new wxAsyncProgress(this, ID_PROGRESS_OPEN, false);
  // Emptied on this thread before the worker starts, so the two do not work on the model at the
  // same time.
  model_.reset();
  owner_.get_workers().start(
      std::make_unique<wxHFG2OpenThread>(&model_, name, channel, true, owner_.get_worker_options()));
}

void main_panel::reset_model() {
  if (!view_ || opening_ || closing) return;
  model_.reset();
  modified_ = false;
  model_.active_subobject = 0;
  replace_host(CHUNK_HEADER, 0);
  view_->chunk_type = CHUNK_HEADER;
  show_panel_points();
  rebuild_tree();
  // The history starts over with the empty model's header, so undo cannot bring back data from the
  // model that was dropped.
  host->reset_undo_history();
  host->push_undo_state();
  view_->disabled = false;
  view_->reload(true);
}

void main_panel::close_progress_dialog() {
  if (!progress_dialog) return;
  // Updating a progress dialog can handle waiting events, so the end of the operation may arrive
  // inside that call. The dialog is then only hidden, because destroying it would pull it away
  // from its own running method.
  if (dialog_depth > 0) {
    close_pending = true;
    progress_dialog->Hide();
    return;
  }
  progress_dialog->Destroy();
  progress_dialog = nullptr;
  close_pending = false;
}

void main_panel::on_progress_start(wxAsyncProgressStartEvt& event) {
  if (closing) return;
  // The view stays off while a load runs; the matching end handler turns it on again.
  if (view_) view_->disabled = true;
  // An import load reports in the status bar only: it runs inside a poll
  // that must not start a modal loop of its own.
  if (!show_progress_dialog || event.GetId() == ID_PROGRESS_IMPORT) return;
  if (progress_dialog) {
    ++dialog_depth;
    progress_dialog->Update(0, _("Starting File Load"));
    --dialog_depth;
  } else {
    // Modeless: the operation's end closes it; application-modal so that
    // nothing reaches the model meanwhile.
    progress_dialog = new wxProgressDialog(_("Opening File"), _("Starting File Load"), 100, nullptr,
                                           wxPD_APP_MODAL | wxPD_AUTO_HIDE);
  }
  progress_dialog->SetSize(300, 125);
  close_pending = false;
}

void main_panel::on_progress_update(wxAsyncProgressUpdateEvt& event) {
  if (closing) return;
  const int p = event.gauge_value();
  const wxString text = wxString::FromUTF8(event.message.c_str());
  set_status_text(text);
  set_gauge(p);
  if (show_progress_dialog && progress_dialog && event.GetId() != ID_PROGRESS_IMPORT) {
    ++dialog_depth;
    progress_dialog->Update(p, text);
    --dialog_depth;
    // Carries out a close that was put off: an end event during the Update above finds a depth of
    // 1, hides the dialog and sets close_pending, and the dialog is destroyed here once the depth
    // is back to 0.
    if (dialog_depth == 0 && close_pending) close_progress_dialog();
  }
}

void main_panel::on_open_finished(wxAsyncProgressEndEvt& event) {
  if (closing) return;
  // The application-modal dialog goes first, so that it does not block the error message below.
  close_progress_dialog();
  owner_.get_workers().reap();
  set_status_text(_("Idle"));
  set_gauge(0);
  if (event.error)
    wxMessageBox(wxString::FromUTF8(event.message.c_str()), _("Error Opening File"), wxOK | wxICON_ERROR, this);
  // Cleared only after the error box: the box runs an event loop of its own, and until here the
  // handlers must still leave the model alone.
  opening_ = false;
  model_.wireframe = false;
  model_.solid = false;
  // For the header chunk the path does not count, so this gives the first detail level's
  // subobject, or 0 if there is none.
  model_.active_subobject = subobject_for(CHUNK_HEADER, {});
  model_.set_use_vertex_buffers(settings_.use_vertex_buffer_objects() != 0);
  // Done after a failed open too, since the model was emptied when the open began and the old
  // panel no longer fits it.
  replace_host(CHUNK_HEADER, 0);
  host->load_from_model(&model_);
  layout_host();
  view_->chunk_type = CHUNK_HEADER;
  show_panel_points();
  rebuild_tree();
  // The loaded header is the history's first state, so the first edit can
  // be undone.
  host->reset_undo_history();
  host->push_undo_state();
  enable_editing(true);
  if (!event.error) modified_ = false;
  // The view comes on last, when model, panel and tree agree again.
  view_->disabled = false;
  view_->reload(true);
  // The name is copied and the member cleared before the owner is told, so the owner may start
  // another open from within open_finished.
  const std::string name = opening_name_;
  opening_name_.clear();
  owner_.open_finished(name, !event.error);
}

void main_panel::on_progress_end(wxAsyncProgressEndEvt& event) {
  if (closing) return;
  close_progress_dialog();
  if (event.GetId() == ID_PROGRESS_IMPORT) owner_.get_workers().reap();
  set_status_text(_("Idle"));
  set_gauge(0);
  if (event.error)
    wxMessageBox(wxString::FromUTF8(event.message.c_str()),
                 event.GetId() == ID_PROGRESS_IMPORT ? _("Error Opening File") : _("Error Loading Textures"),
                 wxOK | wxICON_ERROR, this);
  // If an open is still running, the view stays off, and the open's own end turns it on.
  if (view_ && !opening_) {
    view_->disabled = false;
    view_->render();
  }
}


void main_panel::on_transform(wxCommandEvent&) {
  if (!host || opening_) return;
  // The host's transform sends the commit that writes the model; the
  // modified flag follows from that write-back.
  if (run_transform_dialog(nullptr, host)) modified_ = true;
}
