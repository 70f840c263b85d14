// Writes the input files of whole runs:
//   tna_fixture acd FILE                 a type-0 analysis-case file
//   tna_fixture acd FILE DESCRIPTION     the analysis-case file of a bundled description
//   tna_fixture mdb DESCRIPTION FILE     the model data base of a bundled description
//   tna_fixture mdb DESCRIPTION FILE LIST N
//                                        the same with list LIST of the main model's
//                                        block N values short (a damaged data base)
//   tna_fixture flags DESCRIPTION        the 41 FLAGS words of that model program,
//                                        comma separated, on one line
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/acd_writer.h"
#include "support/mdb_models.h"
#include "support/mdb_writer.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: tna_fixture acd FILE [DESCRIPTION] | mdb DESCRIPTION FILE [LIST N] | flags DESCRIPTION\n");
  return 2;
}

std::optional<tna::testing::MdbModel> described(const char* name) {
  auto model = tna::testing::bundled_model(name);
  if (!model) std::fprintf(stderr, "tna_fixture: no model description named %s\n", name);
  return model;
}

// A positive decimal number of at most 9 digits, else 0.
long positive(const char* text) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  return *text != '\0' && *end == '\0' && v > 0 && v < 1000000000 ? v : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string kind = argv[1];
  if (kind == "acd" && argc == 3) return tna::testing::write_acd(argv[2]) ? 0 : 1;
  if (kind == "acd" && argc == 4) {
    const auto root = tna::testing::bundled_acd(argv[3]);
    if (!root) {
      std::fprintf(stderr, "tna_fixture: no analysis-case description named %s\n", argv[3]);
      return 2;
    }
    return tna::testing::write_acd(argv[2], *root) ? 0 : 1;
  }
  if (kind == "mdb" && (argc == 4 || argc == 6)) {
    auto model = described(argv[2]);
    if (!model) return 2;
    if (argc == 6) {
      const long list = positive(argv[4]), values = positive(argv[5]);
      if (list == 0 || values == 0) return usage();
      model->edits.push_back(
          {.block = 1, .list = static_cast<std::int32_t>(list), .shorten = static_cast<std::size_t>(values)});
    }
    return tna::testing::write_mdb(argv[3], *model) ? 0 : 1;
  }
  if (kind == "flags" && argc == 3) {
    const auto model = described(argv[2]);
    if (!model) return 2;
    const auto flags = tna::testing::mdb_flags(*model);
    std::string line;
    for (std::size_t i = 0; i < flags.size(); ++i) line += (i ? ", " : "") + std::to_string(flags[i]);
    std::printf("%s\n", line.c_str());
    return 0;
  }
  return usage();
}
