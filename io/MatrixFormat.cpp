#include "io/MatrixFormat.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <istream>
#include <limits>
#include <ostream>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/NumberText.h"
#include "core/desktop/MachineThreads.h"

namespace mxb {

namespace {

bool Blank(int c) { return c == ' ' || c == '\t'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

std::string Str(std::string_view s) { return std::string(s); }

// The number an item holds, when the whole item is one: [+-] digits [. digits]
// [E|e [+-] digits], with at least one digit before or after the period. Beyond the
// 64-bit range it is none; below it, it reads as the nearest tiny value or zero.
std::optional<double> ParseNumber(std::string_view s) {
  // Most items are plain decimals: a correctly rounded read that takes the whole item
  // and stays in range gives the double the careful way below gives. A read starts
  // only at a digit or a period (after one sign), so it takes nothing but the items
  // this grammar takes (no infinity, no NaN, no second sign).
  {
    std::size_t k = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
    if (k < s.size() && (Digit(s[k]) || s[k] == '.')) {
      const char* from = s.data() + (s[0] == '+' ? 1 : 0);
      double value = 0.0;
      const auto r = std::from_chars(from, s.data() + s.size(), value, std::chars_format::general);
      if (r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(value)) return value;
    }
  }
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::size_t integerStart = i;
  while (i < s.size() && Digit(s[i])) ++i;
  const std::string_view integerDigits = s.substr(integerStart, i - integerStart);
  std::string_view fractionDigits;
  if (i < s.size() && s[i] == '.') {
    const std::size_t fractionStart = ++i;
    while (i < s.size() && Digit(s[i])) ++i;
    fractionDigits = s.substr(fractionStart, i - fractionStart);
  }
  if (integerDigits.empty() && fractionDigits.empty()) return std::nullopt;
  long long exponent = 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    bool negativeExponent = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negativeExponent = s[i++] == '-';
    std::size_t exponentDigits = 0;
    for (; i < s.size() && Digit(s[i]); ++i, ++exponentDigits) {
      if (exponent < 100000000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (exponentDigits == 0) return std::nullopt;
    if (negativeExponent) exponent = -exponent;
  }
  if (i != s.size()) return std::nullopt;
  return DecimalValue(negative, integerDigits, fractionDigits, exponent);
}

// An integer item: [+-] digits. nullopt when it is none; `tooLarge` tells an integer
// beyond the 32-bit range.
std::optional<std::int64_t> ParseInteger(std::string_view s, bool& tooLarge) {
  tooLarge = false;
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < s.size(); ++i) {
    if (!Digit(s[i])) return std::nullopt;
    if (value <= std::numeric_limits<std::int32_t>::max()) value = value * 10 + (s[i] - '0');
  }
  if (value > std::numeric_limits<std::int32_t>::max()) tooLarge = true;
  return negative ? -value : value;
}

[[noreturn]] void Fail(std::string what, std::int64_t line) {
  throw FileFormatError(std::move(what), line);
}

// A matrix of r by c entries read row by row, after its size has been checked. The
// first entries are gathered before the whole matrix is allocated, so a short file
// that claims a large matrix is refused without taking that memory first.
Matrix ReadEntries(ItemReader& in, std::int32_t r, std::int32_t c) {
  constexpr std::int64_t kGatheredFirst = 4096;
  const std::int64_t total = static_cast<std::int64_t>(r) * c;
  std::vector<double> first(static_cast<std::size_t>(std::min(total, kGatheredFirst)));
  in.Numbers(first.data(), static_cast<std::int64_t>(first.size()));
  Matrix m(r, c);
  std::copy(first.begin(), first.end(), m.data());
  const auto gathered = static_cast<std::int64_t>(first.size());
  in.Numbers(m.data() + gathered, total - gathered);
  return m;
}

void CheckSize(std::int64_t r, std::int64_t c, std::string_view what, std::int64_t line) {
  if (!Matrix::CanHold(r, c)) {
    Fail(Str(what) + " of " + IntegerText(r) + " by " + IntegerText(c) +
             " entries is larger than the " + IntegerText(Matrix::kMaxEntries) +
             " entries a matrix may have",
         line);
  }
}

void WriteEntries(LineWriter& out, const Matrix& m) {
  for (std::int32_t i = 1; i <= m.rows(); ++i) {
    for (std::int32_t j = 1; j <= m.cols(); ++j) out.NumberLine(m(i, j));
  }
}

template <class T, class F>
T ReadWholeFile(std::istream& in, LastLine lastLine, F read) {
  ItemReader reader(in, lastLine);
  T value = read(reader);
  reader.ExpectEnd();
  return value;
}

}  // namespace

FileFormatError::FileFormatError(std::string what, std::int64_t line, bool uNotSquare)
    : std::runtime_error(std::move(what)), line_(line), uNotSquare_(uNotSquare) {}

std::string Quoted(std::string_view item) {
  constexpr std::size_t kShown = 24;
  std::string s = "\"";
  for (std::size_t i = 0; i < item.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(item[i]);
    s += (c < 32 || c >= 127) ? '?' : static_cast<char>(c);
  }
  if (item.size() > kShown) s += "...";
  return s + "\"";
}

ItemReader::ItemReader(std::istream& in, LastLine lastLine)
    : in_(*in.rdbuf()), ahead_(dynamic_cast<ReadAhead*>(in.rdbuf())), lastLine_(lastLine) {}

bool ItemReader::Fill(std::size_t ahead) {
  constexpr std::size_t kChunk = 1 << 16;
  const std::size_t held = end_ - at_;
  if (streamEnded_) return held > 0;
  if (at_ > 0) {
    if (held > 0) std::memmove(text_.data(), text_.data() + at_, held);
    at_ = 0;
    end_ = held;
  }
  const std::size_t wanted = std::max(kChunk, ahead > held ? ahead - held : 0);
  if (text_.size() < held + wanted) text_.resize(held + wanted);
  // The stream gives fewer characters than asked for only where it ends (or fails,
  // which its owner reports).
  const auto got = static_cast<std::size_t>(std::max<std::streamsize>(
      0, in_.sgetn(text_.data() + held, static_cast<std::streamsize>(wanted))));
  if (got < wanted) streamEnded_ = true;
  end_ = held + got;
  return end_ > at_;
}

std::string ItemReader::Next(std::string_view what) {
  ReadItem(what);
  return item_;
}

void ItemReader::ReadItem(std::string_view what) {
  int c = Peek();
  while (Blank(c)) {
    Bump();
    c = Peek();
  }
  itemLine_ = line_;
  if (c == kEof && !afterComma_) Fail("the file ends where " + Str(what) + " should follow", line_);

  std::string& item = item_;
  item.clear();
  for (;;) {
    if (c == kEof) {
      if (lastLine_ == LastLine::MustEnd) {
        Fail("the file stops inside this line, without its line end: it has been cut short",
             itemLine_);
      }
      afterComma_ = false;
      break;
    }
    if (c == ',') {
      Bump();
      afterComma_ = true;
      break;
    }
    if (c == '\n') {
      Bump();
      ++line_;
      afterComma_ = false;
      break;
    }
    if (c == '\r') {
      // CR LF ends the line; a CR on its own is no line end and stays in the item.
      Bump();
      if (Peek() == '\n') {
        Bump();
        ++line_;
        afterComma_ = false;
        break;
      }
      item += '\r';
    } else {
      item += static_cast<char>(c);
      Bump();
    }
    c = Peek();
    if (item.size() > kMaxItemLength) {
      Fail("an item longer than " + IntegerText(static_cast<std::int64_t>(kMaxItemLength)) +
               " characters stands where " + Str(what) + " should",
           itemLine_);
    }
  }
  while (!item.empty() && Blank(item.back())) item.pop_back();
}

std::int32_t ItemReader::Count(std::string_view what) {
  const std::string item = Next(what);
  bool tooLarge = false;
  const std::optional<std::int64_t> n = ParseInteger(item, tooLarge);
  if (!n) Fail(Str(what) + " should be a whole number, not " + Quoted(item), itemLine_);
  if (*n < 0) Fail(Str(what) + " is negative (" + item + ")", itemLine_);
  if (tooLarge) Fail(Str(what) + " " + Quoted(item) + " is far too large", itemLine_);
  return static_cast<std::int32_t>(*n);
}

bool ItemReader::Flag() {
  const std::string item = Next("a flag");
  if (item == "#TRUE#") return true;
  if (item == "#FALSE#") return false;
  Fail("a flag (#TRUE# or #FALSE#) should stand there, not " + Quoted(item), itemLine_);
}

std::optional<double> FileNumber(std::string_view item) { return ParseNumber(item); }

double ItemReader::Number(std::string_view what) {
  ReadItem(what);
  const std::string& item = item_;
  const std::optional<double> x = ParseNumber(item);
  if (!x) {
    Fail(Str(what) + " should stand there, not " + Quoted(item) +
             (item.empty() ? "" : " (or it is beyond the range of 64-bit numbers)"),
         itemLine_);
  }
  return *x;
}

void ItemReader::Numbers(double* out, std::int64_t count, std::string_view what) {
  std::int64_t done = 0;
  while (done < count) {
    done += WindowOfNumbers(out + done, count - done);
    // The item a window stopped before, or the one across its end: the careful read
    // takes it or names its fault.
    if (done < count) out[done++] = Number(what);
  }
}

namespace {

bool ItemEnd(char c) { return c == ',' || c == '\n'; }

// The items of a window are split into pieces at item ends; the first pass counts
// each piece's items and lines, the second reads them.
struct alignas(64) Piece {
  std::size_t from = 0;  // the first character (just after an item end)
  std::size_t to = 0;    // just after the piece's last item end
  std::int64_t items = 0;
  std::int64_t lines = 0;
  std::int64_t firstItem = 0;
  std::int64_t firstLine = 0;
  // Where reading stopped: before the item at `stop` that the careful read must
  // take (a fault, an item too long), or after the last item wanted.
  std::int64_t stop = -1;
  std::size_t stopAt = 0;
  std::int64_t stopLine = 0;
  std::int64_t lastLine = 0;  // the line of the item read last
};

// The item ends (commas and line feeds) and the line feeds in [from, to).
void CountItemEnds(const char* from, const char* to, std::int64_t& items, std::int64_t& lines) {
  std::int64_t commas = 0;
  std::int64_t feeds = 0;
#if defined(__SSE2__)
  // Sixteen byte counters each, a match subtracting -1; at most 255 rounds before
  // they are summed, so that none overflows.
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i feed = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  auto total = [&](__m128i counts) {
    const __m128i sums = _mm_sad_epu8(counts, zero);
    return static_cast<std::int64_t>(_mm_cvtsi128_si64(sums)) +
           static_cast<std::int64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  };
  while (to - from >= 16) {
    __m128i commaCounts = zero;
    __m128i feedCounts = zero;
    for (int round = 0; round < 255 && to - from >= 16; ++round, from += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
      commaCounts = _mm_sub_epi8(commaCounts, _mm_cmpeq_epi8(bytes, comma));
      feedCounts = _mm_sub_epi8(feedCounts, _mm_cmpeq_epi8(bytes, feed));
    }
    commas += total(commaCounts);
    feeds += total(feedCounts);
  }
#endif
  for (; from < to; ++from) {
    commas += *from == ',';
    feeds += *from == '\n';
  }
  items = commas + feeds;
  lines = feeds;
}

// Reads the items of a piece up to item `wanted` (a window's count) into out.
void ReadPiece(const char* text, Piece& p, double* out, std::int64_t wanted) {
  std::size_t i = p.from;
  std::int64_t index = p.firstItem;
  std::int64_t line = p.firstLine;
  // Kept here and written back once: the pieces lie side by side in memory.
  std::int64_t lastLine = 0;
  while (index < wanted && i < p.to) {
    std::size_t from = i;
    while (Blank(text[from])) ++from;
    // Most items are a plain decimal that one correctly rounded read takes whole, as
    // ParseNumber's first read would; blanks and the item's end follow.
    const std::size_t k = text[from] == '+' || text[from] == '-' ? from + 1 : from;
    if (Digit(text[k]) || text[k] == '.') {
      double value = 0.0;
      const auto r = std::from_chars(text + from + (text[from] == '+' ? 1 : 0), text + p.to, value,
                                     std::chars_format::general);
      if (r.ec == std::errc() && std::isfinite(value)) {
        auto j = static_cast<std::size_t>(r.ptr - text);
        while (Blank(text[j])) ++j;
        const bool crlf = text[j] == '\r' && text[j + 1] == '\n';
        const std::size_t end = crlf ? j + 1 : j;
        if (ItemEnd(text[end]) && j - from <= ItemReader::kMaxItemLength) {
          out[index] = value;
          lastLine = line;
          ++index;
          if (text[end] == '\n') ++line;
          i = end + 1;
          continue;
        }
      }
    }
    std::size_t end = from;
    while (!ItemEnd(text[end])) ++end;
    std::size_t last = end;
    if (text[end] == '\n' && last > from && text[last - 1] == '\r') --last;
    std::optional<double> x;
    if (last - from <= ItemReader::kMaxItemLength) {
      while (last > from && Blank(text[last - 1])) --last;
      x = ParseNumber(std::string_view(text + from, last - from));
    }
    if (!x) {
      p.stop = index;
      p.stopAt = i;
      p.stopLine = line;
      p.lastLine = lastLine;
      return;
    }
    out[index] = *x;
    lastLine = line;
    ++index;
    if (text[end] == '\n') ++line;
    i = end + 1;
  }
  if (index == wanted) {
    p.stop = index;
    p.stopAt = i;
    p.stopLine = line;
  }
  p.lastLine = lastLine;
}

}  // namespace

std::int64_t ItemReader::WindowOfNumbers(double* out, std::int64_t count) {
  // A window of two megabytes: large enough to keep a team busy, small enough that
  // its text is still in the cache when the second pass reads what the first
  // counted (larger windows were slower on a busy machine), and a large file is
  // never held twice. Most items take less than 32 characters.
  constexpr std::size_t kWindow = std::size_t{2} << 20;
  const std::size_t reach =
      static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(kWindow), count * 32 + 64));
  // After a window the text read ahead is at hand, less the item across the window's
  // end that the careful read took: a window that has half its reach goes on with it,
  // instead of moving its megabytes to the front of the buffer for a few bytes more.
  if (end_ - at_ < reach / 2 + 1) Fill(reach);
  const char* text = text_.data();
  // The window ends after its last item end; what follows is read with the next one.
  std::size_t to = end_;
  while (to > at_ && !ItemEnd(text[to - 1])) --to;
  if (to == at_) return 0;
  const std::size_t from = at_;

