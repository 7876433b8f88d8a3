/*
 * Fills a ControlSet with the main window's controls in their starting state.
 * DeclareMainWindowControls runs the helpers panel by panel; they build names as text, with
 * Indexed for array members, and end in one Declare call per control. Three small builders cover
 * the kinds of control: plain ones with an enabled state, options with a selection, and frames
 * with a visibility. Frame data comes from Info and the task buttons from Tasks, so those tables
 * decide part of what is declared. A name belongs to one helper only, which matters for the row
 * and column labels that several panels have.
 */
#include "core/mainwindow/MainWindowControls.h"

#include "core/Dispatch.h"
#include "core/Ids.h"

namespace mxb {

namespace {

// Named values keep the last argument of Add readable at the call.
constexpr bool kEnabled = true;
constexpr bool kDisabled = false;

// Sets text, tooltip and enabled state and leaves the other fields of Control at their defaults.
// To pass enabled, a caller must also give the tooltip, hence the {} in calls such as the one for
// mnuUndo.
void Add(ControlSet& c, std::string name, std::string_view text, std::string_view toolTip = {},
         bool enabled = kEnabled) {
  Control control;
  control.text = std::string(text);
  control.toolTip = std::string(toolTip);
  control.enabled = enabled;
  c.Declare(std::move(name), std::move(control));
}

// Does not look at the rest of the group, so the caller has to pass selected as true for exactly
// one option. SelectedOption would otherwise report the first checked one, or -1 for none.
void AddOption(ControlSet& c, std::string name, std::string_view caption, std::string_view toolTip,
               bool selected) {
  Control control;
  control.text = std::string(caption);
  control.toolTip = std::string(toolTip);
  control.checked = selected;
  c.Declare(std::move(name), std::move(control));
}

// The flag here is visibility, not the enabled state that Add takes in a similar place.
void AddFrame(ControlSet& c, std::string name, std::string_view caption, bool visible,
              std::string_view toolTip = {}) {
  Control control;
  control.text = std::string(caption);
  control.toolTip = std::string(toolTip);
  control.visible = visible;
  c.Declare(std::move(name), std::move(control));
}

// Frames 2 to 14, 16 and 17 appear once their slot is set up; A, B, the special
// matrix and the system are always there.
bool AlwaysVisible(FrameId f) {
  // Decides two things: whether the frame is shown at start and, inverted, whether its buttons
  // start enabled. Adding a frame here therefore also disables its buttons.
  return f == FrameId::A || f == FrameId::B || f == FrameId::Created || f == FrameId::System;
}

// The frame buttons Show, Save and Print exist in every frame; "==>A" in every frame
// but A's and the system's, "==>B" in every frame but B's and the system's. Those of
// the always-visible frames wait for their matrix; the others are enabled, since
// their hidden frame keeps them out of reach until the slot exists.
void AddFrameButtons(ControlSet& c, FrameId f) {
  const int i = Index(f);
  // For Sum this is true: hidden frame, enabled buttons. For A it is false: visible frame,
  // disabled buttons.
  const bool usable = !AlwaysVisible(f);
  Add(c, Indexed("cmdShow", i), "Show", {}, usable);
  Add(c, Indexed("cmdSave", i), "Save", {}, usable);
  Add(c, Indexed("cmdPrint", i), "Print", {}, usable);
  // A and B have their own branches because their tooltips name the source. The outcome is "==>B"
  // alone for A, "==>A" alone for B, neither for the system and both for the rest; Created gets
  // both disabled.
  if (f == FrameId::B) {
    Add(c, Indexed("cmdIntoA", i), "==>A", "B into A", kDisabled);
  } else if (f != FrameId::A && f != FrameId::System) {
    Add(c, Indexed("cmdIntoA", i), "==>A", "into A", usable);
  }
  if (f == FrameId::A) {
    Add(c, Indexed("cmdIntoB", i), "==>B", "A into B", kDisabled);
  } else if (f != FrameId::B && f != FrameId::System) {
    Add(c, Indexed("cmdIntoB", i), "==>B", "into B", usable);
  }
}

void DeclareMenus(ControlSet& c) {
  Add(c, "mnuFile", "File");
  Add(c, "mnuOpen", "Open Project");
  Add(c, "mnuFileBar1", "-");
  Add(c, "mnuSave", "Save Project");
  Add(c, "mnuSaveAs", "Save Project As");
  Add(c, "mnuFileBar3", "-");
  Add(c, "mnuImportA", "Import into A...");
  Add(c, "mnuImportB", "Import into B...");
  Add(c, "mnuImportSystem", "Import into the system...");
  Add(c, "mnuFileBar4", "-");
  Add(c, "mnuAssociate", "Associate .mxb extension with this program");
  Add(c, "mnuFileBar2", "-");
  Add(c, "mnuEdit", "Edit");
  // Nothing has been done yet that could be undone or redone.
  Add(c, "mnuUndo", "Undo", {}, kDisabled);
  Add(c, "mnuRedo", "Redo", {}, kDisabled);
  Add(c, "mnuPrint", "Print");
  Add(c, "mnuHelp", "Help");
  Add(c, "mnuAbout", "About");
}

// Two naming schemes meet here: the labels are array members numbered by frame, while the other
// controls end in the letter m, so "A" gives txtRowsA and cmdClearA. Both arguments must mean the
// same matrix.
void DeclareMatrixPanel(ControlSet& c, FrameId f, std::string_view m) {
  const int i = Index(f);
  const std::string suffix(m);
  Add(c, Indexed("lblRows", i), "Rows:");
  Add(c, Indexed("lblCols", i), "Cols:");
  Add(c, "txtRows" + suffix, "2");
  Add(c, "txtCols" + suffix, "2");
  Add(c, "cmdCreate" + suffix, "Create");
  Add(c, "cmdRetrieve" + suffix, "Retrieve");
  Add(c, "cmdClear" + suffix, "Clear", "Zero all entries", kDisabled);
  Add(c, "cmdReset" + suffix, "Reset", "Reset matrix", kDisabled);
}

// Fixed captions alternate with the labels that hold the values; those start empty because no
// matrix exists yet.
void DeclareScalarResultsOfA(ControlSet& c) {
  Add(c, "Label43", "Symmetric:");
  Add(c, "lblSymmetry", "", "Symmetry of A");
  Add(c, "lblDeterminantOfAequals", "Determinant=");
  Add(c, "lblDeterminantOfA", "", "Determinant of A");
  Add(c, "lblTraceOfAequals", "Trace=");
  Add(c, "lblTraceOfA", "", "Trace of A");
  Add(c, "Label3", "Definiteness:");
  Add(c, "lblDefiniteness", "", "Definiteness of A");
}

// A result frame: "Rows:" and "Cols:" with the slot's count labels beside them. The
// list slots count one column from the start.
void DeclareCountLabels(ControlSet& c, FrameId f) {
  const int i = Index(f);
  const FrameInfo& info = Info(f);
  // These slots hold a single column, so their column count is known before any result is; the row
  // count stays empty.
  const bool list = f == FrameId::Eigenvalues || f == FrameId::Solution || f == FrameId::Exchanges;
  Add(c, Indexed("lblRows", i), "Rows:");
  Add(c, Indexed("lblCols", i), "Cols:");
  // The label names are taken from the frame table, so they must match the names in the control
  // list.
  Add(c, std::string(info.rowsDisplay), "");
  Add(c, std::string(info.colsDisplay), list ? "1" : "");
}

void DeclareSpecialMatrixPanel(ControlSet& c) {
  constexpr std::string_view kRandomTip = "Controls magnitude of elements of random matrix";
  Add(c, "chkSymmetric", "Symmetric", "Create symmetric matrix");
  AddFrame(c, "fraRandom", "For random matrix", true);
  Add(c, "txtRandLow", "-10", kRandomTip);
  Add(c, "lblRandom", "<=elements<=");
  Add(c, "txtRandHigh", "10", kRandomTip);
  Add(c, "chkIntegers", "Integers", "All elements will be integers");
  // The one option of this group that starts selected.
  AddOption(c, "OptCreate(0)", "Of zeroes", "Create matrix of zeroes", true);
  AddOption(c, "OptCreate(1)", "Of ones", "Create matrix of ones", false);
  AddOption(c, "OptCreate(2)", "Identity", "Create identity matrix", false);
  AddOption(c, "OptCreate(3)", "Random", "Create matrix of random elements", false);
  // The Created labels are declared here, which is why the loop over the result frames leaves that
  // frame out.
  Add(c, Indexed("lblRows", Index(FrameId::Created)), "Rows:");
  Add(c, Indexed("lblCols", Index(FrameId::Created)), "Cols:");
  Add(c, "txtRowsCreated", "2");
  Add(c, "txtColsCreated", "2");
}

void DeclareSystemPanel(ControlSet& c) {
  Add(c, "lblNumEquations", "# of equations:");
  Add(c, "txtEquations", "2");
  Add(c, "lblNumUnknowns", "# of unknowns:");
  // Starts disabled with the same 2 as txtEquations, so the panel opens on a square system with
  // the one-shot option selected.
  Add(c, "txtUnknowns", "2", {}, kDisabled);
  AddOption(c, "OptSystem(0)", "One-shot solution", {}, true);
  AddOption(c, "OptSystem(1)", "Solve by LU factors", {}, false);
  AddOption(c, "OptSystem(2)", "Overdetermined/inconsistent", {}, false);
  Add(c, "cmdCreateSystem", "Create");
  Add(c, "cmdRetrieveSystem", "Retrieve");
  Add(c, "cmdResetSystem", "Reset", "Reset matrix dimensions", kDisabled);
  Add(c, "cmdClearSystem", "Clear", "Clear all entries", kDisabled);
  Add(c, "cmdRetrieveLU", "Retrieve LU factors", {}, kDisabled);
  Add(c, "cmdSolve", "Solve", {}, kDisabled);
}

void DeclarePivoting(ControlSet& c) {
  AddFrame(c, "fraPivot", "", true, "Partial pivoting");
  Add(c, "Label1", "Allow pivoting for LU factors?");
  AddOption(c, "OptPivot(0)", "Yes", {}, true);
  AddOption(c, "OptPivot(1)", "No", {}, false);
  Add(c, "cmdSaveLU", "Save LU factors", "Saves LU factors in a separate file", kDisabled);
}

void DeclareEigenParameters(ControlSet& c) {
  AddFrame(c, "fraEigenControls", "Eigenvalues/eigenvectors computation", true);
  Add(c, "lblError", "Approximate error bound:");
  // Numbers are kept as the text a user would type; the tooltips state the limits, and nothing is
  // checked here.
  Add(c, "txtError", ".001", "Error MUST be >0");
  Add(c, "lblMaxcy", "Maximum # of iterations:");
  Add(c, "txtMaxcy", "100", "Limits number of main loop iterations");
  Add(c, "lblErs", "Error reference for shift:");
  Add(c, "txtErs", ".1", "Error MUST be >0");
  Add(c, "lblPert", "Additional shift (if singularity):");
  Add(c, "txtPert", ".001", "MUST be >0");
}

void DeclareScalars(ControlSet& c) {
  AddFrame(c, "fraScalar", "For scalar multiplication", true);
  Add(c, "lblScalar", "Scalar:");
  Add(c, "txtScalar", "2", "For scalar multiplication");
  AddFrame(c, "fraShift", "For scalar shift", true);
  Add(c, "lblShift", "Scalar:");
  Add(c, "txtShift", "1", "For scalar shift");
}

}  // namespace

void DeclareMainWindowControls(ControlSet& c) {
  DeclareMenus(c);

  for (int i = 0; i < kFrameCount; ++i) {
    const FrameId f = FrameAt(i);
    AddFrame(c, Indexed("fraFrame", i), Info(f).frameCaption, AlwaysVisible(f));
    AddFrameButtons(c, f);
  }
  // Relies on the numeric order of FrameId: the result frames lie from Sum to Exchanges. A and B
  // must stay outside this range, since DeclareMatrixPanel declares their labels.
  for (int i = Index(FrameId::Sum); i <= Index(FrameId::Exchanges); ++i) {
    if (FrameAt(i) != FrameId::Created) DeclareCountLabels(c, FrameAt(i));
  }

  DeclareMatrixPanel(c, FrameId::A, "A");
  DeclareScalarResultsOfA(c);
  Add(c, "cmdExchangeAandB", "A <==> B", "Exchange A and B", kDisabled);
  DeclareMatrixPanel(c, FrameId::B, "B");
  DeclareEigenParameters(c);
  DeclareSpecialMatrixPanel(c);
  DeclareSystemPanel(c);
  DeclarePivoting(c);
  DeclareScalars(c);

  AddFrame(c, "fraTask", "Tasks", true);
  for (const TaskInfo& t : Tasks()) {
    // The button number is the task's own id, not its place in the table. Caption and tooltip are
    // both strings, so swapping them would still compile.
    c.Declare(Indexed("cmdTask", t.id), {std::string(t.caption), std::string(t.toolTip)});
  }
  Add(c, "cmdShowResults", "Show Results", {}, kDisabled);
}

}  // namespace mxb
