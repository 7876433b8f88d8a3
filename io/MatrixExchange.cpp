/*
 * Turns delimited text or Matrix Market text into a Matrix and writes a Matrix back out in either
 * form. Each public reader wraps its stream in one LineSource, which yields numbered lines, and
 * hands it to ReadDelimited or ReadMarket; ReadExchangeFile first reads a line ahead to choose
 * between them and puts it back. Input that breaks a format leaves through Fail with a line
 * number, so a caller gets a complete matrix or an exception, not a partly filled result. The
 * writers work straight from the Matrix and share Shortest.
 */
#include "io/MatrixExchange.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <istream>
#include <optional>
#include <ostream>
#include <string_view>

#include "core/NumberText.h"
#include "io/MatrixFormat.h"

namespace mxb {

namespace {

// Being noreturn, it lets the code after a failed check use the checked optional without a further
// branch.
[[noreturn]] void Fail(const std::string& what, std::int64_t line) { throw FileFormatError(what, line); }

// Cuts long text for a message: 50 characters show as the first 40 followed by three dots inside
// the quotes.
std::string Quoted(std::string_view s) {
  constexpr std::size_t kShown = 40;
  std::string q = "\"";
  q += s.substr(0, kShown);
  if (s.size() > kShown) q += "...";
  return q + "\"";
}

// The result is a view into the caller's text, so it must not outlive that text.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Lines of any ending (LF, CR LF or CR), with their numbers.
class LineSource {
 public:
  explicit LineSource(std::istream& in) : in_(in) {}

