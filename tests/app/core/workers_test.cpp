/*
 * Runs model opens and saves on real worker threads and checks the events, message boxes and model
 * they leave. A test starts a worker with a model, a path, a progress channel and options, then
 * pumps the event loop until the end event arrives. The extension of the file name picks a
 * converter, the real one or a recording stub, and its result code becomes the error and text of
 * the end event. Warnings and unsupported names go through the request relay to a presenter that
 * records boxes. Other tests cover who owns a channel, stopping, and closing the relay while a
 * worker waits.
 */
#include "app/core/model_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/core/gui_requests.h"
#include "app/core/progress_channel.h"
#include "app/core/settings.h"
#include "app/app_test_support.h"
#include "model/cob_result.h"
#include "model/dae_result.h"
#include "model/hbx_result.h"
#include "model/pof_result.h"
#include "model/result_messages.h"
#include "support/model_fixtures.h"
#include "support/temp_dir.h"
#include "tools/model_dump.h"
#include "pof/bsp_builder.h"

namespace {

// What every failed open leaves: a model as reset() makes it.
std::string reset_dump() {
  hfg_file m;
  m.reset();
  return dump_model(m);
}
// Used in both directions: a failed open must leave exactly this text, and a successful one must
// leave something else.
const std::string empty_dump = reset_dump();

// Runs one open or save through a real worker thread with a test channel
// and returns the end event; boxes asked for land in `presenter`.
class worker_test : public ::testing::Test {
 protected:
  void SetUp() override {
    // With no settings open, the converters get the built-in defaults, whatever an earlier test
    // stored.
    close_settings();
    options.requests = &relay;
    options.start_delay_ms = 0;
  }
  void TearDown() override {
    // The relay is closed first because a worker may be waiting for the answer to a box, and
    // wait_all would then not return. The settings are closed last, once no worker can read them.
    relay.close();
    workers.wait_all();
    close_settings();
  }

  // Starts the worker, pumps until the end event is in and returns that record. The model and the
  // handler are used from outside this thread, so both have to live until the worker is done; a
  // save and an open with `true` also take over the channel.
  progress_record run(bool save, hfg_file& model, const std::string& path, const worker_options& o) {
    recording_handler h;
    auto* channel = new wxAsyncProgress(&h, save ? ID_PROGRESS_SAVE : ID_PROGRESS_OPEN, false);
    std::unique_ptr<model_worker> w;
    if (save)
      w = std::make_unique<wxHFG2SaveThread>(&model, path, channel, o);
    else
      w = std::make_unique<wxHFG2OpenThread>(&model, path, channel, true, o);
    EXPECT_TRUE(workers.start(std::move(w)));
    EXPECT_TRUE(pump_until([&] { return h.ended(); }));
    // The end event alone does not remove the worker from the set; reap collects the finished one
    // so that busy can turn false.
    workers.reap();
    EXPECT_FALSE(workers.busy());
    EXPECT_EQ(h.records.front().kind, progress_record::start);
    // If the wait timed out there may be no end record, so a default one is returned instead of a
    // record of another kind.
    return h.ended() ? h.last() : progress_record();
  }
  progress_record open(hfg_file& model, const std::string& path) { return run(false, model, path, options); }
  progress_record save(hfg_file& model, const std::string& path) { return run(true, model, path, options); }

