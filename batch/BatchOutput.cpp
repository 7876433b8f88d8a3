#include "batch/BatchOutput.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>

#include "core/NumberText.h"
#include "core/Publish.h"
#include "core/grids/GridClipboard.h"
#include "core/grids/GridWindow.h"
#include "core/desktop/MachineThreads.h"

namespace mxb::batch {

namespace {

// A scalar result of A's panel: its caption and its label's text.
struct Scalar {
  std::string_view caption;
  std::string text;
  std::optional<double> value;  // the number behind the text, when there is one
};

std::vector<Scalar> Scalars(const Core& core) {
  const Workbench& wb = core.wb;
  std::vector<Scalar> scalars;
  if (wb.determinant.exists) {
    scalars.push_back({"Determinant(A)", core.main[ctl::lblDeterminantOfA].text, wb.determinant.value});
  }
  if (wb.trace.exists) scalars.push_back({"Trace(A)", core.main[ctl::lblTraceOfA].text, wb.trace.value});
  if (wb.symmetry.exists) scalars.push_back({"Symmetry of A", wb.symmetry.text, std::nullopt});
  if (wb.definiteness.exists) scalars.push_back({"Definiteness of A", wb.definiteness.text, std::nullopt});
  return scalars;
}

// The frames whose results the output shows.
std::vector<FrameId> ResultFrames(const Core& core, bool withA) {
  std::vector<FrameId> frames;
  if (withA && core.wb.exists(FrameId::A)) frames.push_back(FrameId::A);
  for (int i = Index(FrameId::Sum); i <= Index(FrameId::Exchanges); ++i) {
    const FrameId f = FrameAt(i);
    if (core.wb.exists(f) && core.grids.Find(f) != nullptr) frames.push_back(f);
  }
  return frames;
}

// The cells of a result as the clipboard copies them: rows of entries, each the
// shortest text of its double, empty for a cell that shows no number.
std::vector<std::vector<std::string>> Cells(const Core& core, FrameId f) {
  const std::string tabs = CopyText(core, f, CopyForm::Tabs);
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string cell;
  for (char ch : tabs) {
    if (ch == '\t') {
      row.push_back(std::move(cell));
      cell.clear();
    } else if (ch == '\n') {
      row.push_back(std::move(cell));
      cell.clear();
      rows.push_back(std::move(row));
      row.clear();
    } else if (ch != '\r') {
      cell += ch;
    }
  }
  if (!cell.empty() || !row.empty()) {
    row.push_back(std::move(cell));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::optional<double> Parse(const std::string& s) {
  if (s.empty()) return std::nullopt;
  double x = 0.0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), x);
  if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return x;
}

std::string Shortest(double x) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, x).ptr;
  return std::string(buffer, end);
}

std::string Heading(const Core& core, FrameId f) {
  const auto [rows, cols] = SlotCounts(core.wb, f);
  return std::string(Info(f).frameCaption) + ", " + IntegerText(rows) + " by " + IntegerText(cols);
}

