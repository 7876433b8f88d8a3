#include "core/Core.h"

#include "core/mainwindow/MainWindowControls.h"

namespace mxb {

Core::Core(Desktop& desktopServices) : desktop(desktopServices) {
  DeclareMainWindowControls(main);
}

}  // namespace mxb
