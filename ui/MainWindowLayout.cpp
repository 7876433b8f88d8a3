/*
 * Builds the main window's arrangement as a flat list of controls, with places in twips relative
 * to the enclosing frame. Build runs the panel functions one after another on a shared
 * Arrangement, whose helpers append one PlacedControl per call. The order of the calls is the
 * order of the list, so a panel adds its frame before the controls inside it.
 * MainWindowArrangement builds the list on first use and hands out the same one afterwards.
 */
#include "ui/MainWindowLayout.h"

#include <array>

#include "core/Ids.h"

namespace mxb {

namespace {

// Controls in a frame line up in rows of this pitch, below the frame's caption.
constexpr int kRow1 = 200;
// Rows are 290 twips apart, so a box of height kH leaves 20 free: the first row ends at 200 + 270
// = 470 and this one starts at 490.
constexpr int kRow2 = 490;
constexpr int kRow3 = 780;
// Fits the frames that are 1395 high, where it ends at 1070 + 270 = 1340. The frames of height
// 1095 have room for three rows, the third ending at 1050.
constexpr int kRow4 = 1070;
constexpr int kH = 270;         // buttons and text boxes
constexpr int kLabelH = 240;    // labels, option buttons, check boxes
// The dropped label still ends within its row: 15 + 240 = 255, against 270 for the box.
constexpr int kLabelDrop = 15;  // a label sits a little lower than the box beside it

// One FrameId selects the matching element of any control array, which ties a frame to its own
// labels and buttons. The result is the textual name, in the form "fraFrame(9)".
std::string Of(ControlArray array, FrameId f) { return ctl::Name(array(Index(f))); }

// Takes the strings by value and moves them into the control. Look, buddy and centring keep their
// defaults; callers that need others set them afterwards.
PlacedControl Make(std::string name, ControlKind kind, std::string parent, int x, int y, int w,
                   int h) {
  PlacedControl c;
  c.name = std::move(name);
  c.kind = kind;
  c.parent = std::move(parent);
  c.x = x;
  c.y = y;
  c.width = w;
  c.height = h;
  return c;
}

// Collects the controls in call order. The parent is stored as a plain name and not checked here,
// so a caller must add the frame first and spell its name identically.
class Arrangement {
 public:
  std::vector<PlacedControl> items;

  void Frame(std::string name, std::string parent, int x, int y, int w, int h) {
    Add(Make(std::move(name), ControlKind::Frame, std::move(parent), x, y, w, h));
  }
  void Button(std::string name, std::string parent, int x, int y, int w, int h = kH,
              ButtonLook look = ButtonLook::Plain) {
    PlacedControl c = Make(std::move(name), ControlKind::Button, std::move(parent), x, y, w, h);
    c.look = look;
    Add(std::move(c));
  }
  void Label(std::string name, std::string parent, int x, int y, int w, int h = kLabelH) {
    Add(Make(std::move(name), ControlKind::Label, std::move(parent), x, y, w, h));
  }
  // The height is fixed at 255. Callers place it 8 below the row's top, so it ends at 263, inside
  // the 270 of a box in the same row.
  void Value(std::string name, std::string parent, int x, int y, int w) {
    Add(Make(std::move(name), ControlKind::ValueLabel, std::move(parent), x, y, w, 255));
  }
  // The buddy is the name of the label that describes this box; an empty string means it has none.
  void Text(std::string name, std::string parent, int x, int y, int w, std::string buddy) {
    PlacedControl c = Make(std::move(name), ControlKind::TextBox, std::move(parent), x, y, w, kH);
    c.buddy = std::move(buddy);
    Add(std::move(c));
  }
  void Option(std::string name, std::string parent, int x, int y, int w, int h = kLabelH) {
    Add(Make(std::move(name), ControlKind::Option, std::move(parent), x, y, w, h));
  }
  void Check(std::string name, std::string parent, int x, int y, int w, int h = kLabelH) {
    Add(Make(std::move(name), ControlKind::Check, std::move(parent), x, y, w, h));
  }