std::string Text(const Core& core, const std::vector<std::string>& log, bool withA) {
  std::string out;
  for (const std::string& line : log) out += line + "\n";
  if (!log.empty()) out += "\n";
  for (const Scalar& s : Scalars(core)) out += std::string(s.caption) + " = " + s.text + "\n";
  for (FrameId f : ResultFrames(core, withA)) {
    out += "\n";
    out += Heading(core, f);
    out += ":\n";
    std::vector<std::vector<std::string>> cells = Cells(core, f);
    std::vector<std::size_t> widths;
    for (auto& row : cells) {
      for (std::size_t j = 0; j < row.size(); ++j) {
        const std::optional<double> x = Parse(row[j]);
        row[j] = x ? WideText(*x) : std::string();
        if (widths.size() <= j) widths.resize(j + 1, 0);
        widths[j] = std::max(widths[j], row[j].size());
      }
    }
    for (const auto& row : cells) {
      std::string line;
      for (std::size_t j = 0; j < row.size(); ++j) {
        std::string cell = row[j];
        if (j + 1 < row.size()) cell.resize(widths[j], ' ');
        line += "  ";
        line += cell;
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out += line + "\n";
    }
  }
  return out;
}

// Writes `rows` rows to out in order, row(i, at) writing row i from at on (at most
// `rowBytes` characters, about `typicalBytes` as a rule) and returning its end.
// Blocks of rows are made at once on the program's threads, a piece of a few rows at
// a time into a buffer of its own, and while a block is made the calling thread
// first writes the one before: the output is never held whole, and its writing
// overlaps the making.
template <class Row>
void WriteRows(std::ostream& out, std::int32_t rows, std::size_t rowBytes, double typicalBytes, const Row& row) {
  // A member's share of a block: about a quarter of a megabyte of text, below which
  // a thread of its own does not pay; the share is taken in four pieces, so that the
  // calling thread's writing is shared out.
  constexpr double kShareBytes = 1 << 18;
  constexpr int kPiecesPerShare = 4;
  const double bytes = std::max(1.0, typicalBytes);
  const int threads = ThreadsFor(rows * bytes, rows, {kShareBytes, kShareBytes, 0});
  const int pieces = threads == 1 ? 1 : threads * kPiecesPerShare;
  const auto pieceRows = static_cast<std::int32_t>(std::max(1.0, kShareBytes / (bytes * (threads == 1 ? 1 : kPiecesPerShare))));
  std::vector<std::string> buffers[2] = {std::vector<std::string>(static_cast<std::size_t>(pieces)),
                                         std::vector<std::string>(static_cast<std::size_t>(pieces))};
  auto write = [&](const std::vector<std::string>& block) {
    for (const std::string& text : block) out.write(text.data(), static_cast<std::streamsize>(text.size()));
  };
  int made = 0;
  for (std::int32_t first = 0; first < rows; ++made) {
    const std::int32_t block =
        static_cast<std::int32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(pieceRows) * pieces, rows - first));
    std::vector<std::string>& now = buffers[made % 2];
    const std::vector<std::string>& before = buffers[(made + 1) % 2];
    std::atomic<int> next{0};
    // A member that the system keeps waiting until the calling thread is done is let
    // go: no one waits for it.
    RunTasks(threads, [&](int t, int) {
      if (t == 0 && made > 0) write(before);
      for (int k = next.fetch_add(1, std::memory_order_relaxed); k < pieces;
           k = next.fetch_add(1, std::memory_order_relaxed)) {
        const auto from = first + static_cast<std::int32_t>(static_cast<std::int64_t>(block) * k / pieces);
        const auto to = first + static_cast<std::int32_t>(static_cast<std::int64_t>(block) * (k + 1) / pieces);
        // The piece is made in a string of this thread's own and only then put in its
        // place: the strings of a block lie side by side, and a string that every
        // number grows would share its cache line with its neighbours' threads.
        std::string text = std::move(now[static_cast<std::size_t>(k)]);
        text.resize(static_cast<std::size_t>(to - from) * rowBytes);
        char* end = text.data();
        for (std::int32_t i = from; i < to; ++i) end = row(i, end);
        text.resize(static_cast<std::size_t>(end - text.data()));
        now[static_cast<std::size_t>(k)] = std::move(text);
      }
    });
    first += block;
  }
  if (made > 0) write(buffers[(made - 1) % 2]);
}

// The frames whose cells show their slot's entries one for one, cell (r, c) showing
// entry (r, c): all but the lists and the eigenvectors, whose cells are laid out
// otherwise.
bool ShowsItsEntries(FrameId f) {
  return f != FrameId::Solution && f != FrameId::Exchanges && f != FrameId::Eigenvalues &&
         f != FrameId::Eigenvectors;
}

}  // namespace

char* ShortestText(char* out, double x) { return std::to_chars(out, out + kShortestTextMax, x).ptr; }

void WriteTabs(std::ostream& out, const Core& core, FrameId f) {
  const GridWindow* w = core.grids.Find(f);
  if (w == nullptr || w->selection || !ShowsItsEntries(f)) {
    out << CopyText(core, f, CopyForm::Tabs);
    return;
  }
  const GridState& g = w->grid;
  const std::int32_t top = g.fixedRows;
  const std::int32_t left = g.fixedCols;
  const std::int32_t bottom = g.rows() - 1;
  const std::int32_t right = g.cols() - 1;
  if (bottom < top || right < left) return;
  const Matrix& m = core.wb.slot(f).data;
  // The shortest digits that read back as the entry, as the copy writes them; a
  // cell beyond the matrix stays empty.
  auto row = [&](std::int32_t i, char* at) {
    const std::int32_t r = top + i;
    const bool inside = r >= 1 && r <= m.rows();
    for (std::int32_t c = left; c <= right; ++c) {
      if (c > left) *at++ = '\t';
      if (inside && c >= 1 && c <= m.cols()) at = ShortestText(at, m(r, c));
    }
    *at++ = '\n';
    return at;
  };
  // Most entries take some 20 characters and a tab; none more than kShortestTextMax.
  const auto cells = static_cast<std::size_t>(right - left + 1);
  WriteRows(out, bottom - top + 1, cells * (kShortestTextMax + 1), 24.0 * static_cast<double>(cells), row);
}

