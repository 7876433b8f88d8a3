#include "core/Core.h"

#include "core/MainWindowControls.h"

namespace mxb {

Core::Core(Desktop& desktopServices) : desktop(desktopServices) {
  DeclareMainWindowControls(main);
}

}  // namespace mxb