  temp_dir dir;
  recording_presenter presenter;
  // The order of the members matters: the relay points to the presenter declared above it, and the
  // set of workers below is destroyed before the relay.
  gui_request_relay relay{&presenter};
  worker_set workers;
  worker_options options;
};

TEST_F(worker_test, hbx_saves_and_opens_through_the_workers) {
  hfg_file rich = make_rich_model();
  std::string path = dir.file("ship.hbx");
  progress_record saved = save(rich, path);
  EXPECT_FALSE(saved.error);
  EXPECT_EQ(saved.error_code, 0);
  EXPECT_FALSE(saved.flag);

  // The file read directly is the reference rather than the rich model, so the comparison does not
  // depend on whether the format keeps each detail.
  hfg_file direct;
  ASSERT_EQ(direct.load_hbx(path, nullptr), 0);
  hfg_file opened;
  progress_record r = open(opened, path);
  EXPECT_FALSE(r.error);
  EXPECT_EQ(dump_model(opened), dump_model(direct));
  // Two empty models would also compare equal, so this makes sure that something was loaded.
  EXPECT_NE(dump_model(opened), empty_dump);
  EXPECT_TRUE(presenter.boxes.empty());
}

TEST_F(worker_test, extension_is_matched_without_regard_to_case) {
  std::filesystem::copy_file(std::string(HFG2_TEST_DATA) + "/sample.hbx", dir.file("SHIP.HBX"));
  hfg_file m;
  EXPECT_FALSE(open(m, dir.file("SHIP.HBX")).error);
  EXPECT_NE(dump_model(m), empty_dump);
}

struct hbx_failure {
  const char* label;
  std::vector<std::uint8_t> bytes;  // empty: no file at all
  int code;
  const char* message;
};

void PrintTo(const hbx_failure& c, std::ostream* os) { *os << c.label; }

class hbx_open_failure_test : public worker_test, public ::testing::WithParamInterface<hbx_failure> {};

// Each row expects its own code and text. The model starts out filled, which shows that a failed
// open empties it instead of leaving it alone.
TEST_P(hbx_open_failure_test, gives_its_message_and_an_empty_model) {
  const hbx_failure& c = GetParam();
  std::string path = dir.file("bad.hbx");
  if (!c.bytes.empty()) write_bytes(path, c.bytes);
  hfg_file m = make_rich_model();  // a failed open never leaves old or partial data
  progress_record r = open(m, path);
  EXPECT_TRUE(r.error);
  EXPECT_EQ(r.error_code, c.code);
  EXPECT_EQ(r.message, c.message);
  EXPECT_EQ(dump_model(m), empty_dump);
}

// Half of a good file keeps its valid start, so reading gets past the signature and version checks
// and fails in the data, with code 4 instead of 2 or 3.
std::vector<std::uint8_t> truncated_sample() {
  std::vector<std::uint8_t> b = read_bytes(std::string(HFG2_TEST_DATA) + "/sample.hbx");
  b.resize(b.size() / 2);
  return b;
}

INSTANTIATE_TEST_SUITE_P(
    cases, hbx_open_failure_test,
    ::testing::Values(hbx_failure{"missing", {}, 1, "Could not open file"},
                      hbx_failure{"signature", {'A', 'B', 'C', 'D', 0, 0, 0, 0}, 2, "File Signature is not HBX"},
                      hbx_failure{"version", {'H', 'B', 'X', '1', 99, 0, 0, 0}, 3, "Unsupported HBX Version"},
                      hbx_failure{"truncated", truncated_sample(), 4, "HBX file is damaged"}),
    [](const ::testing::TestParamInfo<hbx_failure>& i) { return std::string(i.param.label); });

// The target folder does not exist. Unlike a failed open, a failed save must leave the model as it
// was.
TEST_F(worker_test, failed_save_keeps_the_model_and_says_why) {
  hfg_file rich = make_rich_model();
  std::string before = dump_model(rich);
  progress_record r = save(rich, dir.file("no/such/folder/ship.hbx"));
  EXPECT_TRUE(r.error);
  EXPECT_EQ(r.error_code, 1);
  EXPECT_EQ(r.message, "Could not open file for writing");
  EXPECT_EQ(dump_model(rich), before);
}

// An unsupported name is reported by a box and not by the channel, so the end event carries no
// error. The model also keeps its contents, unlike after an open that fails.
TEST_F(worker_test, unsupported_names_ask_for_one_box_and_end_without_error) {
  hfg_file m = make_rich_model();
  std::string before = dump_model(m);
  progress_record r = open(m, dir.file("notes.txt"));
  EXPECT_FALSE(r.error);
  EXPECT_EQ(r.error_code, 0);
  ASSERT_EQ(presenter.boxes.size(), 1u);
  EXPECT_EQ(presenter.boxes[0].caption, "Error");
  EXPECT_EQ(presenter.boxes[0].text, "You have selected a non-supported file format");

  // ".scn" opens through the COB reader but is never written.
  r = save(m, dir.file("scene.scn"));
  EXPECT_FALSE(r.error);
  ASSERT_EQ(presenter.boxes.size(), 2u);
  EXPECT_EQ(presenter.boxes[1].text, "You have selected a non-supported file format");
  EXPECT_FALSE(std::filesystem::exists(dir.file("scene.scn")));
  EXPECT_EQ(dump_model(m), before);
}

TEST_F(worker_test, default_options_send_boxes_to_the_main_windows_relay) {
  set_application_request_relay(&relay);
  // The options take the application's relay when they are constructed, so `o` keeps it after the
  // next line clears it, while options made later get null.
  worker_options o;
  set_application_request_relay(nullptr);
  EXPECT_EQ(o.requests, &relay);
  EXPECT_EQ(worker_options().requests, nullptr);
  o.start_delay_ms = 0;
  hfg_file m;
  run(false, m, dir.file("a.xyz"), o);
  EXPECT_EQ(presenter.boxes.size(), 1u);
}

// Converters that record what they were given and return a chosen code.
struct stub_calls {
  std::vector<std::string> calls;  // "load_pof path" ...
  float scale = 0;
  bool filter = false, dae_filter = false, mx = false, my = false, mz = false;
  // No expected value is -9, so a converter that was not called cannot pass for one that got 0 or
  // 1.
  int helpers = -9, props = -9;
  int code = 0;
  bool compile_error = false;
  std::vector<std::string> warnings;
};

// The lambdas hold `s` by reference. It has to outlive the converters, and a code or warning
// changed after this call takes effect at the next conversion.
model_converters stub_converters(stub_calls& s) {
  model_converters c;
  // The sink may be null, and then the warnings are simply dropped.
  auto warn = [&s](warning_sink* w) {
    for (const std::string& t : s.warnings)
      if (w) w->warn(t);
  };
  c.load_hbx = [&s](hfg_file&, const std::string& p, AsyncProgress*, warning_sink*) {
    s.calls.push_back("load_hbx " + p);
    return s.code;
  };
  c.load_pof = [&s, warn](hfg_file& m, const std::string& p, AsyncProgress*, warning_sink* w) {
    s.calls.push_back("load_pof " + p);
    warn(w);
    // The model is changed even when a failure code is returned, so a failed open has to clear
    // what the converter had already added.
    m.add_texture("partial");
    return s.code;
  };
  c.load_cob = [&s, warn](hfg_file&, const std::string& p, AsyncProgress*, float scale, bool f, warning_sink* w) {
    s.calls.push_back("load_cob " + p);
    s.scale = scale;
    s.filter = f;
    warn(w);
    return s.code;
  };
  c.load_dae = [&s, warn](hfg_file&, const std::string& p, AsyncProgress*, bool x, bool y, bool z, bool f,
                          warning_sink* w) {
    s.calls.push_back("load_dae " + p);
    s.mx = x, s.my = y, s.mz = z;
    s.dae_filter = f;
    warn(w);
    return s.code;
  };
  c.save_hbx = [&s](hfg_file&, const std::string& p, AsyncProgress*) {
    s.calls.push_back("save_hbx " + p);
    return s.code;
  };
  // The compile flag is written through `err` without a check, so the caller has to pass a valid
  // pointer.
  c.save_pof = [&s, warn](hfg_file&, const std::string& p, AsyncProgress*, bool* err, warning_sink* w) {
    s.calls.push_back("save_pof " + p);
    warn(w);
    *err = s.compile_error;
    return s.code;
  };
  c.save_cob = [&s](hfg_file&, const std::string& p, AsyncProgress*, float scale) {
    s.calls.push_back("save_cob " + p);
    s.scale = scale;
    return s.code;
  };
  c.save_dae = [&s](hfg_file&, const std::string& p, AsyncProgress*, int h, int ph) {
    s.calls.push_back("save_dae " + p);
    s.helpers = h, s.props = ph;
    return s.code;
  };
  return c;
}

// The stubs belong to this class and are destroyed before the workers in the base class. That
// works because the base TearDown has already waited for all workers by then.
class stub_worker_test : public worker_test {
 protected:
  void SetUp() override {
    worker_test::SetUp();
    conv = stub_converters(stub);
    // The options hold a pointer to `conv`, so a test can replace a single converter after SetUp
    // and the next worker uses it.
    options.converters = &conv;
  }
  stub_calls stub;
  model_converters conv;
};

// Only what follows the last dot of the file name counts, in any case. "a.pof.txt" is therefore
// unsupported, while ".scn" and ".cob" share one loader.
TEST_F(stub_worker_test, converter_is_chosen_by_the_file_names_own_extension) {
  hfg_file m;
  // A folder whose name holds ".hbx" does not make a POF file an HBX file.
  std::string pof_in_hbx_folder = dir.file("old.hbx/ship.pof");
  // The paths need not exist, because the stubs only record them.
  open(m, pof_in_hbx_folder);
  save(m, pof_in_hbx_folder);
  open(m, dir.file("Scene.SCN"));
  open(m, dir.file("a.cob"));
  open(m, dir.file("a.Dae"));
  save(m, dir.file("a.DAE"));
  save(m, dir.file("a.cob"));
  save(m, dir.file("a.hbx"));
  open(m, dir.file("a.pof.txt"));
  EXPECT_EQ(stub.calls, (std::vector<std::string>{
                            "load_pof " + pof_in_hbx_folder, "save_pof " + pof_in_hbx_folder,
                            "load_cob " + dir.file("Scene.SCN"), "load_cob " + dir.file("a.cob"),
                            "load_dae " + dir.file("a.Dae"), "save_dae " + dir.file("a.DAE"),
                            "save_cob " + dir.file("a.cob"), "save_hbx " + dir.file("a.hbx")}));
  EXPECT_EQ(presenter.boxes.size(), 1u);  // a.pof.txt
}

TEST_F(stub_worker_test, converters_get_the_settings_defaults_when_keys_are_absent) {
  hfg_file m;
  open(m, dir.file("a.cob"));
  EXPECT_EQ(stub.scale, 1.0f);
  EXPECT_TRUE(stub.filter);
  open(m, dir.file("a.dae"));
  EXPECT_FALSE(stub.mx || stub.my || stub.mz);
  EXPECT_TRUE(stub.dae_filter);
  save(m, dir.file("a.dae"));
  EXPECT_EQ(stub.helpers, 1);
  EXPECT_EQ(stub.props, 0);
}

// Written with no settings file open, the values still reach the workers, which read them from the
// shared settings in memory.
TEST_F(stub_worker_test, converters_get_the_stored_settings) {
  {
    settings_access s;
    s.write("/convoptions/", "cobscale", 2.5);
    s.write("/convoptions/", "use_geometry_filter", 0L);
    s.write("/collada_options/", "mirror_y", 2L);
    s.write("/collada_options/", "export_helpers", 0L);
    s.write("/collada_options/", "export_properties_as_helpers", 1L);
  }
  hfg_file m;
  open(m, dir.file("a.scn"));
  // 2.5 has an exact float form, so comparing for equality is sound after the conversion from
  // double.
  EXPECT_EQ(stub.scale, 2.5f);
  EXPECT_FALSE(stub.filter);
  save(m, dir.file("b.cob"));
  EXPECT_EQ(stub.scale, 2.5f);
  open(m, dir.file("a.dae"));
  EXPECT_FALSE(stub.mx);
  EXPECT_FALSE(stub.dae_filter);
  // The stored value is 2, and anything but 0 turns mirroring on.
  EXPECT_TRUE(stub.my);
  EXPECT_FALSE(stub.mz);
  save(m, dir.file("a.dae"));
  EXPECT_EQ(stub.helpers, 0);
  EXPECT_EQ(stub.props, 1);
}

struct message_case {
  bool save;
  const char* file;
  int code;
  const char* message;
};

void PrintTo(const message_case& c, std::ostream* os) {
  *os << (c.save ? "save " : "open ") << c.file << " code " << c.code;
}

class worker_message_test : public stub_worker_test, public ::testing::WithParamInterface<message_case> {};

// The same number can mean different things in different formats, so a row names the direction,
// the file and the code. The model starts out filled, so that keeping it on a save and emptying it
// on an open can be told apart.
TEST_P(worker_message_test, each_code_gets_its_text) {
  const message_case& c = GetParam();
  stub.code = c.code;
  hfg_file m = make_rich_model();
  std::string before = dump_model(m);
  progress_record r = c.save ? save(m, dir.file(c.file)) : open(m, dir.file(c.file));
  EXPECT_TRUE(r.error);
  EXPECT_EQ(r.error_code, c.code);
  EXPECT_EQ(r.message, c.message);
  if (c.save)
    EXPECT_EQ(dump_model(m), before);
  else
    EXPECT_EQ(dump_model(m), empty_dump);
}

const char* const no_detail =
    "No Detail Geometry Present (Detail Geometry name cannot match \"insig*\", \"shield*\" or \"debris*\").";

// Codes 7, 3 and 5 have no text in the table for their format and give the shared fallback text.
// The error code itself is still passed on unchanged.
INSTANTIATE_TEST_SUITE_P(
    cases, worker_message_test,
    ::testing::Values(
        message_case{false, "a.hbx", hbx_load_bad_signature, "File Signature is not HBX"},
        message_case{false, "a.hbx", 7, "No error message exists for this error, bitch at veldo!"},
        message_case{false, "a.pof", pof_open_cannot_open, "Could not open file"},
        message_case{false, "a.pof", pof_open_damaged, "POF file is damaged"},
        message_case{false, "a.cob", cob_import_no_groups, "No groups defined"},
        message_case{false, "a.cob", cob_import_insignia_not_triangles, "Insig mesh is not triangulated"},
        message_case{false, "a.cob", cob_import_group_without_polymodel, "Geometry group contained no polymodels"},
        message_case{false, "a.scn", cob_import_no_detail_level, no_detail},
        message_case{false, "a.cob", cob_import_cannot_open, "Could not open file"},
        message_case{false, "a.dae", dae_import_cannot_open, "Could not open file"},
        message_case{false, "a.dae", dae_import_no_detail_level, "No detail0 found"},
        message_case{false, "a.dae", 3, "No error message exists for this error, bitch at veldo!"},
        message_case{true, "a.hbx", hbx_save_cannot_write, "Could not open file for writing"},
        message_case{true, "a.pof", pof_save_failed, "POF Save Failed"},
        message_case{true, "a.pof", pof_save_compile_error, "BSP Compilation Error Occured"},
        message_case{true, "a.cob", cob_save_failed, "COB Save Failed"},
        message_case{true, "a.dae", dae_save_failed, "Collada Save Failed"},
        message_case{true, "a.cob", 5, "No error message exists for this error, bitch at veldo!"}),
    [](const ::testing::TestParamInfo<message_case>& i) { return "case" + std::to_string(i.index); });

// Warnings are gathered while the converter runs and shown together, one per line, so an import
// opens a single box however many there are. They do not make the open an error.
TEST_F(stub_worker_test, warnings_reach_the_user_in_one_box_after_the_import) {
  stub.warnings = {"polygon 4 of subobject hull could not be split", "node gunbank00 ignored"};
  hfg_file m;
  progress_record r = open(m, dir.file("a.pof"));
  EXPECT_FALSE(r.error);
  ASSERT_EQ(presenter.boxes.size(), 1u);
  EXPECT_EQ(presenter.boxes[0].caption, "Message");
  EXPECT_EQ(presenter.boxes[0].text, "polygon 4 of subobject hull could not be split\nnode gunbank00 ignored");

  stub.warnings.clear();
  for (int i = 0; i < 40; ++i) stub.warnings.push_back("w" + std::to_string(i));
  open(m, dir.file("a.dae"));
  ASSERT_EQ(presenter.boxes.size(), 2u);
  const std::string& text = presenter.boxes[1].text;
  EXPECT_EQ(text.substr(0, 6), "w0\nw1\n");
  // The box lists 30 warnings, w0 to w29, and counts the rest: 40 - 30 = 10.
  EXPECT_NE(text.find("w29\n... and 10 more"), std::string::npos);
  EXPECT_EQ(text.find("w30"), std::string::npos);

  // A flood: the sink keeps a bounded number, the box still counts them all.
  stub.warnings.assign(5000, "again");
  open(m, dir.file("a.dae"));
  ASSERT_EQ(presenter.boxes.size(), 3u);
  const std::string& flood = presenter.boxes[2].text;
  // 5000 - 30 = 4970, so the count includes warnings beyond those the sink kept.
  const std::string tail = "\n... and 4970 more";
  // The failure text shows just the last 40 characters, since the whole box would flood the
  // output.
  EXPECT_EQ(flood.substr(flood.size() - tail.size()), tail) << flood.substr(flood.size() - 40);
}

TEST_F(stub_worker_test, what_a_pof_save_leaves_out_reaches_the_user_in_one_box) {
  stub.warnings = {"2 polygons with fewer than 3 corners in subobject 'hull' were left out"};
  hfg_file m;
  progress_record r = save(m, dir.file("a.pof"));
  EXPECT_FALSE(r.error);
  ASSERT_EQ(presenter.boxes.size(), 1u);
  EXPECT_EQ(presenter.boxes[0].caption, "Message");
  EXPECT_EQ(presenter.boxes[0].text, stub.warnings[0]);
  // A refused compile: the result's own text, and the reason in the box.
  stub.code = pof_save_compile_error;
  stub.warnings = {"Subobject 0 ('torus') cannot be compiled: it has 35000 distinct points, more than the 32768 "
                   "BSP data can number."};
  // The result code and the warnings take separate ways: the code sets the end event's text, and
  // the warning with the reason goes into the box.
  r = save(m, dir.file("a.pof"));
  EXPECT_TRUE(r.error);
  EXPECT_EQ(r.message, "BSP Compilation Error Occured");
  ASSERT_EQ(presenter.boxes.size(), 2u);
  EXPECT_EQ(presenter.boxes[1].text, stub.warnings[0]);
}

TEST_F(stub_worker_test, compile_error_flag_belongs_to_its_own_save) {
  hfg_file m;
  stub.compile_error = true;
  // The flag comes from what the converter wrote for this save, so the .hbx save that follows
  // reports false although the stub is still set to fail.
  EXPECT_TRUE(save(m, dir.file("a.pof")).flag);
  EXPECT_FALSE(save(m, dir.file("a.hbx")).flag);
  stub.compile_error = false;
  EXPECT_FALSE(save(m, dir.file("a.pof")).flag);
  // A save of another format also leaves no stale process-wide flag behind.
  bsp_compile_error = true;
  // The global is set to true above by hand, and even a save that compiles nothing has to clear
  // it.
  save(m, dir.file("b.hbx"));
  EXPECT_FALSE(bsp_compile_error);
}

TEST_F(stub_worker_test, import_channel_is_polled_and_a_box_is_answered_while_polling) {
  // The synchronous load for an import: the worker does not own the
  // channel, the creator polls it while thread events are delivered.
  recording_handler h;
  auto* channel = new wxAsyncProgress(&h, ID_PROGRESS_IMPORT, false);
  hfg_file second;
  // The `false` leaves the channel with its creator, which has to keep it until it reads finished
  // and then delete it.
  ASSERT_TRUE(workers.start(std::make_unique<wxHFG2OpenThread>(&second, dir.file("x.unknown"), channel, false, options)));
  // The unknown extension makes the worker ask for a box and wait. Pumping while polling gets that
  // request answered; a loop that only polled would not deliver it.
  ASSERT_TRUE(pump_until([&] { return channel->is_finished(); }));
  EXPECT_FALSE(channel->has_error());
  EXPECT_EQ(presenter.boxes.size(), 1u);
  // The worker uses `second`, so it has to be done before that model goes out of scope.
  workers.wait_all();
  EXPECT_FALSE(h.ended());  // the channel is still alive
  delete channel;
  // The end event turns up once the channel is deleted and the loop pumped, so finish alone does
  // not tell the handler that the channel has ended.
  ASSERT_TRUE(pump_until([&] { return h.ended(); }));
}

// A channel that counts what is done to it after it was finished. Its
// owner destroys it once it has read finished, so nothing may follow.
class finish_watch : public basic_progress {
 public:
  explicit finish_watch(std::atomic<int>* touches) : touches_(touches) {}
  void finish() override {
    // exchange returns the earlier value, so the first finish passes and a second one counts as a
    // touch.
    if (finished_.exchange(true)) ++*touches_;
  }
  // The acquire pairs with the exchange in finish: a thread that reads true also sees what the
  // worker wrote before it.
  bool is_finished() override { return finished_.load(std::memory_order_acquire); }
  // The setters go through late() first, so the touch is counted before the state changes.
  void set_error() override { late(); basic_progress::set_error(); }
  void set_error_code(int c) override { late(); basic_progress::set_error_code(c); }
  void set_message(const std::string& t) override { late(); basic_progress::set_message(t); }
  void notify() override { late(); }
  void increment() override { late(); basic_progress::increment(); }

