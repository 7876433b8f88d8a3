/*
 * Converts between doubles and their texts in both directions. Reading strips blanks, splits the
 * text into sign, digit runs and exponent, and leaves the rounding to one shared conversion that
 * reports overflow as an empty optional. Writing first rounds to a fixed count of significant
 * digits held as a Decimal, then chooses plain or exponent notation from its exponent. The
 * functions share no state, and the standard character conversions used here ignore the locale.
 */
#include "core/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "numeric/Matrix.h"

namespace mxb {

namespace {

// A carriage return is not in this set, so it ends a number: "12", a carriage return and "3" read
// as 12.
bool Skipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// A number rounded to a count of significant digits: value = 0.d1 d2 ... times
// 10^(exponent + 1), that is d1.d2... times 10^exponent. Trailing zeros are dropped.
struct Decimal {
  bool negative = false;
  std::string digits;  // the first digit is not 0; empty for zero
  // The power of ten of the first digit: digits "125" with exponent 1 mean 12.5.
  int exponent = 0;
};

Decimal RoundToSignificant(double x, int significant) {
  Decimal d;
  // Negative zero also compares equal to 0, so it leaves here without digits and without a sign.
  if (x == 0.0) return d;
  d.negative = std::signbit(x);
  char buf[64];
  // Scientific precision counts the digits after the point, hence one less than the significant
  // digits. With 7 significant digits 1234.5 becomes "1.234500e+03", which leaves digits "12345"
  // and exponent 3.
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific,
                               significant - 1);
  const std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
  const std::size_t e = s.find('e');
  for (std::size_t i = 0; i < e; ++i) {
    if (s[i] != '.') d.digits += s[i];
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  int exponent = 0;
  // from_chars accepts a minus sign but no plus sign, so a plus is stepped over first.
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);
  d.exponent = exponent;
  return d;
}

std::string ExponentPart(int exponent) {
  std::string s = "E";
  s += exponent < 0 ? '-' : '+';
  const std::string magnitude = std::to_string(exponent < 0 ? -exponent : exponent);
  // The exponent has at least two digits: 7 gives "E+07", -123 gives "E-123".
  if (magnitude.size() < 2) s += '0';
  return s + magnitude;
}

// The digits of d in plain notation when -4 <= exponent < plainLimit, otherwise in
// exponent notation; no sign.
std::string Unsigned(const Decimal& d, int plainLimit) {
  if (d.digits.empty()) return "0";
  const int e = d.exponent;
  const int n = static_cast<int>(d.digits.size());
  std::string s;
  // For the digits "125", exponent -2 gives "0.0125", exponent 4 gives "12500" and exponent 1
  // gives "12.5".
  if (e >= -4 && e < plainLimit) {
    if (e < 0) {
      s = "0.";
      s.append(static_cast<std::size_t>(-e - 1), '0');
      s += d.digits;
    } else if (n <= e + 1) {
      s = d.digits;
      s.append(static_cast<std::size_t>(e + 1 - n), '0');
    } else {
      s = d.digits.substr(0, static_cast<std::size_t>(e + 1));
      s += '.';
      s += d.digits.substr(static_cast<std::size_t>(e + 1));
    }
    return s;
  }
  s = d.digits.substr(0, 1);
  if (n > 1) {
    s += '.';
    s += d.digits.substr(1);
  }
  return s + ExponentPart(e);
}

std::string Signed(const Decimal& d, int plainLimit) {
  std::string s = Unsigned(d, plainLimit);
  if (d.negative && !d.digits.empty()) s.insert(s.begin(), '-');
  return s;
}

std::string NonFinite(double x) {
  // NaN must be tested first: it compares false with 0 and would otherwise read "Infinity".
  if (std::isnan(x)) return "NaN";
  return x < 0 ? "-Infinity" : "Infinity";
}

// Reads up to the first character that is no digit of the base, so "1G" in base 16 gives 1 and no
// digits at all give 0. The sum is kept in a double: large integers lose low digits to rounding,
// and only one that reaches infinity is refused.
std::optional<double> IntegerInBase(std::string_view digits, int base) {
  double value = 0.0;
  for (char c : digits) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0 || d >= base) break;
    value = value * base + d;
  }
  if (std::isinf(value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> LeadingNumber(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (char c : text) {
    if (!Skipped(c)) s += c;
  }

  // The prefix must come first: after a sign, as in "-&H10", the decimal path finds no digits and
  // gives 0.
  if (s.size() >= 2 && s[0] == '&') {
    if (s[1] == 'H' || s[1] == 'h') return IntegerInBase(std::string_view(s).substr(2), 16);
    if (s[1] == 'O' || s[1] == 'o') return IntegerInBase(std::string_view(s).substr(2), 8);
    return 0.0;
  }

  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';

  std::string integerDigits, fractionDigits;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') integerDigits += s[i++];
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') fractionDigits += s[i++];
  }
  // Without a digit in the mantissa the exponent is never looked at, so "E5" and "." both give 0.
  if (integerDigits.empty() && fractionDigits.empty()) return 0.0;

  // The exponent counts only when digits follow its letter and sign; it is clamped,
  // far beyond any representable value, so that it cannot overflow.
  long long exponent = 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    std::size_t j = i + 1;
    bool exponentNegative = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponentNegative = s[j++] == '-';
    bool any = false;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
      any = true;
      if (exponent < 100000000) exponent = exponent * 10 + (s[j] - '0');
      ++j;
    }
    if (any && exponentNegative) exponent = -exponent;
    if (!any) exponent = 0;
  }

  return DecimalValue(negative, integerDigits, fractionDigits, exponent);
}