  // Below an eighth of a megabyte a thread of its own does not pay. Each member's
  // share is cut in four pieces, taken in turn, so that the calling thread's reading
  // ahead is shared out.
  constexpr double kThreadBytes = 1 << 17;
  const int threads = ThreadsFor(static_cast<double>(to - from), 64, {kThreadBytes, kThreadBytes, 0});
  const int pieceCount = threads == 1 ? 1 : threads * 4;
  std::vector<Piece> pieces(static_cast<std::size_t>(pieceCount));
  std::size_t start = from;
  for (int k = 0; k < pieceCount; ++k) {
    Piece& p = pieces[static_cast<std::size_t>(k)];
    p.from = start;
    std::size_t cut = k + 1 == pieceCount ? to : from + (to - from) * static_cast<std::size_t>(k + 1) / pieceCount;
    if (cut < start) cut = start;
    if (cut < to) {
      while (!ItemEnd(text[cut])) ++cut;
      ++cut;
    }
    p.to = cut;
    start = cut;
  }

  // Every piece is a task of its own: a member that the system keeps waiting holds
  // up no one.
  RunParts(threads, pieceCount, [&](std::int64_t k, int) {
    Piece& p = pieces[static_cast<std::size_t>(k)];
    CountItemEnds(text + p.from, text + p.to, p.items, p.lines);
  });
  std::int64_t items = 0;
  std::int64_t lines = line_;
  for (Piece& p : pieces) {
    p.firstItem = items;
    p.firstLine = lines;
    items += p.items;
    lines += p.lines;
  }
  const std::int64_t wanted = std::min(count, items);
  // When the run goes on past the window, the calling thread reads the next one
  // from the stream while the others read this one's numbers.
  constexpr std::size_t kHeadroom = 1 << 12;
  const bool readAhead = items < count && !streamEnded_;
  std::size_t got = 0;
  if (readAhead && next_.size() < kHeadroom + kWindow) next_.resize(kHeadroom + kWindow);
  // A stream that can be read ahead in parallel gives the next window in parts, which
  // the team takes first; another is read by the calling thread alone.
  constexpr std::size_t kAheadPart = std::size_t{1} << 18;
  const bool parallelAhead = readAhead && ahead_ != nullptr && threads > 1;
  const std::size_t aheadParts = parallelAhead ? kWindow / kAheadPart : 0;
  std::vector<std::size_t> aheadGot(aheadParts, 0);
  std::atomic<std::size_t> nextAhead{0};
  std::atomic<std::size_t> next{0};
  RunTasks(threads, [&](int t, int) {
    if (t == 0 && readAhead && !parallelAhead) {
      got = static_cast<std::size_t>(
          std::max<std::streamsize>(0, in_.sgetn(next_.data() + kHeadroom, static_cast<std::streamsize>(kWindow))));
    }
    for (std::size_t k = nextAhead.fetch_add(1, std::memory_order_relaxed); k < aheadParts;
         k = nextAhead.fetch_add(1, std::memory_order_relaxed)) {
      aheadGot[k] = ahead_->ReadAheadAt(k * kAheadPart, next_.data() + kHeadroom + k * kAheadPart, kAheadPart);
    }
    for (std::size_t k = next.fetch_add(1, std::memory_order_relaxed); k < pieces.size();
         k = next.fetch_add(1, std::memory_order_relaxed)) {
      if (pieces[k].firstItem < wanted) ReadPiece(text, pieces[k], out, wanted);
    }
  });
  if (parallelAhead) {
    // The text read ahead runs up to the first part that came short: the end.
    for (std::size_t k = 0; k < aheadParts; ++k) {
      got += aheadGot[k];
      if (aheadGot[k] < kAheadPart) break;
    }
    ahead_->SkipAhead(got);
  }

