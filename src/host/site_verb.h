// zudezuv-host site ROOT/ OUT/: a static website of the whole host, each
// data set's pages made by the site layer's printers of its walk, with a
// front page of them all; with --search, Pagefind's index of it.
#pragma once

#include "output/output.h"

namespace zudezuv::host {

struct HostOptions;

int run_site(const HostOptions& options, Output& out);

} // namespace zudezuv::host
