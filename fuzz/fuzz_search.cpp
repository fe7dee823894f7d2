// Fuzzes the search form against ICU's own NFKC, from which its tables
// were made: any bytes, each maximal part of an ill-formed sequence taken
// as U+FFFD first (as the search form takes it); and the quick look that
// says a text is in the form says it only of one that is.
#include "fuzz_support.h"
#include "search/search_form.h"

#include "json/utf8_check.h"
#include <cstdint>
#include <string>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zudezuv;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string wellformed = json::replace_invalid_utf8(text);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  fuzz::require(U_SUCCESS(status), "ICU's NFKC");
  std::string want;
  nfkc->normalize(icu::UnicodeString::fromUTF8(wellformed), status).toUTF8String(want);
  fuzz::require(U_SUCCESS(status), "ICU's NFKC");
  fuzz::require_same(search_form(text), want, "the search form");
  fuzz::require(!is_search_form(text) || want == text, "a text said to be in the form");
  return 0;
}
