// Writes the input files of whole-run tests:
//   tna_fixture acd NAME.acd    an ACD file without ACD arrays
//   tna_fixture mdb NAME.MDB    a model data base (no lists yet)
#include <hdf5.h>

#include <cstdio>
#include <string>

#include "platform/units.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tna_fixture acd|mdb FILE\n");
    return 2;
  }
  const std::string kind = argv[1];
  if (kind == "acd") {
    hid_t f = H5Fcreate(argv[2], H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    if (f < 0) return 1;
    H5Fclose(f);
    return 0;
  }
  if (kind == "mdb") {
    if (tna::unit_open(20, argv[2], "UNFORMATTED", "REPLACE") != 0) return 1;
    return tna::unit_close(20, "KEEP") == 0 ? 0 : 1;
  }
  std::fprintf(stderr, "unknown kind %s\n", argv[1]);
  return 2;
}