 private:
  void late() {
    if (finished_.load()) ++*touches_;
  }
  // The counter lives in the test and not in the channel, because a save deletes its channel
  // before the count is checked.
  std::atomic<int>* touches_;
  std::atomic<bool> finished_{false};
};

TEST_F(stub_worker_test, a_worker_never_touches_a_channel_it_does_not_own_after_finishing_it) {
  std::atomic<int> touches{0};
  for (bool save : {false, true}) {
    // Allocated on the heap because the owner differs: the save worker deletes its channel itself,
    // while the open worker leaves it for this test to delete.
    auto* channel = new finish_watch(&touches);
    hfg_file m;
    if (save)  // a save always owns its channel; the open below does not
      ASSERT_TRUE(workers.start(std::make_unique<wxHFG2SaveThread>(&m, dir.file("a.hbx"), channel, options)));
    else
      ASSERT_TRUE(
          workers.start(std::make_unique<wxHFG2OpenThread>(&m, dir.file("a.pof"), channel, false, options)));
    // Both the model and the final count depend on the worker having ended, so the wait comes
    // before either is used.
    workers.wait_all();
    if (!save) {
      EXPECT_TRUE(channel->is_finished());
      delete channel;
    }
  }
  EXPECT_EQ(touches.load(), 0);
}

TEST_F(stub_worker_test, a_poller_may_destroy_the_channel_the_moment_it_reads_finished) {
  // Under the sanitizer build a touch after the poller's delete is a
  // use after free; the poll here deletes without any delay.
  for (int run = 0; run < 500; ++run) {
    // With a null target the channel posts nothing, so no events pile up over the 500 runs and
    // nothing has to be pumped.
    auto* channel = new wxAsyncProgress(nullptr, ID_PROGRESS_IMPORT, false);
    hfg_file second;
    ASSERT_TRUE(
        workers.start(std::make_unique<wxHFG2OpenThread>(&second, dir.file("a.pof"), channel, false, options)));
    while (!channel->is_finished()) std::this_thread::yield();
    // The delete comes before wait_all on purpose: the worker may still be running, and reading
    // finished must be enough to end its use of the channel. The many runs give the two threads
    // many chances to meet at that point.
    delete channel;
    workers.wait_all();
  }
  // One call for each run shows that the converter ran each time before the channel read finished.
  EXPECT_EQ(stub.calls.size(), 500u);
}

TEST_F(stub_worker_test, workers_wait_a_second_before_they_start) {
  options.start_delay_ms = 1000;
  hfg_file m;
  auto t0 = std::chrono::steady_clock::now();
  open(m, dir.file("a.pof"));
  // The bound is 50 ms under the delay, which leaves room for timers that wake slightly early.
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(950));
  EXPECT_EQ(stub.calls.size(), 1u);
}

