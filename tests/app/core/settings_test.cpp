/*
 * Checks where the settings file is looked for, how it is opened, read, changed and saved, and
 * what happens when the file or its folder is missing, damaged or cannot be written. The settings
 * are one object for the whole process: open_settings loads it, settings_access gives one thread
 * at a time the use of it, and save_settings writes it to the user's path. The fixture points HOME
 * at a temporary folder and closes the settings after each test. Most tests write an ini text,
 * open it and compare either the typed readers' results or the keys found on disk.
 */
#include "app/core/settings.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include <wx/fileconf.h>
#include <wx/mstream.h>

#include "app/app_test_support.h"
#include "support/temp_dir.h"

namespace {

// The parent folders are created first, because .config/hfg2 does not exist in a fresh temporary
// home.
void write_text(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  write_bytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Gives each test a temporary home and an unset XDG_CONFIG_HOME, so that default_settings_location
// cannot reach the real user's file. Environment and open settings both belong to the process, so
// both are put back afterwards.
class settings_test : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"HOME", "XDG_CONFIG_HOME"}) {
      const char* old = std::getenv(v);
      // The value is copied because the setenv below may invalidate the pointer from getenv. An
      // empty optional marks a variable that was not set, which TearDown must unset rather than
      // set to an empty text.
      saved_[v] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    ::setenv("HOME", home.path().c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    where.user_path = home.file(".config/hfg2/hfg2.ini");
    where.beside_executable = exe_dir.file("hfg2.ini");
  }
  void TearDown() override {
    // TearDown runs before the fixture's members are destroyed, so the settings are closed while
    // the temporary folders still exist.
    close_settings();
    for (auto& [k, v] : saved_) {
      if (v)
        ::setenv(k.c_str(), v->c_str(), 1);
      else
        ::unsetenv(k.c_str());
    }
  }
  temp_dir home, exe_dir;
  settings_location where;
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(settings_test, location_follows_the_xdg_folders) {
  settings_location d = default_settings_location();
  EXPECT_EQ(d.user_path, home.file(".config/hfg2/hfg2.ini"));
  EXPECT_EQ(std::filesystem::path(d.beside_executable).filename(), "hfg2.ini");
  // /proc/self/exe is a link to the running program; canonical resolves it to the real path, whose
  // folder is the one expected here.
  EXPECT_EQ(std::filesystem::path(d.beside_executable).parent_path(),
            std::filesystem::canonical("/proc/self/exe").parent_path());

  ::setenv("XDG_CONFIG_HOME", exe_dir.path().c_str(), 1);
  // XDG_CONFIG_HOME stands in for the .config folder itself, so only hfg2/hfg2.ini is added to it.
  EXPECT_EQ(default_settings_location().user_path, exe_dir.file("hfg2/hfg2.ini"));
  ::setenv("XDG_CONFIG_HOME", "relative/config", 1);  // ignored, as the XDG rules say
  EXPECT_EQ(default_settings_location().user_path, home.file(".config/hfg2/hfg2.ini"));
}

// The whole map is compared, so an extra key fails the test just as a missing one does.
TEST_F(settings_test, first_run_creates_the_file_with_exactly_the_first_run_keys) {
  ASSERT_TRUE(open_settings(default_settings_location()));
  std::map<std::string, std::string> expected = {
      {"/tpaths/numpaths", "3"},
      {"/tpaths/path0", "./"},
      {"/tpaths/path1", "<appdir>/textures/"},
      {"/tpaths/path2", "~/games/spacegame/"},
      {"/convoptions/cobscale", "20"},
      {"/convoptions/use_geometry_filter", "1"},
      {"/gr_options/use_vertex_buffer_objects", "0"},
  };
  EXPECT_EQ(keys_of(home.file(".config/hfg2/hfg2.ini")), expected);
  // Recording of defaults is off again: a later read of an absent key
  // writes nothing.
  {
    settings_access s;
    EXPECT_EQ(s.read_long("/gr_options/ambient/", "R", 25), 25);
  }
  ASSERT_TRUE(save_settings());
  EXPECT_EQ(keys_of(home.file(".config/hfg2/hfg2.ini")), expected);
  // The paths come back as stored: "<appdir>" and "~" are not expanded by this reader.
  EXPECT_EQ(read_texture_paths(), (std::vector<std::string>{"./", "<appdir>/textures/", "~/games/spacegame/"}));
  conversion_options o = read_conversion_options();
  EXPECT_EQ(o.cob_scale, 20.0);
  EXPECT_TRUE(o.use_geometry_filter);
}

// With no user's copy, the one beside the executable supplies the values. The first save then
// writes all of them, together with the change made since, to the user's path.
TEST_F(settings_test, copy_beside_the_executable_is_read_and_the_first_save_creates_the_users) {
  write_text(where.beside_executable, "[convoptions]\ncobscale=7.5\n[history]\nfile1=/models/a.pof\n");
  ASSERT_TRUE(open_settings(where));
  EXPECT_FALSE(std::filesystem::exists(where.user_path));  // nothing written yet
  EXPECT_EQ(read_conversion_options().cob_scale, 7.5);
  {
    settings_access s;
    s.write("/history/", "file2", wxString("/models/b.pof"));
  }
  ASSERT_TRUE(save_settings());
  std::map<std::string, std::string> expected = {
      {"/convoptions/cobscale", "7.5"}, {"/history/file1", "/models/a.pof"}, {"/history/file2", "/models/b.pof"}};
  EXPECT_EQ(keys_of(where.user_path), expected);
  // The copy beside the executable is only ever read.
  EXPECT_EQ(keys_of(where.beside_executable).size(), 2u);
}

TEST_F(settings_test, users_copy_wins_over_the_one_beside_the_executable) {
  write_text(where.beside_executable, "[convoptions]\ncobscale=7.5\n");
  write_text(where.user_path, "[convoptions]\ncobscale=3\n");
  ASSERT_TRUE(open_settings(where));
  EXPECT_EQ(read_conversion_options().cob_scale, 3.0);
}

// A value that cannot be used gives a default instead of an error: no paths for a count of -4, and
// a factor of 1.0 for "twenty".
TEST_F(settings_test, every_number_is_checked_before_use) {
  write_text(where.user_path,
             "[tpaths]\nnumpaths=-4\n"
             "[convoptions]\ncobscale=twenty\nuse_geometry_filter=2\n"
             "[collada_options]\nmirror_x=2\nmirror_y=0\nmirror_z=-1\nexport_helpers=99999999999\n"
             "export_properties_as_helpers=1\n");
  ASSERT_TRUE(open_settings(where));
  EXPECT_TRUE(read_texture_paths().empty());
  conversion_options o = read_conversion_options();
  EXPECT_EQ(o.cob_scale, 1.0);
  EXPECT_FALSE(o.use_geometry_filter);  // on only for exactly 1
  EXPECT_TRUE(o.mirror_x);              // on for anything but 0
  EXPECT_FALSE(o.mirror_y);
  EXPECT_TRUE(o.mirror_z);
  // 99999999999 is above 2147483647, the largest 32-bit int.
  EXPECT_EQ(o.export_helpers, 1);  // not an int: the default
  EXPECT_EQ(o.export_properties_as_helpers, 1);

  // These are texts that C number parsing accepts, or, like 1e999, overflows to infinity, so a
  // check for syntax alone would let them through.
  for (const char* bad : {"nan", "inf", "-inf", "1e999"}) {
    settings_access s;
    s.write("/convoptions/", "cobscale", wxString(bad));
    // The access `s` is still held by this thread during the read, so any access taken by the
    // reader has to nest.
    EXPECT_EQ(read_conversion_options().cob_scale, 1.0) << bad;
  }
}

TEST_F(settings_test, texture_path_count_is_capped_and_stale_keys_are_not_read) {
  write_text(where.user_path, "[tpaths]\nnumpaths=2\npath0=/a\npath1=/b\npath2=/c\npath3=/d\n");
  ASSERT_TRUE(open_settings(where));
  EXPECT_EQ(read_texture_paths(), (std::vector<std::string>{"/a", "/b"}));
  {
    settings_access s;
    s.write("/tpaths/", "numpaths", 2000000000L);
  }
  std::vector<std::string> paths = read_texture_paths();
  EXPECT_EQ(paths.size(), static_cast<std::size_t>(max_texture_paths));
  // Raising the count brings the stale path2 and path3 back into view, while numbers with no key,
  // from path4 on, read as empty texts.
  EXPECT_EQ(paths[3], "/d");
  EXPECT_EQ(paths[4], "");
}

TEST_F(settings_test, text_survives_in_utf8) {
  ASSERT_TRUE(open_settings(where));
  {
    settings_access s;
    s.write("/tpaths/", "path0", wxString::FromUTF8("/home/j\xc3\xbcrgen/Texturen"));
  }
  ASSERT_TRUE(save_settings());
  // Closing and opening again makes the text pass through the file, so the check does not just see
  // the value held in memory.
  close_settings();
  ASSERT_TRUE(open_settings(where));
  // Opening without a file stored the first-run keys, among them a path count of 3. That is why a
  // path can be read here although the test wrote only path0.
  EXPECT_EQ(read_texture_paths()[0], "/home/j\xc3\xbcrgen/Texturen");
}

TEST_F(settings_test, a_save_that_cannot_be_written_keeps_the_old_file) {
  write_text(where.user_path, "[convoptions]\ncobscale=3\n");
  ASSERT_TRUE(open_settings(where));
  {
    settings_access s;
    s.write("/convoptions/", "cobscale", 4.0);
  }
  // The folder of the user's copy is replaced by a file: nothing can be
  // created there, and the save says so.
  std::string folder = home.file(".config/hfg2");
  std::filesystem::rename(folder, home.file("moved"));
  // A plain file in the folder's place stops even a process run as root, which permission bits
  // would not.
  write_text(folder, "not a folder");
  EXPECT_FALSE(save_settings());
  std::filesystem::remove(folder);
  std::filesystem::rename(home.file("moved"), folder);
  // With the folder back in place the old file still holds 3, so the failed save did not touch it.
  EXPECT_EQ(keys_of(where.user_path).at("/convoptions/cobscale"), "3");
  // The failed save did not drop the change either: 4.0 is still in memory, and this save stores
  // it as "4".
  EXPECT_TRUE(save_settings());
  EXPECT_EQ(keys_of(where.user_path).at("/convoptions/cobscale"), "4");
}

TEST_F(settings_test, first_run_without_a_writable_folder_keeps_the_settings_in_memory) {
  write_text(home.file("blocked"), "a file, not a folder");
  where.user_path = home.file("blocked/hfg2/hfg2.ini");
  // False reports that the file could not be created, but the first-run values are loaded all the
  // same, so callers can go on without a file.
  EXPECT_FALSE(open_settings(where));
  EXPECT_EQ(read_texture_paths().size(), 3u);
  EXPECT_EQ(read_conversion_options().cob_scale, 20.0);
  EXPECT_FALSE(save_settings());
}

TEST_F(settings_test, an_object_the_toolkit_already_deleted_is_not_deleted_again) {
  ASSERT_TRUE(open_settings(where));
  // What the application object does at exit.
  delete wxConfigBase::Set(nullptr);
  // The settings object is already gone here, so closing must notice that and not delete it a
  // second time.
  close_settings();
  // Passing false asks for the current object without creating one; a plain Get() would make a new
  // object and hide the result.
  EXPECT_EQ(wxConfigBase::Get(false), nullptr);
  // Readers still work, on an object of their own.
  EXPECT_EQ(read_conversion_options().cob_scale, 1.0);
}

TEST_F(settings_test, a_save_cut_short_by_the_file_size_limit_fails_and_leaves_the_old_file_whole) {
  write_text(where.user_path, "[convoptions]\ncobscale=3\n");
  std::vector<std::uint8_t> before = read_bytes(where.user_path);
  ASSERT_TRUE(open_settings(where));
  {
    settings_access s;
    // 2000 entries of 200 characters come to more than 400,000 bytes, far over the 4096 allowed in
    // the child.
    for (int i = 0; i < 2000; ++i) s.write("/history/", wxString::Format("file%d", i), wxString(200, 'x'));
  }
  // The file size limit is set in a child process because it would otherwise hold for the rest of
  // the test run; an ordinary process cannot raise a lowered hard limit again.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, so it runs no destructors or exit handlers and does not remove
  // the parent's temporary folders. Its exit code is 0 when the save failed as expected and 1 when
  // it succeeded.
  if (child == 0) {
    // The write passes the 4 KiB limit in the middle of the new settings:
    // the save fails as a write instead of the process ending by SIGXFSZ.
    struct rlimit no_core = {0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    struct rlimit limit = {4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(save_settings() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // This tells a normal exit from an end by signal, which is how an unhandled SIGXFSZ would show.
  ASSERT_TRUE(WIFEXITED(status)) << "the save must fail, not end the process";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save was expected to fail";
  EXPECT_EQ(read_bytes(where.user_path), before);
  // No temporary file is left beside the settings.
  std::filesystem::path folder = std::filesystem::path(where.user_path).parent_path();
  for (const auto& e : std::filesystem::directory_iterator(folder))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST_F(settings_test, access_is_exclusive_across_threads) {
  ASSERT_TRUE(open_settings(where));
  std::atomic<bool> entered{false};
  std::thread other;
  {
    settings_access held;
    // The second thread has to wait inside the constructor of its access, so `entered` stays false
    // as long as `held` exists.
    other = std::thread([&] {
      settings_access s;
      entered = true;
    });
    // The pause gives the other thread time to reach its access. Should it start late, the check
    // below still passes, so a slow machine causes no false failure.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered.load());
    settings_access nested;  // the same thread may nest
  }
  // The join comes after the block because `held` must be released first; joining inside it would
  // wait for a thread that waits for this one.
  other.join();
  EXPECT_TRUE(entered.load());
}

// The GUI thread writes and saves while workers read: each read sees a
// consistent pair of values and nothing breaks (run also under TSan).
TEST_F(settings_test, worker_reads_and_gui_writes_do_not_overlap) {
  ASSERT_TRUE(open_settings(where));
  std::atomic<bool> stop{false};
  std::atomic<int> mismatches{0}, reads{0};
  {
    // Both keys get the same value before the workers start. The first-run keys hold
    // use_geometry_filter as 1 and no export_helpers, which would read as 1 and 0 and count as a
    // mismatch.
    settings_access s;
    s.write("/collada_options/", "export_helpers", -1L);
    s.write("/convoptions/", "use_geometry_filter", -1L);
  }
  std::vector<std::thread> workers;
  for (int t = 0; t < 3; ++t)
    workers.emplace_back([&] {
      while (!stop) {
        conversion_options o = read_conversion_options();
        // One access spans both reads. With an access for each, the other thread could write
        // between them and leave an unequal pair.
        settings_access s;
        long a = s.read_long("/collada_options/", "export_helpers", 0);
        long b = s.read_long("/convoptions/", "use_geometry_filter", 0);
        if (a != b) ++mismatches;
        (void)o;
        ++reads;
      }
    });
  for (int i = 0; i < 200; ++i) {
    {
      // The three writes share one access because the pair is unequal between the first and the
      // last: export_helpers is already i while use_geometry_filter is still i - 1.
      settings_access s;
      s.write("/collada_options/", "export_helpers", static_cast<long>(i));
      s.write("/convoptions/", "cobscale", 1.0 + i);
      s.write("/convoptions/", "use_geometry_filter", static_cast<long>(i));
    }
    // Ten saves, at i = 0, 20 and so on up to 180, run while the workers are reading.
    if (i % 20 == 0) save_settings();
  }
  stop = true;
  for (auto& w : workers) w.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_GT(reads.load(), 0);
}

// Lines with nothing but blanks before the equals sign are dropped, also with a carriage return at
// the end. Only the first equals sign splits a line, so path0 keeps the value "/a=b".
TEST_F(settings_test, key_lines_without_a_name_are_dropped_and_the_rest_is_read) {
  write_text(where.user_path, "[convoptions]\n=5\n  =6\r\ncobscale=2.5\r\n[tpaths]\nnumpaths=1\npath0=/a=b\n");
  ASSERT_TRUE(open_settings(where));  // no toolkit assertion
  EXPECT_EQ(read_conversion_options().cob_scale, 2.5);
  EXPECT_EQ(read_texture_paths(), (std::vector<std::string>{"/a=b"}));
}

// Damaged settings files (cut, bytes changed, binary garbage): every
// reader gets a value it can use and nothing breaks.
TEST_F(settings_test, damaged_files_give_usable_values) {
  std::string good =
      "[tpaths]\nnumpaths=3\npath0=./\npath1=<appdir>/textures/\npath2=/x\n"
      "[convoptions]\ncobscale=20\nuse_geometry_filter=1\n[collada_options]\nmirror_x=1\n"
      "[gr_options/editor_colors/FUEL/unselected]\nR=12\n";
  // The fixed seed gives the same 400 damaged texts on each run, so a failing round can be
  // repeated.
  std::mt19937 rng(4103);
  for (int round = 0; round < 400; ++round) {
    std::string m = good;
    int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) {
      std::size_t at = rng() % m.size();
      // An edit overwrites one byte, inserts one character that has a meaning in ini files, or
      // cuts the text off at `at`.
      switch (rng() % 3) {
        case 0: m[at] = static_cast<char>(rng()); break;
        // The literal has ten characters, so index 10 picks its terminating zero and puts a NUL
        // byte into the text.
        case 1: m.insert(at, 1, "[]=\\\"\n\r\t#;"[rng() % 11]); break;
        default: m.resize(at); break;
      }
      // Cutting at position 0 leaves an empty text, and the next edit would then take a remainder
      // by zero. The replacement is itself a damaged line, a key without a name.
      if (m.empty()) m = "=";
    }
    write_text(where.user_path, m);
    // The rounds do not close the settings in between, so opening has to replace the ones still
    // open from the round before.
    ASSERT_TRUE(open_settings(where));
    std::vector<std::string> paths = read_texture_paths();
    EXPECT_LE(paths.size(), static_cast<std::size_t>(max_texture_paths));
    conversion_options o = read_conversion_options();
    EXPECT_TRUE(std::isfinite(o.cob_scale));
    EXPECT_TRUE(save_settings());
  }
}

// With no file open the readers give their built-in defaults, which are not the first-run values:
// the factor is 1.0 instead of 20, and there are no texture paths instead of three.
TEST(settings_without_a_file, readers_see_the_defaults) {
  close_settings();
  EXPECT_TRUE(read_texture_paths().empty());
  conversion_options o = read_conversion_options();
  EXPECT_EQ(o.cob_scale, 1.0);
  EXPECT_TRUE(o.use_geometry_filter);
  EXPECT_FALSE(o.mirror_x || o.mirror_y || o.mirror_z);
  EXPECT_EQ(o.export_helpers, 1);
  EXPECT_EQ(o.export_properties_as_helpers, 0);
  EXPECT_FALSE(save_settings());  // no file to write to
}

}  // namespace
