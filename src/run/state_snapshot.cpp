// The state snapshot: DMPCOM writes the job identification, the control
// constants and the 79 global arrays of the model's data, results and
// connection lists as 85 records of a record file, and, for a model with
// user-defined nodal entities, their six value arrays as six records more;
// RSTCOM reads them back into the same places. Work arrays, the dynamic cores
// and the components' private state are not part of it. The records that describe the model's structure
// (directory words, list positions, sizes) never change after loading: RSTCOM
// compares them with the loaded model and refuses a file that differs.
#include "run/state_snapshot.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/records.h"
#include "platform/units.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"

namespace tna {
namespace {

static_assert(sizeof(GLOI_t) == GLOI_t::kFields * sizeof(std::int32_t), "GLOI is one run of integers");
static_assert(sizeof(GLOR_t) == GLOR_t::kFields * sizeof(double), "GLOR is one run of reals");

// One stretch of memory that a record carries.
struct Piece {
  void* data;
  std::size_t bytes;
};
struct Record {
  std::vector<Piece> pieces;
  // The record holds model-directory words, list positions, node indices or
  // array sizes: fixed since loading, and used as indices by every routine.
  // A restore compares it with memory and never writes it.
  bool structure = false;
};

template <class T>
Piece whole(Array1<T>& a) {
  return {a.data(), static_cast<std::size_t>(a.size()) * sizeof(T)};
}
template <class T>
Piece whole(Array2<T>& a) {
  return {a.data(), static_cast<std::size_t>(a.size()) * sizeof(T)};
}
// The first `count` elements of a run of `capacity`: the count comes from the
// model sizes at the time of the call and never reaches past the storage.
template <class T>
Piece first(T* data, std::int64_t count, std::int64_t capacity) {
  const std::int64_t n = std::clamp<std::int64_t>(count, 0, capacity);
  return {data, static_cast<std::size_t>(n) * sizeof(T)};
}

// Whether the model holds values of user-defined nodal entities.
bool has_user_entity_values() {
  return gar_thermalnodeuserentityvalsreal.size() + gar_thermalnodeuserentityvalsint.size() +
             gar_thermalnodeuserentityvalschar.size() + gar_fluidnodeuserentityvalsreal.size() +
             gar_fluidnodeuserentityvalsint.size() + gar_fluidnodeuserentityvalschar.size() >
         0;
}

// The 85 records in file order, then for a model with user-defined nodal
// entities their values: an !INITIAL case starts from the loaded values of
// these entities as of every other nodal entity. A model without them keeps
// its 85 records.
std::vector<Record> snapshot_records() {
  const std::int64_t nsub = FLAGS.NumSubmodels;
  std::vector<Record> r;
  r.reserve(91);
  r.push_back(Record{{{JOBINF.JobName.c, 24}, {JOBINF.JobDate.c, 17}, {JOBINF.JobTime.c, 8}}});
  r.push_back(Record{{{GLOC.block(), GLOC_t::kLength}}});
  r.push_back(Record{{whole(gar_modeldirectory)}, true});
  r.push_back(Record{{whole(gar_modelstatuses)}});
  r.push_back(Record{{whole(gar_modelnames)}});
  r.push_back(Record{{whole(gar_thermalnodenums)}});
  r.push_back(Record{{whole(gar_thermalnodetemps)}});
  r.push_back(Record{{whole(gar_thermalnodecapacitances)}});
  r.push_back(Record{{whole(gar_thermalnodeheatsourcesalbedo)}});
  r.push_back(Record{{whole(gar_thermalnodeheatsourcesplanet)}});
  r.push_back(Record{{whole(gar_thermalnodeheatsourcesinternal)}});
  r.push_back(Record{{whole(gar_thermalnodeheatsourcesother)}});
  r.push_back(Record{{whole(gar_thermalnodeheatsourcessolar)}});
  r.push_back(Record{{whole(gar_thermalnodesurfaceareas)}});
  r.push_back(Record{{whole(gar_thermalnodeabsorptivities)}});
  r.push_back(Record{{whole(gar_thermalnodeemissivities)}});
  r.push_back(Record{{whole(gar_thermalnodeincidentfluxesalbedo)}});
  r.push_back(Record{{whole(gar_thermalnodeincidentfluxesplanet)}});
  r.push_back(Record{{whole(gar_thermalnodeincidentfluxessolar)}});
  r.push_back(Record{{whole(gar_thermalnodecoordsx)}});
  r.push_back(Record{{whole(gar_thermalnodecoordsy)}});
  r.push_back(Record{{whole(gar_thermalnodecoordsz)}});
  r.push_back(Record{{whole(gar_thermalnodestatuses)}});
  r.push_back(Record{{whole(gar_thermalnodestatusescopy)}});
  r.push_back(Record{{whole(gar_thermalnodelabels)}});
  r.push_back(Record{{whole(gar_linearconds)}});
  r.push_back(Record{{whole(gar_linearcondacts)}});
  r.push_back(Record{{whole(gar_radiativeconds)}});
  r.push_back(Record{{whole(gar_radiativecondacts)}});
  r.push_back(Record{{whole(gar_fluidicconds)}});
  r.push_back(Record{{whole(gar_fluidiccondacts)}});
  r.push_back(Record{{whole(gar_vfacconds)}});
  r.push_back(Record{{whole(gar_vfaccondacts)}});
  r.push_back(Record{{whole(gar_vfaccondnodepairs)}, true});
  r.push_back(Record{{whole(gar_userconstnames)}});
  r.push_back(Record{{whole(gar_userconstvaluesreal)}});
  r.push_back(Record{{whole(gar_userconstvaluesint)}});
  r.push_back(Record{{whole(gar_userconstpointerschar)}, true});
  r.push_back(Record{{whole(gar_userconstvalueschar)}});
  r.push_back(Record{{whole(gar_arraynames)}});
  r.push_back(Record{{whole(gar_arrayinfopointers)}, true});
  r.push_back(Record{{whole(gar_arrayinfolist)}, true});
  r.push_back(Record{{whole(gar_arrayvaluesint)}});
  r.push_back(Record{{whole(gar_arrayvaluesreal)}});
  r.push_back(Record{{whole(gar_arrayvalueschar)}});
  r.push_back(Record{{whole(gar_controlconstnames)}});
  r.push_back(Record{{first(reinterpret_cast<std::int32_t*>(&GLOI), FLAGS.NumCCGlobalInt, GLOI_t::kFields)}});
  r.push_back(Record{{first(reinterpret_cast<double*>(&GLOR), FLAGS.NumCCGlobalReal, GLOR_t::kFields)}});
  r.push_back(Record{{first(LOCI.data(), std::int64_t{FLAGS.NumCCLocalInt} * nsub, LOCI.size())}});
  r.push_back(Record{{first(LOCR.data(), std::int64_t{FLAGS.NumCCLocalReal} * nsub, LOCR.size())}});
  r.push_back(Record{{whole(gar_pcsptrsthermalold)}, true});
  r.push_back(Record{{whole(gar_pcsthermalold)}, true});
  r.push_back(Record{{whole(gar_fluidnodenums)}});
  r.push_back(Record{{whole(gar_fluidnodeheattransferareas)}});
  r.push_back(Record{{whole(gar_fluidnodehydraulicdiameters)}});
  r.push_back(Record{{whole(gar_fluidnodelengths)}});
  r.push_back(Record{{whole(gar_fluidnodepressures)}});
  r.push_back(Record{{whole(gar_fluidnodespecenthalpies)}});
  r.push_back(Record{{whole(gar_fluidnodetemps)}});
  r.push_back(Record{{whole(gar_fluidnodewallroughnesses)}});
  r.push_back(Record{{whole(gar_fluidnodeheatsources)}});
  r.push_back(Record{{whole(gar_fluidnodemassflowsources)}});
  r.push_back(Record{{whole(gar_fluidnodemasssourcespecenthalpies)}});
  r.push_back(Record{{whole(gar_fluidnodemasssourcetemps)}});
  r.push_back(Record{{whole(gar_fluidnodefluidtypes)}});
  r.push_back(Record{{whole(gar_fluidnodecoordsx)}});
  r.push_back(Record{{whole(gar_fluidnodecoordsy)}});
  r.push_back(Record{{whole(gar_fluidnodecoordsz)}});
  r.push_back(Record{{whole(gar_fluidnodelabels)}});
  r.push_back(Record{{whole(gar_fluidnodestatuses)}});
  r.push_back(Record{{whole(gar_fluidnodecompliances)}});
  r.push_back(Record{{whole(gar_fluidnodeflowareas)}});
  r.push_back(Record{{whole(gar_fluidnodeflowregimes)}});
  r.push_back(Record{{whole(gar_fluidnodestatedescriptors)}});
  r.push_back(Record{{whole(gar_fluidnodemasssourcespechumidities)}});
  r.push_back(Record{{whole(gar_fluidnoderelhumidities)}});
  r.push_back(Record{{whole(gar_fluidnodevapourqualities)}});
  r.push_back(Record{{whole(gar_fluidnodevolumechangerates)}});
  r.push_back(Record{{whole(gar_fluidnodevolumes)}});
  r.push_back(Record{{whole(gar_massflowlinkcondnodepairs)}, true});
  r.push_back(Record{{whole(gar_massflowlinkflowrates)}});
  r.push_back(Record{{whole(gar_massflowlinkfittinglosses)}});
  r.push_back(Record{{whole(gar_massflowlinkstatuses)}});
  r.push_back(Record{{whole(gar_pcsptrsfluid)}, true});
  r.push_back(Record{{whole(gar_pcsfluid)}, true});
  if (has_user_entity_values()) {
    r.push_back(Record{{whole(gar_thermalnodeuserentityvalsreal)}});
    r.push_back(Record{{whole(gar_thermalnodeuserentityvalsint)}});
    r.push_back(Record{{whole(gar_thermalnodeuserentityvalschar)}});
    r.push_back(Record{{whole(gar_fluidnodeuserentityvalsreal)}});
    r.push_back(Record{{whole(gar_fluidnodeuserentityvalsint)}});
    r.push_back(Record{{whole(gar_fluidnodeuserentityvalschar)}});
  }
  return r;
}

int write_record(std::int32_t unit, const Record& record) {
  RecordOut out;
  for (const Piece& p : record.pieces) out.bytes(p.data, p.bytes);
  return out.write(unit);
}

// The status of a structure record whose contents differ from the model's.
constexpr int kStructureDiffers = 1;

// Reads one record into its places. A record shorter than what they hold is
// an input failure and changes nothing; a longer one gives its first bytes.
// A structure record is only compared: any difference is a failure.
int read_record(std::int32_t unit, const Record& record) {
  RecordIn in(unit);
  if (!in.ok()) return in.status();
  std::size_t total = 0;
  for (const Piece& p : record.pieces) total += p.bytes;
  if (in.size() < total) return kIoShortRecord;
  if (record.structure) {
    std::vector<unsigned char> restored;
    for (const Piece& p : record.pieces) {
      restored.resize(p.bytes);
      in.bytes(restored.data(), p.bytes);
      if (in.status() != 0) return in.status();
      if (p.bytes > 0 && std::memcmp(restored.data(), p.data, p.bytes) != 0) return kStructureDiffers;
    }
    return 0;
  }
  for (const Piece& p : record.pieces) in.bytes(p.data, p.bytes);
  return in.status();
}

}  // namespace

void DMPCOM(std::int32_t unit, std::int32_t& status) {
  status = 0;
  for (const Record& record : snapshot_records()) {
    if ((status = std::abs(write_record(unit, record))) != 0) return;
  }
  // The snapshot is handed to the file now: a disk that cannot take it
  // says so here, not when the snapshot is read back.
  status = unit_flush(unit);
}

void RSTCOM(std::int32_t unit, std::int32_t& status) {
  const std::vector<Record> records = snapshot_records();
  status = unit_rewind(unit);
  // Every status counts by its size: an end of file (-1) met by two records
  // must not add up to success.
  status = std::abs(read_record(unit, records[0]));
  status += std::abs(read_record(unit, records[1]));
  if (status != 0) return;
  for (std::size_t i = 2; i < records.size(); ++i) status += std::abs(read_record(unit, records[i]));
}

}  // namespace tna
