/*
 * Turns the faults a watch has collected into one critical message.
 */
#include "core/TaskFaults.h"

#include <string>

namespace mxb {

bool ReportFaults(Core& core, std::string_view taskName, const FloatingPointWatch& watch) {
  const int faults = watch.Faults();
  if (faults == 0) return false;
  std::string text(taskName);
  text += " could not be computed: the arithmetic met ";
  text += DescribeFaults(faults);
  text += ". The previous result is kept.";
  // Nothing here restores a result: the text holds only if the caller publishes nothing after
  // true.
  ShowOkMessage(core.desktop, text, MessageIcon::Critical);
  return true;
}

}  // namespace mxb
