// The POF file as a whole: the signature and version, the walk over the
// chunks, and the chunk table that load and save share. The chunks
// themselves are read and written in the chunk files, the accessors live in
// pof_accessors.cpp.
#include "pof/pof_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "model/io/atomic_file.h"
#include "model/io/byte_cursor.h"
#include "model/io/byte_writer.h"
#include "pof/pof_chunks.h"

const pof_chunk_kind pof_chunk_kinds[] = {
    {"TXTR", read_txtr, write_txtr}, {"HDR2", read_hdr2, write_hdr2}, {"OBJ2", read_obj2, write_obj2},
    {"SPCL", read_spcl, write_spcl}, {"GPNT", read_gpnt, write_gpnt}, {"MPNT", read_mpnt, write_mpnt},
    {"TGUN", read_tgun, write_tgun}, {"TMIS", read_tmis, write_tmis}, {"DOCK", read_dock, write_dock},
    {"FUEL", read_fuel, write_fuel}, {"SHLD", read_shld, write_shld}, {"EYE ", read_eye, write_eye},
    {"ACEN", read_acen, write_acen}, {"INSG", read_insg, write_insg}, {"PATH", read_path, write_path},
    {"GLOW", read_glow, write_glow}, {"SLDC", read_sldc, write_sldc}, {"PINF", read_pinf, write_pinf},
};
const std::size_t pof_chunk_kind_count = sizeof pof_chunk_kinds / sizeof pof_chunk_kinds[0];

std::size_t usable_size(std::int32_t declared, const pof_bytes& data) {
  if (declared <= 0 || !data) return 0;
  return std::min<std::size_t>(static_cast<std::size_t>(declared), data->size());
}

