/*
 * Runs elimination routines on a matrix in floating-point or exact fractions and records what they
 * do, step by step. MachineSteps and ExactSteps check the shape, and Run picks a routine that
 * works on its own copy and reports to a Recorder. The Recorder appends a Step and a snapshot of
 * the matrix to two parallel lists, so index s means the same step in both; when it refuses a
 * step, the routine must return at once. Num supplies the tests, signs and texts in which the two
 * kinds of number differ. Finished tracks are then written as text or LaTeX, searched for their
 * largest entry, or compared with each other.
 */
#include "steps/Steps.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace mxb {

namespace {

// --- The two kinds of number ---

template <class T>
struct Num;

// One routine body serves both tracks through Num, so the two specializations must keep the same
// member names. Plain arithmetic comes from T's own operators.
template <>
struct Num<double> {
  using M = Matrix;
  static double Abs(double x) { return std::fabs(x); }
  static bool IsZero(double x) { return x == 0.0; }
  // Reads the sign bit, so -0.0 counts as negative and a factor of -0.0 is written with a plus
  // sign in front of 0.
  static bool Negative(double x) { return std::signbit(x); }
  static double One() { return 1.0; }
  // The sign of the exchanges times the diagonal product, as the routine writes it.
  static double Signed(std::int32_t exchanges, double det) { return std::pow(-1.0, exchanges) * det; }
  static double FromIndex(std::int32_t i) { return i; }
  static std::string Text(double x) { return ShortestText(x); }
  static std::string Latex(double x) {
    const std::string s = ShortestText(x);
    // Only scientific notation is rewritten: 1e+20 becomes 1\times 10^{20}, with the plus dropped,
    // while 1e-07 keeps its exponent as -07.
    const auto e = s.find('e');
    if (e == std::string::npos) return s;
    std::string exponent = s.substr(e + 1);
    if (!exponent.empty() && exponent[0] == '+') exponent.erase(0, 1);
    return s.substr(0, e) + "\\times 10^{" + exponent + "}";
  }
  // "(1/d)": the machine divides the pivot row by d.
  static std::string ScaleText(double d) {
    // A negative divisor gets its own parentheses: 4 gives "(1/4)" and -4 gives "(1/(-4))".
    const std::string t = Text(d);
    return "(1/" + (Negative(d) ? "(" + t + ")" : t) + ")";
  }
  static std::string ScaleLatex(double d) { return "\\frac{1}{" + Latex(d) + "}"; }
  static double Magnitude(double x) { return std::fabs(x); }
  static std::string FactorText(double x) { return Text(x); }
};

// The exact counterpart. Zero tests here are true statements about the value, whereas in the
// machine track a rounding residue counts as nonzero.
template <>
struct Num<Rational> {
  using M = RationalMatrix;
  static Rational Abs(const Rational& x) { return Rational(abs(x)); }
  static bool IsZero(const Rational& x) { return sgn(x) == 0; }
  static bool Negative(const Rational& x) { return sgn(x) < 0; }
  static Rational One() { return Rational(1); }
  static Rational Signed(std::int32_t exchanges, const Rational& det) {
    // Parity alone decides the sign. Wrapping -det in Rational gives both arms of the conditional
    // the same type.
    return exchanges % 2 != 0 ? Rational(-det) : det;
  }
  static Rational FromIndex(std::int32_t i) { return Rational(i); }
  static std::string Text(const Rational& x) { return FractionText(x); }
  static std::string Latex(const Rational& x) { return FractionLatex(x); }
  // The exact track multiplies by the reciprocal: "(1/2)", "(-2/3)", "3".
  static std::string ScaleText(const Rational& d) {
    // d must not be zero; the routines scale only by a pivot they have already found to be
    // nonzero. A divisor of -1/2 gives the whole number -2, which is still wrapped because of its
    // sign.
    const Rational q = 1 / d;
    const std::string t = FractionText(q);
    return q.get_den() == 1 && sgn(q) > 0 ? t : "(" + t + ")";
  }
  static std::string ScaleLatex(const Rational& d) {
    const Rational q = 1 / d;
    const std::string t = FractionLatex(q);
    return sgn(q) < 0 ? "\\left(" + t + "\\right)" : t;
  }
  static double Magnitude(const Rational& x) { return std::fabs(x.get_d()); }
  // A fraction as a multiplier goes in parentheses: "(1/2)·R1".
  static std::string FactorText(const Rational& x) {
    return x.get_den() == 1 ? FractionText(x) : "(" + FractionText(x) + ")";
  }
};

std::string R(std::int32_t i) { return "R" + std::to_string(i); }
std::string RL(std::int32_t i) { return "R_{" + std::to_string(i) + "}"; }

// A multiplier on the arrow: wrapped when it carries an operator of its own.
std::string FactorLatex(const std::string& f) {
  // Without the parentheses, a factor such as 1.5\times 10^{20} would run into the row name that
  // follows it.
  if (f.find("\\times") != std::string::npos) return "(" + f + ")";
  return f;
}

// --- The recorder ---

template <class T>
class Recorder {
 public:
  using M = typename Num<T>::M;
  using N = Num<T>;

