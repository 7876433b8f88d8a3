#pragma once

#include <cstdint>

namespace mxb {

// A long computation says how far it has got, and learns whether the person has
// given up on it. Routines report from their outer loops (the elimination step, the
// column of a reduction, the eigenvalue being refined) with ReportProgress; whoever
// runs them decides what a report does. Without a receiver a report costs a load and
// a compare.

// Thrown out of a computation that was cancelled; its partial result is dropped.
struct TaskCancelled {};

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  // The computation is `fraction` (0 to 1) done. False asks it to stop.
  virtual bool Advance(double fraction) = 0;
};

// While it lives, the reports of this thread go to `sink`.
class ProgressScope {
 public:
  explicit ProgressScope(ProgressSink* sink);
  ~ProgressScope();
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

 private:
  ProgressSink* previous_;
};

// Step `done` of `total` is reached; throws TaskCancelled when the receiver says stop.
// Reports come in pieces (a routine within a task reports its own steps); a scope of
// its own maps them into the whole task's range.
void ReportProgress(std::int64_t done, std::int64_t total);

// Maps the reports of its lifetime into [from, to] of the enclosing range, for a task
// made of several long routines.
class ProgressPhase {
 public:
  ProgressPhase(double from, double to);
  ~ProgressPhase();
  ProgressPhase(const ProgressPhase&) = delete;
  ProgressPhase& operator=(const ProgressPhase&) = delete;

 private:
  double from_;
  double to_;
  double outerFrom_;
  double outerTo_;
};

}  // namespace mxb
