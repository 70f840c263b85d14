// The solution status block: one status line chosen by the solver class in
// SOLVER (broken in two when WIDTH is too narrow for it), the CSGMIN and
// FCSGMN lines with their node and submodel path, and the blank lines around
// them. Every real is printed with the descriptor LFMTR chooses for it.
#include "output/status_header.h"

#include <string>

#include "output/page_frame.h"
#include "platform/format.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/node_references.h"
#include "store/real_tests.h"
#include "store/submodel_paths.h"
#include "store/text_services.h"

namespace tna {
namespace {

enum class SolverClass { SteadyThermal, Thermal, SteadyFluid, FluidOnePhase, FluidFltmts, FluidTwoPhase, None };

SolverClass solver_class() {
  const std::string_view solver = GLOC.SOLVER.view();  // six characters, blank padded
  if (text_equal(solver, "SSTH")) return SolverClass::SteadyThermal;
  if (solver.substr(2, 2) == "TH") return SolverClass::Thermal;
  if (solver.substr(0, 4) == "SSFL") return SolverClass::SteadyFluid;
  if (solver.substr(2, 4) == "FL1P") {
    return text_equal(GLOC.MODULE.view(), "FLTMTS") ? SolverClass::FluidFltmts : SolverClass::FluidOnePhase;
  }
  if (solver.substr(2, 4) == "FL2P") return SolverClass::FluidTwoPhase;
  return SolverClass::None;
}

// The user number of internal node i; 0 for an undefined index or one
// outside the nodes, which then prints no node.
std::int32_t user_number_or_none(std::int32_t i, std::int32_t first) {
  if (SUNDCK(i) || i < first || i > FLAGS.NumThermalNodes + FLAGS.NumFluidNodes) return 0;
  return NODNUM(i);
}

// The CSGMIN or FCSGMN line: label, value and, for a node number n > 0, the
// node part "  AT NODE " n " IN SUB-MODEL  " followed by the path of the
// node's submodel, which LSPCNM overprints from the column after it.
void minimum_line(std::string_view label, const std::string& descriptor, double value, std::int32_t n,
                  std::int32_t node) {
  const int unit = PRTINF.PrintUnit;
  const std::string head = "(1X, '" + std::string(label) + "', " + descriptor;
  if (n <= 0) {
    write_formatted(unit, head + ")", value);
    return;
  }
  const std::int32_t d = LENDGT(n);
  write_formatted(unit, head + ", '  AT NODE ', I" + std::to_string(d) + ", ' IN SUB-MODEL  ')", value, n);
  Array1<Text<24>> path(kPathNames);
  std::int32_t count = 0, status = 0;
  SCCNAM(gar_modeldirectory, kDirWords, FLAGS.NumSubmodels + 1, gar_modelnames, NDSSMD(node), path, count, status);
  if (status == 0) LSPCNM(path, count, d + 44, GLOI.WIDTH);
}

}  // namespace

void PRHEAD() {
  const std::string f_timen = LFMTR(10, 2, 2, GLOR.TIMEN);
  const std::string f_csgmin = LFMTR(10, 4, 4, GLOR.CSGMIN);
  const std::string f_dtcour = LFMTR(10, 4, 4, GLOR.DTCOUR);
  const std::string f_dtimeu = LFMTR(10, 4, 4, GLOR.DTIMEU);
  const std::string f_enbala = LFMTR(10, 4, 4, GLOR.ENBALA);
  const std::string f_enbalr = LFMTR(7, 4, 1, GLOR.ENBALR);
  const std::string f_fcsgmn = LFMTR(10, 4, 4, GLOR.FCSGMN);
  const std::string f_relxmc = LFMTR(10, 4, 4, GLOR.RELXMC);

  // The CSGMIN node is any node, the FCSGMN node a fluid node.
  const std::int32_t numc = user_number_or_none(GLOI.NCSGMN, 1);
  const std::int32_t numf = user_number_or_none(GLOI.FNCSGM, FLAGS.NumThermalNodes + 1);

  if (PRTINF.PageLength - PRTINF.LineCount <= 9) PRPAGE();

  const int unit = PRTINF.PrintUnit;
  const SolverClass c = solver_class();
  if (c == SolverClass::None) {
    write_formatted(unit, "(1X, /, 1X, ' TIMEN =', " + f_timen + ", /, /)", GLOR.TIMEN);
    PRTINF.LineCount = PRTINF.LineCount + 4;
    return;
  }

  const std::string_view tag = GLOC.SOLVER.view().substr(0, 2) == "CY" ? "-CYC" : "    ";
  const std::string head = "(/, 1X, ' TIMEN =', " + f_timen + ", '      MODULE ', A6, A4, ";
  bool broken = false;
  // The break point of the status line: a new line when WIDTH is at most the
  // class's break width, six blanks otherwise.
  const auto break_at = [&](std::int32_t width) {
    broken = GLOI.WIDTH <= width;
    return broken ? std::string("/, 1X, ") : std::string("6X, ");
  };
  const auto steady = [&](std::int32_t width) {
    return "'  LOOPCT =', I6, " + break_at(width) + "'ENBALA =', " + f_enbala + ", '      ENBALR =', " + f_enbalr;
  };
  std::int32_t lines = 0;
  switch (c) {
    case SolverClass::SteadyThermal:
      write_formatted(unit, head + steady(101) + ")", GLOR.TIMEN, GLOC.MODULE, tag, GLOI.LOOPCT, GLOR.ENBALA, GLOR.ENBALR);
      lines = 4;
      break;
    case SolverClass::SteadyFluid:
      write_formatted(unit, head + steady(125) + ", '    DTCOUR = ', " + f_dtcour + ")", GLOR.TIMEN, GLOC.MODULE, tag,
                      GLOI.LOOPCT, GLOR.ENBALA, GLOR.ENBALR, GLOR.DTCOUR);
      lines = 4;
      break;
    case SolverClass::Thermal:
      write_formatted(unit, head + "'  DTIMEU =', " + f_dtimeu + ")", GLOR.TIMEN, GLOC.MODULE, tag, GLOR.DTIMEU);
      minimum_line("CSGMIN =", f_csgmin, GLOR.CSGMIN, numc, GLOI.NCSGMN);
      lines = 5;
      break;
    case SolverClass::FluidOnePhase:
      write_formatted(unit,
                      head + "'  RELXMC =', " + f_relxmc + ", " + break_at(108) + "'DTIMEU =', " + f_dtimeu +
                          ", '      DTCOUR =', " + f_dtcour + ")",
                      GLOR.TIMEN, GLOC.MODULE, tag, GLOR.RELXMC, GLOR.DTIMEU, GLOR.DTCOUR);
      minimum_line("CSGMIN =", f_csgmin, GLOR.CSGMIN, numc, GLOI.NCSGMN);
      lines = 5;
      break;
    case SolverClass::FluidFltmts:
      write_formatted(unit,
                      head + "'  RELXMC =', " + f_relxmc + ", " + break_at(128) + "'FSTEPS =', I6, '      DTIMEU =', " +
                          f_dtimeu + ", '      DTCOUR =', " + f_dtcour + ")",
                      GLOR.TIMEN, GLOC.MODULE, tag, GLOR.RELXMC, GLOI.FSTEPS, GLOR.DTIMEU, GLOR.DTCOUR);
      minimum_line("CSGMIN =", f_csgmin, GLOR.CSGMIN, numc, GLOI.NCSGMN);
      minimum_line("FCSGMN =", f_fcsgmn, GLOR.FCSGMN, numf, GLOI.FNCSGM);
      lines = 6;
      break;
    case SolverClass::FluidTwoPhase:
      write_formatted(unit, head + "'  DTIMEU =', " + f_dtimeu + ", " + break_at(84) + "'DTCOUR =', " + f_dtcour + ", /)",
                      GLOR.TIMEN, GLOC.MODULE, tag, GLOR.DTIMEU, GLOR.DTCOUR);
      lines = 5;
      break;
    case SolverClass::None:
      break;
  }
  write_formatted(unit, "(/)");
  PRTINF.LineCount = PRTINF.LineCount + lines + (broken ? 1 : 0);
}

}  // namespace tna