// The delay is a minute and the limit below 5 seconds, so the test passes only if stopping
// interrupts the wait instead of sitting it out.
TEST_F(stub_worker_test, a_worker_stopped_during_its_delay_touches_nothing) {
  options.start_delay_ms = 60000;
  recording_handler h;
  hfg_file m;
  ASSERT_TRUE(workers.start(std::make_unique<wxHFG2SaveThread>(
      &m, dir.file("a.pof"), new wxAsyncProgress(&h, ID_PROGRESS_SAVE, false), options)));
  EXPECT_TRUE(workers.busy());
  auto t0 = std::chrono::steady_clock::now();
  workers.stop_all();
  workers.wait_all();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
  EXPECT_FALSE(workers.busy());
  EXPECT_TRUE(stub.calls.empty());
  ASSERT_TRUE(pump_until([&] { return h.ended(); }));
  // A stopped worker still lets its channel end, so a window waiting for the end event is not left
  // hanging, and the stop is not reported as an error.
  EXPECT_FALSE(h.last().error);
}

TEST_F(stub_worker_test, busy_until_the_channel_is_released) {
  std::atomic<bool> release{false};
  // The converter blocks until the test sets `release`, which holds the worker in the middle of
  // its work for as long as the test needs.
  conv.load_pof = [&](hfg_file&, const std::string&, AsyncProgress*, warning_sink*) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
  };
  recording_handler h;
  hfg_file m;
  ASSERT_TRUE(workers.start(std::make_unique<wxHFG2OpenThread>(
      &m, dir.file("a.pof"), new wxAsyncProgress(&h, ID_PROGRESS_OPEN, false), true, options)));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Pumping here would deliver an end event posted too early, so the two checks below do not pass
  // merely because nothing was handled.
  pump();
  EXPECT_TRUE(workers.busy());
  EXPECT_FALSE(h.ended());
  // The flag has to be set before the wait that follows, because the converter returns, and the
  // end event comes, only after it.
  release = true;
  ASSERT_TRUE(pump_until([&] { return h.ended(); }));
  workers.reap();
  EXPECT_FALSE(workers.busy());
}

