#pragma once

// For the Qt tests only: the whole screen over a core that answers through the
// scripted desktop. The Qt desktop only carries the screen's hooks.

#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "core/Core.h"
#include "support/FakeDesktop.h"
#include "ui/QtDesktop.h"
#include "ui/Screen.h"

namespace mxb::test {

struct ScreenRig {
  FakeDesktop desktop;
  QtDesktop qtDesktop;
  Core core{desktop};
  Screen screen{core, qtDesktop};

  // Shows the main window as start-up does and waits until it is on the screen.
  bool Start() {
    screen.Sync();
    screen.mainWindow().show();
    return QTest::qWaitForWindowExposed(&screen.mainWindow());
  }

  // A control of the main window by its name; the test fails at once without it.
  template <class W = QWidget>
  W* Control(const char* name) {
    auto* w = qobject_cast<W*>(screen.mainWindow().control(name));
    if (w == nullptr) qFatal("no control %s", name);
    return w;
  }
  void Click(const char* name) { QTest::mouseClick(Control(name), Qt::LeftButton); }
  // Types text into a text box as a person does: a click gives the box the focus,
  // which selects its whole text (a box that has the focus already gains none from a
  // click, so its text is selected with Ctrl+A), and the typing replaces it.
  void TypeInto(const char* box, const char* text) {
    auto* edit = Control<QLineEdit>(box);
    if (edit->hasFocus()) {
      QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    } else {
      QTest::mouseClick(edit, Qt::LeftButton);
      QTRY_VERIFY(edit->selectedText() == edit->text());
    }
    QTest::keyClicks(edit, text);
  }
  QWidget* GridWindow(FrameId f) { return screen.gridWindows().window(f); }
};

}  // namespace mxb::test
