#pragma once

#include <string_view>

#include "core/Core.h"

namespace mxb {

// Task 18: a new matrix in the created-matrix slot, of the kind and size the frame
// "Special matrix" asks for. Counts that are no usable size are refused and the slot
// stays as it was.
void CreateSpecialMatrix(Core& core, std::string_view caption);

// The column box follows the row box while the matrix must be square ("Identity"
// selected or "Symmetric" checked): it then holds the row box's text and is
// disabled; otherwise it is free. The window selects the option, or sets the check
// box, before it calls these.
void OptCreate_Click(Core& core, int index);
void chkSymmetric_Click(Core& core);
void txtRowsCreated_Change(Core& core);


// The frame of the created matrix (always visible: its buttons wait for the matrix),
// and its removal without a question, as opening a project does it.
void SetUpCreatedFrame(Core& core);
void ResetCreated(Core& core);

}  // namespace mxb
