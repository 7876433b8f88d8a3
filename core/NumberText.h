#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mxb {

// Number texts, independent of the process locale: the decimal separator is always
// a period and there is no thousands separator.

// The value of the number with which text begins. Blanks, tabs and line feeds are
// skipped wherever they stand; then an optional sign, digits with at most one
// period, and an optional exponent (E, e, D or d, an optional sign, digits). A text
// beginning with &H or &O is a hexadecimal or octal integer. Reading stops at the
// first character that cannot continue the number; a text that begins with no
// number gives 0. A number beyond the 64-bit range gives nullopt: it never turns
// into an infinity. Values below the range give 0 or the nearest tiny value.
std::optional<double> LeadingNumber(std::string_view text);

// The 64-bit number nearest to the decimal number [-] integerDigits . fractionDigits
// times ten to the exponent, the one conversion behind every number text the program
// reads (the boxes, the pasted blocks, the files); each reader checks its own syntax
// and words its own message. Both digit runs hold only the digits 0 to 9, either may
// be empty; the exponent may be clamped far beyond the range (at 1e8, say). A number
// beyond the 64-bit range gives nullopt, never an infinity; one below it gives the
// nearest tiny value or zero, with its sign.
std::optional<double> DecimalValue(bool negative, std::string_view integerDigits,
                                   std::string_view fractionDigits, long long exponent);

// At most 15 significant digits; plain notation for decimal exponents -4 to 14,
// otherwise d.dddE+XX. Zero (also negative zero) gives "0".
std::string WideText(double x);

// The value rounded to the nearest 32-bit float, then at most 7 significant digits;
// plain notation for decimal exponents -4 to 6. A value beyond the 32-bit range is
// shown as WideText shows it.
std::string NarrowText(double x);

// The text of the determinant and trace labels: the WideText digits with one
// leading blank for a value that is not negative; in exponent form the mantissa is
// rounded to at most 10 decimal places.
std::string FormatLabelNumber(double x);

// The count a person typed into a box: the leading number rounded to the nearest
// integer (halves to even), when it lies from 1 to the most entries a matrix may
// hold; nothing for an empty text, a text without a number, 0, a negative count or
// one beyond that. The product of two counts is the caller's to check.
std::optional<std::int64_t> TypedCount(std::string_view text);

// A count as plain decimal digits, with a minus sign when negative.
std::string IntegerText(std::int64_t n);

}  // namespace mxb
