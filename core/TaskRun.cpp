/*
 * Tells the user in a critical OK box that a task failed, through faulty arithmetic or lack of
 * memory, and that the earlier state stands.
 */
#include "core/TaskRun.h"

#include <string>

namespace mxb {

void ReportArithmeticFault(Core& core, std::string_view name, int faults) {
  std::string text(name);
  text += " could not be computed: the arithmetic met ";
  // DescribeFaults supplies the words for the FE_* bits, so they must read well in mid-sentence.
  text += DescribeFaults(faults);
  text += ". The previous result is kept.";
  ShowOkMessage(core.desktop, text, MessageIcon::Critical);
}

void ReportOutOfMemory(Core& core, std::string_view name) {
  std::string text(name);
  text += " could not be completed: the matrix is too large for the memory available. The "
          "workbench is as it was.";
  ShowOkMessage(core.desktop, text, MessageIcon::Critical);
}

}  // namespace mxb
