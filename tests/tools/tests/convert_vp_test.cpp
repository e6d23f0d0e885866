// hfg2-convert's VP commands, run as a separate process the way outside
// checks use them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "support/temp_dir.h"
#include "view/files/vp_builder.h"

namespace {

// Starts the converter through the shell, collects its printed text and exit code, and compares
// both with what a small archive should give. The test builds that archive in a temporary folder,
// lists it, extracts one entry, then tries a name that is not there, a header with version 1 and a
// missing file. The steps share only the files in that folder.
struct run_result {
  int status;
  std::string out;
};

run_result run(const std::string& args) {
  // The redirect folds error text into the same pipe, so a test can search the output for a
  // failure message.
  std::string cmd = std::string(HFG2_CONVERT) + " " + args + " 2>&1";
  run_result r{-1, ""};
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  int st = ::pclose(p);
  // A process ended by a signal has no exit code and gives -1, the same as a pipe that never
  // opened.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

TEST(hfg2_convert_vp, lists_and_extracts) {
  temp_dir dir;
  vp_builder b;
  b.folder("data").folder("maps").add("Hull01.DDS", "DDS-data").folder("..").folder("..");
  write_bytes(dir.file("mod.vp"), b.build());

  run_result list = run("--vp-list " + dir.file("mod.vp"));
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out,
            "entries 5\n"
            "0 16 0 data\n"
            "1 16 0 maps\n"
            "2 16 8 Hull01.DDS\n"
            "3 24 0 ..\n"
            "4 24 0 ..\n");

  // The name is asked for in lower case although the archive holds Hull01.DDS, so this also checks
  // that lookup ignores case.
  run_result ex = run("--vp-extract " + dir.file("mod.vp") + " hull01.dds " + dir.file("out.dds"));
  EXPECT_EQ(ex.status, 0) << ex.out;
  EXPECT_EQ(read_bytes(dir.file("out.dds")), std::vector<std::uint8_t>({'D', 'D', 'S', '-', 'd', 'a', 't', 'a'}));

  EXPECT_EQ(run("--vp-extract " + dir.file("mod.vp") + " none.dds " + dir.file("x")).status, 1);
  write_bytes(dir.file("bad.vp"), {'V', 'P', 'V', 'P', 1, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0});
  run_result bad = run("--vp-list " + dir.file("bad.vp"));
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find("unsupported VP version"), std::string::npos) << bad.out;
  EXPECT_EQ(run("--vp-list " + dir.file("missing.vp")).status, 1);
}

}  // namespace
