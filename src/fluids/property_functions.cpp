// The fluid property functions: selection of the dispatcher by fluid type
// number and quality, and the three fatal messages (unknown fluid, undefined
// property, invalid quality), composed only on the failing path.
#include "fluids/property_functions.h"

#include <string>
#include <string_view>

#include "fluidprops/property_callbacks.h"
#include "fluids/dispatchers.h"
#include "fluids/fluid_types.h"
#include "platform/text.h"
#include "store/messages.h"
#include "store/node_references.h"
#include "thermal/cyclic_fluid_services.h"

namespace tna {
namespace {

// The kind decides how property() turns X into a state, and which wording and numbers a failure
// message gets. Plain accepts any X, Saturation only the two ends, and Fixed ignores X and takes
// the saturated liquid state.
enum class Kind { Plain, Saturation, Fixed };

struct Function {
  std::string_view routine;  // six characters
  std::string_view word;     // the property in messages
  // Enters the dispatcher code as 5 (property - 1), so the numbering must match the table in
  // dispatchers.cpp.
  std::int32_t property;     // 1 density ... 10 compressibility
  Kind kind;
  // Set for XPRESS alone, whose message then has six blanks in place of the state.
  bool blank_state = false;  // a Fixed function whose undefined state has no word
};

// asked_call() recognises kPRESS, kTEMP, kTEMPS and kSIG by address, so property() has to be given
// these objects and not copies. They last for the whole run, which keeps the pointer in AskedCall
// valid.
constexpr Function kRHO{"XRHO  ", "density", 1, Kind::Plain};
constexpr Function kRHOS{"XRHOS ", "density", 1, Kind::Saturation};
constexpr Function kCP{"XCP   ", "specific heat", 2, Kind::Plain};
constexpr Function kCPS{"XCPS  ", "specific heat", 2, Kind::Saturation};
constexpr Function kCOND{"XCOND ", "conductivity", 3, Kind::Plain};
constexpr Function kCONDS{"XCONDS", "conductivity", 3, Kind::Saturation};
constexpr Function kVISC{"XVISC ", "viscosity", 4, Kind::Plain};
constexpr Function kVISCS{"XVISCS", "viscosity", 4, Kind::Saturation};
constexpr Function kSIG{"XSIG  ", "surface tension", 5, Kind::Plain};
constexpr Function kSIGS{"XSIGS ", "surface tension", 5, Kind::Fixed};
constexpr Function kENTH{"XENTH ", "enthalpy", 6, Kind::Plain};
constexpr Function kENTHS{"XENTHS", "enthalpy", 6, Kind::Saturation};
constexpr Function kTEMP{"XTEMP ", "temperature", 7, Kind::Plain};
constexpr Function kTEMPS{"XTEMPS", "temperature", 7, Kind::Fixed};
constexpr Function kPRES{"XPRES ", "pressure", 8, Kind::Plain};
constexpr Function kPRESS{"XPRESS", "pressure", 8, Kind::Fixed, true};
constexpr Function kJT{"XJT   ", "Joule-Thompson coefficient", 9, Kind::Plain};
constexpr Function kJTS{"XJTS  ", "Joule-Thompson coefficient", 9, Kind::Saturation};
constexpr Function kKT{"XKT   ", "isothermal compressibility", 10, Kind::Plain};
constexpr Function kKTS{"XKTS  ", "isothermal compressibility", 10, Kind::Saturation};

// Common end of the three failures. It is declared noreturn and must not fall off its end, hence
// the call to ERROR after SETERX.
[[noreturn]] void fatal(const Function& f, std::string_view text, std::int32_t number, std::int32_t NODE) {
  std::string message = padded(text, 3000);
  MESBLD(NODE, message);
  SETERX(message, 4, number, f.routine);
  // A FATAL ERROR has ended the run; this is never reached.
  ERROR(f.routine);
}

[[noreturn]] void unknown_fluid(const Function& f, std::int32_t FT, std::int32_t NODE) {
  // Plain functions report number 1 and the others 11; undefined() uses 2 and 12 in the same way.
  fatal(f, "Unrecognised fluid type.@Fluid specified: " + FTYPEC(FT), f.kind == Kind::Plain ? 1 : 11, NODE);
}

[[noreturn]] void undefined(const Function& f, std::string_view state, std::int32_t FT, std::int32_t NODE) {
  // While a probe is held, a missing state is thrown to be caught instead of ending the run, so
  // this comes before the message is built. Unwinding runs the CallScope destructors, which keeps
  // the depth count right. An unknown fluid or an invalid quality does not take this way out.
  if (state_probe_held()) throw NoFluidState{NODE};
  const bool plain = f.kind == Kind::Plain;
  // Widths 9 and 6 fit the longest state words, "two-phase" and "liquid" or "vapour", so the fluid
  // name starts in the same column.
  const std::string text = "Fluid property undefined.@Property required: " +
                           std::string(plain ? "" : "saturation ") + std::string(f.word) + " of " +
                           padded(state, plain ? 9 : 6) + " " + FTYPEC(FT);
  fatal(f, text, plain ? 2 : 12, NODE);
}

[[noreturn]] void invalid_quality(const Function& f, std::int32_t FT, std::int32_t NODE) {
  fatal(f,
        "Invalid input for fluid property.@Vapour quality between 0.0D0 and 1.0D0 specified for saturation " +
            std::string(f.word) + " of " + FTYPEC(FT),
        FT, NODE);
}

// The outermost property call running, kept for the detail line of a stop
// inside it: the correlations call property functions back, and the model's
// own call is the one to name.
struct AskedCall {
  const Function* f = nullptr;
  double P = 0.0, T = 0.0, H = 0.0, X = 0.0;
  std::int32_t FT = 0, NODE = 0;
  // Counts nested property calls; the other members describe the outermost one and have meaning
  // only while this is above zero.
  int depth = 0;
};

AskedCall& asked() {
  // One record for the whole process, without a lock, so property calls must not run in two
  // threads at once.
  static AskedCall a;
  return a;
}

// Holds the call while it runs; a stop that ends the run leaves it behind.
class CallScope {
 public:
  CallScope(const Function& f, double P, double T, double H, double X, std::int32_t FT, std::int32_t NODE) {
    AskedCall& a = asked();
    // When XJT calls XRHO for its density difference, the depth goes from 1 to 2 and back, and the
    // record goes on naming XJT.
    if (a.depth++ == 0) {
      a.f = &f;
      a.P = P, a.T = T, a.H = H, a.X = X;
      a.FT = FT, a.NODE = NODE;
    }
  }
  ~CallScope() {
    AskedCall& a = asked();
    if (--a.depth == 0) a.f = nullptr;
  }
  // A copy would lower the depth a second time when destroyed.
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;
};

// "XTEMP(P = 0.100000E+07, H = -500000., X = 1.00000, R114)": the arguments
// the function takes, as the model gave them, and the fluid's name.
std::string asked_call() {
  const AskedCall& a = asked();
  // With no property call running there is nothing to name, and the result is empty.
  if (a.depth == 0 || a.f == nullptr) return {};
  const Function& f = *a.f;
  std::string text(trim_right(f.routine));
  text += "(";
  // XPRESS has no pressure argument; the 0.0 it passes for P must not show as if the model had
  // given it.
  if (&f == &kPRESS) {
    text += "T = " + asked_value(a.T);
  } else {
    text += "P = " + asked_value(a.P);
    if (&f == &kTEMP) {
      text += ", H = " + asked_value(a.H);
    } else if (&f != &kTEMPS) {
      text += ", T = " + asked_value(a.T);
    }
    // XSIG is Plain but takes no quality, so its filler X is left out, like that of the Fixed
    // functions.
    if (f.kind != Kind::Fixed && &f != &kSIG) text += ", X = " + asked_value(a.X);
  }
  text += ", ";
  // A number outside 1 to 10 has no name and is shown itself, as in "FT = 12".
  text += a.FT >= 1 && a.FT <= 10 ? std::string(trim_right(FTYPEC(a.FT))) : "FT = " + std::to_string(a.FT);
  if (a.NODE != 0) text += ", NODE = " + std::to_string(a.NODE);
  return text + ")";
}

// Chooses and calls the dispatcher of function f for fluid FT; (P, T, H, X)
// are what the dispatcher receives.
double property(const Function& f, double P, double T, double H, double X, std::int32_t FT, std::int32_t NODE) {
  // Opened before the fluid check so that a stop for an unknown fluid can name the call too.
  const CallScope scope(f, P, T, H, X, FT, NODE);
  if (FT < 1 || FT > 10) unknown_fluid(f, FT, NODE);
  // Conductivity is property 3, so base is 10 and saturated liquid, state 2, becomes code 12.
  const std::int32_t base = 5 * (f.property - 1);
  std::int32_t state = 0;
  std::string_view word = "";
  if (f.kind == Kind::Plain) {
    // This has to come before the quality tests, or a humidity ratio of 0.01 would count as
    // two-phase. The saturation branch has no such exception: there the same 0.01 is an invalid
    // quality.
    if (FT == 4) {
      state = 5;  // humid air: X is the humidity ratio
    } else if (X <= 0.0) {
      state = 1;
      word = "liquid";
    } else if (X >= 1.0) {
      state = 5;
      word = "vapour";
    } else {
      state = 3;  // also an X that is not a number
      word = "two-phase";
    }
  } else if (f.kind == Kind::Saturation) {
    if (X <= 0.0) {
      state = 2;
      word = "liquid";
    } else if (X >= 1.0) {
      state = 4;
      word = "vapour";
    } else {
      // An X that is not a number fails both comparisons and ends here as well.
      invalid_quality(f, FT, NODE);
    }
  } else {
    state = 2;
    word = f.blank_state ? "" : "liquid";
  }
  // Asked first because QP would stop with only its own name, while undefined() can give the
  // property, state and fluid, or throw for a probe.
  if (!has_dispatcher(FT, base + state)) undefined(f, word, FT, NODE);
  return QP(FT, base + state, P, T, H, X, FT, NODE);
}

}  // namespace

double XRHO(double P, double T, double X, std::int32_t FT, std::int32_t NODE) {
  // Functions without an enthalpy argument pass 0.0 for H; only the Temperature rule reads it.
  return property(kRHO, P, T, 0.0, X, FT, NODE);
}
double XRHOS(double P, double T, double X, std::int32_t FT, std::int32_t NODE) {
  return property(kRHOS, P, T, 0.0, X, FT, NODE);
}
double XCP(double P, double T, double X, std::int32_t FT, std::int32_t NODE) {
  return property(kCP, P, T, 0.0, X, FT, NODE);
}
double XCPS(double P, double T, double X, std::int32_t FT, std::int32_t NODE) {
  return property(kCPS, P, T, 0.0, X, FT, NODE);
}
double XCOND(double P, double T, double X, std::int32_t FT, std::int32_t NODE) {
  return property(kCOND, P, T, 0.0, X, FT, NODE);
}
double XCONDS(double P, double T, double X, std::int32_t FT, std::int32_t NODE) {
  return property(kCONDS, P, T, 0.0, X, FT, NODE);
}
double XVISC(double P, double T, double X, std::int32_t FT, std::int32_t NODE) {
  return property(kVISC, P, T, 0.0, X, FT, NODE);
}
double XVISCS(double P, double T, double X, std::int32_t FT, std::int32_t NODE) {
  return property(kVISCS, P, T, 0.0, X, FT, NODE);
}
double XSIG(double P, double T, std::int32_t FT, std::int32_t NODE) {
  // The filler X = 0.0 leads to code 21, or 25 for AIRW, and the table fills neither.
  return property(kSIG, P, T, 0.0, 0.0, FT, NODE);
}
double XSIGS(double P, double T, std::int32_t FT, std::int32_t NODE) {
  return property(kSIGS, P, T, 0.0, 0.0, FT, NODE);
}
double XENTH(double P, double T, double X, std::int32_t FT, std::int32_t NODE) {
  return property(kENTH, P, T, 0.0, X, FT, NODE);
}
double XENTHS(double P, double T, double X, std::int32_t FT, std::int32_t NODE) {
  return property(kENTHS, P, T, 0.0, X, FT, NODE);
}
double XTEMP(double P, double H, double X, std::int32_t FT, std::int32_t NODE) {
  // H goes into its own slot and T is filled with 0.0, since the Temperature rule works from P, H
  // and X.
  return property(kTEMP, P, 0.0, H, X, FT, NODE);
}
double XTEMPS(double P, std::int32_t FT, std::int32_t NODE) { return property(kTEMPS, P, 0.0, 0.0, 0.0, FT, NODE); }
double XPRES(double P, double T, double X, std::int32_t FT, std::int32_t NODE) {
  return property(kPRES, P, T, 0.0, X, FT, NODE);
}
// P is a filler here; the saturation pressure rule reads only T.
double XPRESS(double T, std::int32_t FT, std::int32_t NODE) { return property(kPRESS, 0.0, T, 0.0, 0.0, FT, NODE); }
double XJT(double P, double T, double X, std::int32_t FT, std::int32_t NODE) {
  return property(kJT, P, T, 0.0, X, FT, NODE);
}
double XJTS(double P, double T, double X, std::int32_t FT, std::int32_t NODE) {
  return property(kJTS, P, T, 0.0, X, FT, NODE);
}
double XKT(double P, double T, double X, std::int32_t FT, std::int32_t NODE) {
  return property(kKT, P, T, 0.0, X, FT, NODE);
}
double XKTS(double P, double T, double X, std::int32_t FT, std::int32_t NODE) {
  return property(kKTS, P, T, 0.0, X, FT, NODE);
}

// The correlations and the cyclic solution call upwards through these two tables, which must be
// filled before their first property call. Each run stores the same pointers, so running it again
// changes nothing.
void install_fluid_property_functions() {
  FluidPropertyCallbacks& c = fluid_property_callbacks();
  c.FTYPEI = FTYPEI;
  c.FTYPEC = FTYPEC;
  c.XTEMPS = XTEMPS;
  c.XENTHS = XENTHS;
  c.XCP = XCP;
  c.XCPS = XCPS;
  c.XRHO = XRHO;
  c.XRHOS = XRHOS;
  c.XJT = XJT;
  c.XKT = XKT;
  // Gives the stop messages their detail line about the outermost call.
  c.asked_call = asked_call;
  CyclicFluidServices& s = cyclic_fluid_services();
  s.FTYPEI = FTYPEI;
  s.XCP = XCP;
  s.XRHO = XRHO;
}

}  // namespace tna
