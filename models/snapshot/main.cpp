// A model program in the generated form for the state snapshot: the hot plate
// (QI 55 and QS 5 joined by GL 2 to a sink at 20) whose OUTPUTS write the
// case outputs and then, in case 1 and when the file DAMAGE.WORD exists, put
// the number it holds into every model-directory word of the snapshot file
// HEATPIPE.COM, keeping the file's record framing: a snapshot damaged on disk
// between two cases.
#include "tna.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/units.h"

namespace tna {
namespace {

// Overwrites the data of the third record (the model directory) of the
// snapshot with copies of `word`.
void damage_model_directory(std::int32_t word) {
  EFLUSH(2);
  std::fstream f("HEATPIPE.COM", std::ios::in | std::ios::out | std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::size_t p = 0;
  for (int record = 1; record < 3; ++record) {
    std::uint32_t n = 0;
    std::memcpy(&n, bytes.data() + p, 4);
    p += 8 + n;
  }
  std::uint32_t n = 0;
  std::memcpy(&n, bytes.data() + p, 4);
  for (std::uint32_t i = 0; i + 4 <= n; i += 4) std::memcpy(bytes.data() + p + 4 + i, &word, 4);
  f.clear();
  f.seekp(0);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

void EXECTN() { SOLVFM(); }

void IN0001() {
  GLOC.OPBLOK = "INITIAL";
  GLOI.MODEL = 1;
  GLOC.OPBLOK = "";
}

void V10001() {
  const bool thermal = GLOC.SOLTYP == "THERMAL" || GLOC.SOLTYP == "HUMID";
  GLOC.OPBLOK = "VARIABLES1";
  GLOI.MODEL = 1;
  PRMUPD();
  CHKTRM();
  ACDDYU();
  HEATER_UPDATE();
  GLOI.MODEL = 1;
  GM0001(thermal);
  GLOC.OPBLOK = "";
}

void V20001() {
  GLOC.OPBLOK = "VARIABLES2";
  GLOI.MODEL = 1;
  SSNCNT(FLAGS.LenPcsThermalOld, FLAGS.LenNodeCopyList, FLAGS.NumThermalNodes > 0 ? FLAGS.NumThermalNodes : 1,
         gar_pcsthermalold, gar_thermalnodetemps);
  GLOI.STEPCT = GLOI.STEPCT + 1;
  PRMUPD();
  HEATER_UPDATE();
  GLOI.MODEL = 1;
  GLOC.OPBLOK = "";
  PARWRT("VARIABLES2");
}

void OUTPUT() {
  if (!(GLOC.OUTIME == "ALL")) return;
  GLOC.OPBLOK = "OUTPUTS";
  GLOI.MODEL = 1;
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
  std::ifstream word_file("DAMAGE.WORD");
  long long word = 0;
  if (PARNUM.CaseNumber == 1 && word_file >> word) damage_model_directory(static_cast<std::int32_t>(word));
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {2, 1, 0, 0, 0, 1, 1, 1, 1, 0, 2, 0, 49, 25, 16, 3, 92, 0, 0, 0, 0, 0, 0, 18, 2, 1, 133, 1000, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("HEATPIPE");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("HEATPIPE");
  SUCCES();
}