 private:
  void Add(PlacedControl c) { items.push_back(std::move(c)); }
};

// Frames A and B: the size boxes with Create and Retrieve beside them, then Clear,
// Reset and the copy into the other matrix, then Show, Save and Print.
void MatrixPanel(Arrangement& a, FrameId f, int x, int width) {
  // Meant for A and B: any other frame would get the names ending in B. The buttons reach x = 1510
  // + 650 = 2160, which fits B's width of 2250.
  const std::string frame = Of(ctl::fraFrame, f);
  const std::string m = f == FrameId::A ? "A" : "B";
  const std::string into = f == FrameId::A ? Of(ctl::cmdIntoB, f) : Of(ctl::cmdIntoA, f);
  a.Frame(frame, "", x, 0, width, 1395);
  a.Label(Of(ctl::lblRows, f), frame, 90, kRow1 + kLabelDrop, 430);
  a.Text("txtRows" + m, frame, 540, kRow1, 520, Of(ctl::lblRows, f));
  a.Button("cmdCreate" + m, frame, 1120, kRow1, 1040);
  a.Label(Of(ctl::lblCols, f), frame, 90, kRow2 + kLabelDrop, 430);
  a.Text("txtCols" + m, frame, 540, kRow2, 520, Of(ctl::lblCols, f));
  a.Button("cmdRetrieve" + m, frame, 1120, kRow2, 1040);
  a.Button("cmdClear" + m, frame, 90, kRow3, 660);
  a.Button("cmdReset" + m, frame, 800, kRow3, 660);
  a.Button(into, frame, 1510, kRow3, 650);
  a.Button(Of(ctl::cmdShow, f), frame, 90, kRow4, 660);
  a.Button(Of(ctl::cmdSave, f), frame, 800, kRow4, 660);
  a.Button(Of(ctl::cmdPrint, f), frame, 1510, kRow4, 650);
}

// Fills the right part of frame A, so MatrixPanel must have added that frame before. The values
// end at 3300 + 1635 = 4935, inside its width of 5025.
void ScalarResultsOfA(Arrangement& a) {
  const std::string frame = Of(ctl::fraFrame, FrameId::A);
  const std::array<std::pair<const char*, const char*>, 4> results{{
      {"Label43", "lblSymmetry"},
      {"lblDeterminantOfAequals", "lblDeterminantOfA"},
      {"lblTraceOfAequals", "lblTraceOfA"},
      {"Label3", "lblDefiniteness"},
  }};
  const std::array<int, 4> rows{kRow1, kRow2, kRow3, kRow4};
  for (std::size_t i = 0; i < results.size(); ++i) {
    a.Label(results[i].first, frame, 2280, rows[i] + kLabelDrop, 1000);
    a.Value(results[i].second, frame, 3300, rows[i] + 8, 1635);
  }
}

void EigenParameterFields(Arrangement& a) {
  const std::string frame = "fraEigenControls";
  a.Frame(frame, "", 8190, 0, 3720, 1395);
  const std::array<std::pair<const char*, const char*>, 4> fields{{
      {"lblError", "txtError"},
      {"lblMaxcy", "txtMaxcy"},
      {"lblErs", "txtErs"},
      {"lblPert", "txtPert"},
  }};
  // One row per field, matched by index: a fifth field would need a fifth row here and a taller
  // frame.
  const std::array<int, 4> rows{kRow1, kRow2, kRow3, kRow4};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    a.Label(fields[i].first, frame, 90, rows[i] + kLabelDrop, 2400);
    // The label's name is passed again as the buddy, so the pair in the table both places the two
    // controls and links them.
    a.Text(fields[i].second, frame, 2550, rows[i], 1080, fields[i].first);
  }
}

// A result frame: its counts on the left, the copies into A and B on the right, and
// Save, Print and Show along the bottom.
void ResultFrame(Arrangement& a, FrameId f, int x, int y) {
  const std::string frame = Of(ctl::fraFrame, f);
  // The labels that show the counts have names of their own for each result, so they come from the
  // frame's info and not from a control array.
  const FrameInfo& info = Info(f);
  a.Frame(frame, "", x, y, 1665, 1095);
  a.Label(Of(ctl::lblRows, f), frame, 90, kRow1 + kLabelDrop, 420);
  a.Value(ctl::Name(info.rowsDisplay), frame, 530, kRow1 + 8, 540);
  a.Button(Of(ctl::cmdIntoA, f), frame, 1110, kRow1, 480);
  a.Label(Of(ctl::lblCols, f), frame, 90, kRow2 + kLabelDrop, 420);
  a.Value(ctl::Name(info.colsDisplay), frame, 530, kRow2 + 8, 540);
  a.Button(Of(ctl::cmdIntoB, f), frame, 1110, kRow2, 480);
  a.Button(Of(ctl::cmdSave, f), frame, 60, kRow3, 490);
  a.Button(Of(ctl::cmdPrint, f), frame, 590, kRow3, 490);
  a.Button(Of(ctl::cmdShow, f), frame, 1120, kRow3, 480);
}

void ResultRows(Arrangement& a) {
  // Left edges are 1680 apart for frames 1665 wide, a gap of 15. The last frame ends at 10080 +
  // 1665 = 11745, within the client width of 11955.
  constexpr std::array<int, 7> kLefts{0, 1680, 3360, 5040, 6720, 8400, 10080};
  // Rows here are rows of frames in the window, not the kRow lines within a frame. Both lists
  // share kLefts by index, so Sum stands above Inverse and Eigenvectors above U.
  constexpr std::array<FrameId, 7> kRow2Frames{
      FrameId::Sum, FrameId::Difference,  FrameId::Product,     FrameId::Q,
      FrameId::R,   FrameId::Eigenvalues, FrameId::Eigenvectors};
  constexpr std::array<FrameId, 7> kRow3Frames{
      FrameId::Inverse,   FrameId::Adjoint, FrameId::Transpose, FrameId::Permutation,
      FrameId::Exchanges, FrameId::L,       FrameId::U};
  for (std::size_t i = 0; i < kLefts.size(); ++i) {
    ResultFrame(a, kRow2Frames[i], kLefts[i], 1395);
    // The upper row is 1095 high, so this one starts at 1395 + 1095 = 2490 and ends at 3585, just
    // above the next panels at 3600.
    ResultFrame(a, kRow3Frames[i], kLefts[i], 2490);
  }
}

void SpecialMatrixPanel(Arrangement& a) {
  const FrameId f = FrameId::Created;
  const std::string frame = Of(ctl::fraFrame, f);
  a.Frame(frame, "", 0, 3600, 2955, 2400);
  // Task 18 has its button here, which is why the grid in TaskPanel leaves it out.
  a.Button("cmdTask(18)", frame, 90, 220, 2000, 300, ButtonLook::Task);
  a.Option("OptCreate(0)", frame, 90, 580, 1000);
  a.Option("OptCreate(1)", frame, 1120, 580, 1000);
  a.Option("OptCreate(2)", frame, 90, 840, 1000);
  a.Option("OptCreate(3)", frame, 1120, 840, 1000);
  a.Label(Of(ctl::lblRows, f), frame, 90, 1110 + kLabelDrop, 430);
  a.Text("txtRowsCreated", frame, 540, 1110, 480, Of(ctl::lblRows, f));
  a.Label(Of(ctl::lblCols, f), frame, 1090, 1110 + kLabelDrop, 430);
  a.Text("txtColsCreated", frame, 1530, 1110, 480, Of(ctl::lblCols, f));
  a.Check("chkSymmetric", frame, 90, 1400, 1300);

  // A frame within a frame: its place is relative to the special matrix frame, and the controls
  // below name fraRandom as parent and count from its corner. It must stay ahead of them in the
  // list.
  a.Frame("fraRandom", frame, 60, 1670, 2835, 710);
  // The lower bound has no label of its own: the frame's caption names it.
  a.Text("txtRandLow", "fraRandom", 90, 210, 600, "");
  a.Label("lblRandom", "fraRandom", 720, 210 + kLabelDrop, 1000);
  // Changes the control added last, so this line must directly follow the label it centres between
  // the two bounds.
  a.items.back().centred = true;
  a.Text("txtRandHigh", "fraRandom", 1750, 210, 600, "lblRandom");
  a.Check("chkIntegers", "fraRandom", 90, 470, 1300, 220);

  a.Button(Of(ctl::cmdIntoA, f), frame, 2170, 220, 700);
  a.Button(Of(ctl::cmdIntoB, f), frame, 2170, 510, 700);
  a.Button(Of(ctl::cmdShow, f), frame, 2170, 800, 700);
  a.Button(Of(ctl::cmdSave, f), frame, 2170, 1090, 700);
  a.Button(Of(ctl::cmdPrint, f), frame, 2170, 1380, 700);
}

void SystemPanel(Arrangement& a) {
  const FrameId f = FrameId::System;
  const std::string frame = Of(ctl::fraFrame, f);
  a.Frame(frame, "", 2970, 3600, 5415, 1095);
  a.Option("OptSystem(0)", frame, 90, kRow1, 2100, kH);
  a.Option("OptSystem(1)", frame, 90, kRow2, 2100, kH);
  a.Option("OptSystem(2)", frame, 90, kRow3, 2100, kH);
  a.Label("lblNumEquations", frame, 2240, kRow1 + kLabelDrop, 980);
  a.Text("txtEquations", frame, 3230, kRow1, 460, "lblNumEquations");
  a.Label("lblNumUnknowns", frame, 2240, kRow2 + kLabelDrop, 980);
  a.Text("txtUnknowns", frame, 3230, kRow2, 460, "lblNumUnknowns");
  a.Button("cmdRetrieveLU", frame, 2240, kRow3, 1450);
  a.Button("cmdCreateSystem", frame, 3740, kRow1, 640);
  a.Button("cmdRetrieveSystem", frame, 3740, kRow2, 640);
  a.Button("cmdSolve", frame, 3740, kRow3, 640);
  a.Button("cmdResetSystem", frame, 4420, kRow1, 480);
  a.Button("cmdClearSystem", frame, 4420, kRow2, 480);
  a.Button(Of(ctl::cmdShow, f), frame, 4940, kRow1, 440);
  a.Button(Of(ctl::cmdSave, f), frame, 4940, kRow2, 440);
  a.Button(Of(ctl::cmdPrint, f), frame, 4940, kRow3, 440);
}

void Pivoting(Arrangement& a) {
  a.Frame("fraPivot", "", 10080, 3600, 1665, 765);
  a.Label("Label1", "fraPivot", 60, 40, 1545, 380);
  a.Option("OptPivot(0)", "fraPivot", 150, 440, 600, kH);
  a.Option("OptPivot(1)", "fraPivot", 870, 440, 600, kH);
  // The empty parent puts this button on the window itself, in window coordinates, 15 below the
  // pivot frame, which ends at 3600 + 765 = 4365.
  a.Button("cmdSaveLU", "", 10080, 4380, 1665, 345);
}

// The task buttons in four columns of four, by TaskId, and "Show Results" centred
// below them.
void TaskPanel(Arrangement& a) {
  constexpr std::array<std::array<int, 4>, 4> kGrid{{
      {0, 4, 6, 8},
      {1, 10, 7, 9},
      {2, 19, 15, 16},
      {3, 5, 14, 17},
  }};
  const std::string frame = "fraTask";
  a.Frame(frame, "", 2970, 4800, 8775, 2115);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      const int task = kGrid[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      // The grid is read by row and column: task 15 is at r = 2, c = 2, so x = 120 + 2 * 2145 =
      // 4410 and y = 230 + 2 * 345 = 920. The last row ends at 1565, clear of the buttons at 1655.
      a.Button(ctl::Name(ctl::cmdTask(task)), frame, 120 + c * 2145, 230 + r * 345, 2100, 300,
               ButtonLook::Task);
    }
  }
  a.Button("cmdShowResults", frame, (8775 - 2100) / 2, 1655, 2100, 300, ButtonLook::ShowResults);
  a.Button("cmdChecks", frame, 120, 1655, 2100, 300);
  a.Button("cmdExact", frame, 120 + 3 * 2145, 1655, 2100, 300);
  // In the free space between "Show Results" and "Exact...".
  a.Button("cmdSteps", frame, (8775 + 2100) / 2 + 45, 1655, 120 + 3 * 2145 - (8775 + 2100) / 2 - 90, 300);
}

