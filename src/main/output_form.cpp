#include "main/output_form.h"

#include "common/diagnostics.h"
#include "output/utf8_form.h"

#include <unistd.h>

namespace zudezuv {
namespace {

// Made on first use, so that a run with exact output sets up (and tears
// down) nothing of it.
Utf8Form& utf8_form() {
  static Utf8Form form; // static: the table and the room for converted bytes are large
  return form;
}

} // namespace

bool is_utf8_terminal(int fd) {
  return fd >= 0 && ::isatty(fd) == 1 && locale_is_utf8();
}

void set_output_form(Output& out, OutputForm form) {
  switch (form) {
  case OutputForm::exact:
    return;
  case OutputForm::utf8:
    use_utf8(out, utf8_form());
    return;
  case OutputForm::automatic:
    if (is_utf8_terminal(out.fd))
      use_utf8(out, utf8_form());
    return;
  }
}

} // namespace zudezuv
