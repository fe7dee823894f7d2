#include "search/search_form.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace zudezuv {

std::string search_form(std::string_view utf8) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  if (U_FAILURE(status))
    return std::string(utf8);
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  std::string out;
  if (nfkc->isNormalized(text, status) && U_SUCCESS(status)) {
    text.toUTF8String(out); // as it is, but for what was not UTF-8
    return out;
  }
  status = U_ZERO_ERROR;
  const icu::UnicodeString folded = nfkc->normalize(text, status);
  (U_FAILURE(status) ? text : folded).toUTF8String(out);
  return out;
}

} // namespace zudezuv
