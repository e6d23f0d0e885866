#include "model/program_texts.h"

// Function-local statics would do as well; plain globals in one translation
// unit are initialised in order of definition, which is all we rely on.
const std::string version_number = "2.1";
const std::string release_stage = "Alpha";
const std::string build_stamp = std::string(__DATE__) + " " + __TIME__;
const std::string version_string =
    "HFG " + version_number + " " + release_stage + " Release(" + build_stamp + ")";
const std::string bsp_compiler_version = "HFG 2.0 Compiler Version 2 Final";
const std::string file_type_filter =
    "All Supported Formats|*.cob;*.hbx;*.pof;*.scn;*.dae|Parallax Object Files (.pof)|*.pof|"
    "HFG2 Model File (.hbx)|*.hbx|Caligari Object Binary (.cob)|*.cob|Caligari Scene (.scn)|*.scn|"
    "Collada (.dae)|*.dae";
