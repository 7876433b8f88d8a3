#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "numeric/Matrix.h"

namespace mxb {

// The exchange formats in which matrices come from elsewhere and go back: delimited
// text as spreadsheets write it (CSV and TSV), and the Matrix Market format of the
// public collections of test matrices.

enum class ExchangeForm { Csv, MatrixMarket };

// A matrix read from an exchange file, with what the reader decided on its own and
// the person should know ("Line 1 holds column names and was skipped.").
struct ImportedMatrix {
  Matrix values;
  std::vector<std::string> notes;
};

// Delimited text: rows on lines, the entries of a row separated by tabs, semicolons
// or commas (the first of these that the first row uses outside quotes; a file of one
// column needs none), each entry optionally in double quotes. With semicolons a comma
// inside a number is its decimal separator. A first line that is not all numbers is
// taken as a header of column names and skipped with a note; empty lines at the end
// are ignored, as is a byte-order mark at the start. Every row must have as many
// entries as the first. Anything else, and more entries than a matrix may hold,
// throws FileFormatError with the line.
ImportedMatrix ReadDelimitedMatrix(std::istream& in);

// A Matrix Market file: the banner "%%MatrixMarket matrix coordinate|array
// real|integer|pattern general|symmetric|skew-symmetric", comment lines beginning with
// %, the size line, then the entries with 1-based indices (coordinate) or column by
// column (array). A symmetric or skew-symmetric file holds the lower triangle, which
// is mirrored (negated for skew-symmetric); a pattern entry is 1. Complex and
// Hermitian files, indices outside the size, an entry given twice, too few or too many
// entries throw FileFormatError with the line.
ImportedMatrix ReadMatrixMarket(std::istream& in);

// Either of the two, told apart by the Matrix Market banner on the first line.
ImportedMatrix ReadExchangeFile(std::istream& in);

// Each entry with the shortest digits that read back as the same double (-0 keeps its
// sign), so that a matrix written and read again has every bit it had.
// CSV: comma-separated rows on lines ending in a line feed.
void WriteCsv(std::ostream& out, const Matrix& m);
// Matrix Market: "array real general", the entries column by column.
void WriteMatrixMarket(std::ostream& out, const Matrix& m);

}  // namespace mxb