  // Keeps a reference, so the track must outlive the recorder. A limit of 0 means no limit.
  Recorder(Track<M>& track, std::size_t limit) : track_(track), limit_(limit) {}

  // False once the limit is reached: the routine stops and the track is cut short.
  bool Add(Step s, const M& shown) {
    // The track is marked as cut short only when a step too many arrives: with a limit of 5, a
    // routine that needs exactly five steps ends normally.
    if (limit_ != 0 && track_.steps.size() >= limit_) {
      track_.truncated = true;
      return false;
    }
    // The two lists grow together and nowhere else, which is what lets the readers below index
    // both with one number.
    track_.steps.push_back(std::move(s));
    track_.after.push_back(shown);
    return true;
  }

  bool Start(const M& w) {
    Step s;
    s.kind = StepKind::Start;
    s.note = "the matrix as the routine gets it";
    return Add(std::move(s), w);
  }

  // The candidates' sizes, top down, and the row that won.
  bool PartialPivot(const M& w, std::int32_t k, const std::vector<std::int32_t>& rows, std::int32_t p,
                    const M& shown, std::int32_t shownRow) {
    Step s;
    s.kind = StepKind::Pivot;
    s.column = k;
    s.target = p;
    // The routine's own matrix w supplies the sizes, while shown is the tidied copy that is
    // stored. The pivot is still in row p here, as the exchange is a separate step.
    s.pivotRow = shownRow;
    s.pivotCol = k;
    std::string sizes;
    for (std::int32_t i : rows) {
      if (!sizes.empty()) sizes += ", ";
      sizes += R(i) + " " + N::Text(N::Abs(w(i, k)));
    }
    s.note = "Pivot " + N::Text(w(p, k)) + " in " + R(p) + ", column " + std::to_string(k) +
             ": sizes " + sizes + "; the largest wins, ties keep the upper row";
    return Add(std::move(s), shown);
  }

  bool DiagonalPivot(const M& w, std::int32_t k, const M& shown) {
    Step s;
    s.kind = StepKind::Pivot;
    s.column = k;
    s.target = k;
    s.pivotRow = k;
    s.pivotCol = k;
    s.note = "Pivot " + N::Text(w(k, k)) + " in " + R(k) + ", column " + std::to_string(k) +
             ": no pivoting, the diagonal entry";
    return Add(std::move(s), shown);
  }

  bool Zero(StepKind kind, std::int32_t k, std::string note, const M& shown) {
    Step s;
    s.kind = kind;
    s.column = k;
    s.note = std::move(note);
    return Add(std::move(s), shown);
  }

  bool Exchange(std::int32_t k, std::int32_t p, const M& shown) {
    Step s;
    s.kind = StepKind::Exchange;
    // The pivot row is k rather than p, because the snapshot is taken after the rows have changed
    // places.
    s.target = k;
    s.source = p;
    s.column = k;
    s.pivotRow = k;
    s.pivotCol = k;
    s.operation = R(k) + " ↔ " + R(p);
    s.latex = RL(k) + " \\leftrightarrow " + RL(p);
    return Add(std::move(s), shown);
  }

  // Ri - f Rk -> Ri, with f = num / den as the routine computed it.
  bool Eliminate(std::int32_t i, std::int32_t k, std::int32_t column, const T& f, const T& num, const T& den,
                 const std::string& more, const M& shown, std::int32_t pivotRow) {
    Step s;
    s.kind = StepKind::Eliminate;
    s.target = i;
    s.source = k;
    s.column = column;
    s.pivotRow = pivotRow;
    s.pivotCol = column;
    // The sign of f moves into the operator and the factor is written as a size: f = -0.5 gives
    // "R2 + 0.5·R1 → R2". The note still shows f with its sign.
    const bool plus = N::Negative(f);
    const T size = N::Abs(f);
    s.operation = R(i) + (plus ? " + " : " − ") + N::FactorText(size) + "·" + R(k) + " → " + R(i);
    s.latex = RL(i) + (plus ? " + " : " - ") + FactorLatex(N::Latex(size)) + RL(k) + " \\to " + RL(i);
    s.note = "f = " + N::Text(num) + " / " + N::Text(den) + " = " + N::Text(f) + more;
    return Add(std::move(s), shown);
  }

  bool Scale(std::int32_t p, std::int32_t k, const T& d, const std::string& more, const M& shown) {
    Step s;
    s.kind = StepKind::Scale;
    s.target = p;
    s.source = p;
    s.column = k;
    s.pivotRow = p;
    s.pivotCol = k;
    s.operation = N::ScaleText(d) + "·" + R(p) + " → " + R(p);
    s.latex = N::ScaleLatex(d) + RL(p) + " \\to " + RL(p);
    s.note = "the pivot row divided by " + N::Text(d) + more;
    return Add(std::move(s), shown);
  }

  bool Note(StepKind kind, std::int32_t row, std::string note, const M& shown) {
    Step s;
    s.kind = kind;
    s.target = row;
    s.note = std::move(note);
    return Add(std::move(s), shown);
  }

