#include "app/SubMain.h"

#include <QApplication>

#include "core/Core.h"
#include "ui/MainWindow.h"
#include "ui/QtDesktop.h"

namespace mxb {

int Main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QtDesktop desktop;
  Core core(desktop);
  MainWindow window(core);
  desktop.setMainWindow(&window);
  desktop.setBeforeModal([&window] { window.Sync(); });
  window.show();
  return QApplication::exec();
}

}  // namespace mxb
