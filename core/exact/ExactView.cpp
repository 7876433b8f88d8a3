/*
 * Runs the tasks of the Exact window in rational arithmetic and words their results.
 * lstExactTasks_Click checks the operands, turns them into rationals, estimates the memory the
 * work needs and hands Compute to the desktop's long-task runner; only a finished run is moved
 * into the view. For many tasks Compute also sets the workbench's double result beside the exact
 * one, and CounterpartCellText later words how far each double is off. Stamps taken at the end of
 * a run let ExactResultOutdated compare the present grids with it. Each handler that changes what
 * the window shows moves view.revision.
 */
#include "core/exact/ExactView.h"

#include <charconv>
#include <cmath>
#include <new>
#include <utility>

#include "core/NumberText.h"
#include "core/TaskRun.h"
#include "exact/ExactAlgebra.h"
#include "numeric/Progress.h"

namespace mxb {

namespace {

using enum ExactTaskId;

// A row's position is the index lstExactTasks_Click receives, so inserting or moving a row also
// moves the task in the window's list. The ids are looked up by value and need not follow the
// enum's order.
constexpr ExactTaskInfo kExactTasks[] = {
    {Determinant, "Determinant(A)"},
    {Inverse, "Inverse(A)"},
    {Adjoint, "Adjoint(A)"},
    {Product, "A * B"},
    {Sum, "A + B"},
    {Difference, "A - B"},
    {Transpose, "Transpose(A)"},
    {LUFactors, "LU factors of A"},
    {RowEchelon, "Row echelon form, rank and null space of A"},
    {Characteristic, "Characteristic polynomial and eigenvalues of A"},
    {System, "System of linear equations"},
};

std::string_view CaptionOf(ExactTaskId t) {
  for (const ExactTaskInfo& info : kExactTasks) {
    if (info.id == t) return info.caption;
  }
  return {};
}

enum class Needs { A, AandB, System };

// Tasks on A alone fall through to the last return. A new task that reads B or the system has to
// be named here, because the checks, the reading of the operands and the outdated test all go by
// this answer.
Needs NeedsOf(ExactTaskId t) {
  if (t == Product || t == Sum || t == Difference) return Needs::AandB;
  if (t == System) return Needs::System;
  return Needs::A;
}

// An operand's exact values and where they came from.
struct Operand {
  RationalMatrix m;
  std::int64_t fromDoubles = 0;  // entries whose text does not spell their double
  bool typed = false;            // from the exact view's own box
};

// Each entry is the decimal its cell text spells, when that text is what the entry
// was read from (it reads back as the entry's double); otherwise, as in a grid filled
// from a result, the exact value of the entry's double.
Operand ReadSlot(const Core& core, FrameId f) {
  const Matrix& d = core.wb.slot(f).data;
  const GridWindow* w = core.grids.Find(f);
  Operand op;
  op.m = RationalMatrix(d.rows(), d.cols());
  for (std::int32_t i = 1; i <= d.rows(); ++i) {
    for (std::int32_t j = 1; j <= d.cols(); ++j) {
      if (w != nullptr) {
        const std::string text = w->grid.CellText(i, j);
        const std::optional<double> read = LeadingNumber(text);
        // A cell showing 0.1 reads back as the entry's double, so the entry becomes 1/10 and not
        // the binary fraction the double holds. A text cut to 0.333 for a computed 1/3 reads back
        // as another double and is passed over.
        if (read && *read == d(i, j)) {
          if (std::optional<Rational> q = DecimalValue(text)) {
            op.m(i, j) = std::move(*q);
            continue;
          }
        }
      }
      // Reached without a grid window, when the text does not read back as the entry, and when
      // DecimalValue has no value for it.
      op.m(i, j) = ExactValue(d(i, j));
      ++op.fromDoubles;
    }
  }
  return op;
}

std::string SourceLine(std::string_view name, const Operand& op) {
  std::string s(name);
  if (op.typed) return s + ": typed into the exact box, as fractions.";
  s += ": the decimals its cells spell";
  if (op.fromDoubles > 0) {
    // Widened before multiplying, so that the entry count of a large matrix is not computed in 32
    // bits.
    s += "; " + IntegerText(op.fromDoubles) + " of its " +
         IntegerText(static_cast<std::int64_t>(op.m.rows()) * op.m.cols()) +
         " entries are the exact values of their doubles (texts that do not spell them, "
         "as in a grid filled from a result)";
  }
  return s + ".";
}

// Decimal units, rounded up so that an amount is not understated: 1500 bytes give 2 kB and
// 1,200,000 bytes give 2 MB.
std::string Megabytes(double bytes) {
  if (bytes < 1e6) return IntegerText(static_cast<std::int64_t>(std::ceil(bytes / 1e3))) + " kB";
  return IntegerText(static_cast<std::int64_t>(std::ceil(bytes / 1e6))) + " MB";
}

// Turns a length in bits into decimal digits, rounded up: 100 bits are 30.1 digits and give 31.
std::string Digits(double bits) {
  return IntegerText(static_cast<std::int64_t>(std::ceil(bits * std::log10(2.0))));
}

// The position of a frame here is its index in view.operands and view.latest. ExactResultOutdated
// uses 0, 1 and 2 as plain numbers, so the order must stay.
constexpr FrameId kOperandFrames[3] = {FrameId::A, FrameId::B, FrameId::System};

// FNV-1a over an operand's shape, entries and cell texts: what its exact values are
// read from. A Toggle Width or a project that brings the same matrix back changes
// nothing of it.
std::uint64_t Digest(const Core& core, FrameId f) {
  std::uint64_t h = 14695981039346656037ull;
  auto add = [&h](const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
      h ^= p[i];
      h *= 1099511628211ull;
    }
  };
  const Matrix& m = core.wb.slot(f).data;
  // The shape goes in first, so a 2 by 3 and a 3 by 2 matrix with the same entries differ. The
  // third number tells a missing slot from an existing one that is empty.
  const std::int32_t shape[3] = {m.rows(), m.cols(), core.wb.exists(f) ? 1 : 0};
  add(shape, sizeof shape);
  add(m.data(), static_cast<std::size_t>(m.rows()) * static_cast<std::size_t>(m.cols()) * sizeof(double));
  if (const GridWindow* w = core.grids.Find(f)) {
    for (std::int32_t i = 1; i <= m.rows(); ++i) {
      for (std::int32_t j = 1; j <= m.cols(); ++j) {
        const std::string text = w->grid.CellText(i, j);
        add(text.data(), text.size());
        // One more byte after each text marks where it ends. Without it the neighbouring cells "1"
        // and "23" would add the same bytes as "12" and "3".
        add("", 1);
      }
    }
  }
  return h;
}

std::uint64_t RevisionOf(const Core& core, FrameId f) {
  const GridWindow* w = core.grids.Find(f);
  return w == nullptr ? 0 : w->grid.revision;
}

// The digest of operand k now, taken again only when its grid has changed.
std::uint64_t PresentDigest(const Core& core, const ExactView& view, std::size_t k) {
  const FrameId f = kOperandFrames[k];
  const std::uint64_t revision = RevisionOf(core, f);
  ExactView::OperandStamp& latest = view.latest[k];
  // Revision 0 is what RevisionOf gives when there is no grid window, and then nothing tells of a
  // change, so the digest is taken anew at every call. Otherwise an unchanged revision spares the
  // walk over all cells. The view is const here; latest is mutable for this cache.
  if (latest.revision != revision || revision == 0) {
    latest.revision = revision;
    latest.digest = Digest(core, f);
  }
  return latest.digest;
}

void Refuse(Core& core, std::string_view text) { ShowOkMessage(core.desktop, text, MessageIcon::Critical); }

// The result of a run, built on the worker thread.
struct Outcome {
  std::vector<std::string> lines;
  std::vector<ExactBlock> blocks;
};

ExactBlock Block(std::string name, RationalMatrix value) {
  ExactBlock b;
  b.name = std::move(name);
  b.value = std::move(value);
  return b;
}

// Sets the block's counterpart and counts the entries whose double is not the
// nearest double of the exact value.
void Compare(ExactBlock& b, std::string name, const Matrix& m) {
  // A result of another shape cannot be set beside this one entry by entry, so the block simply
  // stays without a counterpart.
  if (m.rows() != b.value.rows() || m.cols() != b.value.cols() || b.value.empty()) return;
  b.hasCounterpart = true;
  b.counterpartName = std::move(name);
  b.counterpart = m;
  b.markedCount = 0;
  for (std::int32_t i = 1; i <= m.rows(); ++i) {
    for (std::int32_t j = 1; j <= m.cols(); ++j) {
      // A NaN counts as marked, by the same rule as in MarkOf, so markedCount agrees with the
      // cells for which MarkOf gives a distance.
      if (NearestDouble(b.value(i, j)) != m(i, j) || std::isnan(m(i, j))) ++b.markedCount;
    }
  }
}

void CompareSlot(const Core& core, ExactBlock& b, FrameId f) {
  if (core.wb.exists(f)) Compare(b, std::string(Info(f).frameCaption) + " on the workbench", core.wb.slot(f).data);
}

RationalMatrix Column(const std::vector<Rational>& v) {
  RationalMatrix m(static_cast<std::int32_t>(v.size()), 1);
  for (std::size_t i = 0; i < v.size(); ++i) m(static_cast<std::int32_t>(i + 1), 1) = v[i];
  return m;
}

// The numbers 2 and 3 with the prefix "x" give "x2, x3"; an empty list gives an empty text.
std::string ListText(const std::vector<std::int32_t>& v, std::string_view prefix) {
  std::string s;
  for (std::int32_t x : v) {
    if (!s.empty()) s += ", ";
    s += prefix;
    s += IntegerText(x);
  }
  return s;
}

// Builds the whole result apart from the view, which the caller fills afterwards. It expects
// operands that passed CheckOperands and CheckShapes, and b must not be null for the product, sum
// and difference. It reads core.wb during the run without a lock, so the workbench has to stay
// unchanged until the run ends.
Outcome Compute(const Core& core, ExactTaskId t, const Operand& a, const Operand* b, bool pivoting) {
  Outcome out;
  // The workbench's results belong to the workbench's A. When A was typed into the exact box they
  // answer another question, so no comparison is made.
  const bool workbenchA = !a.typed;
  switch (t) {
    case Determinant: {
      const Rational det = ExactDeterminant(a.m);
      out.lines.push_back("det(A) = " + FractionText(det));
      RationalMatrix d(1, 1);
      d(1, 1) = det;
      out.blocks.push_back(Block("Determinant", std::move(d)));
      if (workbenchA && core.wb.determinant.exists) {
        // The workbench keeps its determinant as a single number; a 1 by 1 matrix lets Compare
        // treat it like the other results.
        Matrix m(1, 1);
        m(1, 1) = core.wb.determinant.value;
        Compare(out.blocks.back(), "Determinant on the workbench", m);
      }
      break;
    }
    case Inverse: {
      std::optional<RationalMatrix> inv = ExactInverse(a.m);
      // A singular matrix is an answer and not an error: the run finishes with this line and no
      // block at all, so code that uses view.blocks has to allow for an empty list.
      if (!inv) {
        out.lines.push_back("A is not invertible: det(A) = 0.");
        break;
      }
      out.blocks.push_back(Block("Inverse", std::move(*inv)));
      if (workbenchA) CompareSlot(core, out.blocks.back(), FrameId::Inverse);
      break;
    }
    case Adjoint: {
      out.blocks.push_back(Block("Adjoint", ExactAdjoint(a.m)));
      if (workbenchA) CompareSlot(core, out.blocks.back(), FrameId::Adjoint);
      break;
    }
    case Product:
    case Sum:
    case Difference: {
      const FrameId f = t == Product ? FrameId::Product : t == Sum ? FrameId::Sum : FrameId::Difference;
      RationalMatrix r = t == Product ? ExactProduct(a.m, b->m)
                         : t == Sum   ? ExactSum(a.m, b->m)
                                      : ExactDifference(a.m, b->m);
      out.blocks.push_back(Block(std::string(Info(f).frameCaption), std::move(r)));
      if (workbenchA) CompareSlot(core, out.blocks.back(), f);
      break;
    }
    case Transpose: {
      out.blocks.push_back(Block("Transpose", ExactTranspose(a.m)));
      if (workbenchA) CompareSlot(core, out.blocks.back(), FrameId::Transpose);
      break;
    }
    case LUFactors: {
      ExactLU lu = ExactLUFactors(a.m, pivoting);
      out.lines.push_back(std::string("Pivoting: ") + (pivoting ? "Yes" : "No") +
                          " (\"Allow pivoting for LU factors?\" on the main window).");
      if (!lu.factored) {
        out.lines.push_back("CAN'T FACTOR WITHOUT PIVOTING.");
        break;
      }
      out.lines.push_back("P A = L U with " + IntegerText(lu.rowExchanges) + " row exchange" +
                          (lu.rowExchanges == 1 ? "." : "s."));
      // The existence of L decides for all the factors, so U and the permutation are not compared
      // on their own when L is missing. The permutation also needs row exchanges on both sides.
      const bool compare = workbenchA && core.wb.exists(FrameId::L);
      out.blocks.push_back(Block("L", std::move(lu.L)));
      if (compare) CompareSlot(core, out.blocks.back(), FrameId::L);
      out.blocks.push_back(Block("U", std::move(lu.U)));
      if (compare) CompareSlot(core, out.blocks.back(), FrameId::U);
      if (lu.rowExchanges > 0) {
        out.blocks.push_back(Block("Permutation matrix", std::move(lu.P)));
        if (compare && core.wb.rowExchanges > 0) CompareSlot(core, out.blocks.back(), FrameId::Permutation);
      }
      break;
    }
    case RowEchelon: {
      ExactEchelon e = ExactRowEchelon(a.m);
      out.lines.push_back("Rank: " + IntegerText(e.rank) + " of " + IntegerText(a.m.cols()) + " columns.");
      out.lines.push_back(e.pivotColumns.empty() ? "No pivot columns."
                                                 : "Pivot columns: " + ListText(e.pivotColumns, "") + ".");
      out.lines.push_back(e.nullSpace.cols() == 0
                              ? "Null space: only the zero vector."
                              : "Null space of dimension " + IntegerText(e.nullSpace.cols()) +
                                    ": A N = 0 for the basis N.");
      out.blocks.push_back(Block("Reduced row echelon form", std::move(e.R)));
      if (e.nullSpace.cols() > 0) out.blocks.push_back(Block("Null space basis", std::move(e.nullSpace)));
      break;
    }
    case Characteristic: {
      ExactCharacteristic p = ExactCharacteristicPolynomial(a.m);
      out.lines.push_back("det(xI - A) = " + PolynomialText(p.coefficients));
      if (p.rationalRoots.empty()) {
        out.lines.push_back(p.rootsComplete ? "No rational eigenvalues."
                                            : "No rational eigenvalue found; the search was not complete.");
      } else {
        std::string s = "Rational eigenvalues: ";
        for (std::size_t k = 0; k < p.rationalRoots.size(); ++k) {
          if (k > 0) s += ", ";
          s += FractionText(p.rationalRoots[k].value);
          if (p.rationalRoots[k].multiplicity > 1) {
            s += " (multiplicity " + IntegerText(p.rationalRoots[k].multiplicity) + ")";
          }
        }
        if (!p.rootsComplete) s += "; the search was not complete";
        out.lines.push_back(s + ".");
      }
      // Coefficients from x^n down to x^0.
      std::vector<Rational> falling(p.coefficients.rbegin(), p.coefficients.rend());
      // The coefficients are held from x^0 upwards. For x^2 - 3 x + 2 they are 2, -3, 1 and the
      // column shows 1, -3, 2.
      out.blocks.push_back(Block("Coefficients, x^n down to 1", Column(falling)));
      if (!p.rationalRoots.empty()) {
        // One row for each distinct root, the root in column 1 and its multiplicity in column 2: a
        // double root 3 gives the row 3, 2.
        RationalMatrix roots(static_cast<std::int32_t>(p.rationalRoots.size()), 2);
        for (std::size_t k = 0; k < p.rationalRoots.size(); ++k) {
          roots(static_cast<std::int32_t>(k + 1), 1) = p.rationalRoots[k].value;
          roots(static_cast<std::int32_t>(k + 1), 2) = p.rationalRoots[k].multiplicity;
        }
        out.blocks.push_back(Block("Eigenvalues and multiplicities", std::move(roots)));
      }
      break;
    }
    case System: {
      ExactSolution s = ExactSolve(a.m);
      // The last column of the system is the right-hand side, so a matrix with 4 columns has 3
      // unknowns.
      const std::int32_t n = a.m.cols() - 1;
      if (s.kind == SystemKind::Inconsistent) {
        // One right-hand side can raise the rank by one at most, and it does so exactly when the
        // system is inconsistent; hence rank + 1 for the augmented matrix.
        out.lines.push_back("The system is inconsistent: it has no solution (rank " + IntegerText(s.rank) +
                            " of the coefficients, " + IntegerText(s.rank + 1) +
                            " of the augmented matrix).");
        break;
      }
      if (s.kind == SystemKind::Unique) {
        out.lines.push_back("One solution (rank " + IntegerText(s.rank) + ").");
        out.blocks.push_back(Block("Solution", std::move(s.particular)));
        if (core.wb.exists(FrameId::Solution)) CompareSlot(core, out.blocks.back(), FrameId::Solution);
        break;
      }
      // With x2 and x3 free the line becomes "Every solution: x = p + t1 n1 + t2 n2, with t1 ...
      // t2 free (the free unknowns x2, x3)." The names p and n1 are those of the two blocks added
      // below.
      std::string every = "Every solution: x = p";
      for (std::size_t k = 1; k <= s.freeUnknowns.size(); ++k) {
        every += " + t" + IntegerText(static_cast<std::int64_t>(k)) + " n" + IntegerText(static_cast<std::int64_t>(k));
      }
      every += ", with t1";
      if (s.freeUnknowns.size() > 1) every += " ... t" + IntegerText(static_cast<std::int64_t>(s.freeUnknowns.size()));
      every += " free (the free unknowns " + ListText(s.freeUnknowns, "x") + ").";
      out.lines.push_back("Infinitely many solutions (rank " + IntegerText(s.rank) + " of " + IntegerText(n) +
                          " unknowns).");
      out.lines.push_back(every);
      out.blocks.push_back(Block("Particular solution p", std::move(s.particular)));
      out.blocks.push_back(Block("Null space basis n1 ...", std::move(s.nullSpace)));
      break;
    }
  }
  return out;
}

// Groups the tasks by the kind of work EstimateExactWork is asked about. Every task has a case,
// and the return after the switch only serves a value outside the enum.
ExactWorkKind WorkKindOf(ExactTaskId t) {
  switch (t) {
    case Determinant: return ExactWorkKind::Determinant;
    case Inverse:
    case Adjoint: return ExactWorkKind::Inverse;
    case Product: return ExactWorkKind::Product;
    case Sum:
    case Difference:
    case Transpose: return ExactWorkKind::Elementwise;
    case LUFactors:
    case RowEchelon:
    case System: return ExactWorkKind::Echelon;
    case Characteristic: return ExactWorkKind::Characteristic;
  }
  return ExactWorkKind::Elementwise;
}

// The first failed check of a task's operands, as the 64-bit tasks word them.
std::optional<std::string> CheckOperands(const Core& core, const ExactView& view, ExactTaskId t) {
  const Workbench& wb = core.wb;
  // A box holding only blanks counts as empty, and A then comes from the workbench.
  // lstExactTasks_Click and ExactResultOutdated repeat this test; all three have to agree on where
  // A comes from.
  const bool typedA = !view.inputA.empty() && view.inputA.find_first_not_of(" \t\r\n") != std::string::npos;
  const Needs needs = NeedsOf(t);
  if (needs == Needs::System) {
    if (!wb.exists(FrameId::System)) return "Please create a system of equations.";
    // A single column is the right-hand side alone and leaves no unknowns to solve for.
    if (wb.slot(FrameId::System).cols() < 2) {
      return "The system holds right-hand sides only (solve by LU factors); the exact view solves "
             "a system with its coefficients.";
    }
    return std::nullopt;
  }
  const bool a = typedA || wb.exists(FrameId::A);
  const bool b = wb.exists(FrameId::B);
  // The order decides the message: both missing is asked first, then B, then A. With A typed into
  // the box and no B, the person is asked for B only.
  if (needs == Needs::AandB && !a && !b) return "Please create matrices A and B";
  if (needs == Needs::AandB && !b) return "Please create matrix B";
  if (!a) return "Please create matrix A";
  return std::nullopt;
}

// Runs on the operands already read, since the shape of a typed A is known only after parsing.
// Tasks not named here take any shape. Callers pass b for the sum, difference and product, where
// it is dereferenced.
std::optional<std::string> CheckShapes(ExactTaskId t, const RationalMatrix& a, const RationalMatrix* b) {
  switch (t) {
    case Determinant:
    case Inverse:
    case Adjoint:
    case Characteristic:
      if (a.rows() != a.cols()) return "Matrix A is not square.";
      break;
    case Sum:
    case Difference:
      if (a.rows() != b->rows() || a.cols() != b->cols()) {
        return "Incorrect Dimensionality. Matrices cannot be added or subtracted.";
      }
      break;
    case Product:
      if (a.cols() != b->rows()) return "Incorrect Dimensionality. Matrices cannot be multiplied.";
      break;
    default: break;
  }
  return std::nullopt;
}

// A rough allowance for one entry while the operands are read. A 4096 by 4096 matrix has
// 16,777,216 entries and counts as about 1.07e9 bytes: one passes the view's default limit of 2e9,
// two of them do not.
constexpr double kBytesPerEntryRead = 64.0;

}  // namespace

