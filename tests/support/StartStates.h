#pragma once

#include <set>
#include <string>

namespace mxb::test {

// The main window's controls that are disabled when the program starts; every other
// control starts enabled.
inline const std::set<std::string>& DisabledAtStart() {
  static const std::set<std::string> names{
      "cmdShowResults", "cmdExchangeAandB", "cmdClearA",    "cmdResetA",   "cmdClearB",
      "cmdResetB",      "cmdShow(0)",       "cmdSave(0)",   "cmdPrint(0)", "cmdShow(1)",
      "cmdSave(1)",     "cmdPrint(1)",      "cmdShow(15)",  "cmdSave(15)", "cmdPrint(15)",
      "cmdShow(18)",    "cmdSave(18)",      "cmdPrint(18)", "cmdIntoB(0)", "cmdIntoA(1)",
      "cmdIntoA(15)",   "cmdIntoB(15)",     "cmdSaveLU",    "cmdSolve",    "cmdResetSystem",
      "cmdClearSystem", "cmdRetrieveLU",    "txtUnknowns",  "mnuUndo",     "mnuRedo"};
  return names;
}

}  // namespace mxb::test
