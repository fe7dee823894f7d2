// zudezuv: lists the note files, file library and talk rooms of the host's
// data files on standard output.
#include "command/program_main.h"
#include "main/listings.h"

int main(int argc, char** argv) {
  return zudezuv::program_main(argc, argv, zudezuv::listings);
}
