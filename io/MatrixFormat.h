#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "numeric/Matrix.h"

namespace mxb {

// The text conventions shared by the project file, the single-matrix files and the
// LU-factor files, with the two blocks they are made of: the matrix block and the LU
// section. Text in, plain structures out, and back; nothing here knows the workbench.
//
// Every line ends with CR LF. A list line holds items separated by commas with no
// blanks; a number line holds one number with a blank in front when it is not
// negative (the sign column); an integer line likewise holds one integer; a text
// line holds its text as it is.

// What is wrong with a file's content and on which line (1 for the first; 0 when it
// concerns the file as a whole).
// The number a whole item spells ([+-] digits [. digits] [E|e [+-] digits], period
// as the separator), or nothing: for another text, and beyond the 64-bit range.
std::optional<double> FileNumber(std::string_view item);

class FileFormatError : public std::runtime_error {
 public:
  FileFormatError(std::string what, std::int64_t line, bool uNotSquare = false);
  std::int64_t line() const { return line_; }
  // The LU section's U factor is not square: the one fault that has a fixed message.
  bool uFactorNotSquare() const { return uNotSquare_; }

 private:
  std::int64_t line_;
  bool uNotSquare_;
};

// The fixed message for an LU section whose U factor is not square.
inline constexpr std::string_view kUFactorNotSquare =
    "ERROR: INCORRECT DIMENSIONALITY. U FACTOR IS NOT SQUARE.";

// Reads a file item by item: items are separated by commas or line ends (CR LF, or a
// bare LF as an editor may leave it), blanks and tabs around an item are skipped.
// Every read that does not find what it asks for throws FileFormatError naming the
// line. An item longer than kMaxItemLength ends the reading, so junk without commas
// or line ends is never gathered into memory (the reader holds at most two windows
// of a few megabytes of the text at once). The reader takes its stream's text ahead of
// the items it has given: nothing else reads that stream after it.
//
// The program ends every line it writes, so a file of its own whose last line has no
// line end has been cut short (and a number cut inside its digits may still read as
// a number): such a reader is made with LastLine::MustEnd and refuses it. A file a
// person typed may stop without a last line end (LastLine::MayBeOpen).
enum class LastLine { MayBeOpen, MustEnd };

// A stream buffer whose coming text can also be read at a place ahead of it, by
// several threads at once (a regular file's): the item reader then takes its next
// window in parallel pieces instead of on the calling thread alone, for whom the
// copying of a large file would be the longest part of its reading.
class ReadAhead {
 public:
  // Up to `count` characters of the stream's text `ahead` characters on from where
  // it stands, into out, without moving on; fewer only where the text ends or the
  // reading fails (which the buffer keeps, as it keeps the faults of its other
  // reads). May be called from several threads at once.
  virtual std::size_t ReadAheadAt(std::size_t ahead, char* out, std::size_t count) = 0;
  // Moves the stream on by `count` characters, read already through ReadAheadAt.
  virtual void SkipAhead(std::size_t count) = 0;

 protected:
  ~ReadAhead() = default;
};

class ItemReader {
 public:
  static constexpr std::size_t kMaxItemLength = 200;

  explicit ItemReader(std::istream& in, LastLine lastLine = LastLine::MayBeOpen);

  // A count: decimal digits, at least 0. `what` names it in a message ("the row count").
  std::int32_t Count(std::string_view what);
  // #TRUE# or #FALSE#.
  bool Flag();
  // A finite 64-bit number: optional sign, digits with at most one period (a 0 before
  // the period may be left out), optional exponent.
  double Number(std::string_view what = "a number");
  // `count` numbers into out[0] to out[count - 1]: the same numbers, and the same
  // fault for the first item that is none, as that many calls of Number(what). A long
  // run is read a window at a time, each window split at item ends into pieces that
  // the program's threads read at once.
  void Numbers(double* out, std::int64_t count, std::string_view what = "a number");
  // An integer with an optional sign.
  std::int32_t Integer(std::string_view what);
  // A text item as it stands, without the blanks around it.
  std::string Text(std::string_view what);
  // Nothing but blanks and line ends may follow.
  void ExpectEnd();

  // The line of the item read last (of the next one before the first read).
  std::int64_t line() const { return itemLine_; }

