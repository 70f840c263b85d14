// Control constants: GLOR (49 reals), GLOI (25 integers), GLOC (16 texts in
// one 702-character block) and LOCI (NODES, NODESM per submodel). The model
// program and the solutions assign the fields directly; the getters serve the
// components that read a few of them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

// The constants are kept as an X-macro: the code that expands the list supplies X, so the struct
// below takes its fields and their order from here. CSGMIN is the first and INBNDM the 49th. A
// name added or removed also changes kFields and the 92 names of kControlConstantNames.
#define TNA_GLOR_FIELDS(X)                                                                           \
  X(CSGMIN) X(DAMPT) X(DTIMEI) X(DTIMEU) X(DTMAX) X(DTMIN) X(DTPMAX) X(ENBALA) X(ENBALR) X(INBALA)    \
  X(INBALR) X(OUTINT) X(RELXCA) X(RELXCC) X(STEFAN) X(TIMEM) X(TIMEN) X(TIMEND) X(TIMEO) X(TABS)     \
  X(PABS) X(DAMPM) X(GRAVZ) X(PPOWER) X(RELXMA) X(RELXMB) X(RELXMC) X(DTCOUR) X(RLCOUR) X(FRLXCA)    \
  X(FRLXCC) X(MINFLO) X(DTIMIF) X(DTIMUT) X(FCSGMN) X(TIMENT) X(TIMEOT) X(DTIST) X(DTPIST) X(DTINP)  \
  X(DTPINP) X(GRAVX) X(GRAVY) X(MINDP) X(ARITH) X(DTROCA) X(DTROCC) X(ENBNDM) X(INBNDM)

// With this list the table of names adds up to 2 + 25 + 49 + 16 = 92: NODES and NODESM, these
// integers, the reals and the texts.
#define TNA_GLOI_FIELDS(X)                                                                          \
  X(LOOPCT) X(MODEL) X(NCSGMN) X(NLOOP) X(NRLXCC) X(LENGTH) X(FLLPCT) X(NRLXMC) X(SUMFLL) X(SUMTHL) \
  X(THLPCT) X(NFRLXC) X(NLOOPH) X(NLOOPT) X(WIDTH) X(FSTEPS) X(FNCSGM) X(PYRO) X(MSHORT) X(TRACE)   \
  X(MLEVEL) X(METHOD) X(NDTROC) X(PRGFBK) X(STEPCT)

// name, length
#define TNA_GLOC_FIELDS(X)                                                                       \
  X(OPBLOK, 10) X(FORMAT, 8) X(LINTYP, 6) X(MODULE, 6) X(TFORM, 132) X(THEAD, 132) X(PARNAM, 24) \
  X(HEADER, 132) X(TFORMF, 132) X(SOLTYP, 7) X(RESULT, 80) X(MFFB, 3) X(TIMELA, 3) X(OUTIME, 18) \
  X(SOLVER, 6) X(QTRSOL, 3)

struct GLOR_t {
// The first name expands to double CSGMIN = 0.0, so a constant that nobody assigns reads as zero.
#define TNA_DECLARE(name) double name = 0.0;
  TNA_GLOR_FIELDS(TNA_DECLARE)
#undef TNA_DECLARE
  static constexpr int kFields = 49;
  // Returns a reference, so a caller that knows a constant only by its number can assign it as
  // well as read it.
  double& field(int i);  // 1 to 49
};

struct GLOI_t {
#define TNA_DECLARE(name) std::int32_t name = 0;
  TNA_GLOI_FIELDS(TNA_DECLARE)
#undef TNA_DECLARE
  static constexpr int kFields = 25;
  std::int32_t& field(int i);  // 1 to 25
};

// The texts lie one after another: the record is one 702-character block.
struct GLOC_t {
#define TNA_DECLARE(name, n) Text<n> name;
  TNA_GLOC_FIELDS(TNA_DECLARE)
#undef TNA_DECLARE
  static constexpr int kFields = 16;
  // The lengths add up to 318 for the first seven texts, 375 for the next seven and 9 for the last
  // two. A changed length in the list must be carried over here, or the assertion below stops the
  // build.
  static constexpr int kLength = 702;
  // Views the whole record as characters, which works only while each Text<n> takes exactly n
  // characters without padding. OPBLOK then fills offsets 0 to 9, FORMAT 10 to 17, and LINTYP
  // starts at 18.
  char* block() { return reinterpret_cast<char*>(this); }
  // Field i (1 to 16): its first character and its length.
  struct FieldRef {
    char* first;
    std::size_t length;
    std::string_view view() const { return std::string_view(first, length); }
    // Const applies to the reference and not to the text: the characters it points to in the
    // record are overwritten.
    void assign(std::string_view s) const { set_text(first, length, s); }
  };
  FieldRef field(int i);
};
static_assert(sizeof(GLOC_t) == GLOC_t::kLength, "GLOC must be one 702-character block");

