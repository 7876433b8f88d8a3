/*
 * Turns text and doubles into exact GMP fractions and back, and holds the dense matrix of such
 * fractions. Text loses its blanks first and then goes through one decimal reader, which moves a
 * position along the string so that its callers can see what is left over: DecimalValue ignores
 * the rest, ParseExactNumber refuses it, and ParseExactMatrix cuts its box into items for the
 * latter. Rounding to a double and measuring a distance in last places both start from the same
 * binary exponent. Fractions are kept in lowest terms, because GMP's comparisons rely on it.
 */
#include "exact/RationalMatrix.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace mxb {

// Both counts are widened before multiplying, so the product can't overflow 32 bits; neither may
// be negative.
RationalMatrix::RationalMatrix(std::int32_t rows, std::int32_t cols)
    : rows_(rows), cols_(cols),
      entries_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols)) {}

RationalMatrix RationalMatrix::Identity(std::int32_t n) {
  RationalMatrix m(n, n);
  for (std::int32_t i = 1; i <= n; ++i) m(i, i) = 1;
  return m;
}

// The shapes are compared too, since a 2 by 3 and a 3 by 2 matrix can hold the same run of
// entries.
bool RationalMatrix::operator==(const RationalMatrix& other) const {
  return rows_ == other.rows_ && cols_ == other.cols_ && entries_ == other.entries_;
}

namespace {

bool Skipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }

constexpr long kMaxExponent = 100000;

mpz_class PowerOfTen(unsigned long e) {
  mpz_class p;
  mpz_ui_pow_ui(p.get_mpz_t(), 10, e);
  return p;
}

// digits * 10^exponent, exactly.
Rational Scaled(const std::string& digits, long exponent) {
  mpz_class n;
  if (digits.empty()) n = 0;
  else n.set_str(digits, 10);
  Rational q;
  if (exponent >= 0) {
    q = Rational(n * PowerOfTen(static_cast<unsigned long>(exponent)));
  } else {
    q = Rational(n, PowerOfTen(static_cast<unsigned long>(-exponent)));
    // GMP needs lowest terms, so 125/10 must become 25/2; the branch above has denominator 1
    // already.
    q.canonicalize();
  }
  return q;
}

// A decimal from position i of s (blanks already removed); i moves past it. Nothing
// when no digit stands there or the exponent is out of reach.
std::optional<Rational> ReadDecimal(std::string_view s, std::size_t& i, bool& anyDigit) {
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // Digits on both sides of the period go into one string, and `fraction` counts those after it:
  // "-1.25E1" gives 125 with exponent 1 - 2 = -1, so 125/10 negated, -25/2.
  std::string digits;
  long fraction = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') digits += s[i++];
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      digits += s[i++];
      ++fraction;
    }
  }
  anyDigit = !digits.empty();
  if (!anyDigit) return Rational(0);
  // The exponent counts only when digits follow its letter and sign.
  long exponent = 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    // j runs ahead of i, which follows only once a digit is found: in "1E+" it stays on the E, so
    // DecimalValue gives 1 and ParseExactNumber refuses the text.
    std::size_t j = i + 1;
    bool exponentNegative = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponentNegative = s[j++] == '-';
    bool any = false;
    long e = 0;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
      any = true;
      // Growth stops past the limit, so a long run of digits can't overflow e and is still refused
      // below.
      if (e <= kMaxExponent) e = e * 10 + (s[j] - '0');
      ++j;
    }
    if (any) {
      if (e > kMaxExponent) return std::nullopt;
      exponent = exponentNegative ? -e : e;
      i = j;
    }
  }
  Rational q = Scaled(digits, exponent - fraction);
  return negative ? Rational(-q) : q;
}

// Reads up to the first character that is no digit of the base: "18" in base 8 gives 1, no digits
// give 0, and "FFFF" in base 16 is 65535, not a negative number.
std::optional<Rational> IntegerInBase(std::string_view digits, int base) {
  mpz_class value = 0;
  for (char c : digits) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0 || d >= base) break;
    value = value * base + d;
  }
  return Rational(value);
}

std::string WithoutBlanks(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (char c : text) {
    if (!Skipped(c)) s += c;
  }
  return s;
}

}  // namespace