  // The first piece that stopped tells where: all before it were read whole. (The
  // piece of the last item wanted stops after it, so one always does.)
  std::int64_t taken = 0;
  for (const Piece& p : pieces) {
    if ((p.stop < 0 && p.items > 0) || p.stop > p.firstItem) itemLine_ = p.lastLine;
    if (p.stop < 0) continue;
    if (p.stopAt > from) afterComma_ = text[p.stopAt - 1] == ',';
    at_ = p.stopAt;
    line_ = p.stopLine;
    taken = p.stop;
    break;
  }
  if (readAhead) {
    // What is left of this window goes before the text read ahead: into its
    // headroom when it fits (a part of an item, as a rule), else the other way.
    if (got < kWindow) streamEnded_ = true;
    const std::size_t left = end_ - at_;
    if (left <= kHeadroom) {
      std::memcpy(next_.data() + kHeadroom - left, text_.data() + at_, left);
      std::swap(text_, next_);
      at_ = kHeadroom - left;
      end_ = kHeadroom + got;
    } else {
      std::memmove(text_.data(), text_.data() + at_, left);
      if (text_.size() < left + got) text_.resize(left + got);
      std::memcpy(text_.data() + left, next_.data() + kHeadroom, got);
      at_ = 0;
      end_ = left + got;
    }
  }
  return taken;
}