// Inline variables give the whole program one object of each record, so an assignment in one
// source file is seen by the getters in all others.
inline GLOR_t GLOR;
inline GLOI_t GLOI;
inline GLOC_t GLOC;
// NODES of submodel m at word 2(m-1)+1, NODESM at word 2(m-1)+2; sized at load.
inline Array1<std::int32_t> LOCI;
inline Array1<double> LOCR;

// Names of the control constants in table order (NODES, NODESM, GLOI, GLOR, GLOC).
extern const char* const kControlConstantNames[92];

void SCNTRL(std::int32_t n_global_char, std::int32_t n_global_int, std::int32_t n_global_real,
            std::int32_t n_local_char, std::int32_t n_local_int, std::int32_t n_local_real,
            Slice1<char> names, std::int32_t& status, std::int32_t element_length);
// The usual call: names into gar_controlconstnames.
template <class TextArray>
void SCNTRL(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e, std::int32_t f,
            TextArray& names, std::int32_t& status, std::int32_t element_length) {
  // The slice spans element count times element_length characters from the first text, so
  // element_length must be the length of one element. An empty array has no element 1 to point to,
  // hence the null pointer. The slice is a temporary, which cannot bind to TextArray&, so this
  // call reaches the plain overload and does not recurse.
  SCNTRL(a, b, c, d, e, f, Slice1<char>(names.size() ? names(1).c : nullptr, names.size() * element_length), status,
         element_length);
}
void SLDINC();
void STSOLT(std::string_view text);

// The getters return copies: a value fetched before a solution changes the constant stays as it
// was.
inline double gcc_gettimend() { return GLOR.TIMEND; }
inline double gcc_gettimen() { return GLOR.TIMEN; }
inline double gcc_gettimem() { return GLOR.TIMEM; }
inline double gcc_gettabs() { return GLOR.TABS; }
inline double gcc_getstefan() { return GLOR.STEFAN; }
inline double gcc_getdtimeu() { return GLOR.DTIMEU; }
inline double gcc_getrelxca() { return GLOR.RELXCA; }
inline double gcc_getrelxcc() { return GLOR.RELXCC; }
inline double gcc_getrelxma() { return GLOR.RELXMA; }
inline double gcc_getrelxmc() { return GLOR.RELXMC; }
inline double gcc_getfrlxca() { return GLOR.FRLXCA; }
inline double gcc_getfrlxcc() { return GLOR.FRLXCC; }
inline double gcc_getenbala() { return GLOR.ENBALA; }
inline double gcc_getenbalr() { return GLOR.ENBALR; }
inline double gcc_getenbndm() { return GLOR.ENBNDM; }
inline double gcc_getinbala() { return GLOR.INBALA; }
inline double gcc_getinbalr() { return GLOR.INBALR; }
inline double gcc_getinbndm() { return GLOR.INBNDM; }
inline std::int32_t gcc_getloopct() { return GLOI.LOOPCT; }
inline std::int32_t gcc_getmodel() { return GLOI.MODEL; }
inline std::int32_t gcc_getnloop() { return GLOI.NLOOP; }
inline std::int32_t gcc_getnlooph() { return GLOI.NLOOPH; }
inline std::int32_t gcc_getnloopt() { return GLOI.NLOOPT; }
inline std::int32_t gcc_getsumfll() { return GLOI.SUMFLL; }
inline std::int32_t gcc_getsumthl() { return GLOI.SUMTHL; }
inline std::int32_t gcc_getprgfbk() { return GLOI.PRGFBK; }
inline std::int32_t gcc_getstepct() { return GLOI.STEPCT; }
inline std::string gcc_getopblok() { return GLOC.OPBLOK.str(); }
inline std::string gcc_getmodule() { return GLOC.MODULE.str(); }
inline std::string gcc_getsolver() { return GLOC.SOLVER.str(); }

}  // namespace tna
