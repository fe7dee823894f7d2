// zudezuv-json: exports the note files, file library and talk rooms of the
// host's data files as JSON Lines on standard output: the same switches, the
// same files and the same walks as zudezuv's listings, with every field of
// every record, in UTF-8.
#include "command/dispatch.h"
#include "command/program_main.h"

#include "json/data_set_export.h"
#include <string_view>

namespace {

constexpr std::string_view usage =
    "zudezuv-json: the note files, file library and talk rooms of a kiv BBS host\n"
    "as JSON Lines (UTF-8), one object per record.\n"
    "\n"
    "zudezuv-json [/BA | /BI | /FA | /FI | /TA | /TI] [parameters...]\n"
    "\n"
    "  /BA  every note of a note file, with its text\n"
    "       note file name, BBS directory, OTHERS directory\n"
    "  /BI  the head note of each thread of a note file, without texts\n"
    "       note file name, BBS directory, OTHERS directory\n"
    "  /FA  the file library, with the descriptions\n"
    "       library directory inside the FILER directory\n"
    "  /FI  the file library, without the descriptions\n"
    "       library directory inside the FILER directory\n"
    "  /TA  a talk room: its users and every line spoken in it\n"
    "       room number, TALK directory\n"
    "  /TI  the same as /TA\n"
    "       room number, TALK directory\n"
    "\n"
    "Directory names must end with the directory separator.\n";

const zudezuv::HelpText help = {
    "Exports one note file, file library or talk room of a kiv BBS host on\n"
    "standard output as JSON Lines (UTF-8): a data set object that says what\n"
    "was read, then one object per record with every field.\n",
    {
        "every note of note file NAME, with its text",
        "the head note of each thread of note file NAME, without texts",
        "the file library of LIBDIR, with the descriptions",
        "the file library of LIBDIR, without the descriptions",
        "talk room ROOM: its users and every line spoken in it",
        "the same as /TA",
    },
    "a short usage text",
    "", // no options beside --help and --version
    "the export is always UTF-8",
};

const zudezuv::EntryPoints exports = {zudezuv::json::export_data_set,
                                      usage,
                                      "zudezuv-json",
                                      &help,
                                      nullptr, // no output forms: always UTF-8
                                      zudezuv::LineEnds::lf};

} // namespace

int main(int argc, char** argv) {
  return zudezuv::program_main(argc, argv, exports);
}
