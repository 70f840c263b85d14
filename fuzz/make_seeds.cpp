// Writes the seed inputs of the fuzz corpora: texts of the languages the
// readers take, and files made by the project's own writers for the bundled
// models, with the damaged forms that once found faults.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/units.h"
#include "support/mdb_models.h"
#include "support/mdb_writer.h"
#include "support/run_state.h"

using namespace tna;
namespace fs = std::filesystem;

namespace {

// Set once in main, before the working directory changes, and read by seed for each file it
// writes.
fs::path root;

// Writes in binary so that record lengths, line ends and NUL bytes arrive unchanged. An existing
// seed of the same name is replaced, so running the program again refreshes the corpus in place.
void seed(const std::string& target, const std::string& name, const std::string& bytes) {
  fs::create_directories(root / target);
  std::ofstream(root / target / name, std::ios::binary) << bytes;
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The record of a record file at index r (0-based): its data's offset and length.
bool record_at(const std::string& file, int r, std::size_t& offset, std::size_t& length) {
  // A record is a 4-byte length, the data and 4 closing bytes, so the next one starts 8 + n
  // further on. With lengths 10 and 4, the first data is at offset 4, the second record starts at
  // 18 and its data is at 22.
  std::size_t p = 0;
  for (int i = 0;; ++i) {
    if (p + 4 > file.size()) return false;
    std::int32_t n;
    std::memcpy(&n, file.data() + p, 4);
    // The sign is tested before the cast, since a negative length would become a huge unsigned
    // one. The closing 4 bytes must fit in the file too, but their value is not compared with the
    // leading length.
    if (n < 0 || p + 8 + static_cast<std::size_t>(n) > file.size()) return false;
    if (i == r) {
      offset = p + 4;
      length = static_cast<std::size_t>(n);
      return true;
    }
    p += 8 + static_cast<std::size_t>(n);
  }
}

// Overwrites the whole 4-byte words of one record and leaves its length marks alone, so the
// framing stays valid and only the content is damaged. A record of 10 bytes has the words at 0 and
// 4 replaced and keeps its last two bytes. The file is taken by value, so the caller's copy
// survives; a missing record returns it unchanged.
std::string with_words(std::string file, int record, std::int32_t word) {
  std::size_t offset = 0, length = 0;
  if (!record_at(file, record, offset, length)) return file;
  for (std::size_t i = 0; i + 4 <= length; i += 4) std::memcpy(&file[offset + i], &word, 4);
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_make_seeds <corpus folder>\n");
    return 2;
  }
  // A relative corpus folder has to be resolved before the next call changes the working
  // directory; otherwise the seeds would land in the scratch folder and be removed with it at
  // exit.
  root = fs::absolute(argv[1]);
  fuzz::enter_scratch_folder("make_seeds");

  const char* expressions[] = {"2*-3",       "1/-4",       "12/-3/2",    "(1+2)*3",   "2**3**2",
                               "-(2+3)*2",   "1.5E+3",     "2d-1",       "((1+2",     "2**-3",
                               "1e400",      "7/2",        "-2**2",      "1/-(2+2)*8", "2**(1+1)-1",
                               "4/2**(1)/2", "2**(-3)*-4", "0/0",        "1e308*10",  "10**400"};
  // Names are numbered by position, seed_1 to seed_20, so inserting an expression in the middle
  // renames the ones after it.
  int i = 0;
  for (const char* e : expressions) seed("expressions", "seed_" + std::to_string(++i), e);

  seed("par_statements", "seed_change", "GET 0\nCHANGE T1 = 5\nCHANGE QI1 = 1/-4\n");
  seed("par_statements", "seed_scale", "SCALE GL(*) * 2\nON GL(1,2)\nOFF GL(1,2)\nCHANGE GL(1,2) = 3\n");
  seed("par_statements", "seed_constants", "CHANGE NI = 3\nCHANGE CC = 'X Y'\nCHANGE UNDEF = 2.5\n");
  seed("par_statements", "regression_not_finite", "SCALE T1 * 1e308\nCHANGE QI1 = 0/0\nCHANGE NI = 2**(3)*4\n");
  seed("par_statements", "seed_two_cases", "CHANGE T1 = 1\n!FINAL = 'next'\nCHANGE T2 = 3\nGET NOPE\n");

  seed("par_file", "seed_cases", "$PARAMETERS\n!INITIAL = 'A'\nCHANGE T1 = 5\n!FINAL = 'B'\nSCALE QI1 * 2\n");
  seed("par_file", "seed_csv", "$PARAMETERS,CSV_ENTITIES=(T1,QI1,GL(1,2),NI)\n!FINAL='x'\nCHANGE QI1 = 10\n");
  seed("par_file", "seed_gff", "$PARAMETERS,GFF_ENTITIES='NODES'\n!FINAL = 'g'\n");
  seed("par_file", "seed_multiple", "$PARAMETERS,OUTPUT=MULTIPLE,CSV=MULTIPLE\n!INITIAL = 'one'\n!INITIAL = 'two'\n");
  seed("par_file", "regression_initial_unquoted", "$PARAMETERS\n!INITIAL=abc\n");
  seed("par_file", "regression_csv_entity_codes", "$PARAMETERS,CSV_ENTITIES=(T200,D200)\n!FINAL\n");
  seed("par_file", "regression_tmd_entities", "$PARAMETERS,TMD_ENTITIES='XYZ'\n!FINAL\n");

  // The bundled models' data bases, each behind the byte that selects it.
  const auto names = testing::bundled_model_names();
  // The mdb_load target takes the first byte modulo the number of models, in this same order of
  // names. Reordering the bundled models therefore makes stored inputs select a different model.
  for (std::size_t m = 0; m < names.size(); ++m) {
    const auto model = *testing::bundled_model(names[m]);
    if (!testing::write_mdb("SEED.MDB", model)) return 1;
    seed("mdb_load", "seed_" + std::string(names[m]), std::string(1, static_cast<char>(m)) + read_all("SEED.MDB"));
    if (names[m] == "example") {
      // A tie group that ties its master to itself, and one that lists a node twice.
      auto self = model;
      // Only the copy is changed, because model is still needed intact for the next variant.
      self.ties[0].tied[0] = self.ties[0].master;
      if (!testing::write_mdb("SEED.MDB", self)) return 1;
      seed("mdb_load", "regression_tie_to_itself", std::string(1, static_cast<char>(m)) + read_all("SEED.MDB"));
      auto twice = model;
      twice.ties[0].tied[1] = twice.ties[0].tied[0];
      if (!testing::write_mdb("SEED.MDB", twice)) return 1;
      seed("mdb_load", "regression_tied_twice", std::string(1, static_cast<char>(m)) + read_all("SEED.MDB"));
    }
  }

  // The snapshot of the model the restore target loads, whole and damaged.
  if (!fuzz::load_with_snapshot("hotplate", 71, "GOOD.COM")) return 1;
  // load_with_snapshot leaves its unit open for a restore; here the file is read back as plain
  // bytes instead, so the unit is closed first.
  unit_close(71);
  const std::string good = read_all("GOOD.COM");
  seed("com_restore", "seed_whole", good);
  seed("com_restore", "seed_cut", good.substr(0, good.size() / 2));
  // Index 2 is the third record. Each of its words becomes 2147483647 here and -5 in the next
  // seed.
  seed("com_restore", "regression_directory_words_large", with_words(good, 2, 0x7FFFFFFF));
  seed("com_restore", "regression_directory_words_negative", with_words(good, 2, -5));
  testing::reset_run_state();
  return 0;
}
