/*
 * Declares the task buttons straight from the dispatch table, so captions and tooltips have one
 * source, then the print item and determinant labels.
 */
#include "core/MainWindowControls.h"

#include "core/Dispatch.h"
#include "core/Ids.h"

namespace mxb {

void DeclareMainWindowControls(ControlSet& c) {
  for (const TaskInfo& t : Tasks()) {
    c.Declare(Indexed("cmdTask", t.id), {std::string(t.caption), std::string(t.toolTip)});
  }
  c.Declare("mnuPrint", {"Print", ""});
  c.Declare("lblDeterminantOfAequals", {"Determinant=", ""});
  c.Declare("lblDeterminantOfA", {"", "Determinant of A"});
}

}  // namespace mxb