  bool Result(std::string name, std::string note, M value) {
    Step s;
    s.kind = StepKind::Result;
    s.resultName = name;
    s.note = std::move(note);
    // The value is copied into the snapshot first and moved into the results only if the step was
    // accepted, so a refused result appears in neither list.
    if (!Add(std::move(s), value)) return false;
    track_.results.emplace_back(std::move(name), std::move(value));
    return true;
  }

  Track<M>& track_;

 private:
  std::size_t limit_;
};

// The work matrix as a person reads it: the entries below the pivots that the
// routine no longer reads (it does not clear them) shown as 0. Columns before k are
// done; in column k the rows k + 1 to last have been eliminated.
template <class M>
M Cleared(const M& w, std::int32_t k, std::int32_t last) {
  // Works on a copy, so the routine's own entries stay as they are. For a 4 by 4 matrix with k = 2
  // and last = 3, column 1 is zero below its pivot and column 2 is zero in row 3 only. Passing
  // last = k leaves column k untouched.
  M s = w;
  for (std::int32_t c = 1; c < k && c <= s.cols(); ++c) {
    for (std::int32_t r = c + 1; r <= s.rows(); ++r) s(r, c) = 0;
  }
  if (k <= s.cols()) {
    for (std::int32_t r = k + 1; r <= last; ++r) s(r, k) = 0;
  }
  return s;
}

// --- The routines, in the written order of their plain loops ---

template <class T>
void DeterminantSteps(Recorder<T>& rec, typename Num<T>::M w) {
  using N = Num<T>;
  // Reduces w to upper triangular form and multiplies the diagonal. For rows (0, 2) and (3, 4) the
  // rows are exchanged, the diagonal becomes 3 and 2, and one exchange turns 6 into -6. A 1 by 1
  // matrix skips the loop and is its own determinant.
  const std::int32_t n = w.rows();
  std::int32_t exchanges = 0;
  if (!rec.Start(w)) return;
  for (std::int32_t k = 1; k <= n - 1; ++k) {
    std::int32_t p = k;
    T g = N::Abs(w(k, k));
    std::vector<std::int32_t> rows{k};
    for (std::int32_t i = k + 1; i <= n; ++i) {
      rows.push_back(i);
      const T size = N::Abs(w(i, k));
      // Strictly greater, so a tie keeps the upper row, as the recorded note says. The exact track
      // uses the same rule, which helps the two tracks to stay comparable.
      if (size > g) {
        g = size;
        p = i;
      }
    }
    if (!rec.PartialPivot(w, k, rows, p, Cleared(w, k, k), p)) return;
    if (N::IsZero(g)) {
      if (!rec.Zero(StepKind::Stop, k,
                    "pivot is exactly 0: the elimination ends here, and the diagonal product is 0",
                    Cleared(w, k, k)))
        return;
      // Leaves the loop but not the routine. Since the largest size in the column is 0, w(k, k) is
      // 0 as well, and the product below still produces a recorded result.
      break;
    }
    if (p != k) {
      ++exchanges;
      // Columns left of k play no further part and are not exchanged.
      for (std::int32_t j = k; j <= n; ++j) std::swap(w(k, j), w(p, j));
      if (!rec.Exchange(k, p, Cleared(w, k, k))) return;
    }
    for (std::int32_t i = k + 1; i <= n; ++i) {
      const T f = w(i, k) / w(k, k);
      // Starts right of the pivot column, so w(i, k) keeps its old value. The step recorded next
      // needs it as the numerator, and Cleared shows it as 0.
      for (std::int32_t j = k + 1; j <= n; ++j) w(i, j) = w(i, j) - f * w(k, j);
      if (!rec.Eliminate(i, k, k, f, w(i, k), w(k, k), "", Cleared(w, k, i), k)) return;
    }
  }
  T det = N::One();
  for (std::int32_t i = 1; i <= n; ++i) det = det * w(i, i);
  det = N::Signed(exchanges, det);
  typename N::M value(1, 1);
  value(1, 1) = det;
  rec.Result("Determinant",
             "det = (-1)^" + std::to_string(exchanges) + " × the product of the diagonal = " + N::Text(det),
             std::move(value));
}

template <class T>
void InverseSteps(Recorder<T>& rec, typename Num<T>::M w) {
  using N = Num<T>;
  const std::int32_t n = w.rows();
  // Rows are never exchanged here. rowStep[i] is the step in which row i was the pivot row, 0
  // while it is unused, and stepRow is the reverse. Both have n + 1 places because rows and steps
  // count from 1.
  std::vector<std::int32_t> rowStep(static_cast<std::size_t>(n) + 1, 0);
  std::vector<std::int32_t> stepRow(static_cast<std::size_t>(n) + 1, 0);
  if (!rec.Start(w)) return;
  for (std::int32_t k = 1; k <= n; ++k) {
    // Starting from 0 with a strict comparison leaves p at 0 when the unused rows hold only zeros
    // in this column. The test below must therefore return before w(p, k) is read.
    T g = 0;
    std::int32_t p = 0;
    std::vector<std::int32_t> rows;
    for (std::int32_t i = 1; i <= n; ++i) {
      if (rowStep[i] != 0) continue;
      rows.push_back(i);
      if (N::Abs(w(i, k)) > g) {
        g = N::Abs(w(i, k));
        p = i;
      }
    }
    if (N::IsZero(g)) {
      rec.track_.verdict = "Not invertible";
      rec.Zero(StepKind::Stop, k,
               "pivot is exactly 0: no row that has not served as pivot row has a nonzero entry in column " +
                   std::to_string(k) + "; the matrix is not invertible",
               w);
      return;
    }
    if (!rec.PartialPivot(w, k, rows, p, w, p)) return;
    // A copy is needed, because dividing the pivot row below overwrites w(p, k) while d is still
    // in use.
    const T d = w(p, k);
    rowStep[p] = k;
    stepRow[k] = p;
    // Rows above and below the pivot are both eliminated, including those that served before. The
    // pivot row is divided only afterwards, since f already contains the division by d.
    for (std::int32_t i = 1; i <= n; ++i) {
      if (i == p) continue;
      const T f = w(i, k) / d;
      const T num = w(i, k);
      for (std::int32_t j = 1; j <= n; ++j) {
        // Column k is left out because it is about to hold a column of the inverse: the entry that
        // elimination would turn to 0 is replaced by -f, which saves a second matrix.
        if (j != k) w(i, j) = w(i, j) - f * w(p, j);
      }
      w(i, k) = -f;
      if (!rec.Eliminate(i, p, k, f, num, d, "; column " + std::to_string(k) + " keeps -f (in place)", w, p)) return;
    }
    for (std::int32_t j = 1; j <= n; ++j) w(p, j) = w(p, j) / d;
    // The loop above has just turned this entry into d / d; its place now takes the inverse's
    // entry instead.
    w(p, k) = N::One() / d;
    if (!rec.Scale(p, k, d, "; column " + std::to_string(k) + " keeps 1/d (in place)", w)) return;
  }
  typename N::M inv(n, n);
  for (std::int32_t i = 1; i <= n; ++i) {
    // Undoes the pivot order. For rows (0, 2) and (4, 0) the pivot rows are 2, 1 and the work
    // matrix ends as (0, 1/2) and (1/4, 0); reading it out this way gives (0, 1/4) and (1/2, 0).
    for (std::int32_t j = 1; j <= n; ++j) inv(i, j) = w(stepRow[i], rowStep[j]);
  }
  std::string order;
  for (std::int32_t k = 1; k <= n; ++k) order += (k > 1 ? ", " : "") + R(stepRow[k]);
  rec.Result("Inverse", "read out through the pivot rows " + order + ": rows and columns in pivot order",
             std::move(inv));
}

template <class T>
void LUSteps(Recorder<T>& rec, typename Num<T>::M u, bool pivoting) {
  using N = Num<T>;
  using M = typename N::M;
  // Any shape is accepted, so there are min(m, n) pivots. Multipliers are stored below the
  // diagonal of u as it is reduced, and L is separated from U only at the end.
  const std::int32_t m = u.rows();
  const std::int32_t n = u.cols();
  const std::int32_t steps = std::min(m, n);
  M map(m, 1);
  for (std::int32_t i = 1; i <= m; ++i) map(i, 1) = N::FromIndex(i);
  if (!rec.Start(u)) return;
  for (std::int32_t k = 1; k <= steps; ++k) {
    T g = N::Abs(u(k, k));
    // Without pivoting, a zero pivot is fatal only if something nonzero stands below it. If the
    // rest of the column is zero too, no elimination is needed and the column is skipped further
    // down.
    if (!pivoting && N::IsZero(g)) {
      for (std::int32_t i = k + 1; i <= m; ++i) {
        if (!N::IsZero(u(i, k))) {
          rec.track_.verdict = "Can't factor without pivoting";
          rec.Zero(StepKind::Stop, k,
                   "pivot is exactly 0 and " + R(i) + " has a nonzero entry below it: can't factor without pivoting",
                   u);
          // Stored directly, without a Result step. This U is unfinished and still carries the
          // multipliers of the earlier columns below its diagonal.
          rec.track_.results.emplace_back("U", u);
          return;
        }
      }
    }
    std::int32_t p = k;
    if (pivoting) {
      std::vector<std::int32_t> rows{k};
      for (std::int32_t i = k + 1; i <= m; ++i) {
        rows.push_back(i);
        const T size = N::Abs(u(i, k));
        if (size > g) {
          g = size;
          p = i;
        }
      }
      if (!rec.PartialPivot(u, k, rows, p, u, p)) return;
    } else if (!N::IsZero(g)) {
      if (!rec.DiagonalPivot(u, k, u)) return;
    }
    if (N::IsZero(g)) {
      if (!rec.Zero(StepKind::Skip, k, "pivot is exactly 0: column " + std::to_string(k) + " skipped", u)) return;
      // The entries below this pivot are all 0, so they can stay in place as the multipliers of
      // column k.
      continue;
    }
    if (p != k) {
      // From column 1, not k: the multipliers left of column k belong to their rows and must
      // travel with them, or L would no longer match the map.
      for (std::int32_t j = 1; j <= n; ++j) std::swap(u(k, j), u(p, j));
      std::swap(map(k, 1), map(p, 1));
      if (!rec.Exchange(k, p, u)) return;
      std::string order;
      for (std::int32_t i = 1; i <= m; ++i) order += (i > 1 ? ", " : "") + N::Text(map(i, 1));
      // Replaces the note of the step just added, which is possible only because Exchange has
      // succeeded. With three rows and a first exchange of 1 and 3, the map reads 3, 2, 1.
      rec.track_.steps.back().note = "whole rows, multipliers included; the map now reads " + order;
    }
    for (std::int32_t i = k + 1; i <= m; ++i) {
      // Taken before the multiplier overwrites this entry; the recorded note needs the old value
      // as the numerator.
      const T num = u(i, k);
      const T f = u(i, k) / u(k, k);
      u(i, k) = f;
      for (std::int32_t j = k + 1; j <= n; ++j) u(i, j) = u(i, j) - f * u(k, j);
      if (!rec.Eliminate(i, k, k, f, num, u(k, k), "; f stays in its place, below the diagonal (L)", u, k)) return;
    }
  }
  M l(m, m);
  for (std::int32_t j = 1; j <= m; ++j) {
    l(j, j) = N::One();
    // When there are more rows than columns, the last columns of L have no multipliers and hold
    // just the unit diagonal.
    if (j > steps) continue;
    // One swap does both jobs: the multiplier goes to L and L's 0 goes to U. It counts on a new
    // matrix being filled with zeros.
    for (std::int32_t i = j + 1; i <= m; ++i) std::swap(l(i, j), u(i, j));
  }
  if (!rec.Result("L", "the multipliers below a unit diagonal", std::move(l))) return;
  if (!rec.Result("U", "what is left on and above the diagonal", std::move(u))) return;
  rec.Result("Map", "entry i: the row of A that ended in row i", std::move(map));
}

template <class T>
void SystemSteps(Recorder<T>& rec, typename Num<T>::M w) {
  using N = Num<T>;
  // The shape check has made sure that there are n + 1 columns, so column c is the right-hand
  // side. Elimination runs forward first, then the unknowns are found from the last row upwards.
  const std::int32_t n = w.rows();
  const std::int32_t c = w.cols();
  if (!rec.Start(w)) return;
  for (std::int32_t k = 1; k <= n - 1; ++k) {
    T g = N::Abs(w(k, k));
    std::int32_t p = k;
    std::vector<std::int32_t> rows{k};
    for (std::int32_t i = k + 1; i <= n; ++i) {
      rows.push_back(i);
      if (N::Abs(w(i, k)) > g) {
        g = N::Abs(w(i, k));
        p = i;
      }
    }
    if (!rec.PartialPivot(w, k, rows, p, Cleared(w, k, k), p)) return;
    if (N::IsZero(g)) {
      if (!rec.Zero(StepKind::Skip, k,
                    "pivot is exactly 0: column " + std::to_string(k) + " skipped (judged by the back substitution)",
                    Cleared(w, k, k)))
        return;
      // Going on leaves a 0 on the diagonal, which the back substitution meets later and judges
      // with the right-hand side at hand.
      continue;
    }
    if (p != k) {
      // Runs to c, so the right-hand side moves with its equation.
      for (std::int32_t j = k; j <= c; ++j) std::swap(w(k, j), w(p, j));
      if (!rec.Exchange(k, p, Cleared(w, k, k))) return;
    }
    for (std::int32_t i = k + 1; i <= n; ++i) {
      const T f = w(i, k) / w(k, k);
      for (std::int32_t j = k + 1; j <= c; ++j) w(i, j) = w(i, j) - f * w(k, j);
      if (!rec.Eliminate(i, k, k, f, w(i, k), w(k, k), "", Cleared(w, k, i), k)) return;
    }
  }
  // The back substitution no longer changes w, so one snapshot serves all of its steps.
  const auto shown = Cleared(w, n, n);
  typename N::M x(n, 1);
  for (std::int32_t i = n; i >= 1; --i) {
    T s = 0;
    for (std::int32_t j = i + 1; j <= n; ++j) s = s + x(j, 1) * w(i, j);
    // A zero pivot ends the walk upwards. Take x1 + x2 = 2 with 2x1 + 2x2 = 4: the last row
    // becomes 0 = 0 and is dependent. With 5 in place of 4 it becomes 0 = -0.5 and is
    // inconsistent.
    if (N::IsZero(w(i, i))) {
      T t = 0;
      for (std::int32_t j = i; j <= n; ++j) t = t + x(j, 1) * w(i, j);
      // Compared exactly, without a tolerance, so in the machine track a rounding residue is
      // enough to count as a difference.
      const bool inconsistent = t != w(i, n + 1);
      rec.track_.verdict = inconsistent ? "Inconsistent" : "Dependent";
      rec.Note(StepKind::Stop, i,
               "pivot of " + R(i) + " is exactly 0: its equation reads " + N::Text(t) + " = " + N::Text(w(i, n + 1)) +
                   (inconsistent ? ", which fails: the system is inconsistent"
                                 : ", which holds whatever x" + std::to_string(i) + " is: the system is dependent"),
               shown);
      // Holds the unknowns solved below row i; it is stored without a Result step of its own.
      rec.track_.results.emplace_back("Solution", std::move(x));
      return;
    }
    x(i, 1) = (w(i, c) - s) / w(i, i);
    if (!rec.Note(StepKind::Solve, i,
                  "x" + std::to_string(i) + " = (" + N::Text(w(i, c)) + " - " + N::Text(s) + ") / " +
                      N::Text(w(i, i)) + " = " + N::Text(x(i, 1)),
                  shown))
      return;
  }
  rec.Result("Solution", "the unknowns, from the back substitution", std::move(x));
}

// The reduced row echelon form, in the order of the exact routine: the first nonzero
// entry of the column from the current row down is the pivot.
void EchelonSteps(Recorder<Rational>& rec, RationalMatrix r) {
  const std::int32_t m = r.rows();
  const std::int32_t n = r.cols();
  if (!rec.Start(r)) return;
  // The row that waits for a pivot. It advances only when a column supplies one, so at the end row
  // - 1 is the rank. Rows (1, 2) and (2, 4) give a pivot in column 1, then a free column 2, and
  // rank 1.
  std::int32_t row = 1;
  for (std::int32_t c = 1; c <= n && row <= m; ++c) {
    std::int32_t p = row;
    while (p <= m && r(p, c) == 0) ++p;
    if (p > m) {
      if (!rec.Zero(StepKind::Skip, c, "no nonzero entry from " + R(row) + " down: column " + std::to_string(c) +
                                           " has no pivot (a free column)", r))
        return;
      // The row stays the same, so the next column is searched from the same place.
      continue;
    }
    {
      Step s;
      s.kind = StepKind::Pivot;
      s.column = c;
      s.target = p;
      s.pivotRow = p;
      s.pivotCol = c;
      s.note = "Pivot " + FractionText(r(p, c)) + " in " + R(p) + ", column " + std::to_string(c) +
               ": the first nonzero entry from " + R(row) + " down";
      if (!rec.Add(std::move(s), r)) return;
    }
    if (p != row) {
      for (std::int32_t j = 1; j <= n; ++j) std::swap(r(row, j), r(p, j));
      if (!rec.Exchange(row, p, r)) return;
    }
    // Copied, because the division starts with this very entry and would otherwise turn the
    // divisor into 1 halfway through.
    const Rational pivot = r(row, c);
    if (pivot != 1) {
      // Starting at c is enough: earlier columns are already 0 in this row.
      for (std::int32_t j = c; j <= n; ++j) r(row, j) /= pivot;
      if (!rec.Scale(row, c, pivot, "", r)) return;
    }
    for (std::int32_t i = 1; i <= m; ++i) {
      if (i == row || r(i, c) == 0) continue;
      // A copy again, as the loop below turns r(i, c) into 0. The pivot has become 1 by now, so
      // the entry itself is the factor, and the step is recorded with a denominator of 1.
      const Rational f = r(i, c);
      for (std::int32_t j = c; j <= n; ++j) {
        if (r(row, j) != 0) r(i, j) -= f * r(row, j);
      }
      if (!rec.Eliminate(i, row, c, f, f, Rational(1), "", r, row)) return;
    }
    ++row;
  }
  rec.Result("Reduced row echelon form", "rank " + std::to_string(row - 1), r);
}

template <class T>
void Run(StepsTask task, Recorder<T>& rec, const typename Num<T>::M& a) {
  // The routines take their matrix by value, so the caller's stays unchanged.
  switch (task) {
    case StepsTask::Determinant: DeterminantSteps(rec, a); return;
    case StepsTask::Inverse: InverseSteps(rec, a); return;
    case StepsTask::LUPivoting: LUSteps(rec, a, true); return;
    case StepsTask::LUNoPivoting: LUSteps(rec, a, false); return;
    case StepsTask::System: SystemSteps(rec, a); return;
    case StepsTask::RowEchelon:
      // EchelonSteps accepts only the exact recorder, so the call must not even be compiled for
      // double; there the task does nothing.
      if constexpr (std::is_same_v<T, Rational>) EchelonSteps(rec, a);
      return;
  }
}

// --- Texts ---

template <class T>
std::string EntryText(const T& x) {
  return Num<T>::Text(x);
}

template <class M>
void AddMatrixText(std::string& out, const M& m, std::int32_t pr, std::int32_t pc) {
  using T = std::remove_cvref_t<decltype(m(1, 1))>;
  for (std::int32_t i = 1; i <= m.rows(); ++i) {
    for (std::int32_t j = 1; j <= m.cols(); ++j) {
      if (j > 1) out += '\t';
      const std::string e = Num<T>::Text(m(i, j));
      // Rows and columns count from 1, so passing 0, 0 marks no entry.
      out += i == pr && j == pc ? "[" + e + "]" : e;
    }
    out += '\n';
  }
}

template <class M>
void AddMatrixLatex(std::string& out, const M& m, std::int32_t pr, std::int32_t pc) {
  using T = std::remove_cvref_t<decltype(m(1, 1))>;
  out += "\\begin{bmatrix}\n";
  for (std::int32_t i = 1; i <= m.rows(); ++i) {
    for (std::int32_t j = 1; j <= m.cols(); ++j) {
      if (j > 1) out += " & ";
      const std::string e = Num<T>::Latex(m(i, j));
      out += i == pr && j == pc ? "\\boxed{" + e + "}" : e;
    }
    // The row break goes between rows only; after the last one it would open an empty row.
    if (i < m.rows()) out += " \\\\";
    out += '\n';
  }
  out += "\\end{bmatrix}\n";
}

bool ChangesMatrix(StepKind k) {
  return k == StepKind::Exchange || k == StepKind::Eliminate || k == StepKind::Scale;
}

// Whether the matrix after step s is shown: every `every`-th operation that changes
// it, and the last such operation.
template <class M>
std::vector<bool> ShownSteps(const Track<M>& t, std::size_t every) {
  // An interval of 0 is treated as 1, which also keeps the remainder below from dividing by zero.
  if (every == 0) every = 1;
  std::vector<bool> shown(t.steps.size(), false);
  std::size_t count = 0;
  std::size_t last = t.steps.size();
  for (std::size_t s = 0; s < t.steps.size(); ++s) {
    if (!ChangesMatrix(t.steps[s].kind)) continue;
    ++count;
    last = s;
    shown[s] = count % every == 0;
  }
  // With five operations and an interval of 2, the matrix is shown after the second, fourth and
  // fifth. If nothing changed the matrix, last still equals the number of steps and nothing is
  // marked.
  if (last < t.steps.size()) shown[last] = true;
  return shown;
}

template <class M>
std::string Header(const Track<M>& t, const char* kind) {
  return std::string(StepsTaskCaption(t.task)) + " of a " + std::to_string(t.start.rows()) + " by " +
         std::to_string(t.start.cols()) + " matrix, " + kind + " track\n";
}

template <class M>
std::string TextOf(const Track<M>& t, std::size_t every, const char* kind) {
  std::string out = Header(t, kind);
  const std::vector<bool> shown = ShownSteps(t, every);
  for (std::size_t s = 0; s < t.steps.size(); ++s) {
    const Step& st = t.steps[s];
    if (st.kind == StepKind::Start) {
      out += "Start:\n";
      AddMatrixText(out, t.after[s], 0, 0);
      continue;
    }
    if (st.kind == StepKind::Result) {
      out += st.resultName + " (" + st.note + "):\n";
      AddMatrixText(out, t.after[s], 0, 0);
      continue;
    }
    // The number is the index in the track. The start matrix takes index 0, so the first step
    // after it is number 1.
    out += std::to_string(s) + ". ";
    out += st.operation;
    if (!st.operation.empty() && !st.note.empty()) out += "   ";
    out += st.note + "\n";
    // Pivot, skip, stop and solve steps are never marked as shown, so they appear as a line of
    // text without a matrix.
    if (shown[s]) AddMatrixText(out, t.after[s], st.pivotRow, st.pivotCol);
  }
  if (!t.verdict.empty()) out += t.verdict + "\n";
  // The count includes the start matrix, as it is a recorded step too.
  if (t.truncated) out += "(only the first " + std::to_string(t.steps.size()) + " steps)\n";
  return out;
}

template <class M>
std::string LatexOf(const Track<M>& t, std::size_t every) {
  std::string out;
  const std::vector<bool> shown = ShownSteps(t, every);
  std::string arrow;  // the operations since the last matrix shown
  for (std::size_t s = 0; s < t.steps.size(); ++s) {
    const Step& st = t.steps[s];
    if (st.kind == StepKind::Start) {
      AddMatrixLatex(out, t.after[s], 0, 0);
      continue;
    }
    if (st.kind == StepKind::Result) {
      out += "\\qquad \\text{" + st.resultName + "} = ";
      AddMatrixLatex(out, t.after[s], 0, 0);
      continue;
    }
    // The kinds that carry LaTeX are the same ones that change the matrix. As the last of those is
    // always shown, no operation is left waiting on the arrow at the end.
    if (st.latex.empty()) continue;
    if (!arrow.empty()) arrow += ",\\ ";
    arrow += st.latex;
    // Operations without a matrix of their own pile up and share the next arrow, separated by
    // commas.
    if (!shown[s]) continue;
    out += "\\xrightarrow{" + arrow + "}\n";
    arrow.clear();
    AddMatrixLatex(out, t.after[s], st.pivotRow, st.pivotCol);
  }
  return out;
}

template <class M>
double LargestOf(const Track<M>& t) {
  using T = std::remove_cvref_t<decltype(t.start(1, 1))>;
  double largest = 0.0;
  auto scan = [&](const M& m) {
    for (std::int32_t i = 1; i <= m.rows(); ++i) {
      for (std::int32_t j = 1; j <= m.cols(); ++j) largest = std::max(largest, Num<T>::Magnitude(m(i, j)));
    }
  };
  scan(t.start);
  for (std::size_t s = 0; s < t.steps.size(); ++s) {
    // Covers the start and the matrix after each changing operation. Results are left out, so a
    // large entry in a solution does not count as growth during the elimination.
    if (ChangesMatrix(t.steps[s].kind)) scan(t.after[s]);
  }
  return largest;
}

}  // namespace