std::int32_t ItemReader::Integer(std::string_view what) {
  const std::string item = Next(what);
  bool tooLarge = false;
  const std::optional<std::int64_t> n = ParseInteger(item, tooLarge);
  if (!n || tooLarge || *n < std::numeric_limits<std::int32_t>::min()) {
    Fail(Str(what) + " should be a whole number, not " + Quoted(item), itemLine_);
  }
  return static_cast<std::int32_t>(*n);
}

std::string ItemReader::Text(std::string_view what) { return Next(what); }

void ItemReader::ExpectEnd() {
  for (int c = Peek(); c != kEof; c = Peek()) {
    Bump();
    if (c == '\n') {
      ++line_;
    } else if (c == '\r') {
      if (Peek() != '\n') Fail("unexpected content follows the data", line_);
      Bump();
      ++line_;
    } else if (!Blank(c)) {
      Fail("unexpected content follows the data", line_);
    }
  }
}

void LineWriter::ListLine(std::initializer_list<std::string_view> items) {
  bool first = true;
  for (std::string_view item : items) {
    if (!first) out_ << ',';
    out_ << item;
    first = false;
  }
  out_ << "\r\n";
}

void LineWriter::NumberLine(double x) {
  const std::string text = FileNumberText(x);
  if (text.front() != '-') out_ << ' ';
  out_ << text << "\r\n";
}