std::span<const ExactTaskInfo> ExactTasks() { return kExactTasks; }

void cmdExact_Click(Core&, ExactView& view) {
  view.window.Show();
  ++view.revision;
}

// The steps go from cheap to costly: existence, size of the operands, reading, shapes, estimate,
// run. The view is first written after the run has finished, so a refusal, a cancel or a lack of
// memory leaves the previous result in place.
void lstExactTasks_Click(Core& core, ExactView& view, int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kExactTasks))) return;
  const ExactTaskId t = kExactTasks[index].id;
  const std::string caption = "Exact " + std::string(CaptionOf(t));
  if (std::optional<std::string> failed = CheckOperands(core, view, t)) {
    Refuse(core, *failed);
    return;
  }
  const Needs needs = NeedsOf(t);
  const bool typedA = needs != Needs::System && view.inputA.find_first_not_of(" \t\r\n") != std::string::npos;

  // Reading the operands takes memory of its own: a first look by their counts.
  auto entries = [&](FrameId f) {
    return static_cast<double>(core.wb.slot(f).rows()) * static_cast<double>(core.wb.slot(f).cols());
  };
  // A typed A counts as 0 here because its size is not known before parsing; the estimate further
  // down covers it.
  const double readBytes =
      kBytesPerEntryRead * ((needs == Needs::System ? entries(FrameId::System) : typedA ? 0.0 : entries(FrameId::A)) +
                            (needs == Needs::AandB ? entries(FrameId::B) : 0.0));
  if (readBytes > view.memoryLimitBytes) {
    Refuse(core, caption + " would need about " + Megabytes(readBytes) + " for its operands alone, more than the " +
                     Megabytes(view.memoryLimitBytes) + " exact work may use. Nothing was computed.");
    return;
  }

  Operand a;
  std::optional<Operand> b;
  try {
    if (needs == Needs::System) {
      a = ReadSlot(core, FrameId::System);
    } else if (typedA) {
      std::string error;
      std::optional<RationalMatrix> m = ParseExactMatrix(view.inputA, error);
      if (!m) {
        Refuse(core, "The exact box for A: " + error);
        return;
      }
      a.m = std::move(*m);
      a.typed = true;
    } else {
      a = ReadSlot(core, FrameId::A);
    }
    if (needs == Needs::AandB) b = ReadSlot(core, FrameId::B);
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(core, caption);
    return;
  }
  if (std::optional<std::string> failed = CheckShapes(t, a.m, b ? &b->m : nullptr)) {
    Refuse(core, *failed);
    return;
  }

  // Work that would not fit is refused before it starts.
  const ExactWorkEstimate estimate = EstimateExactWork(WorkKindOf(t), a.m, b ? &b->m : nullptr);
  if (estimate.bytes > view.memoryLimitBytes) {
    Refuse(core, caption + " would hold numbers of up to about " + Digits(estimate.largestBits) +
                     " digits and need about " + Megabytes(estimate.bytes) + ", more than the " +
                     Megabytes(view.memoryLimitBytes) + " exact work may use. Nothing was computed.");
    return;
  }

  // Read once before the run, so the choice is fixed for all of it and the worker need not look at
  // the main window's controls. Only the LU task uses it.
  const bool pivoting = core.main[ctl::OptPivot(0)].checked;
  std::optional<Outcome> outcome;
  try {
    // The work refers to local variables of this function, so RunLongTask must not return while
    // the work is still running.
    const bool finished = core.desktop.RunLongTask(caption, [&] {
      outcome.emplace(Compute(core, t, a, b ? &*b : nullptr, pivoting));
    });
    if (!finished) return;  // cancelled: the view stays as it was
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(core, caption);
    return;
  }

  view.task = t;
  view.lines = std::move(outcome->lines);
  view.blocks = std::move(outcome->blocks);
  // Back to the first block, because the index chosen for the last result may not exist in this
  // one.
  view.selectedBlock = 0;
  view.source = SourceLine(needs == Needs::System ? "The system" : "A", a);
  if (b) view.source += " " + SourceLine("B", *b);
  std::size_t largest = 0;
  for (const ExactBlock& block : view.blocks) largest = std::max(largest, LargestDigits(block.value));
  view.largestNumber = "Largest number: " + IntegerText(static_cast<std::int64_t>(largest)) +
                       (largest == 1 ? " digit" : " digits") + " (bound before the run: " +
                       Digits(estimate.largestBits) + ").";
  // The flag is kept apart from the count, so that a result with nothing beside it gets no line,
  // while one whose doubles all match is said to match.
  std::int64_t marked = 0;
  bool compared = false;
  for (const ExactBlock& block : view.blocks) {
    compared = compared || block.hasCounterpart;
    marked += block.markedCount;
  }
  if (compared) {
    view.lines.push_back(marked == 0 ? "Every 64-bit entry beside it is the nearest double of the exact value."
                                     : IntegerText(marked) + " of the 64-bit entries beside it " +
                                           (marked == 1 ? "is" : "are") +
                                           " not the nearest double of the exact value (marked).");
  }
  // All three operands are stamped, whichever of them the task read. Copying the stamps into
  // latest spares PresentDigest another walk over a grid that has not changed since.
  for (std::size_t k = 0; k < 3; ++k) {
    view.operands[k] = {RevisionOf(core, kOperandFrames[k]), Digest(core, kOperandFrames[k])};
    view.latest[k] = view.operands[k];
  }
  // An empty text records that A came from the workbench or that the task solved the system.
  view.inputAUsed = typedA ? view.inputA : std::string();
  ++view.revision;
}