const char* StepsTaskCaption(StepsTask task) {
  switch (task) {
    case StepsTask::Determinant: return "Determinant";
    case StepsTask::Inverse: return "Inverse (Gauss-Jordan)";
    case StepsTask::LUPivoting: return "LU factors with pivoting";
    case StepsTask::LUNoPivoting: return "LU factors without pivoting";
    case StepsTask::System: return "System (one shot)";
    case StepsTask::RowEchelon: return "Reduced row echelon form";
  }
  return "";
}

std::string StepsShapeProblem(StepsTask task, std::int32_t rows, std::int32_t cols) {
  // An empty string means that the shape fits. Both LU tasks and the echelon form accept any
  // matrix with at least one row and column.
  if (rows < 1 || cols < 1) return "There is no matrix to work on.";
  switch (task) {
    case StepsTask::Determinant:
    case StepsTask::Inverse:
      if (rows != cols) return "The matrix must be square.";
      return {};
    case StepsTask::System:
      if (cols != rows + 1) return "The system must have one more column than rows.";
      return {};
    default: return {};
  }
}

MachineTrack MachineSteps(StepsTask task, const Matrix& a, std::size_t limit) {
  MachineTrack t;
  t.task = task;
  t.start = a;
  // For a task that cannot run, the caller still gets a track with its task and start matrix, but
  // with no steps.
  if (task == StepsTask::RowEchelon || !StepsShapeProblem(task, a.rows(), a.cols()).empty()) return t;
  Recorder<double> rec(t, limit);
  Run(task, rec, a);
  // A routine can be cut off after storing some of its results, such as L without U, so a
  // shortened track keeps none.
  if (t.truncated) t.results.clear();
  return t;
}

