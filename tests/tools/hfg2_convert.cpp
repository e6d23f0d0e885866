// hfg2-convert: opens and saves model files through the same load and save
// functions the program's workers call, or prints a text summary of one.
//   hfg2-convert IN OUT
//   hfg2-convert --dump IN
#include <cstdio>
#include <cstring>
#include <string>

#include "model/hfg_file.h"
#include "model/result_messages.h"
#include "tools/convert_formats.h"
#include "tools/model_dump.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: hfg2-convert IN OUT\n       hfg2-convert --dump IN\n");
  return 2;
}

void print_warnings(const collecting_warning_sink& sink) {
  for (const std::string& w : sink.items()) std::fprintf(stderr, "warning: %s\n", w.c_str());
}

}  // namespace

int main(int argc, char** argv) {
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
  print_warnings(warnings);
  if (code != 0 || fin == model_format::none) {
    std::printf("open %s: code %d: %s\n", in.c_str(), code, open_result_message(fin, code == 0 ? 1 : code).c_str());
    return 1;
  }
  if (dump) {
    std::fputs(dump_model(model).c_str(), stdout);
    return 0;
  }
  model_format fout = format_for_save(out);
  code = save_model(model, out, fout);
  if (code != 0 || fout == model_format::none) {
    std::printf("save %s: code %d: %s\n", out.c_str(), code, save_result_message(fout, code == 0 ? 1 : code).c_str());
    return 1;
  }
  std::printf("saved %s: code 0\n", out.c_str());
  return 0;
}