void LineWriter::IntegerLine(std::int64_t n) {
  if (n >= 0) out_ << ' ';
  out_ << IntegerText(n) << "\r\n";
}

void LineWriter::TextLine(std::string_view text) { out_ << text << "\r\n"; }

std::string FileNumberText(double x) {
  if (x == 0.0) return std::signbit(x) ? "-0" : "0";
  if (!std::isfinite(x)) return WideText(x);
  // Below the normal range a unit of the last place is coarse, and a shorter text
  // than WideText's may read back too: WideText's is kept whenever it serves.
  if (std::fabs(x) < std::numeric_limits<double>::min()) {
    std::string wide = WideText(x);
    if (ParseNumber(wide) == x) return wide;
  }

  // The shortest digits that read back as x, in WideText's layout: plain for decimal
  // exponents -4 to 14, otherwise d.ddd...E+XX. When WideText's 15 digits read back
  // as a normal x, these are the same digits (the nearest 15-digit decimal is the only
  // one within half a unit of x), so the text is WideText's; otherwise there are 16
  // or 17.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
  const std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
  const std::size_t e = s.find('e');
  std::string digits;
  for (std::size_t i = 0; i < e; ++i) {
    if (s[i] != '.') digits += s[i];
  }
  int exponent = 0;
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);
  const int n = static_cast<int>(digits.size());
  std::string text;
  if (x < 0) text += '-';
  if (exponent >= -4 && exponent < 15) {
    if (exponent < 0) {
      text += "0.";
      text.append(static_cast<std::size_t>(-exponent - 1), '0');
      text += digits;
    } else if (n <= exponent + 1) {
      text += digits;
      text.append(static_cast<std::size_t>(exponent + 1 - n), '0');
    } else {
      text += digits.substr(0, static_cast<std::size_t>(exponent + 1));
      text += '.';
      text += digits.substr(static_cast<std::size_t>(exponent + 1));
    }
    return text;
  }
  text += digits.substr(0, 1);
  if (n > 1) {
    text += '.';
    text += digits.substr(1);
  }
  text += exponent < 0 ? "E-" : "E+";
  const std::string magnitude = std::to_string(exponent < 0 ? -exponent : exponent);
  if (magnitude.size() < 2) text += '0';
  return text + magnitude;
}

