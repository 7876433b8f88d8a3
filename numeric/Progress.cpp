/*
 * Receiver and range are per thread; scopes and phases restore what they replaced on destruction,
 * so nested ones must end in reverse order.
 */
#include "numeric/Progress.h"

namespace mxb {

namespace {

thread_local ProgressSink* tSink = nullptr;
// The part of the whole task the current reports stand for.
thread_local double tFrom = 0.0;
thread_local double tTo = 1.0;

}  // namespace

ProgressScope::ProgressScope(ProgressSink* sink) : previous_(tSink) { tSink = sink; }
ProgressScope::~ProgressScope() { tSink = previous_; }

void ReportProgress(std::int64_t done, std::int64_t total) {
  ProgressSink* sink = tSink;
  if (sink == nullptr) return;
  // A total of zero or less counts as finished, which also avoids dividing by zero.
  const double part = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
  if (!sink->Advance(tFrom + (tTo - tFrom) * part)) throw TaskCancelled{};
}

ProgressPhase::ProgressPhase(double from, double to) : outerFrom_(tFrom), outerTo_(tTo) {
  // Inside [0.5, 1], a phase from 0 to 0.5 covers [0.5, 0.75].
  from_ = outerFrom_ + (outerTo_ - outerFrom_) * from;
  to_ = outerFrom_ + (outerTo_ - outerFrom_) * to;
  tFrom = from_;
  tTo = to_;
}

ProgressPhase::~ProgressPhase() {
  tFrom = outerFrom_;
  tTo = outerTo_;
}

}  // namespace mxb
