// Writes the input files of whole runs:
//   tna_fixture acd FILE [DESCRIPTION]   a type-0 analysis-case file, or that of a
//                                        bundled description
//   tna_fixture mdb DESCRIPTION FILE     the model data base of a bundled description
//   tna_fixture flags DESCRIPTION        the 41 FLAGS words of that model program,
//                                        comma separated, on one line
#include <cstdio>
#include <string>

#include "support/acd_writer.h"
#include "support/mdb_models.h"
#include "support/mdb_writer.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: tna_fixture acd FILE [DESCRIPTION] | mdb DESCRIPTION FILE | flags DESCRIPTION\n");
  return 2;
}

std::optional<tna::testing::MdbModel> described(const char* name) {
  auto model = tna::testing::bundled_model(name);
  if (!model) std::fprintf(stderr, "tna_fixture: no model description named %s\n", name);
  return model;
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
  if (kind == "mdb" && argc == 4) {
    const auto model = described(argv[2]);
    if (!model) return 2;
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