TEST_F(stub_worker_test, closing_the_relay_releases_a_worker_waiting_for_a_box) {
  recording_handler h;
  hfg_file m;
  ASSERT_TRUE(workers.start(std::make_unique<wxHFG2OpenThread>(
      &m, dir.file("a.weird"), new wxAsyncProgress(&h, ID_PROGRESS_OPEN, false), true, options)));
  // Nobody delivers the request; the window closes.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The loop has not been pumped, so the box request is still unanswered. Closing the relay is
  // what lets the worker go on, and wait_all would otherwise wait for an answer that nobody gives.
  relay.close();
  workers.wait_all();
  pump();
  // Pumping after the close must not show the old request any more, while the end event still
  // arrives.
  EXPECT_TRUE(presenter.boxes.empty());
  EXPECT_TRUE(h.ended());
}

// Reads the file with the real converters on the calling thread, as a reference for the workers.
// Scale 1, filter on and no mirroring are the defaults a worker gets with no settings open, so
// both readings use the same options. An unsupported name gives -1.
int direct_open(hfg_file& m, const std::string& path) {
  const model_converters& c = default_converters();
  switch (format_for_open(path)) {
    case model_format::hbx: return c.load_hbx(m, path, nullptr, nullptr);
    case model_format::pof: return c.load_pof(m, path, nullptr, nullptr);
    case model_format::cob:
    case model_format::scn: return c.load_cob(m, path, nullptr, 1.0f, true, nullptr);
    case model_format::dae: return c.load_dae(m, path, nullptr, false, false, false, true, nullptr);
    case model_format::none: break;
  }
  return -1;
}