namespace {

bool id_is(const std::uint8_t id[4], const char* name) {
  for (int i = 0; i < 4; ++i) {
    std::uint8_t a = id[i], b = static_cast<std::uint8_t>(name[i]);
    if (a >= 'A' && a <= 'Z') a = static_cast<std::uint8_t>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<std::uint8_t>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

std::string printable_id(const std::uint8_t id[4]) {
  std::string s;
  for (int i = 0; i < 4; ++i) {
    unsigned char ch = id[i];
    if (ch >= 0x20 && ch < 0x7f) {
      s += static_cast<char>(ch);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", ch);
      s += buf;
    }
  }
  return s;
}

// The kind of chunk an id names, or null for an id the program does not know.
const pof_chunk_kind* chunk_kind(const std::uint8_t id[4]) {
  for (std::size_t i = 0; i < pof_chunk_kind_count; ++i)
    if (id_is(id, pof_chunk_kinds[i].id)) return &pof_chunk_kinds[i];
  return nullptr;
}

// The ids of the unknown chunks met, each reported once. A handful of names
// tells the user enough; a hostile file could hold millions of different ones.
struct unknown_chunks {
  std::set<std::string> names;
  std::size_t more = 0;

  void note(const std::uint8_t id[4]) {
    std::string name = printable_id(id);
    if (names.count(name) == 0) {
      if (names.size() < 16) names.insert(name);
      else ++more;
    }
  }
  void report(warning_sink& warnings) const {
    for (const std::string& id : names) warnings.warn("Skipped the unknown POF chunk \"" + id + "\".");
    if (more) warnings.warn("Skipped " + std::to_string(more) + " more kinds of unknown POF chunk.");
  }
};

// Reads the chunks from the cursor's position to its end. A file cut short
// (a copy or download that stopped) keeps every chunk before the cut; the cut
// one and whatever followed it are lost. A chunk whose content does not fit
// its own bytes throws load_error.
void read_chunks(byte_cursor& c, pof_input& in, unknown_chunks& unknown, warning_sink* warnings) {
  while (!c.at_end()) {
    const std::size_t at = c.offset();
    if (c.remaining() < 8) {
      if (warnings)
        warnings->warn("The POF file is cut short: the chunk head at offset " + std::to_string(at) +
                       " is incomplete; whatever followed it is lost.");
      return;
    }
    std::uint8_t id[4];
    c.bytes(id, 4, "chunk id");
    std::int32_t declared = c.i32("chunk length");
    if (declared < 0) throw load_error("negative chunk length", at + 4);
    const std::size_t length = static_cast<std::size_t>(declared);
    if (length > c.remaining()) {
      if (warnings)
        warnings->warn("The POF file is cut short: chunk \"" + printable_id(id) + "\" at offset " +
                       std::to_string(at) + " needs " + std::to_string(length) + " bytes, but only " +
                       std::to_string(c.remaining()) + " remain; it and whatever followed it are lost.");
      return;
    }
    byte_cursor body = c.sub(length, "chunk");
    if (const pof_chunk_kind* kind = chunk_kind(id)) kind->read(body, in);
    else unknown.note(id);
  }
}

}  // namespace

// 0 - x rather than -x: the same value for every x, but a zero stays +0
// instead of becoming -0, so converted data prints and compares like data
// that was never converted.
vector3d pof_translate(const vector3d& v) { return vector3d{0.0f - v.x, v.y, v.z}; }

POF::POF() { reset(); }

POF::POF(const std::vector<std::uint8_t>& file_bytes) {
  reset();
  load(file_bytes);
}

POF::~POF() = default;

void POF::reset() {
  version = pof_write_version;
  textures.clear();
  header = POF_Header();
  subobjects.clear();
  specials.clear();
  gun_slots.clear();
  missile_slots.clear();
  gun_banks.clear();
  missile_banks.clear();
  docks.clear();
  thrusters.clear();
  shield = POF_Shield();
  eyes.clear();
  autocentre = vector3d{0, 0, 0};
  insignia.clear();
  paths.clear();
  glows.clear();
  sldc_size = 0;
  sldc_data.reset();
  pinf.clear();
}

int POF::load(const std::uint8_t* data, std::size_t size, warning_sink* warnings, std::string* error) {
  if (size < 4 || std::memcmp(data, "PSPO", 4) != 0) {
    if (error) *error = "the file does not start with \"PSPO\"";
    return pof_load_bad_signature;
  }
  byte_cursor c(data, size);
  c.skip(4);
  std::int32_t file_version;
  try {
    file_version = c.i32("version");
  } catch (const load_error& e) {
    if (error) *error = e.what();
    return pof_load_damaged;
  }
  if (file_version < pof_min_version) {
    version = file_version;
    if (error) *error = "version " + std::to_string(file_version) + " is older than 2116";
    return pof_load_old_version;
  }
  if (file_version > pof_write_version && warnings)
    warnings->warn("The POF file has version " + std::to_string(file_version) +
                   ", newer than 2117; it was read as version 2117 and will be saved as such.");

  // Parse into a copy so that a damaged file leaves this object untouched.
  POF work(*this);
  work.version = file_version;
  unknown_chunks unknown;
  try {
    pof_input in{work, file_version};
    read_chunks(c, in, unknown, warnings);
  } catch (const load_error& e) {
    if (error) *error = e.what();
    return pof_load_damaged;
  }
  if (warnings) unknown.report(*warnings);
  work.version = pof_write_version;
  *this = std::move(work);
  return pof_load_ok;
}

bool POF::save(std::vector<std::uint8_t>& out) const {
  byte_writer w;
  save(w);
  out = std::move(w.bytes());
  return true;
}

bool POF::save_file(const std::string& path) const {
  std::vector<std::uint8_t> bytes;
  save(bytes);
  return write_file_atomically(path, bytes);
}
bool POF::save(byte_writer& w) const {
  w.raw("PSPO", 4);
  w.i32(version);
  for (std::size_t i = 0; i < pof_chunk_kind_count; ++i) pof_chunk_kinds[i].write(w, *this);
  return true;
}
