// The host's four directories as JSON, as `list --json` and the export's
// manifest show them: under its own key ("bbs", "others", "filer",
// "talk") each says how it was found and where it is.
#pragma once

#include "host/host_layout.h"

#include "json/json_values.h"

namespace zudezuv::host {

// Writes the four keys, in the order of dirs_of, into the object being
// written: {"found":"exact"|"other_case"|"given"|"ambiguous"|"missing",
// "path":PATH or null when the directory is not used}.
void write_host_dirs(json::ExportWork& work, const HostLayout& layout);

} // namespace zudezuv::host
