#pragma once

// For the Qt tests only: pictures of the windows for a person to look at. They are
// written only when MATRIVO_SCREENSHOTS is set, and then into a fresh folder of the
// test program's own under the temporary folder, whose path the program prints, so
// that tests running side by side never write over each other's files.

#include <QDebug>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

namespace mxb::test {

inline void KeepScreenshot(QWidget& w, const QString& name) {
  if (qEnvironmentVariableIsEmpty("MATRIVO_SCREENSHOTS")) return;
  static QTemporaryDir* folder = [] {
    auto* dir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/matrivo-shots-XXXXXX"));
    dir->setAutoRemove(false);  // kept for the person who asked for the pictures
    if (dir->isValid()) qInfo().noquote() << "screenshots in" << dir->path();
    return dir;
  }();
  if (folder->isValid()) w.grab().save(folder->filePath(name + QStringLiteral(".png")));
}

}  // namespace mxb::test
