// Medals, the product and maker logos, and the small pictures of the skin.
#include <algorithm>
#include <cmath>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QTransform>

#include "art.h"

namespace art {

namespace {

// Draws small pictures from code, each function filling a new transparent image and returning it.
// The medal and the check mark are laid out on a fixed grid that the painter scales to the
// requested side, while the logos and the arrow work out their coordinates from the given size.
// Within each picture the order of painting decides what covers what. The logos get their
// lettering as paths, which they measure and move into place before painting.
struct Metal {
  QColor base, ribbon;
};

// Indexed by the metal number. The base colour shades the disc, rim and star, and the second
// colour shades the two tails.
const Metal metals[3] = {
    {QColor(205, 127, 50), QColor(160, 36, 44)},
    {QColor(196, 200, 210), QColor(36, 76, 160)},
    {QColor(255, 200, 40), QColor(120, 34, 140)},
};

// Ten corners 36 degrees apart alternate between the outer and inner radius. Starting at -90
// degrees puts the first tip straight up, because y grows downwards.
QPolygonF star(QPointF c, double outer, double inner) {
  QPolygonF poly;
  for (int i = 0; i < 10; ++i) {
    const double a = -M_PI / 2 + i * M_PI / 5;
    const double r = i % 2 ? inner : outer;
    poly << c + QPointF(r * std::cos(a), r * std::sin(a));
  }
  return poly;
}

}  // namespace

QImage medal(int metal, int side) {
  // Out-of-range numbers take the nearest entry: -1 gives the first, 5 the last.
  const Metal& m = metals[std::clamp(metal, 0, 2)];
  QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so it must be cleared before anything translucent is
  // blended in.
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // All coordinates below are on a 64-unit grid; a side of 128 doubles them, pen widths included.
  p.scale(side / 64.0, side / 64.0);

  // Ribbon: two tails crossing behind the disc, each with a pale centre stripe.
  for (int k = 0; k < 2; ++k) {
    // Corners 0 and 1 must be the top edge and 2 and 3 the bottom edge, because the stripe joins
    // the midpoints of those pairs. The first tail's stripe runs from (21, 0) to (32, 32), the
    // second's from (43, 0) to the same point, which the disc then covers.
    QPolygonF tail = k == 0 ? QPolygonF({QPointF(14, 0), QPointF(28, 0), QPointF(37, 30), QPointF(27, 34)})
                            : QPolygonF({QPointF(36, 0), QPointF(50, 0), QPointF(37, 34), QPointF(27, 30)});
    QLinearGradient g(QPointF(0, 0), QPointF(0, 34));
    g.setColorAt(0, m.ribbon.lighter(130));
    g.setColorAt(1, m.ribbon.darker(150));
    p.setPen(QPen(m.ribbon.darker(250), 0.8));
    p.setBrush(g);
    p.drawPolygon(tail);
    p.setPen(QPen(QColor(255, 255, 255, 150), 2));
    const QPointF top = (tail[0] + tail[1]) / 2, bottom = (tail[2] + tail[3]) / 2;
    p.drawLine(top, bottom);
  }

  const QPointF c(32, 41);
  QRadialGradient body(c + QPointF(-7, -8), 26);
  body.setColorAt(0, m.base.lighter(150));
  body.setColorAt(0.5, m.base);
  body.setColorAt(1, m.base.darker(190));
  QLinearGradient rim(c + QPointF(-20, -20), c + QPointF(20, 20));
  rim.setColorAt(0, m.base.lighter(170));
  rim.setColorAt(1, m.base.darker(240));
  // Half of the 3-unit pen lies outside the radius of 19.5, so the rim reaches 21 units from the
  // centre, down to y = 62 of 64.
  p.setPen(QPen(QBrush(rim), 3));
  p.setBrush(body);
  p.drawEllipse(c, 19.5, 19.5);
  p.setPen(QPen(withAlpha(m.base.darker(200), 160), 0.8));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, 15, 15);

  // The star's tips at 11 stay inside the engraved circle at 15.
  const QPolygonF s = star(c, 11, 4.6);
  QLinearGradient sg(c + QPointF(0, -11), c + QPointF(0, 11));
  sg.setColorAt(0, m.base.lighter(175));
  sg.setColorAt(1, m.base.darker(140));
  p.setPen(QPen(m.base.darker(260), 0.9));
  p.setBrush(sg);
  p.drawPolygon(s);

  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 110));
  p.drawEllipse(c + QPointF(-8, -9), 5, 3);
  return img;
}

QImage productLogo(int side) {
  QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = side, k = s * 0.27;
  // The eight corners run clockwise from the top edge. For a side of 100, k is 27, so 27 pixels
  // are cut off along each edge at a corner.
  QPolygonF badge({QPointF(k, 0.5), QPointF(s - k, 0.5), QPointF(s - 0.5, k), QPointF(s - 0.5, s - k),
                   QPointF(s - k, s - 0.5), QPointF(k, s - 0.5), QPointF(0.5, s - k), QPointF(0.5, k)});
  QLinearGradient g(QPointF(0, 0), QPointF(0, s));
  g.setColorAt(0, QColor(30, 44, 70));
  g.setColorAt(1, QColor(6, 10, 20));
  p.setPen(QPen(QColor(63, 182, 232), 1.2));
  p.setBrush(g);
  p.drawPolygon(badge);
  const QPainterPath v = letters("V", s * 0.11, s * 0.12);
  const QRectF box = v.boundingRect();
  const QPainterPath placed =
      QTransform::fromTranslate((s - box.width()) / 2, (s - box.height()) / 2 + s * 0.02).map(v);
  drawTitle(p, placed, QColor(200, 240, 255), QColor(60, 140, 200), QColor(63, 182, 232), s * 0.12);
  return img;
}

