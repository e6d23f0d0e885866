// The chunks of a POF file: for each kind, a reader and a writer, kept side
// by side in the chunk files (pof_model_chunks.cpp, pof_point_chunks.cpp,
// pof_surface_chunks.cpp). POF::load and POF::save go through the table in
// the order a file is written. Internal to the POF library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/io/byte_cursor.h"
#include "model/io/byte_writer.h"
#include "pof/pof_file.h"

// What a chunk reader reads into. The cursor it is given is bounded to its
// chunk's bytes: a count or length that would carry it past them throws
// load_error, which ends the load.
struct pof_input {
  POF& pof;
  std::int32_t version;  // of the file being read
};

struct pof_chunk_kind {
  const char* id;
  void (*read)(byte_cursor&, pof_input&);
  // Writes nothing when the object has no content for the chunk; OBJ2
  // writes one chunk per subobject.
  void (*write)(byte_writer&, const POF&);
};

// Every kind the program knows, in the order a file is written.
extern const pof_chunk_kind pof_chunk_kinds[];
extern const std::size_t pof_chunk_kind_count;

// ---- shared by the chunk files -------------------------------------------

inline std::int32_t len32(std::size_t n) { return static_cast<std::int32_t>(n); }

// Writes one chunk: `body` writes its data to a writer of its own, then the
// head with the exact length and the data go to `w`. The data is gathered
// apart rather than its length patched in afterwards, so the length is right
// even where `w` has already handed earlier bytes on to a file.
template <class Body>
void put_chunk(byte_writer& w, const char* id, Body body) {
  byte_writer data;
  body(data);
  w.raw(id, 4);
  w.i32(len32(data.size()));
  w.raw(data.bytes().data(), data.size());
}

// The bytes of a shared block that can really be written: never more than
// the block holds, whatever its size field claims.
std::size_t usable_size(std::int32_t declared, const pof_bytes& data);

// ---- the readers and writers ---------------------------------------------

void read_txtr(byte_cursor& c, pof_input& in);
void write_txtr(byte_writer& w, const POF& p);
void read_hdr2(byte_cursor& c, pof_input& in);
void write_hdr2(byte_writer& w, const POF& p);
void read_obj2(byte_cursor& c, pof_input& in);
void write_obj2(byte_writer& w, const POF& p);
void read_acen(byte_cursor& c, pof_input& in);
void write_acen(byte_writer& w, const POF& p);
void read_sldc(byte_cursor& c, pof_input& in);
void write_sldc(byte_writer& w, const POF& p);
void read_pinf(byte_cursor& c, pof_input& in);
void write_pinf(byte_writer& w, const POF& p);

void read_spcl(byte_cursor& c, pof_input& in);
void write_spcl(byte_writer& w, const POF& p);
void read_gpnt(byte_cursor& c, pof_input& in);
void write_gpnt(byte_writer& w, const POF& p);
void read_mpnt(byte_cursor& c, pof_input& in);
void write_mpnt(byte_writer& w, const POF& p);
void read_tgun(byte_cursor& c, pof_input& in);
void write_tgun(byte_writer& w, const POF& p);
void read_tmis(byte_cursor& c, pof_input& in);
void write_tmis(byte_writer& w, const POF& p);
void read_dock(byte_cursor& c, pof_input& in);
void write_dock(byte_writer& w, const POF& p);
void read_fuel(byte_cursor& c, pof_input& in);
void write_fuel(byte_writer& w, const POF& p);
void read_eye(byte_cursor& c, pof_input& in);
void write_eye(byte_writer& w, const POF& p);
void read_path(byte_cursor& c, pof_input& in);
void write_path(byte_writer& w, const POF& p);
void read_glow(byte_cursor& c, pof_input& in);
void write_glow(byte_writer& w, const POF& p);

void read_shld(byte_cursor& c, pof_input& in);
void write_shld(byte_writer& w, const POF& p);
void read_insg(byte_cursor& c, pof_input& in);
void write_insg(byte_writer& w, const POF& p);
