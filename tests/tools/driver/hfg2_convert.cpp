// hfg2-convert: opens and saves model files through the same load and save
// functions the program's workers call, or prints a text summary of one.
//   hfg2-convert IN OUT
//   hfg2-convert --dump IN
//   hfg2-convert --vp-list ARCHIVE            (index, offset, size, name per line)
//   hfg2-convert --vp-extract ARCHIVE NAME OUT
#include <cstdio>
#include <cstring>
#include <string>

#include "model/hfg_file.h"
#include "model/result_messages.h"
#include "tools/convert_formats.h"
#include "tools/model_dump.h"
#include "view/files/vp_archive.h"
#include "pof/bsp_builder.h"

namespace {

// Exit code 2 marks a wrong command line; a failed operation gives 1.
int usage() {
  std::fprintf(stderr,
               "usage: hfg2-convert IN OUT\n       hfg2-convert --dump IN\n"
               "       hfg2-convert --vp-list ARCHIVE\n       hfg2-convert --vp-extract ARCHIVE NAME OUT\n");
  return 2;
}

int vp_list(const std::string& path) {
  vp_archive archive;
  if (!archive.open(path)) {
    std::printf("vp %s: cannot open\n", path.c_str());
    return 1;
  }
  // Opening the file and reading its directory are judged apart: a negative status stops the
  // listing although open succeeded.
  int status = archive.directory_status();
  if (status < 0) {
    const char* why = status == vp_bad_signature ? "not a VP archive"
                      : status == vp_bad_version ? "unsupported VP version"
                                                 : "VP archive is damaged";
    std::printf("vp %s: code %d: %s\n", path.c_str(), status, why);
    return 1;
  }
  std::printf("entries %d\n", archive.count());
  for (int i = 0; i < archive.count(); ++i) {
    const vp_entry& e = archive.entries[static_cast<std::size_t>(i)];
    std::printf("%d %d %d %s\n", i, e.offset, e.size, e.name.c_str());
  }
  return 0;
}

int vp_extract(const std::string& path, const std::string& name, const std::string& out) {
  if (!vp_archive::extract(path, name, out)) {
    std::printf("vp %s: could not extract %s to %s\n", path.c_str(), name.c_str(), out.c_str());
    return 1;
  }
  std::printf("extracted %s\n", out.c_str());
  return 0;
}

// Goes to stderr so that the dump on stdout stays free of warnings.
void print_warnings(const collecting_warning_sink& sink) {
  for (const std::string& w : sink.items()) std::fprintf(stderr, "warning: %s\n", w.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // The option tests come before the plain IN OUT case, which also has argc == 3 and would take
  // --vp-list for an input file.
  if (argc == 3 && std::strcmp(argv[1], "--vp-list") == 0) return vp_list(argv[2]);
  if (argc == 5 && std::strcmp(argv[1], "--vp-extract") == 0) return vp_extract(argv[2], argv[3], argv[4]);
  bool dump = false;
  std::string in, out;
  if (argc == 3 && std::strcmp(argv[1], "--dump") == 0) {
    dump = true;
    in = argv[2];
  } else if (argc == 3) {
    in = argv[1];
    out = argv[2];
  } else {
    return usage();
  }

  hfg_file model;
  collecting_warning_sink warnings;
  model_format fin = format_for_open(in);
  int code = open_model(model, in, fin, &warnings);
  // Printed before the code is checked, so the warnings of a failed load appear too.
  print_warnings(warnings);
  // open_model gives no_converter, -1000, for a format without a loader, so code is normally
  // non-zero here. If none came with code 0, the message lookup would get 1 instead, so that it is
  // not asked about a success.
  if (code != 0 || fin == model_format::none) {
    std::printf("open %s: code %d: %s\n", in.c_str(), code, open_result_message(fin, code == 0 ? 1 : code).c_str());
    return 1;
  }
  if (dump) {
    std::fputs(dump_model(model).c_str(), stdout);
    return 0;
  }
  // OUT is looked at only now, so an unsupported target is reported after IN has loaded in full.
  model_format fout = format_for_save(out);
  // A sink of its own, as the first one would print the load warnings again.
  collecting_warning_sink save_warnings;
  code = save_model(model, out, fout, &save_warnings);
  print_warnings(save_warnings);
  if (code != 0 || fout == model_format::none) {
    std::printf("save %s: code %d: %s\n", out.c_str(), code, save_result_message(fout, code == 0 ? 1 : code).c_str());
    return 1;
  }
  // save_model clears this flag before each save, so it speaks of this one. The file still counts
  // as saved: the warning leaves the exit code at 0.
  if (bsp_compile_error)
    std::fprintf(stderr, "warning: An error occured compiling the BSP data for one or more submodels\n");
  std::printf("saved %s: code 0\n", out.c_str());
  return 0;
}
