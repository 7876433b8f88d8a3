// Draws the program's icon from its SVG into a Windows icon file with several sizes,
// at build time: make_icon <source.svg> <target.ico>.
//
// Qt's icon writer puts one image into a file, so each size is written on its own and
// the files are joined: one header, one directory entry per image, the images after.

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>
#include <cstdio>

namespace {

constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};
constexpr int kHeaderSize = 6;
constexpr int kEntrySize = 16;

QImage Render(QSvgRenderer& svg, int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  svg.render(&painter, QRectF(0, 0, size, size));
  painter.end();
  return image;
}

// One image as a single-image icon file, from Qt's writer.
QByteArray SingleIcon(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "ico");
  if (!writer.write(image)) return {};
  return bytes;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_icon <source.svg> <target.ico>\n");
    return 2;
  }
  QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
  if (!svg.isValid()) {
    std::fprintf(stderr, "make_icon: cannot read %s\n", argv[1]);
    return 1;
  }

  QByteArray directory;
  QByteArray images;
  const int count = static_cast<int>(std::size(kSizes));
  for (int size : kSizes) {
    const QByteArray single = SingleIcon(Render(svg, size));
    if (single.size() < kHeaderSize + kEntrySize ||
        qFromLittleEndian<quint16>(single.constData() + 4) != 1) {
      std::fprintf(stderr, "make_icon: Qt cannot write a %d-pixel icon\n", size);
      return 1;
    }
    QByteArray entry = single.mid(kHeaderSize, kEntrySize);
    const quint32 offset = qFromLittleEndian<quint32>(entry.constData() + 12);
    const quint32 length = qFromLittleEndian<quint32>(entry.constData() + 8);
    if (offset + length > static_cast<quint32>(single.size())) {
      std::fprintf(stderr, "make_icon: unexpected icon layout\n");
      return 1;
    }
    const quint32 newOffset =
        static_cast<quint32>(kHeaderSize + kEntrySize * count + images.size());
    qToLittleEndian<quint32>(newOffset, entry.data() + 12);
    directory += entry;
    images += single.mid(static_cast<qsizetype>(offset), static_cast<qsizetype>(length));
  }

  QByteArray header(kHeaderSize, '\0');
  qToLittleEndian<quint16>(0, header.data());
  qToLittleEndian<quint16>(1, header.data() + 2);  // an icon, not a cursor
  qToLittleEndian<quint16>(static_cast<quint16>(count), header.data() + 4);

  QFile out(QString::fromLocal8Bit(argv[2]));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      out.write(header + directory + images) != header.size() + directory.size() + images.size()) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