MatrixBlock ReadMatrixBlock(ItemReader& in) {
  const std::int32_t r = in.Count("the row count");
  const std::int32_t c = in.Count("the column count");
  const std::int64_t line = in.line();
  MatrixBlock block;
  block.list = c == 0;
  block.line = line;
  if (r == 0) return block;
  CheckSize(r, block.list ? 1 : c, block.list ? "a list" : "a matrix", line);
  block.values = ReadEntries(in, r, block.list ? 1 : c);
  return block;
}

void WriteMatrixBlock(LineWriter& out, const Matrix& m, bool list) {
  out.ListLine({IntegerText(m.rows()), IntegerText(list ? 0 : m.cols())});
  if (list) {
    for (std::int32_t i = 1; i <= m.rows(); ++i) out.NumberLine(m.cols() >= 1 ? m(i, 1) : 0.0);
  } else {
    WriteEntries(out, m);
  }
}

LUFactors ReadLUSection(ItemReader& in) {
  const std::int32_t lRows = in.Count("the row count of L");
  const std::int32_t lCols = in.Count("the column count of L");
  const std::int32_t uRows = in.Count("the row count of U");
  const std::int32_t uCols = in.Count("the column count of U");
  const std::int32_t mapRows = in.Count("the length of the map of exchanges");
  const std::int64_t line = in.line();
  if (uRows != uCols) throw FileFormatError(Str(kUFactorNotSquare), line, true);

  LUFactors lu;
  if (lRows == 0 && lCols == 0 && uRows == 0 && mapRows == 0) return lu;  // nothing saved
  // The factors of an n by n matrix: any other shape would make the solution by LU
  // factors read past them.
  if (lRows != uRows || lCols != uRows || mapRows != uRows || uRows == 0) {
    Fail("the LU factors should be L and U of one order n and a map of n entries, not " +
             IntegerText(lRows) + "," + IntegerText(lCols) + "," + IntegerText(uRows) + "," +
             IntegerText(uCols) + "," + IntegerText(mapRows),
         line);
  }
  const std::int32_t n = uRows;
  CheckSize(n, n, "a factor", line);
  lu.L = ReadEntries(in, n, n);
  lu.U = ReadEntries(in, n, n);
  lu.map = Matrix(n, 1);
  for (std::int32_t i = 1; i <= n; ++i) {
    const double p = in.Number("an entry of the map of exchanges");
    if (!(p >= 1.0 && p <= n && p == std::floor(p))) {
      Fail("an entry of the map of exchanges should be a row number from 1 to " + IntegerText(n) +
               ", not " + FileNumberText(p),
           in.line());
    }
    lu.map(i, 1) = p;
  }
  return lu;
}