// The two frames adjoin without a gap, the second starting at 6015 + 510 = 6525. It ends at 7035,
// within the client height of 7080.
void ScalarFrames(Arrangement& a) {
  a.Frame("fraScalar", "", 495, 6015, 1995, 510);
  a.Label("lblScalar", "fraScalar", 90, 200 + kLabelDrop, 700);
  a.Text("txtScalar", "fraScalar", 850, 200, 1050, "lblScalar");
  a.Frame("fraShift", "", 495, 6525, 1995, 510);
  a.Label("lblShift", "fraShift", 90, 200 + kLabelDrop, 700);
  a.Text("txtShift", "fraShift", 850, 200, 1050, "lblShift");
}

std::vector<PlacedControl> Build() {
  Arrangement a;
  // Row 1: A, the exchange, B and the eigen parameters.
  MatrixPanel(a, FrameId::A, 0, 5025);
  ScalarResultsOfA(a);
  a.Button("cmdExchangeAandB", "", 5070, 645, 830, 345);
  MatrixPanel(a, FrameId::B, 5925, 2250);
  EigenParameterFields(a);
  // Rows 2 and 3: the result frames.
  ResultRows(a);
  // Row 4: special matrix, system, solution, pivoting.
  SpecialMatrixPanel(a);
  SystemPanel(a);
  ResultFrame(a, FrameId::Solution, 8400, 3600);
  Pivoting(a);
  // Row 5: tasks, and the scalars below the special matrix.
  TaskPanel(a);
  ScalarFrames(a);
  // A member of a local is not moved out implicitly on return; without std::move the whole vector
  // would be copied.
  return std::move(a.items);
}

}  // namespace

const std::vector<PlacedControl>& MainWindowArrangement() {
  // Built on the first call, and by one thread even if several arrive together. Later calls return
  // the same list, so references to it and its elements stay valid while the program runs.
  static const std::vector<PlacedControl> arrangement = Build();
  return arrangement;
}

}  // namespace mxb