 private:
  std::string Next(std::string_view what);
  // Reads the next item into item_, whose storage is kept from item to item.
  void ReadItem(std::string_view what);

  // The text is taken from the stream into text_ in chunks; [at_, end_) is what is
  // read but not yet taken. Peek gives the next character (or EOF), Bump takes it.
  int Peek() { return at_ < end_ || Fill(0) ? static_cast<unsigned char>(text_[at_]) : kEof; }
  void Bump() { ++at_; }
  // Reads more of the stream, at least until `ahead` characters are at hand when the
  // stream holds that many; false when nothing more came.
  bool Fill(std::size_t ahead);
  // One window of Numbers: how many of `count` items it read into out; it stops
  // before an item it cannot take, which the careful read then takes or refuses.
  std::int64_t WindowOfNumbers(double* out, std::int64_t count);

  static constexpr int kEof = -1;

  std::streambuf& in_;
  ReadAhead* ahead_;  // in_, when it can be read ahead in parallel
  std::string text_;
  std::string next_;  // the text after a window, read while the window is
  std::size_t at_ = 0;
  std::size_t end_ = 0;
  bool streamEnded_ = false;
  LastLine lastLine_;
  std::int64_t line_ = 1;      // the line the reader stands on
  std::int64_t itemLine_ = 1;  // the line of the item read last
  std::string item_;
  bool afterComma_ = false;
};

// Writes lines with CR LF ends.
class LineWriter {
 public:
  explicit LineWriter(std::ostream& out) : out_(out) {}
  void ListLine(std::initializer_list<std::string_view> items);
  void NumberLine(double x);
  void IntegerLine(std::int64_t n);
  void TextLine(std::string_view text);

 private:
  std::ostream& out_;
};

// The decimal text of a 64-bit number in a file: WideText's text (at most 15
// significant digits, the same exponent form) whenever it reads back as exactly the
// same number; otherwise the shortest text that does (16 or 17 digits), laid out the
// same way, so that no number changes on its way through a file. Negative zero is
// "-0" for the same reason.
std::string FileNumberText(double x);

// A matrix block: the counts r and c, then r by c numbers row by row; a list (the
// eigenvalues, a solution, a map of exchanges) is written with c = 0 and r numbers.
struct MatrixBlock {
  Matrix values;          // r by c; a list is r by 1; empty when r is 0
  bool list = false;      // written with column count 0
  std::int64_t line = 0;  // the line of its counts
};

MatrixBlock ReadMatrixBlock(ItemReader& in);
void WriteMatrixBlock(LineWriter& out, const Matrix& m, bool list);

// The saved LU factors: L and U of order n and the map of exchanges of n entries
// (an n by 1 list of the whole numbers 1 to n). All empty when nothing is saved.
struct LUFactors {
  Matrix L;
  Matrix U;
  Matrix map;
  bool empty() const { return L.empty() && U.empty() && map.empty(); }
};

// The LU section: a list line of five counts (L's rows and columns, U's rows and
// columns, the map's length), then L and U row by row and the map. A U that is not
// square is refused with kUFactorNotSquare before anything else is read.
LUFactors ReadLUSection(ItemReader& in);
void WriteLUSection(LineWriter& out, const LUFactors& lu);

// The system of equations: its matrix (equations by unknowns plus the right-hand
// side), the solution mode (0 one-shot, 1 by LU factors, 2 overdetermined) and, in
// mode 1, the LU section.
struct SystemSection {
  Matrix system;
  std::int32_t mode = 0;
  std::optional<LUFactors> lu;  // in mode 1 only
};

SystemSection ReadSystemSection(ItemReader& in);
void WriteSystemSection(LineWriter& out, const SystemSection& s);

// Whole files of their own: exactly one block or section and nothing after it. The
// LU-factor file is the program's own and must end with a line end; the matrix and
// system files may be typed.
MatrixBlock ReadMatrixFile(std::istream& in);
SystemSection ReadSystemFile(std::istream& in);
LUFactors ReadLUFile(std::istream& in);

// "the text \"abc\"": an item as a message quotes it, shortened and with control
// characters shown as '?'.
std::string Quoted(std::string_view item);

}  // namespace mxb