void WriteLUSection(LineWriter& out, const LUFactors& lu) {
  out.ListLine({IntegerText(lu.L.rows()), IntegerText(lu.L.cols()), IntegerText(lu.U.rows()),
                IntegerText(lu.U.cols()), IntegerText(lu.map.rows())});
  WriteEntries(out, lu.L);
  WriteEntries(out, lu.U);
  for (std::int32_t i = 1; i <= lu.map.rows(); ++i) out.NumberLine(lu.map(i, 1));
}

SystemSection ReadSystemSection(ItemReader& in) {
  SystemSection s;
  MatrixBlock block = ReadMatrixBlock(in);
  if (block.list || block.values.empty()) {
    Fail("the system of equations should be a matrix with at least one entry", block.line);
  }
  s.system = std::move(block.values);
  s.mode = in.Integer("the solution mode");
  if (s.mode < 0 || s.mode > 2) {
    Fail("the solution mode should be 0, 1 or 2, not " + IntegerText(s.mode), in.line());
  }
  // By LU factors the system holds only its right-hand sides; otherwise at least one
  // unknown stands beside them.
  if (s.mode != 1 && s.system.cols() < 2) {
    Fail("the system of equations in mode " + IntegerText(s.mode) +
             " should have at least 2 columns, the unknowns and the right-hand side",
         block.line);
  }
  if (s.mode == 1) s.lu = ReadLUSection(in);
  return s;
}

void WriteSystemSection(LineWriter& out, const SystemSection& s) {
  WriteMatrixBlock(out, s.system, false);
  out.IntegerLine(s.mode);
  if (s.mode == 1) WriteLUSection(out, s.lu ? *s.lu : LUFactors{});
}

MatrixBlock ReadMatrixFile(std::istream& in) {
  return ReadWholeFile<MatrixBlock>(in, LastLine::MayBeOpen, [](ItemReader& r) { return ReadMatrixBlock(r); });
}

SystemSection ReadSystemFile(std::istream& in) {
  return ReadWholeFile<SystemSection>(in, LastLine::MayBeOpen, [](ItemReader& r) { return ReadSystemSection(r); });
}

LUFactors ReadLUFile(std::istream& in) {
  return ReadWholeFile<LUFactors>(in, LastLine::MustEnd, [](ItemReader& r) { return ReadLUSection(r); });
}

}  // namespace mxb