  // Returns false only when the stream ends before giving a single character. An empty line still
  // counts as a line, and a last line without an ending is returned like the others.
  bool Next(std::string& line) {
    if (unread_) {
      line = std::move(*unread_);
      unread_.reset();
      // Unread took this line off the count, so it gets its old number back.
      ++number_;
      return true;
    }
    line.clear();
    int c = 0;
    bool any = false;
    while ((c = in_.get()) != std::char_traits<char>::eof()) {
      any = true;
      if (c == '\n') break;
      if (c == '\r') {
        // The line feed of a CR LF pair is consumed here; left in the stream, it would come back
        // as an extra empty line and shift the numbering.
        if (in_.peek() == '\n') in_.get();
        break;
      }
      line += static_cast<char>(c);
      // Checked while the line grows, so input without line endings cannot fill memory. number_
      // still counts the previous line here, hence the + 1.
      if (line.size() > kMaxLine) Fail("the line is longer than " + IntegerText(kMaxLine) + " characters", number_ + 1);
    }
    if (!any) return false;
    ++number_;
    // The byte-order mark can only stand on the first line. It is removed before the caller sees
    // the text, so it hides neither a number nor the Matrix Market banner.
    if (number_ == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    return true;
  }
  std::int64_t number() const { return number_; }
  // The line just read is read again by the next Next.
  void Unread(std::string line) {
    // Holds one line only: a second Unread before the next Next would replace the first.
    unread_ = std::move(line);
    --number_;
  }

 private:
  std::optional<std::string> unread_;
  // A row of 4096 entries of 25 characters fits with room to spare.
  static constexpr std::size_t kMaxLine = 1u << 22;
  // The stream is borrowed and must outlive this object.
  std::istream& in_;
  // The number of the line returned last, counted from 1; 0 before the first.
  std::int64_t number_ = 0;
};

// The fields of one delimited line; quotes are taken off, a doubled quote inside
// quotes is one quote.
std::vector<std::string> Fields(std::string_view line, char separator, std::int64_t number) {
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false;
  bool wasQuoted = false;
  // Runs one step past the end so that the last field is closed by the same branch as the others.
  // Thus "1,,2" gives three fields with an empty one in the middle, and "1," gives two.
  for (std::size_t i = 0; i <= line.size(); ++i) {
    const char ch = i < line.size() ? line[i] : '\0';
    if (quoted) {
      // A quoted entry cannot run on to the next line, since a line is split on its own.
      if (i == line.size()) Fail("a quoted entry is not closed", number);
      if (ch == '"') {
        if (i + 1 < line.size() && line[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        field += ch;
      }
      continue;
    }
    if (i == line.size() || (separator != 0 && ch == separator)) {
      // Quoted text keeps its outer blanks, while unquoted text loses them.
      fields.emplace_back(wasQuoted ? field : std::string(Trimmed(field)));
      field.clear();
      wasQuoted = false;
      continue;
    }
    // A quote opens a quoted entry only when nothing but blanks stands before it in the field;
    // those blanks are dropped. Later in a field, as in 5", it is an ordinary character.
    if (ch == '"' && Trimmed(field).empty()) {
      field.clear();
      quoted = true;
      wasQuoted = true;
      continue;
    }
    field += ch;
  }
  return fields;
}

// The separator of a delimited file: the first of tab, semicolon and comma that its
// first line uses outside quotes; 0 for a single column.
char SeparatorOf(std::string_view line) {
  bool quoted = false;
  bool seen[3] = {false, false, false};
  for (char ch : line) {
    // A doubled quote inside quotes flips the state twice and so leaves it as it was.
    if (ch == '"') quoted = !quoted;
    if (quoted) continue;
    if (ch == '\t') seen[0] = true;
    if (ch == ';') seen[1] = true;
    if (ch == ',') seen[2] = true;
  }
  // The order settles mixed lines: "1,5;2,5" uses both semicolon and comma, the semicolon wins,
  // and the commas are left to NumberOf as decimal separators.
  if (seen[0]) return '\t';
  if (seen[1]) return ';';
  if (seen[2]) return ',';
  return 0;
}

std::optional<double> NumberOf(std::string field, char separator) {
  // In a semicolon file "1,5" becomes "1.5" before it is parsed. With other separators a comma is
  // left as it stands.
  if (separator == ';') std::replace(field.begin(), field.end(), ',', '.');
  return FileNumber(Trimmed(field));
}

// A header of column names: some text in it, and not one number.
bool IsHeader(const std::vector<std::string>& fields, char separator) {
  const bool anyText = std::any_of(fields.begin(), fields.end(), [](const std::string& f) { return !f.empty(); });
  const bool anyNumber = std::any_of(fields.begin(), fields.end(),
                                     [&](const std::string& f) { return NumberOf(f, separator).has_value(); });
  // One number is enough to make the line a row of data, so "x,1" is not skipped but refused later
  // at its first entry. A line of empty fields is no header either.
  return anyText && !anyNumber;
}

std::string EntryName(std::size_t j) { return "entry " + IntegerText(static_cast<std::int64_t>(j) + 1); }

void CheckEntries(std::int64_t entries, std::int64_t line) {
  if (entries > Matrix::kMaxEntries) {
    Fail("the file holds more than " + IntegerText(Matrix::kMaxEntries) + " entries, the most a matrix may hold", line);
  }
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, which a plain char may hold.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The words are views into the line and become invalid once the string behind them is overwritten,
// as the next read into it does.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

std::optional<std::int64_t> Count(std::string_view s) {
  std::int64_t n = 0;
  // Signs are refused up front because from_chars would accept a minus.
  if (s.empty() || s[0] == '+' || s[0] == '-') return std::nullopt;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), n);
  // Text left over, as in "3.0", and a value beyond 64 bits both give nothing rather than a
  // partial number.
  if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return n;
}

// Judges the spelling, not the value: "-7" passes, while "7.0", "1e3" and a sign alone do not.
bool IsIntegerText(std::string_view s) {
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Shortest(double x) {
  // The shortest form of a double takes at most 24 characters, so the buffer suffices. to_chars
  // writes no terminating zero, which is why the string is built from the end pointer.
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, x).ptr;
  return std::string(buffer, end);
}

}  // namespace

namespace {

ImportedMatrix ReadDelimited(LineSource& lines) {
  std::string line;
  ImportedMatrix result;
  std::vector<double> values;
  char separator = 0;
  std::size_t width = 0;
  std::int64_t rows = 0;
  std::int64_t firstRowLine = 0;
  std::int64_t emptyLine = 0;  // the first empty line after a row, or 0
  bool first = true;
  while (lines.Next(line)) {
    if (Trimmed(line).empty()) {
      // Only remembered for now: empty lines at the end are fine, and whether this one is at the
      // end shows only if another row follows. first is already false after a header, so a gap
      // between header and numbers counts too.
      if (!first && emptyLine == 0) emptyLine = lines.number();
      continue;
    }
    if (emptyLine != 0) Fail("an empty line stands between the rows of the matrix", emptyLine);
    // Chosen once, from the first line that is not empty, and kept for the whole file, even when
    // that line is a header.
    if (first) separator = SeparatorOf(line);
    std::vector<std::string> fields = Fields(line, separator, lines.number());
    if (first) {
      first = false;
      if (IsHeader(fields, separator)) {
        result.notes.push_back("Line " + IntegerText(lines.number()) +
                               " holds column names, not numbers, and was skipped.");
        // Skipped before width is set, so a header may have a different number of fields than the
        // rows.
        continue;
      }
    }
    if (width == 0) {
      width = fields.size();
      firstRowLine = lines.number();
    } else if (fields.size() != width) {
      Fail("the row has " + IntegerText(static_cast<std::int64_t>(fields.size())) + " entries where line " +
               IntegerText(firstRowLine) + " has " + IntegerText(static_cast<std::int64_t>(width)),
           lines.number());
    }
    for (std::size_t j = 0; j < fields.size(); ++j) {
      const std::optional<double> x = NumberOf(fields[j], separator);
      if (!x) {
        if (fields[j].empty()) Fail(EntryName(j) + " is empty", lines.number());
        Fail(EntryName(j) + " is not a number: " + Quoted(fields[j]) +
                 " (or it is beyond the range of 64-bit numbers)",
             lines.number());
      }
      // Values are gathered row by row in a flat list because the number of rows is known only at
      // the end.
      values.push_back(*x);
    }
    ++rows;
    // Checked after each row, so the list outgrows the limit by one row at most before reading
    // stops.
    CheckEntries(rows * static_cast<std::int64_t>(width), lines.number());
  }
  if (rows == 0) Fail("the file holds no numbers", lines.number());
  const auto cols = static_cast<std::int32_t>(width);
  result.values = Matrix(static_cast<std::int32_t>(rows), cols);
  for (std::int64_t i = 0; i < rows; ++i) {
    for (std::int32_t j = 0; j < cols; ++j) {
      // The list counts from 0 and the matrix from 1: with a width of 3, values[1 * 3 + 2], the
      // sixth number, goes to row 2, column 3.
      result.values(static_cast<std::int32_t>(i) + 1, j + 1) = values[static_cast<std::size_t>(i) * width + j];
    }
  }
  return result;
}

ImportedMatrix ReadMarket(LineSource& lines) {
  std::string line;
  if (!lines.Next(line)) Fail("the file is empty", 1);
  const std::vector<std::string_view> banner = Words(line);
  // The first word must match in case; the other four are compared in lower case.
  if (banner.size() != 5 || banner[0] != "%%MatrixMarket" || Lower(banner[1]) != "matrix") {
    Fail("the first line should be \"%%MatrixMarket matrix\" with the format, the field and the symmetry", 1);
  }
  // The three words are copied because nextData overwrites line, and the views in banner end with
  // it.
  const std::string format = Lower(banner[2]);
  const std::string field = Lower(banner[3]);
  const std::string symmetry = Lower(banner[4]);
  if (format != "coordinate" && format != "array") Fail("the format is " + Quoted(banner[2]) + ", not coordinate or array", 1);
  if (field == "complex") Fail("the entries are complex numbers, which a matrix here cannot hold", 1);
  // "double" is accepted too and read in the same way as "real".
  if (field != "real" && field != "integer" && field != "pattern" && field != "double") {
    Fail("the field is " + Quoted(banner[3]) + ", not real, integer or pattern", 1);
  }
  if (field == "pattern" && format == "array") Fail("a pattern file is always in coordinate format", 1);
  if (symmetry == "hermitian") Fail("the matrix is Hermitian, which only complex matrices are", 1);
  if (symmetry != "general" && symmetry != "symmetric" && symmetry != "skew-symmetric") {
    Fail("the symmetry is " + Quoted(banner[4]) + ", not general, symmetric or skew-symmetric", 1);
  }
  const bool coordinate = format == "coordinate";
  const bool symmetric = symmetry == "symmetric";
  const bool skew = symmetry == "skew-symmetric";

  // The size line follows the comments.
  auto nextData = [&]() -> bool {
    // Comments and blank lines are passed over wherever nextData is used, between entries as well.
    // A % starts a comment only as the first character of the line. On true, line holds the data.
    while (lines.Next(line)) {
      if (!line.empty() && line[0] == '%') continue;
      if (Trimmed(line).empty()) continue;
      return true;
    }
    return false;
  };
  if (!nextData()) Fail("the size line is missing", lines.number());
  const std::vector<std::string_view> size = Words(line);
  const std::size_t sizeWords = coordinate ? 3 : 2;
  std::optional<std::int64_t> m = size.size() == sizeWords ? Count(size[0]) : std::nullopt;
  std::optional<std::int64_t> n = size.size() == sizeWords ? Count(size[1]) : std::nullopt;
  // An array file states no count; the 0 lets it through the checks that follow.
  std::optional<std::int64_t> nz = coordinate && size.size() == 3 ? Count(size[2]) : std::optional<std::int64_t>(0);
  if (!m || !n || !nz) {
    Fail(coordinate ? "the size line should hold the rows, the columns and the count of entries"
                    : "the size line should hold the rows and the columns",
         lines.number());
  }
  if (*m < 1 || *n < 1) Fail("the matrix has no rows or no columns", lines.number());
  if (!Matrix::CanHold(*m, *n)) {
    Fail("a matrix of " + IntegerText(*m) + " rows and " + IntegerText(*n) + " columns is more than the " +
             IntegerText(Matrix::kMaxEntries) + " entries a matrix may hold",
         lines.number());
  }
  if ((symmetric || skew) && *m != *n) Fail("a symmetric or skew-symmetric matrix must be square", lines.number());
  // The product is formed only after both sizes have passed CanHold.
  if (*nz > *m * *n) Fail("the count of entries is more than the matrix has", lines.number());

  ImportedMatrix result;
  result.values = Matrix(static_cast<std::int32_t>(*m), static_cast<std::int32_t>(*n));
  Matrix& a = result.values;
  auto value = [&](std::string_view text) -> double {
    // Tested before the general parse, so that "2.5" in an integer file is refused although it is
    // a number.
    if (field == "integer" && !IsIntegerText(text)) Fail("the entry should be a whole number, not " + Quoted(text), lines.number());
    const std::optional<double> x = FileNumber(text);
    if (!x) Fail("the entry should be a number, not " + Quoted(text) + " (or it is beyond the range of 64-bit numbers)", lines.number());
    return *x;
  };
  // Writes an entry and its mirror: 5 at (3, 1) of a skew-symmetric file also puts -5 at (1, 3).
  // Positions that are never placed keep what the Matrix constructor gave them.
  auto place = [&](std::int64_t i, std::int64_t j, double x) {
    a(static_cast<std::int32_t>(i), static_cast<std::int32_t>(j)) = x;
    if (i != j && symmetric) a(static_cast<std::int32_t>(j), static_cast<std::int32_t>(i)) = x;
    if (i != j && skew) a(static_cast<std::int32_t>(j), static_cast<std::int32_t>(i)) = -x;
  };

  if (coordinate) {
    std::vector<bool> given(static_cast<std::size_t>(*m * *n), false);
    for (std::int64_t k = 0; k < *nz; ++k) {
      if (!nextData()) {
        Fail("the file ends after " + IntegerText(k) + " of its " + IntegerText(*nz) + " entries", lines.number());
      }
      const std::vector<std::string_view> words = Words(line);
      const std::size_t expected = field == "pattern" ? 2 : 3;
      if (words.size() != expected) {
        Fail(field == "pattern" ? "an entry should hold its row and its column"
                                : "an entry should hold its row, its column and its value",
             lines.number());
      }
      const std::optional<std::int64_t> i = Count(words[0]);
      const std::optional<std::int64_t> j = Count(words[1]);
      if (!i || !j || *i < 1 || *j < 1 || *i > *m || *j > *n) {
        Fail("the entry's row and column should lie from 1 to " + IntegerText(*m) + " and 1 to " + IntegerText(*n),
             lines.number());
      }
      // For skew-symmetric files the diagonal is refused as well, since its entries must equal
      // their own negatives.
      if ((symmetric && *j > *i) || (skew && *j >= *i)) {
        Fail(skew ? "a skew-symmetric file holds only entries below the diagonal"
                  : "a symmetric file holds only entries on and below the diagonal",
             lines.number());
      }
      // Numbers the entries row by row from 0: (2, 3) in a matrix of 4 columns is 1 * 4 + 2 = 6.
      // Mirrored positions need no mark, because the check above refuses entries there.
      const std::size_t at = static_cast<std::size_t>((*i - 1) * *n + (*j - 1));
      if (given[at]) Fail("the entry (" + IntegerText(*i) + ", " + IntegerText(*j) + ") is given a second time", lines.number());
      given[at] = true;
      place(*i, *j, field == "pattern" ? 1.0 : value(words[2]));
    }
  } else {
    // Column by column, the lower triangle only for the symmetric kinds.
    for (std::int64_t j = 1; j <= *n; ++j) {
      // For 3 by 3 this reads 9 values in a general file, 6 in a symmetric one and 3 in a
      // skew-symmetric one.
      const std::int64_t from = symmetric ? j : skew ? j + 1 : 1;
      for (std::int64_t i = from; i <= *m; ++i) {
        if (!nextData()) Fail("the file ends before the entry (" + IntegerText(i) + ", " + IntegerText(j) + ")", lines.number());
        const std::vector<std::string_view> words = Words(line);
        if (words.size() != 1) Fail("an entry of an array file stands alone on its line", lines.number());
        place(i, j, value(words[0]));
      }
    }
  }
  // Only comments and blank lines may follow the last entry.
  if (nextData()) Fail("more entries follow than the size line counts", lines.number());
  return result;
}

}  // namespace

ImportedMatrix ReadDelimitedMatrix(std::istream& in) {
  LineSource lines(in);
  return ReadDelimited(lines);
}

ImportedMatrix ReadMatrixMarket(std::istream& in) {
  LineSource lines(in);
  return ReadMarket(lines);
}

ImportedMatrix ReadExchangeFile(std::istream& in) {
  LineSource lines(in);
  std::string first;
  // With no line at all, ReadDelimited finds the source at its end as well and reports that there
  // are no numbers.
  if (!lines.Next(first)) return ReadDelimited(lines);
  const bool market = first.rfind("%%MatrixMarket", 0) == 0;
  // The stream itself is not rewound, so the parser must go on with this same LineSource.
  lines.Unread(std::move(first));
  return market ? ReadMarket(lines) : ReadDelimited(lines);
}

void WriteCsv(std::ostream& out, const Matrix& m) {
  std::string line;
  for (std::int32_t i = 1; i <= m.rows(); ++i) {
    line.clear();
    for (std::int32_t j = 1; j <= m.cols(); ++j) {
      if (j > 1) line += ',';
      line += Shortest(m(i, j));
    }
    line += '\n';
    out << line;
  }
}

void WriteMatrixMarket(std::ostream& out, const Matrix& m) {
  out << "%%MatrixMarket matrix array real general\n% written by Matrivo\n"
      << m.rows() << ' ' << m.cols() << '\n';
  // Columns form the outer loop because the array format lists entries column by column, the order
  // in which ReadMarket places them.
  for (std::int32_t j = 1; j <= m.cols(); ++j) {
    for (std::int32_t i = 1; i <= m.rows(); ++i) out << Shortest(m(i, j)) << '\n';
  }
}

}  // namespace mxb