std::optional<double> DecimalValue(bool negative, std::string_view integerDigits,
                                   std::string_view fractionDigits, long long exponent) {
  // These positions feed firstPlace: integer digits "0012" give 1, and fraction digits "005" after
  // no integer part give -3. All-zero input returns early, so below there is always a significant
  // digit to locate.
  const std::size_t intZeros = integerDigits.find_first_not_of('0');
  const std::size_t fracZeros = fractionDigits.find_first_not_of('0');
  if (intZeros == std::string_view::npos && fracZeros == std::string_view::npos) {
    return negative ? -0.0 : 0.0;
  }
  // The place of the first significant digit counted from the units place.
  const long long firstPlace =
      intZeros != std::string_view::npos
          ? static_cast<long long>(integerDigits.size() - intZeros) - 1
          : -static_cast<long long>(fracZeros) - 1;

  std::string number = integerDigits.empty() ? "0" : std::string(integerDigits);
  if (!fractionDigits.empty()) {
    number += '.';
    number += fractionDigits;
  }
  number += 'e';
  number += std::to_string(exponent);

  double value = 0.0;
  const auto r = std::from_chars(number.data(), number.data() + number.size(), value);
  // from_chars reports overflow and underflow with the same error. For 1e400 the sum 0 + 400 is
  // positive and the result is nullopt; for 1e-400 it is negative and the result is a signed zero.
  if (r.ec == std::errc::result_out_of_range || std::isinf(value)) {
    // Out of range: the decimal exponent of the first significant digit tells too
    // large from too small.
    if (firstPlace + exponent > 0) return std::nullopt;
    value = 0.0;
  }
  return negative ? -value : value;
}

std::string WideText(double x) {
  if (!std::isfinite(x)) return NonFinite(x);
  return Signed(RoundToSignificant(x, 15), 15);
}

std::string NarrowText(double x) {
  if (!std::isfinite(x)) return NonFinite(x);
  // Rounding to float comes before rounding to 7 digits: 16777217 becomes 16777216 and reads
  // "1.677722E+07". A value too small for a float becomes "0".
  const float f = static_cast<float>(x);
  if (std::isinf(f)) return WideText(x);
  return Signed(RoundToSignificant(static_cast<double>(f), 7), 7);
}

std::string FormatLabelNumber(double x) {
  if (!std::isfinite(x)) return NonFinite(x);
  const Decimal d = RoundToSignificant(x, 15);
  const std::string sign = (d.negative && !d.digits.empty()) ? "-" : " ";
  std::string text = Unsigned(d, 15);
  const std::size_t e = text.find('E');
  if (e == std::string::npos) return sign + text;

  // Exponent form: the mantissa d1.d2...d15 keeps at most 10 decimal places,
  // rounded half to even on its exact decimal digits.
  const std::string exponentPart = text.substr(e);
  // Eleven digits are the one before the point and the ten decimal places.
  std::string kept = d.digits.substr(0, std::min<std::size_t>(d.digits.size(), 11));
  bool carried = false;
  if (d.digits.size() > 11) {
    const std::string rest = d.digits.substr(11);
    const bool aboveHalf = rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) !=
                                                                   std::string::npos);
    const bool half = rest[0] == '5' && !aboveHalf;
    // An exact half goes to the even neighbour: "12345678901" followed by 5 ends in 2, while
    // "12345678902" followed by 5 stays.
    const bool lastOdd = ((kept.back() - '0') % 2) == 1;
    if (aboveHalf || (half && lastOdd)) {
      std::size_t k = kept.size();
      while (k > 0) {
        --k;
        if (kept[k] == '9') {
          kept[k] = '0';
        } else {
          ++kept[k];
          break;
        }
      }
      // The loop also stops at k == 0 when the first digit itself was raised, as 19999999999 to
      // 20000000000. Only a first digit of '0' shows that every digit was a 9.
      if (k == 0 && kept[0] == '0') {
        // 9.9999999999|5 rounds to 10: renormalised to 1 with the next exponent, so
        // the text never reads " 10E-07".
        kept.insert(kept.begin(), '1');
        carried = true;
      }
    }
  }
  while (!kept.empty() && kept.back() == '0') kept.pop_back();
  std::string mantissa = kept.substr(0, 1);
  if (kept.size() > 1) {
    mantissa += '.';
    mantissa.append(kept, 1);
  }
  return sign + mantissa + (carried ? ExponentPart(d.exponent + 1) : exponentPart);
}

std::string IntegerText(std::int64_t n) { return std::to_string(n); }

std::optional<std::int64_t> TypedCount(std::string_view text) {
  const std::optional<double> value = LeadingNumber(text);
  if (!value) return std::nullopt;
  const double count = std::nearbyint(*value);
  // The range is checked before the cast, because converting a double outside the integer's range
  // is undefined. A typed 0.5 rounds to 0 and is refused; 1.5 gives 2.
  if (!(count >= 1.0 && count <= static_cast<double>(Matrix::kMaxEntries))) return std::nullopt;
  return static_cast<std::int64_t>(count);
}

}  // namespace mxb
