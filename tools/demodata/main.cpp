// Writes the pictures, picture lists and music of the demo program folder. Everything is drawn or
// synthesised here from fixed seeds, so the folder is the same on every machine and nothing is
// downloaded. Usage: demodata <program folder>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTransform>

#include "art.h"
#include "music.h"

namespace {

using art::withAlpha;

// Several pictures side by side: the format our picture lists use.
QImage strip(int count, int side, const std::function<QImage(int)>& picture) {
  // Picture i fills columns i * side to i * side + side - 1, so strip(5, 128, ...) is 640 by 128
  // and its picture 3 starts at x = 384. drawImage does not scale, so the callback must return
  // pictures of exactly that side, or they run into their neighbours.
  QImage out(count * side, side, QImage::Format_ARGB32_Premultiplied);
  // A fresh QImage holds undefined pixels; without this they would show through wherever a picture
  // is transparent.
  out.fill(Qt::transparent);
  QPainter p(&out);
  for (int i = 0; i < count; ++i) p.drawImage(i * side, 0, picture(i));
  return out;
}

// Darkens towards the corners. The gradient's radius is 0.72 of the longer side and stays clear
// for its first 55 percent. For 450 by 375 the radius is 324, so the shade begins about 178 pixels
// from the centre, and a corner, 293 away, gets roughly four fifths of alpha.
void vignette(QPainter& p, const QRectF& r, int alpha) {
  QRadialGradient g(r.center(), std::max(r.width(), r.height()) * 0.72);
  g.setColorAt(0.55, QColor(0, 0, 0, 0));
  g.setColorAt(1.0, QColor(0, 0, 0, alpha));
  p.fillRect(r, g);
}

// Measures the text at a trial size of 10, then scales by proportion: if the trial is 40 wide and
// 360 is wanted, unit becomes 90. The second size stays 0.8 of the first in both calls, so the
// proportions hold. The text must have some width, as that is the divisor. Moving the path into
// place is left to the caller, who also gets unit to size the title's effects.
QPainterPath centredTitle(const std::string& text, double width, double slant, double& unit) {
  const QPainterPath probe = art::letters(text, 10, 8, slant);
  unit = 10 * width / probe.boundingRect().width();
  return art::letters(text, unit, unit * 0.8, slant);
}

QImage splash() {
  QImage img(450, 375, QImage::Format_ARGB32_Premultiplied);
  // The sky comes before the painter is opened: drawSpace is handed the image itself, and Qt
  // allows one active painter per image.
  art::drawSpace(img, 11, false);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  art::drawPlanet(p, QPointF(410, 430), 220, QColor(236, 150, 84), QColor(60, 20, 24), QColor(255, 170, 100), 5);

  // Laser bolts ahead of the craft.
  for (int i = 0; i < 3; ++i) {
    // Each bolt starts 22 further right and 18 higher than the last: the first runs from (205,
    // 196) to (239, 172).
    const QPointF from(205 + i * 22, 196 - i * 18), to(from + QPointF(34, -24));
    // The wide translucent stroke goes down first as a glow, and the thin bright core on top of
    // it.
    p.setPen(QPen(QColor(90, 200, 255, 70), 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    p.setPen(QPen(QColor(230, 250, 255), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
  }
  art::drawCraft(p, 4, QPointF(330, 300), 46, 58, true);
  art::drawCraft(p, 1, QPointF(392, 182), 34, 55, true);
  art::drawCraft(p, 0, QPointF(150, 248), 132, 55, true);

  double unit = 0;
  const QPainterPath title = centredTitle("VARNIX", 360, 0.18, unit);
  const QRectF tb = title.boundingRect();
  art::drawTitle(p, QTransform::fromTranslate((450 - tb.width()) / 2, 34).map(title), QColor(236, 246, 255),
                 QColor(84, 128, 172), QColor(63, 182, 232), unit * 1.1);
  // Placed from the title's measured height, so the label moves along if the title's size changes.
  art::drawLabel(p, "ARMED FLIGHT COMBAT", QPointF(225, 34 + tb.height() + 18), 2.3, 1.3,
                 QColor(206, 224, 244, 230), 2.6);
  // Shades everything drawn so far, title included, but not the border line that follows.
  vignette(p, QRectF(0, 0, 450, 375), 170);
  p.setPen(QPen(QColor(63, 182, 232, 120), 1));
  p.setBrush(Qt::NoBrush);
  // The half-pixel inset centres the one-pixel pen on the outermost pixels; on whole coordinates
  // it would blur across two rows.
  p.drawRect(QRectF(0.5, 0.5, 449, 374));
  return img;
}

// A medal seen through the glass: grey and faint, for a difficulty not yet mastered.
QImage ghost(const QImage& medal) {
  // Worked on straight (not premultiplied) colours, so the bluish tint can never exceed the alpha.
  QImage out = medal.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const QRgb c = row[x];
      // Weighted brightness, dimmed to 55 percent in whole numbers: (214, 140, 70) gives 154, then
      // 84, and pure white gives 140.
      const int g = (qRed(c) * 30 + qGreen(c) * 59 + qBlue(c) * 11) / 100 * 55 / 100;
      row[x] = qRgba(g, g, std::min(255, g + 6), qAlpha(c));
    }
  }
  return out;
}

// The backdrop all eight background pictures share: stars and nebulae at the edges, a planet and the
// title in the lower left, a patrol of craft in the upper right, and a quiet middle for the dialogs.
QImage backdrop() {
  QImage img(1024, 768, QImage::Format_ARGB32_Premultiplied);
  art::drawSpace(img, 2024, true);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  art::drawPlanet(p, QPointF(130, 900), 360, QColor(96, 120, 220), QColor(12, 16, 50), QColor(120, 150, 255), 21);
  art::drawCraft(p, 0, QPointF(880, 150), 64, 62, true);
  art::drawCraft(p, 2, QPointF(950, 218), 46, 62, true);
  art::drawCraft(p, 3, QPointF(806, 104), 40, 62, true);
  double unit = 0;
  const QPainterPath title = centredTitle("VARNIX", 300, 0.18, unit);
  const QRectF tb = title.boundingRect();
  // Placed from below: subtracting the height keeps the title's foot near y = 700 whatever its
  // size.
  art::drawTitle(p, QTransform::fromTranslate(44, 700 - tb.height()).map(title), QColor(236, 246, 255),
                 QColor(84, 128, 172), QColor(63, 182, 232), unit * 1.0);
  vignette(p, QRectF(0, 0, 1024, 768), 150);
  return img;
}

// code: three characters '0'/'1' for easy, medium and hard.
QImage background(const QImage& base, const std::string& code) {
  // A separate copy for each code, so that medals painted for one do not turn up in the next.
  QImage img = base.copy();
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF plaque(628, 588, 372, 146);
  p.setPen(QPen(QColor(44, 53, 71, 220), 1.2));
  p.setBrush(QColor(6, 9, 16, 170));
  p.drawRoundedRect(plaque, 12, 12);

  const char* names[3] = {"EASY", "MEDIUM", "HARD"};
  const QColor shades[3] = {QColor(214, 140, 70), QColor(206, 212, 224), QColor(255, 206, 64)};
  for (int i = 0; i < 3; ++i) {
    // The index is not checked, so code needs at least three characters. "101" lights easy and
    // hard and leaves medium as a ghost.
    const bool won = code[static_cast<size_t>(i)] == '1';
    // The centres fall at x = 694, 814 and 934, all at y = 646; the medals are 92 wide, hence the
    // offset of 46 when they are drawn.
    const QPointF c(plaque.left() + 66 + i * 120, plaque.top() + 58);
    const QImage m = art::medal(i, 92);
    if (won) {
      // The halo reaches 12 pixels beyond the medal and must be painted before it. It fades to the
      // same colour at zero alpha, which avoids a dark rim.
      QRadialGradient halo(c, 58);
      halo.setColorAt(0, withAlpha(shades[i], 120));
      halo.setColorAt(1, withAlpha(shades[i], 0));
      p.setPen(Qt::NoPen);
      p.setBrush(halo);
      p.drawEllipse(c, 58, 58);
      p.drawImage(QPointF(c.x() - 46, c.y() - 46), m);
    } else {
      // Saved and restored so that the reduced opacity does not carry over to the label and the
      // next medal.
      p.save();
      p.setOpacity(0.4);
      p.drawImage(QPointF(c.x() - 46, c.y() - 46), ghost(m));
      p.restore();
    }
    art::drawLabel(p, names[i], QPointF(c.x(), plaque.bottom() - 16), 2.4, 1.5,
                   won ? shades[i].lighter(115) : QColor(84, 94, 114), 2.2);
  }
  return img;
}

bool save(const QImage& img, const QString& path, const char* format) {
  // Bitmaps carry no transparency in the menu; flatten them before writing.
  const QImage out = QByteArray(format) == "BMP" ? img.convertToFormat(QImage::Format_RGB32) : img;
  // The format is named explicitly because an ending such as .gfx tells Qt nothing about it.
  if (!out.save(path, format)) {
    std::fprintf(stderr, "demodata: could not write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

// Replaces any existing file. The write is tried only once the file is open, and a short write
// counts as a failure too.
bool writeBytes(const QString& path, const std::string& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      f.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
    std::fprintf(stderr, "demodata: could not write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Has to be set before the application object exists, since that is when Qt loads its platform
  // plugin. A value already in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // Checked after the application is built, because Qt removes the options it recognises from argc
  // and argv.
  if (argc != 2) {
    std::fprintf(stderr, "usage: demodata <program folder>\n");
    return 2;
  }
  const auto started = std::chrono::steady_clock::now();
  const QDir root(QString::fromLocal8Bit(argv[1]));
  // mkpath also creates missing parents, the program folder among them, and succeeds if the folder
  // is already there.
  if (!root.mkpath("menu") || !root.mkpath("music")) {
    std::fprintf(stderr, "demodata: cannot create the folders below %s\n", argv[1]);
    return 1;
  }
  auto at = [&](const char* relative) { return root.filePath(QString::fromLatin1(relative)); };

  bool ok = true;
  // &= does not short-circuit, so a failed file is remembered for the exit code while the
  // remaining ones are still written.
  ok &= save(splash(), at("menu/splash.bmp"), "BMP");
  // Drawn once and copied for the eight codes, so the pictures differ only in what background()
  // adds.
  const QImage base = backdrop();
  for (const char* code : {"000", "001", "010", "011", "100", "101", "110", "111"}) {
    // The temporary string lives until the end of the full expression, so its c_str() is still
    // valid while at() converts it.
    ok &= save(background(base, code), at(("menu/menuBack_" + std::string(code) + ".bmp").c_str()), "BMP");
  }
  ok &= save(strip(5, 128, [](int i) { return art::portrait(i, 128); }), at("menu/avatar.gfx"), "PNG");
  ok &= save(strip(5, 128, [](int i) {
               // Each craft against open space, nose up and to the right as if flying past.
               QImage out(128, 128, QImage::Format_ARGB32_Premultiplied);
               // A seed per craft varies the sky behind it yet keeps it repeatable.
               art::drawSpace(out, 300 + static_cast<uint32_t>(i), false);
               QPainter p(&out);
               p.setRenderHint(QPainter::Antialiasing);
               QRadialGradient spot(QPointF(64, 64), 70);
               spot.setColorAt(0, QColor(60, 80, 120, 90));
               spot.setColorAt(1, QColor(0, 0, 0, 0));
               p.fillRect(out.rect(), spot);
               art::drawCraft(p, i, QPointF(64, 66), 104, 35, true);
               p.setPen(QPen(QColor(0, 0, 0, 160), 2));
               p.setBrush(Qt::NoBrush);
               // The two-pixel pen centred one pixel in covers exactly the outer two pixels of the
               // tile, marking it off within the strip.
               p.drawRect(QRectF(1, 1, 126, 126));
               return out;
             }),
             at("menu/ship.gfx"), "PNG");
  ok &= save(strip(6, 256, [](int i) { return art::landscape(i, 256); }), at("menu/level.gfx"), "PNG");
  ok &= save(strip(3, 64, [](int i) { return art::medal(i, 64); }), at("menu/medal.gfx"), "PNG");
  ok &= save(art::productLogo(37), at("menu/logo.png"), "PNG");
  ok &= save(art::makerLogo(469, 182), at("menu/credits.png"), "PNG");
  ok &= save(art::checkMark(14, QColor(6, 16, 24)), at("menu/skinCheck.png"), "PNG");
  ok &= save(art::arrow(9, false, QColor(207, 216, 230)), at("menu/skinArrowDown.png"), "PNG");
  ok &= save(art::arrow(9, true, QColor(207, 216, 230)), at("menu/skinArrowUp.png"), "PNG");
  ok &= writeBytes(at("menu/menuGfx.skn"), "Varnix menu skin: the pictures of this folder belong to the skin.\r\n");
  // At 22050 frames a second the 16-second tune comes to 352800 stereo frames, or 1411200 bytes of
  // samples.
  ok &= writeBytes(at("music/menu.wav"), music::waveFile(music::menuTune(22050)));

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("demodata: %s in %.2f s\n", ok ? "wrote the demo pictures and music" : "FAILED", seconds);
  return ok ? 0 : 1;
}
