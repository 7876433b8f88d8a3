#include "app/SubMain.h"

#include <QApplication>

#include "core/Core.h"
#include "ui/QtDesktop.h"
#include "ui/Screen.h"

namespace mxb {

int Main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QtDesktop desktop;
  Core core(desktop);
  Screen screen(core, desktop);
  screen.mainWindow().show();
  return QApplication::exec();
}

}  // namespace mxb