namespace {

// Written to the stream as it is made: the results' rows are the most of it.
void WriteTsv(std::ostream& out, const Core& core, const std::vector<std::string>& log, bool withA) {
  std::string head;
  for (const std::string& line : log) head += "# " + line + "\n";
  for (const Scalar& s : Scalars(core)) {
    head += std::string(s.caption) + "\t" + (s.value ? Shortest(*s.value) : s.text) + "\n";
  }
  out << head;
  for (FrameId f : ResultFrames(core, withA)) {
    out << "# " + Heading(core, f) + "\n";
    // Every row of the copy ends with its line end.
    WriteTabs(out, core, f);
  }
}

std::string Tsv(const Core& core, const std::vector<std::string>& log, bool withA) {
  std::ostringstream out;
  WriteTsv(out, core, log, withA);
  return std::move(out).str();
}

std::string JsonString(std::string_view s) {
  std::string out = "\"";
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      char escape[8];
      const char* hex = "0123456789abcdef";
      escape[0] = '\\';
      escape[1] = 'u';
      escape[2] = '0';
      escape[3] = '0';
      escape[4] = hex[c >> 4];
      escape[5] = hex[c & 15];
      out.append(escape, 6);
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string Json(const Core& core, const std::vector<std::string>& log, bool withA) {
  std::string out = "{\n  \"log\": [";
  for (std::size_t i = 0; i < log.size(); ++i) out += (i == 0 ? "\n    " : ",\n    ") + JsonString(log[i]);
  out += log.empty() ? "],\n" : "\n  ],\n";
  out += "  \"scalars\": [";
  const std::vector<Scalar> scalars = Scalars(core);
  for (std::size_t i = 0; i < scalars.size(); ++i) {
    const Scalar& s = scalars[i];
    out += (i == 0 ? "\n    " : ",\n    ");
    out += "{\"name\": " + JsonString(s.caption) + ", \"text\": " + JsonString(s.text);
    if (s.value) out += ", \"value\": " + Shortest(*s.value);
    out += "}";
  }
  out += scalars.empty() ? "],\n" : "\n  ],\n";
  out += "  \"results\": [";
  const std::vector<FrameId> frames = ResultFrames(core, withA);
  for (std::size_t k = 0; k < frames.size(); ++k) {
    const FrameId f = frames[k];
    const auto cells = Cells(core, f);
    const std::size_t cols = cells.empty() ? 0 : cells.front().size();
    out += (k == 0 ? "\n    " : ",\n    ");
    out += "{\"frame\": " + std::to_string(Index(f)) + ", \"name\": " + JsonString(Info(f).frameCaption) +
           ", \"rows\": " + std::to_string(cells.size()) + ", \"cols\": " + std::to_string(cols) +
           ", \"values\": [";
    for (std::size_t i = 0; i < cells.size(); ++i) {
      out += i == 0 ? "[" : ", [";
      for (std::size_t j = 0; j < cells[i].size(); ++j) {
        if (j > 0) out += ", ";
        out += cells[i][j].empty() ? std::string("null") : cells[i][j];
      }
      out += "]";
    }
    out += "]}";
  }
  out += frames.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

std::string Latex(const Core& core, const std::vector<std::string>& log, bool withA) {
  std::string out;
  for (const std::string& line : log) out += "% " + line + "\n";
  for (const Scalar& s : Scalars(core)) out += "% " + std::string(s.caption) + " = " + s.text + "\n";
  for (FrameId f : ResultFrames(core, withA)) {
    out += "% " + Heading(core, f) + "\n" + CopyText(core, f, CopyForm::LaTeX);
    if (!out.empty() && out.back() != '\n') out += "\n";
  }
  return out;
}

}  // namespace

void WriteWorkbench(std::ostream& out, const Core& core, OutputForm form, const std::vector<std::string>& log,
                    bool withA) {
  if (form == OutputForm::Tsv) {
    WriteTsv(out, core, log, withA);
  } else {
    out << FormatWorkbench(core, form, log, withA);
  }
}

std::string FormatWorkbench(const Core& core, OutputForm form, const std::vector<std::string>& log,
                            bool withA) {
  switch (form) {
    case OutputForm::Text: return Text(core, log, withA);
    case OutputForm::Tsv: return Tsv(core, log, withA);
    case OutputForm::Json: return Json(core, log, withA);
    case OutputForm::Latex: return Latex(core, log, withA);
  }
  return {};
}

}  // namespace mxb::batch