// Every format: the rich model saved and opened again through the workers
// reads back as the format's own reader reads the file.
class format_round_trip_test : public worker_test, public ::testing::WithParamInterface<std::string> {};

TEST_P(format_round_trip_test, saves_and_opens_through_the_workers) {
  std::string path = dir.file("ship" + GetParam());
  hfg_file rich = make_rich_model();
  progress_record saved = save(rich, path);
  // An ASSERT stops the test here, since the checks below need the written file.
  ASSERT_FALSE(saved.error) << saved.message;
  hfg_file direct, opened;
  ASSERT_EQ(direct_open(direct, path), 0);
  progress_record r = open(opened, path);
  EXPECT_FALSE(r.error) << r.message;
  EXPECT_EQ(dump_model(opened), dump_model(direct));
  EXPECT_NE(dump_model(opened), empty_dump);
}

// The leading dot is cut off because test names may not contain one.
INSTANTIATE_TEST_SUITE_P(formats, format_round_trip_test, ::testing::Values(".hbx", ".pof", ".cob", ".dae"),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param.substr(1); });

TEST_F(worker_test, a_compile_error_left_by_an_earlier_save_is_not_reported_again) {
  hfg_file rich = make_rich_model();
  // The global flag is raised by hand before each save. Neither the .hbx save, which does not
  // compile, nor the .pof save, which compiles without error, may take it for its own result.
  bsp_compile_error = true;  // as a failed compile long ago left it
  EXPECT_FALSE(save(rich, dir.file("a.hbx")).flag);
  bsp_compile_error = true;
  progress_record r = save(rich, dir.file("a.pof"));
  EXPECT_FALSE(r.error) << r.message;
  EXPECT_FALSE(r.flag);  // the rich model compiles cleanly
}

