/*
 * Hands a data set to its kind's viewer, with the common form turned into that viewer's own.
 */
#include "viewers/data_set_listing.h"

#include "viewers/library_viewer.h"
#include "viewers/note_viewer.h"
#include "viewers/talk_viewer.h"

namespace zudezuv {

DataSetRun show_data_set(Output& out, const DataSet& set, ListingForm form) {
  const bool whole = form == ListingForm::whole;
  return visit_kind(set.kind, [&]<DataSetKind Kind>(KindTag<Kind>) {
    // Every kind but notes and library reaches the last branch, so a new kind would be listed as a
    // talk room.
    if constexpr (Kind == DataSetKind::notes)
      return show_note_file(out, set, whole ? NoteListing::whole : NoteListing::index);
    else if constexpr (Kind == DataSetKind::library)
      return show_file_library(out, set, whole ? LibraryForm::browse : LibraryForm::dir);
    else
      return show_talk_room(out, set, whole ? talk::TalkForm::full : talk::TalkForm::text_only);
  });
}

} // namespace zudezuv