std::optional<Rational> DecimalValue(std::string_view text) {
  const std::string s = WithoutBlanks(text);
  if (s.size() >= 2 && s[0] == '&') {
    if (s[1] == 'H' || s[1] == 'h') return IntegerInBase(std::string_view(s).substr(2), 16);
    if (s[1] == 'O' || s[1] == 'o') return IntegerInBase(std::string_view(s).substr(2), 8);
    return Rational(0);
  }
  std::size_t i = 0;
  bool any = false;
  // Whatever follows the number is ignored, and so is `any`: "12abc" gives 12 and "abc" gives 0.
  return ReadDecimal(s, i, any);
}

std::optional<Rational> ParseExactNumber(std::string_view text) {
  const std::string s = WithoutBlanks(text);
  std::size_t i = 0;
  bool any = false;
  std::optional<Rational> numerator = ReadDecimal(s, i, any);
  if (!numerator || !any) return std::nullopt;
  if (i < s.size() && s[i] == '/') {
    ++i;
    std::optional<Rational> denominator = ReadDecimal(s, i, any);
    // The zero test must come before the division, which GMP can't do by zero. "-7/2.5" is -7 over
    // 5/2, so -14/5.
    if (!denominator || !any || *denominator == 0) return std::nullopt;
    *numerator /= *denominator;
  }
  if (i != s.size()) return std::nullopt;
  return numerator;
}

// x must be finite: GMP has no rational for an infinity or NaN, so UlpDistance tests for them
// first.
Rational ExactValue(double x) {
  Rational q;
  mpq_set_d(q.get_mpq_t(), x);  // exact for every finite double
  return q;
}

namespace {

// floor(log2 |q|) for q != 0.
long BinaryExponent(const mpz_class& n, const mpz_class& d) {
  // The bit lengths alone put n/d between 2^(k-1) and 2^(k+1), so one comparison settles k or k -
  // 1. For 1/3, k = 1 - 2 = -1; 2 >= 3 fails, so the result is -2.
  long k = static_cast<long>(mpz_sizeinbase(n.get_mpz_t(), 2)) -
           static_cast<long>(mpz_sizeinbase(d.get_mpz_t(), 2));
  // 2^k <= n/d exactly when n >= d * 2^k.
  mpz_class lhs = n;
  mpz_class rhs = d;
  if (k >= 0) rhs <<= static_cast<mp_bitcnt_t>(k);
  else lhs <<= static_cast<mp_bitcnt_t>(-k);
  return lhs >= rhs ? k : k - 1;
}

// The exponent of the last place of the doubles around a magnitude 2^e.
long UlpExponent(long e) { return std::max(e - 52, -1074L); }

}  // namespace

double NearestDouble(const Rational& q) {
  if (q == 0) return 0.0;
  const bool negative = q < 0;
  const mpz_class n = abs(q.get_num());
  const mpz_class& d = q.get_den();
  const long e = BinaryExponent(n, d);
  // From 2^1025 up the result is an infinity anyway; leaving here avoids huge shifts and keeps u
  // within an int.
  if (e > 1024) return negative ? -std::numeric_limits<double>::infinity()
                                : std::numeric_limits<double>::infinity();
  // For 1/3, e = -2 and u = -54, so m is 2^54/3 rounded, 6004799503160661. A tiny q keeps u at
  // -1074, and m then has fewer bits, down to 0.
  const long u = UlpExponent(e);
  // m = n / (d 2^u) rounded to the nearest integer, ties to even.
  mpz_class num = n;
  mpz_class den = d;
  if (u >= 0) den <<= static_cast<mp_bitcnt_t>(u);
  else num <<= static_cast<mp_bitcnt_t>(-u);
  mpz_class m, r;
  mpz_fdiv_qr(m.get_mpz_t(), r.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t());
  const int half = cmp(mpz_class(r * 2), den);
  if (half > 0 || (half == 0 && mpz_odd_p(m.get_mpz_t()))) m += 1;
  // m has at most 54 bits, so it converts exactly; ldexp overflows to an infinity.
  const double value = std::ldexp(m.get_d(), static_cast<int>(u));
  return negative ? -value : value;
}

double UlpDistance(double x, const Rational& q) {
  if (!std::isfinite(x)) return std::numeric_limits<double>::infinity();
  Rational diff = ExactValue(x) - q;
  if (diff == 0) return 0.0;
  diff = abs(diff);
  // Zero has no binary exponent, so it takes the smallest subnormal spacing.
  long u = -1074;
  if (q != 0) u = UlpExponent(BinaryExponent(abs(q.get_num()), q.get_den()));
  // diff / 2^u
  if (u >= 0) diff /= Rational(mpz_class(1) << static_cast<mp_bitcnt_t>(u));
  else diff *= Rational(mpz_class(1) << static_cast<mp_bitcnt_t>(-u));
  return diff.get_d();
}