TEST_F(worker_test, pof_cut_short_opens_with_a_box_and_a_missing_one_fails) {
  // A texture chunk that announces 100 bytes and holds 6: the file ends
  // inside its last chunk, and what preceded it (nothing) opens.
  write_bytes(dir.file("cut.pof"),
              {'P', 'S', 'P', 'O', 0x45, 0x08, 0, 0, 'T', 'X', 'T', 'R', 100, 0, 0, 0, 2, 0, 0, 0, 4, 0});
  // Eight bytes come before the chunk, which is why the box names offset 8. The chunk's name and
  // length take eight more, and 22 - 16 = 6 bytes are left of the 100 announced.
  hfg_file m;
  progress_record cut = open(m, dir.file("cut.pof"));
  EXPECT_FALSE(cut.error) << cut.message;
  ASSERT_EQ(presenter.boxes.size(), 1u);
  EXPECT_EQ(presenter.boxes[0].text,
            "The POF file is cut short: chunk \"TXTR\" at offset 8 needs 100 bytes, but only 6 remain; it and "
            "whatever followed it are lost.");
  hfg_file n;
  // A missing file gives an error code and no model, whereas the cut file above opens without
  // error and only shows a box.
  progress_record r = open(n, dir.file("missing.pof"));
  EXPECT_EQ(r.error_code, pof_open_cannot_open);
  EXPECT_EQ(r.message, "Could not open file");
}

