/*
 * Gathers a viewer function, the texts and the output-form setter into one constant table, which
 * main hands to program_main.
 */
#include "main/listings.h"

#include "main/output_form.h"
#include "main/usage_text.h"
#include "viewers/data_set_listing.h"

namespace zudezuv {
namespace {

// The six descriptions go by position, in the order /BA, /BI, /FA, /FI, /TA, /TI; swapping two
// would describe the wrong switch.
const HelpText listings_help = {
    "Lists one note file, file library or talk room of a kiv BBS host on\n"
    "standard output, as the host's Shift-JIS text with CR LF line ends.\n",
    {
        "every note of note file NAME, with its text",
        "the index of note file NAME: one line per thread",
        "the file library of LIBDIR, each entry with its description",
        "the file library of LIBDIR as a table",
        "talk room ROOM: its users, then each line with its date, time and speaker",
        "talk room ROOM: its users, then each line alone",
    },
    "its usage text (in Japanese, Shift-JIS)",
    "  --utf-8\n"
    "      the listing in UTF-8 with LF line ends (the default on a UTF-8 terminal)\n"
    "  --exact\n"
    "      the listing as the exact Shift-JIS bytes with CR LF line ends\n",
};

} // namespace

// Keeps the address of listings_help, which is valid throughout the run because that object has
// static storage.
const EntryPoints listings = {show_data_set, usage_text, "zudezuv", &listings_help,
                              set_output_form};

} // namespace zudezuv
