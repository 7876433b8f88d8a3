#pragma once

#include <string>

#include "core/desktop/Desktop.h"

namespace mxb {

// The decimal-separator guard. Every number the program reads from a text takes a
// period, so the run needs a period as separator; the one found at start is saved and
// written back at the end, whatever it was.
class DecimalPoint {
 public:
  explicit DecimalPoint(Desktop& desktop) : desktop_(desktop) {}

  // The separator as read at start-up; empty until read (or when the read failed).
  const std::string& SavedDecimalSeparator() const { return saved_; }

  // Reads the separator now in force and keeps it as the saved one.
  void ReadDecimalSeparator();
  // Switches the separator to a period for the rest of the run.
  void SetDecimalPoint();
  // Writes the saved separator back, also when it was a period from the start.
  void RestoreDecimalSeparator();

  // Reads the separator; anything but a period asks the person whether it may be
  // switched for the run. Returns whether start-up goes on: false after No or Cancel,
  // when nothing has been changed.
  bool CheckDecimalSeparator();

 private:
  Desktop& desktop_;
  std::string saved_;
};

// The caption and the eight lines (separated by a carriage return alone) of the box
// that asks for the switch.
inline constexpr std::string_view kDecimalCommaCaption = "Decimal Comma Warning!";
std::string DecimalCommaWarningText();

}  // namespace mxb