// A damaged file of each format read by its real library: the open fails
// with the table's text for the code its reader returns, and the model it
// was opened into is left empty, whatever it held.
struct damaged_file {
  const char* name;
  model_format format;
  // A function pointer, so the files are read when a test runs and not while the table is set up
  // before main. Lambdas without captures convert to it.
  std::vector<std::uint8_t> (*bytes)();
};

void PrintTo(const damaged_file& c, std::ostream* os) { *os << c.name; }

std::vector<std::uint8_t> first_third_of(const std::string& path) {
  std::vector<std::uint8_t> b = read_bytes(path);
  b.resize(b.size() / 3);
  return b;
}

const damaged_file damaged_files[] = {
    // A texture chunk of 2 bytes followed by another: damage in the middle
    // of the file, not a file cut short.
    {"bad.pof", model_format::pof,
     [] {
       return std::vector<std::uint8_t>{'P', 'S', 'P', 'O', 0x45, 0x08, 0,   0,   'T', 'X', 'T', 'R', 2,
                                        0,   0,   0,   2,   0,   'A',  'C',  'E', 'N', 0,   0,   0,   0};
     }},
    {"cut.cob", model_format::cob, [] { return first_third_of(std::string(HFG2_CORPUS) + "/cob/molecule.cob"); }},
    {"cut.dae", model_format::dae, [] { return first_third_of(std::string(HFG2_CORPUS) + "/dae/duck.dae"); }},
};

class damaged_file_test : public worker_test, public ::testing::WithParamInterface<damaged_file> {};

TEST_P(damaged_file_test, fails_with_its_readers_text_and_an_empty_model) {
  const damaged_file& c = GetParam();
  std::vector<std::uint8_t> bytes = c.bytes();
  // The smallest row, the .pof one, has 26 bytes. The check stops the test if a sample file came
  // back empty or nearly so, which would fail to open for another reason.
  ASSERT_GT(bytes.size(), 20u);
  write_bytes(dir.file(c.name), bytes);
  hfg_file m = make_rich_model();
  progress_record r = open(m, dir.file(c.name));
  EXPECT_TRUE(r.error);
  EXPECT_NE(r.error_code, 0);
  // The expected text is looked up by format and code, so the test holds whichever failure code
  // the reader returns, as long as it is not 0.
  EXPECT_EQ(r.message, open_result_message(c.format, r.error_code));
  EXPECT_EQ(dump_model(m), empty_dump);
}

INSTANTIATE_TEST_SUITE_P(formats, damaged_file_test, ::testing::ValuesIn(damaged_files),
                         [](const ::testing::TestParamInfo<damaged_file>& i) {
                           // "bad.pof" becomes "pof"; the extensions in the table differ, so the
                           // test names stay distinct.
                           std::string n = i.param.name;
                           return n.substr(n.find('.') + 1);
                         });

}  // namespace