std::string FractionText(const Rational& q) { return q.get_str(10); }

std::string FractionLatex(const Rational& q) {
  if (q.get_den() == 1) return q.get_num().get_str(10);
  const bool negative = q < 0;
  std::string s = negative ? "-" : "";
  s += "\\frac{";
  s += mpz_class(abs(q.get_num())).get_str(10);
  s += "}{";
  s += q.get_den().get_str(10);
  s += "}";
  return s;
}

std::string MatrixText(const RationalMatrix& m) {
  std::string text;
  for (std::int32_t i = 1; i <= m.rows(); ++i) {
    for (std::int32_t j = 1; j <= m.cols(); ++j) {
      if (j > 1) text += '\t';
      text += FractionText(m(i, j));
    }
    text += '\n';
  }
  return text;
}

std::string MatrixLatex(const RationalMatrix& m) {
  std::string text = "\\begin{bmatrix}\n";
  for (std::int32_t i = 1; i <= m.rows(); ++i) {
    for (std::int32_t j = 1; j <= m.cols(); ++j) {
      if (j > 1) text += " & ";
      text += FractionLatex(m(i, j));
    }
    if (i < m.rows()) text += " \\\\";
    text += '\n';
  }
  text += "\\end{bmatrix}\n";
  return text;
}

std::size_t DigitCount(const Rational& q) {
  // mpz_sizeinbase may overstate by one; the exact count comes from the text.
  auto digits = [](const mpz_class& z) {
    if (z == 0) return std::size_t{1};
    const std::size_t guess = mpz_sizeinbase(z.get_mpz_t(), 10);
    if (guess <= 1) return guess;
    mpz_class bound;
    // A number of `guess` digits is at least 10^(guess - 1); if z is smaller, the estimate was one
    // too high.
    mpz_ui_pow_ui(bound.get_mpz_t(), 10, guess - 1);
    return mpz_cmpabs(z.get_mpz_t(), bound.get_mpz_t()) >= 0 ? guess : guess - 1;
  };
  return std::max(digits(q.get_num()), digits(q.get_den()));
}

std::size_t LargestDigits(const RationalMatrix& m) {
  std::size_t most = 0;
  for (std::int32_t i = 1; i <= m.rows(); ++i) {
    for (std::int32_t j = 1; j <= m.cols(); ++j) most = std::max(most, DigitCount(m(i, j)));
  }
  return most;
}

std::optional<RationalMatrix> ParseExactMatrix(std::string_view text, std::string& error) {
  std::vector<std::vector<Rational>> rows;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(";\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    std::vector<Rational> row;
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == ',' || line[i] == '\r')) ++i;
      if (i >= line.size()) break;
      std::size_t j = i;
      while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != ',' && line[j] != '\r') ++j;
      // An item holds no blanks, so "1/3" is one entry, but "1 / 3" falls into three and its lone
      // slash is refused.
      const std::string_view item = line.substr(i, j - i);
      std::optional<Rational> value = ParseExactNumber(item);
      if (!value) {
        error = "Row " + std::to_string(rows.size() + 1) + ": \"" + std::string(item) +
                "\" is not a number or fraction.";
        return std::nullopt;
      }
      row.push_back(std::move(*value));
      i = j;
    }
    // Blank lines and a trailing separator add no row, so the row numbers in messages count filled
    // rows only.
    if (!row.empty()) {
      if (!rows.empty() && row.size() != rows.front().size()) {
        error = "Row " + std::to_string(rows.size() + 1) + " has " + std::to_string(row.size()) +
                " entries, row 1 has " + std::to_string(rows.front().size()) + ".";
        return std::nullopt;
      }
      rows.push_back(std::move(row));
    }
    start = end + 1;
  }
  if (rows.empty()) {
    error = "The box holds no entries.";
    return std::nullopt;
  }
  RationalMatrix m(static_cast<std::int32_t>(rows.size()), static_cast<std::int32_t>(rows[0].size()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < rows[i].size(); ++j) {
      m(static_cast<std::int32_t>(i + 1), static_cast<std::int32_t>(j + 1)) = std::move(rows[i][j]);
    }
  }
  return m;
}

}  // namespace mxb
