/*
 * Turns one macro list of the main window's controls into compile-time identifiers. The list is
 * expanded first into an enum of positions and then into constants in namespace ctl, so both
 * follow from the same text. A single control is a finished ControlId; an array is a ControlArray
 * that has to be called with an index to give the ControlId of one member. Name leads from an id
 * back to the text the screen uses, and ArrayNamed from a base name to its array. List describes
 * the same entries at run time, in the order that the ids' positions refer to.
 */
#pragma once

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace mxb {

// Every control of the main window, once. A single control comes with its design
// caption or text, its tooltip and whether it starts enabled; a control array with the
// number of indices it may use (its members, not all of which exist, are declared by
// DeclareMainWindowControls in core/mainwindow/MainWindowControls.h). Both the
// identifiers below and the declared controls come from this list, so a control cannot
// be reached without being declared, and a misspelt name does not compile.
//
// ONE(name, text, toolTip, enabled)   ARRAY(name, extent)
#define MXB_MAIN_WINDOW_CONTROLS(ONE, ARRAY)                                                    \
  ONE(mnuFile, "File", "", true)                                                                \
  ONE(mnuOpen, "Open Project", "", true)                                                        \
  ONE(mnuFileBar1, "-", "", true)                                                               \
  ONE(mnuSave, "Save Project", "", true)                                                        \
  ONE(mnuSaveAs, "Save Project As", "", true)                                                   \
  ONE(mnuFileBar3, "-", "", true)                                                               \
  ONE(mnuImportA, "Import into A...", "", true)                                                 \
  ONE(mnuImportB, "Import into B...", "", true)                                                 \
  ONE(mnuImportSystem, "Import into the system...", "", true)                                   \
  ONE(mnuFileBar4, "-", "", true)                                                               \
  ONE(mnuAssociate, "Associate .mxb extension with this program", "", true)                     \
  ONE(mnuFileBar2, "-", "", true)                                                               \
  ONE(mnuEdit, "Edit", "", true)                                                                \
  ONE(mnuUndo, "Undo", "", false)                                                               \
  ONE(mnuRedo, "Redo", "", false)                                                               \
  ONE(mnuPrint, "Print", "", true)                                                              \
  ONE(mnuExact, "Exact", "", true)                                                              \
  ONE(mnuChecks, "Checks", "", true)                                                            \
  ONE(mnuHelp, "Help", "", true)                                                                \
  ONE(mnuAbout, "About", "", true)                                                              \
  /* the frames and their buttons, indexed by FrameId */                                       \
  ARRAY(fraFrame, 19)                                                                           \
  ARRAY(cmdShow, 19)                                                                            \
  ARRAY(cmdSave, 19)                                                                            \
  ARRAY(cmdPrint, 19)                                                                           \
  ARRAY(cmdIntoA, 19)                                                                           \
  ARRAY(cmdIntoB, 19)                                                                           \
  ARRAY(lblRows, 19)                                                                            \
  ARRAY(lblCols, 19)                                                                            \
  /* the count displays of the result frames */                                                \
  ONE(lblRowsSum, "", "", true)                                                                 \
  ONE(lblColsSum, "", "", true)                                                                 \
  ONE(lblRowsDifference, "", "", true)                                                          \
  ONE(lblColsDifference, "", "", true)                                                          \
  ONE(lblRowsProduct, "", "", true)                                                             \
  ONE(lblColsProduct, "", "", true)                                                             \
  ONE(lblRowsLfactor, "", "", true)                                                             \
  ONE(lblColsLfactor, "", "", true)                                                             \
  ONE(lblRowsUfactor, "", "", true)                                                             \
  ONE(lblColsUfactor, "", "", true)                                                             \
  ONE(lblRowsQfactor, "", "", true)                                                             \
  ONE(lblColsQfactor, "", "", true)                                                             \
  ONE(lblRowsRfactor, "", "", true)                                                             \
  ONE(lblColsRfactor, "", "", true)                                                             \
  ONE(lblRowsInverse, "", "", true)                                                             \
  ONE(lblColsInverse, "", "", true)                                                             \
  ONE(lblRowsAdjoint, "", "", true)                                                             \
  ONE(lblColsAdjoint, "", "", true)                                                             \
  ONE(lblRowsTranspose, "", "", true)                                                           \
  ONE(lblColsTranspose, "", "", true)                                                           \
  ONE(lblRowsEigenvectors, "", "", true)                                                        \
  ONE(lblColsEigenvectors, "", "", true)                                                        \
  ONE(lblRowsEigenvalues, "", "", true)                                                         \
  ONE(lblColsEigenvalues, "1", "", true)                                                        \
  ONE(lblRowsSolution, "", "", true)                                                            \
  ONE(lblColsSolution, "1", "", true)                                                           \
  ONE(lblRowsPermutation, "", "", true)                                                         \
  ONE(lblColsPermutation, "", "", true)                                                         \
  ONE(lblRowsExchanges, "", "", true)                                                           \
  ONE(lblColsExchanges, "1", "", true)                                                          \
  /* the panels of A and B */                                                                   \
  ONE(txtRowsA, "2", "", true)                                                                  \
  ONE(txtColsA, "2", "", true)                                                                  \
  ONE(cmdCreateA, "Create", "", true)                                                           \
  ONE(cmdRetrieveA, "Retrieve", "", true)                                                       \
  ONE(cmdClearA, "Clear", "Zero all entries", false)                                            \
  ONE(cmdResetA, "Reset", "Reset matrix", false)                                                \
  ONE(Label43, "Symmetric:", "", true)                                                          \
  ONE(lblSymmetry, "", "Symmetry of A", true)                                                   \
  ONE(lblDeterminantOfAequals, "Determinant=", "", true)                                        \
  ONE(lblDeterminantOfA, "", "Determinant of A", true)                                          \
  ONE(lblTraceOfAequals, "Trace=", "", true)                                                    \
  ONE(lblTraceOfA, "", "Trace of A", true)                                                      \
  ONE(Label3, "Definiteness:", "", true)                                                        \
  ONE(lblDefiniteness, "", "Definiteness of A", true)                                           \
  ONE(cmdExchangeAandB, "A <==> B", "Exchange A and B", false)                                  \
  ONE(txtRowsB, "2", "", true)                                                                  \
  ONE(txtColsB, "2", "", true)                                                                  \
  ONE(cmdCreateB, "Create", "", true)                                                           \
  ONE(cmdRetrieveB, "Retrieve", "", true)                                                       \
  ONE(cmdClearB, "Clear", "Zero all entries", false)                                            \
  ONE(cmdResetB, "Reset", "Reset matrix", false)                                                \
  /* the eigen parameters */                                                                    \
  ONE(fraEigenControls, "Eigenvalues/eigenvectors computation", "", true)                       \
  ONE(lblError, "Approximate error bound:", "", true)                                           \
  ONE(txtError, ".001", "Error MUST be >0", true)                                               \
  ONE(lblMaxcy, "Maximum # of iterations:", "", true)                                           \
  ONE(txtMaxcy, "100", "Limits number of main loop iterations", true)                           \
  ONE(lblErs, "Error reference for shift:", "", true)                                           \
  ONE(txtErs, ".1", "Error MUST be >0", true)                                                   \
  ONE(lblPert, "Additional shift (if singularity):", "", true)                                  \
  ONE(txtPert, ".001", "MUST be >0", true)                                                      \
  /* the special matrix */                                                                      \
  ONE(chkSymmetric, "Symmetric", "Create symmetric matrix", true)                               \
  ONE(fraRandom, "For random matrix", "", true)                                                 \
  ONE(txtRandLow, "-10", "Controls magnitude of elements of random matrix", true)               \
  ONE(lblRandom, "<=elements<=", "", true)                                                      \
  ONE(txtRandHigh, "10", "Controls magnitude of elements of random matrix", true)               \
  ONE(chkIntegers, "Integers", "All elements will be integers", true)                           \
  ARRAY(OptCreate, 4)                                                                           \
  ONE(txtRowsCreated, "2", "", true)                                                            \
  ONE(txtColsCreated, "2", "", true)                                                            \
  /* the system of equations */                                                                 \
  ONE(lblNumEquations, "# of equations:", "", true)                                             \
  ONE(txtEquations, "2", "", true)                                                              \
  ONE(lblNumUnknowns, "# of unknowns:", "", true)                                               \
  ONE(txtUnknowns, "2", "", false)                                                              \
  ARRAY(OptSystem, 3)                                                                           \
  ONE(cmdCreateSystem, "Create", "", true)                                                      \
  ONE(cmdRetrieveSystem, "Retrieve", "", true)                                                  \
  ONE(cmdResetSystem, "Reset", "Reset matrix dimensions", false)                                \
  ONE(cmdClearSystem, "Clear", "Clear all entries", false)                                      \
  ONE(cmdRetrieveLU, "Retrieve LU factors", "", false)                                          \
  ONE(cmdSolve, "Solve", "", false)                                                             \
  /* pivoting and the saved factors */                                                          \
  ONE(fraPivot, "", "Partial pivoting", true)                                                   \
  ONE(Label1, "Allow pivoting for LU factors?", "", true)                                       \
  ARRAY(OptPivot, 2)                                                                            \
  ONE(cmdSaveLU, "Save LU factors", "Saves LU factors in a separate file", false)               \
  /* the scalars */                                                                             \
  ONE(fraScalar, "For scalar multiplication", "", true)                                         \
  ONE(lblScalar, "Scalar:", "", true)                                                           \
  ONE(txtScalar, "2", "For scalar multiplication", true)                                        \
  ONE(fraShift, "For scalar shift", "", true)                                                   \
  ONE(lblShift, "Scalar:", "", true)                                                            \
  ONE(txtShift, "1", "For scalar shift", true)                                                  \
  /* the tasks, indexed by TaskId */                                                            \
  ONE(fraTask, "Tasks", "", true)                                                               \
  ARRAY(cmdTask, 20)                                                                            \
  ONE(cmdShowResults, "Show Results", "", false)                                                \
  ONE(cmdExact, "Exact...", "Exact results in fractions beside the 64-bit ones", true)          \
  ONE(cmdSteps, "Steps...", "The row operations behind a result", true)                         \
  ONE(cmdChecks, "Checks", "How right each result is, and why", true)

// One control of the main window: a single control (index -1) or one member of a
// control array. Made only from the identifiers in namespace ctl.
struct ControlId {
  // Depends on the order of the list: inserting or moving a line shifts the positions after it.
  // mnuFile is 0, mnuOpen 1, and fraFrame, after twenty menu entries, is 20. Keep the number
  // inside one build and store the name instead where it must last.
  std::uint16_t entry = 0;  // its place in the list above
  // -1 marks a single control and cannot collide with an array member, whose index starts at 0. A
  // default-made ControlId is not an empty value: entry 0 with index -1 is the same id as
  // ctl::mnuFile, so "no control" needs another representation, such as an optional.
  std::int16_t index = -1;

  // Compares both fields, and both are needed: cmdTask(5) and cmdTask(6) share their entry and
  // differ by index, while cmdShow(5) and cmdSave(5) share the index and differ by entry.
  constexpr bool operator==(const ControlId&) const = default;
  // Orders by entry first and by index second, because that is the order in which the fields are
  // declared; swapping them would change the sort order. The members of an array therefore sort
  // together, cmdTask(5) before cmdTask(6), and ids can serve as keys of an ordered map or set.
  constexpr auto operator<=>(const ControlId&) const = default;
};

// A control array: ctl::cmdTask(5) is its member "cmdTask(5)". An index beyond the
// array's extent is a programming error and throws.
struct ControlArray {
  // The position of the whole array, which its members share. An array takes one place in the
  // numbering however large its extent is.
  std::uint16_t entry = 0;
  // The number of indices allowed, so the highest one is extent - 1: with 20, cmdTask accepts 0 to
  // 19. It bounds the index only and does not promise that the member was declared; cmdIntoA has
  // an index for each frame, though some frames have no such button. A default-made array has
  // extent 0 and rejects any index.
  std::int16_t extent = 0;

  // Makes the member's id by pairing the array's entry with the index, without looking at the
  // declared controls. Being constexpr, it can also be evaluated by the compiler: with a constant
  // index out of range, such as cmdTask(20) in a constexpr variable, the throw is reached during
  // compilation and the code does not build. With an index known only at run time, the same
  // mistake raises the exception.
  constexpr ControlId operator()(int i) const {
    // The check is made on the full int, before the narrowing below. Done afterwards, an index
    // such as 65541 would already have wrapped to 5 and passed as a valid member. Rejecting
    // negative values also keeps -1 reserved for single controls.
    if (i < 0 || i >= extent) throw std::out_of_range("control index out of range");
    // The cast loses nothing: the index is at least 0 and below extent, which is itself a 16-bit
    // value.
    return ControlId{entry, static_cast<std::int16_t>(i)};
  }
};

namespace ctl {

namespace list {
// The enumerators carry the same names as the constants in ctl, so they need this namespace of
// their own; in ctl itself each name would be defined twice. The fixed 16-bit type matches
// ControlId::entry and ControlArray::entry, which lets the braces below take an enumerator without
// a cast.
enum Entry : std::uint16_t {
// Keeps the name and drops the remaining arguments. Thanks to the variadic part, one macro fits
// both the four arguments of a single control and the two of an array.
#define MXB_CONTROL_ENTRY(name, ...) name,
  // The same macro is passed for both kinds, so single controls and arrays share one numbering in
  // list order, starting at 0. The trailing comma of the last expansion leads into kEntryCount,
  // which thereby equals the number of entries. It has to stay last, and it counts an array as
  // one, not by its members.
  MXB_MAIN_WINDOW_CONTROLS(MXB_CONTROL_ENTRY, MXB_CONTROL_ENTRY)
#undef MXB_CONTROL_ENTRY
      kEntryCount
};
}  // namespace list

// ctl::txtScalar, ctl::cmdTask(5), ctl::fraFrame(f), ...
#define MXB_CONTROL_ONE(name, ...) inline constexpr ControlId name{list::name, -1};
// The extent is written inside braces, where a constant that does not fit 16 bits is a narrowing
// error, so too large an extent stops the build instead of wrapping. The macro defines the array
// only; ids of its members arise when it is called.
#define MXB_CONTROL_ARRAY(name, extent) inline constexpr ControlArray name{list::name, extent};
// Second expansion of the list. ONE(txtScalar, "2", ...) becomes a ControlId named txtScalar with
// index -1, and ARRAY(OptCreate, 4) a ControlArray named OptCreate with extent 4, so OptCreate(3)
// is the last id it can give. The constants are inline because this header is included by several
// source files, which must share one definition of each. The helper macros are undefined
// afterwards so that they do not leak into those files.
MXB_MAIN_WINDOW_CONTROLS(MXB_CONTROL_ONE, MXB_CONTROL_ARRAY)
#undef MXB_CONTROL_ONE
#undef MXB_CONTROL_ARRAY

// The name the screen knows the control by: "txtScalar", "cmdTask(5)".
std::string Name(ControlId id);
// The control array of that base name ("OptCreate"), for the screen's data-driven
// wiring; empty when there is none.
std::optional<ControlArray> ArrayNamed(std::string_view name);

// One entry of the list: a single control with its design state, or an array.
struct ControlDesign {
  // The base name without an index, for example "OptCreate" and not "OptCreate(0)". The views in
  // this struct own no characters, so the text they point to has to outlive the entry, as string
  // literals do.
  std::string_view name;
  // Tells the two kinds of entry apart. Zero is free for this purpose because the arrays in the
  // list have an extent of at least 2. Check it before making a ControlId from the entry: index -1
  // is right only for a single control.
  int extent;  // 0 for a single control
  // The caption, or for a text box the starting content as text: "2" for txtRowsA, ".001" for
  // txtError. An array's line in the list gives just a name and an extent, so there is no text for
  // its members here.
  std::string_view text;
  // Empty for a single control that has no tooltip in the list.
  std::string_view toolTip;
  // The state at start only. Controls such as mnuUndo or cmdSolve begin disabled, so this value
  // says nothing about whether a control is enabled later on.
  bool enabled;
};
// The entries in the order of the list; entry e is ControlId{e, -1} when single.
std::span<const ControlDesign> List();

}  // namespace ctl

// Writes the control's name, for messages and test diagnostics.
std::ostream& operator<<(std::ostream& out, ControlId id);

}  // namespace mxb