void cboExactPart_Click(ExactView& view, int index) {
  // Choosing the block already shown changes nothing, so the revision does not move for it.
  if (index < 0 || index >= static_cast<int>(view.blocks.size()) || index == view.selectedBlock) return;
  view.selectedBlock = index;
  ++view.revision;
}

void txtExactA_Change(ExactView& view, std::string text) {
  if (view.inputA == text) return;
  view.inputA = std::move(text);
  ++view.revision;
}

namespace {

// Null before the first run and after a run that gave no matrix, such as an inconsistent system.
// The copy commands then leave the clipboard as it is.
const ExactBlock* Shown(const ExactView& view) {
  if (view.selectedBlock < 0 || view.selectedBlock >= static_cast<int>(view.blocks.size())) return nullptr;
  return &view.blocks[static_cast<std::size_t>(view.selectedBlock)];
}

}  // namespace

void cmdCopyExactText_Click(Core& core, ExactView& view) {
  if (const ExactBlock* b = Shown(view)) core.desktop.SetClipboardText(MatrixText(b->value));
}

void cmdCopyExactLatex_Click(Core& core, ExactView& view) {
  if (const ExactBlock* b = Shown(view)) core.desktop.SetClipboardText(MatrixLatex(b->value));
}

bool ExactResultOutdated(const Core& core, const ExactView& view) {
  if (!view.task) return false;
  if (NeedsOf(*view.task) != Needs::System && !view.inputAUsed.empty()) return view.inputAUsed != view.inputA;
  auto changed = [&](std::size_t k) { return PresentDigest(core, view, k) != view.operands[k].digest; };
  const Needs needs = NeedsOf(*view.task);
  // Operand 2 is the system, and the box for A plays no part in it.
  if (needs == Needs::System) return changed(2);
  // The result came from the workbench's A, but the box now holds text that a new run would take
  // instead, so the two no longer belong together.
  if (!view.inputA.empty() && view.inputA.find_first_not_of(" \t\r\n") != std::string::npos) return true;
  if (changed(0)) return true;
  return needs == Needs::AandB && changed(1);
}