// The emblem and the vertical layout follow the height; the width decides only the panel and the
// room for the name. The width must exceed 1.15 times the height, or no room is left.
QImage makerLogo(int width, int height) {
  QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF panel(1, 1, width - 2, height - 2);
  QLinearGradient bg(panel.topLeft(), panel.bottomLeft());
  bg.setColorAt(0, QColor(22, 26, 40));
  bg.setColorAt(1, QColor(8, 10, 18));
  p.setPen(QPen(QColor(240, 180, 76, 200), 1.5));
  p.setBrush(bg);
  p.drawRoundedRect(panel, 10, 10);

  // The emblem: a comet circling an N.
  const double r = height * 0.33;
  const QPointF c(height * 0.5, height * 0.5);
  QRadialGradient disc(c + QPointF(-r * 0.3, -r * 0.3), r * 1.3);
  disc.setColorAt(0, QColor(70, 60, 40));
  disc.setColorAt(1, QColor(14, 12, 10));
  p.setPen(QPen(QColor(240, 180, 76), 3));
  p.setBrush(disc);
  p.drawEllipse(c, r, r);
  const QPainterPath n = letters("N", r * 0.16, r * 0.16);
  const QRectF nb = n.boundingRect();
  drawTitle(p, QTransform::fromTranslate(c.x() - nb.width() / 2, c.y() - nb.height() / 2).map(n),
            QColor(255, 226, 150), QColor(200, 120, 40), QColor(255, 160, 60), r * 0.12);
  p.save();
  // From here to the restore the origin is the emblem's centre and the axes are tilted, so the
  // comet can sit simply at the right end of the orbit. Without the restore the name would be
  // tilted too.
  p.translate(c);
  p.rotate(-25);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 210, 140, 150), 1.5));
  p.drawEllipse(QPointF(0, 0), r * 1.32, r * 0.42);
  QRadialGradient comet(QPointF(r * 1.32, 0), r * 0.3);
  comet.setColorAt(0, QColor(255, 255, 240));
  comet.setColorAt(0.4, QColor(255, 200, 110, 200));
  comet.setColorAt(1, QColor(255, 200, 110, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(comet);
  p.drawEllipse(QPointF(r * 1.32, 0), r * 0.3, r * 0.3);
  p.restore();

  // The name, fitted into the room right of the emblem, and the line under it.
  const double left = height * 1.0, room = width - left - height * 0.15;
  const QPainterPath probe = letters("NORVETH", 10, 4);
  // The name is measured once at size 10 and scaled by the ratio of the room to that width.
  const double unit = 10 * room / probe.boundingRect().width();
  const QPainterPath name = letters("NORVETH", unit, unit * 0.42);
  // The final path is measured again, because its third argument is 0.42 of the size where the
  // probe used 0.4. The line and the caption follow this box and not the room.
  const QRectF box = name.boundingRect();
  const double top = height * 0.28;
  drawTitle(p, QTransform::fromTranslate(left, top).map(name), QColor(255, 226, 150), QColor(196, 116, 36),
            QColor(255, 150, 50), unit * 0.5);
  const double lineY = top + box.height() + height * 0.09;
  QLinearGradient line(QPointF(left, 0), QPointF(left + box.width(), 0));
  line.setColorAt(0, QColor(240, 180, 76, 0));
  line.setColorAt(0.5, QColor(240, 180, 76, 220));
  line.setColorAt(1, QColor(240, 180, 76, 0));
  p.setPen(QPen(QBrush(line), 1.5));
  p.drawLine(QPointF(left, lineY), QPointF(left + box.width(), lineY));
  drawLabel(p, "INTERACTIVE", QPointF(left + box.width() / 2, lineY + height * 0.1), unit * 0.3, unit * 0.14,
            QColor(200, 206, 220), 3.0);
  return img;
}

QImage checkMark(int side, const QColor& color) {
  QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // The tick is laid out on a 14-unit grid, so its stroke thickens with the side.
  p.scale(side / 14.0, side / 14.0);
  p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(QPolygonF({QPointF(3, 7.5), QPointF(6, 10.5), QPointF(11, 3.5)}));
  return img;
}

QImage arrow(int side, bool up, const QColor& color) {
  QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = side;
  // The two triangles mirror each other about the middle. With a side of 20, the upward one has
  // its base at y = 15 and its tip at 4, the downward one at 5 and 16.
  QPolygonF tri = up ? QPolygonF({QPointF(0.5, s * 0.75), QPointF(s - 0.5, s * 0.75), QPointF(s / 2, s * 0.2)})
                     : QPolygonF({QPointF(0.5, s * 0.25), QPointF(s - 0.5, s * 0.25), QPointF(s / 2, s * 0.8)});
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawPolygon(tri);
  return img;
}

}  // namespace art