ExactTrack ExactSteps(StepsTask task, const RationalMatrix& a, std::size_t limit) {
  ExactTrack t;
  t.task = task;
  t.start = a;
  if (!StepsShapeProblem(task, a.rows(), a.cols()).empty()) return t;
  Recorder<Rational> rec(t, limit);
  Run(task, rec, a);
  if (t.truncated) t.results.clear();
  return t;
}

std::string ShortestText(double x) {
  // Catches negative zero as well, which would otherwise be written as "-0".
  if (x == 0.0) return "0";
  char buffer[64];
  // Without a format or precision, to_chars gives the shortest text that reads back as the same
  // double. It adds no terminating null, hence the string is built from the end pointer.
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, x);
  return std::string(buffer, r.ptr);
}

std::string TrackText(const MachineTrack& track, std::size_t every) { return TextOf(track, every, "machine"); }
std::string TrackText(const ExactTrack& track, std::size_t every) { return TextOf(track, every, "exact"); }
std::string TrackLatex(const MachineTrack& track, std::size_t every) { return LatexOf(track, every); }
std::string TrackLatex(const ExactTrack& track, std::size_t every) { return LatexOf(track, every); }

double LargestEntry(const MachineTrack& track) { return LargestOf(track); }
double LargestEntry(const ExactTrack& track) { return LargestOf(track); }