std::string ExactCellText(const ExactBlock& block, std::int32_t i, std::int32_t j) {
  return FractionText(block.value(i, j));
}

namespace {

std::string ShortestDigits(double x) {
  // Without a precision std::to_chars writes the fewest digits that read back as the same double,
  // at most 24 characters, so the buffer suffices.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, r.ptr);
}

}  // namespace

// Gives nothing both when there is no counterpart and when the double is the nearest one; a caller
// that must tell these apart looks at hasCounterpart.
std::optional<double> MarkOf(const ExactBlock& block, std::int32_t i, std::int32_t j) {
  if (!block.hasCounterpart) return std::nullopt;
  const double x = block.counterpart(i, j);
  const Rational& q = block.value(i, j);
  if (!std::isnan(x) && NearestDouble(q) == x) return std::nullopt;
  return UlpDistance(x, q);
}

std::string CounterpartCellText(const ExactBlock& block, std::int32_t i, std::int32_t j) {
  if (!block.hasCounterpart) return {};
  std::string s = ShortestDigits(block.counterpart(i, j));
  if (const std::optional<double> ulps = MarkOf(block, i, j)) {
    if (std::isinf(*ulps)) return s + "  (not finite)";
    // Units of the last place of 0 are the smallest subnormal's: a count in the
    // hundreds of digits says less than this.
    if (block.value(i, j) == 0) return s + "  (not 0)";
    char buf[32];
    // Distances below a million are first rounded to one decimal, then all are written with three
    // significant digits: 1.28 gives 1.3, 123.4 gives 123 and 1234 gives 1.23e+03.
    const double shown = *ulps >= 1e6 ? *ulps : std::round(*ulps * 10.0) / 10.0;
    const auto r = std::to_chars(buf, buf + sizeof buf, shown, std::chars_format::general, 3);
    s += "  (" + std::string(buf, r.ptr) + " ulp)";
  }
  return s;
}

// Walks from the highest power down and leaves out zero terms. The coefficients -1, 0, -1 give
// "-x^2 - 1": the first term carries its sign directly, later ones get it as a spaced operator
// before the magnitude. An empty or all-zero list gives "0".
std::string PolynomialText(const std::vector<Rational>& c) {
  std::string s;
  for (std::size_t k = c.size(); k-- > 0;) {
    const Rational& a = c[k];
    if (a == 0) continue;
    const bool negative = a < 0;
    if (s.empty()) {
      if (negative) s += "-";
    } else {
      s += negative ? " - " : " + ";
    }
    const Rational magnitude = abs(a);
    const bool unit = magnitude == 1;
    // A coefficient of 1 is left out before a power of x, but the constant term has to show it.
    if (!unit || k == 0) s += FractionText(magnitude);
    if (k > 0) {
      if (!unit) s += " ";
      s += "x";
      if (k > 1) {
        s += '^';
        s += IntegerText(static_cast<std::int64_t>(k));
      }
    }
  }
  return s.empty() ? "0" : s;
}

}  // namespace mxb
