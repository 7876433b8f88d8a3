#pragma once

#include <string_view>

#include "core/Core.h"
#include "numeric/FloatingPointFaults.h"

namespace mxb {

// After a task has computed under watch: if the arithmetic overflowed, divided by
// zero or met an invalid operation, tells the user which task failed and why, and
// returns true; the caller then publishes nothing.
bool ReportFaults(Core& core, std::string_view taskName, const FloatingPointWatch& watch);

}  // namespace mxb