double FewestCorrectDigits(const MachineTrack& machine, const ExactTrack& exact, std::size_t step) {
  if (step >= machine.steps.size() || step >= exact.steps.size()) return -1.0;
  // The earlier steps are checked too, not just the last. Once rounding makes the machine choose
  // another pivot row, later matrices no longer correspond, and -1 tells the caller that there is
  // nothing to compare.
  for (std::size_t s = 0; s <= step; ++s) {
    const Step& a = machine.steps[s];
    const Step& b = exact.steps[s];
    if (a.kind != b.kind || a.target != b.target || a.source != b.source || a.column != b.column) return -1.0;
  }
  const Matrix& x = machine.after[step];
  const RationalMatrix& q = exact.after[step];
  if (x.rows() != q.rows() || x.cols() != q.cols()) return -1.0;
  // The starting value is also the upper bound, returned when no compared entry differs.
  double fewest = 17.0;
  for (std::int32_t i = 1; i <= x.rows(); ++i) {
    for (std::int32_t j = 1; j <= x.cols(); ++j) {
      // A relative error needs a nonzero exact value, so entries that are exactly 0 are passed
      // over.
      if (sgn(q(i, j)) == 0) continue;
      if (!std::isfinite(x(i, j))) return 0.0;
      const Rational error = abs(ExactValue(x(i, j)) - q(i, j)) / abs(q(i, j));
      if (sgn(error) == 0) continue;
      // An exact 1/3 against a machine 0.333 has a relative error of about 0.001 and so about 3
      // correct digits. Errors above 100 percent would give a negative count, which the next line
      // raises to 0.
      const double digits = -std::log10(error.get_d());
      fewest = std::min(fewest, std::max(0.0, digits));
    }
  }
  return fewest;
}

}  // namespace mxb
