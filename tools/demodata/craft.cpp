// The five craft, seen from above. Each has its own outline and colours so that a player tells them
// apart at a glance, and the outline follows the craft's character: the balanced delta, the light
// forward-swept fighter, the twin-hulled heavy, the armoured disc and the needle-thin racer.
#include <cmath>
#include <vector>

#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QRadialGradient>

#include "art.h"

namespace art {

namespace {

// Paints one craft through a QPainter in a unit space where the nose is at y = -1, the tail is
// near y = +1 and the long axis is x = 0. drawCraft sets up that space from the centre, size and
// angle, then paints back to front: engine flames, hull parts, canopy, and last the engine cores.
// The small helpers each set the pen and brush they need and leave them changed, so code that
// draws directly must set its own first. The colour rows and the outline cases are matched by
// position alone, so they must be reordered together.
struct Style {
  QColor hull, accent, glow;
};

// Indexed by the kind that drawCraft has wrapped to 0..4. Row order must follow the switch cases
// there; the last row belongs to the default case.
const Style styles[5] = {
    {QColor(78, 116, 168), QColor(70, 205, 255), QColor(90, 195, 255)},
    {QColor(96, 140, 62), QColor(245, 212, 44), QColor(170, 255, 120)},
    {QColor(168, 78, 44), QColor(252, 160, 48), QColor(255, 140, 50)},
    {QColor(100, 64, 150), QColor(232, 86, 222), QColor(215, 125, 255)},
    {QColor(196, 200, 210), QColor(222, 40, 44), QColor(255, 96, 70)},
};

// A polygon symmetric about the craft's long axis from its right half, listed nose to tail.
QPolygonF mirrored(const std::vector<QPointF>& half) {
  QPolygonF poly;
  for (const QPointF& q : half) poly << q;
  // Going back from tail to nose carries the outline on round the other side, so the polygon does
  // not cross itself.
  for (auto it = half.rbegin(); it != half.rend(); ++it) {
    // Points on the axis are their own mirror image and are skipped. For example {0,-1}, {0.1,0},
    // {0,1} gives four corners, not six. The exact comparison works because axis points are
    // written as a literal 0.
    if (it->x() != 0.0) poly << QPointF(-it->x(), it->y());
  }
  return poly;
}

// For parts that lie wholly on one side of the axis, where mirrored() would join the two halves
// into one shape. The corner order ends up reversed, which makes no difference to the fill.
QPolygonF flipped(const QPolygonF& poly) {
  QPolygonF out;
  for (const QPointF& q : poly) out << QPointF(-q.x(), q.y());
  return out;
}

// Hull plating: lit along the part's own spine, darker towards its edges and its tail.
void fillHull(QPainter& p, const QPolygonF& poly, const QColor& base, double line) {
  const QRectF box = poly.boundingRect();
  // Both ends have y = 0, so the shade depends on x only. The span is the part's own width, which
  // puts the bright stop at 0.5 on the middle of that part.
  QLinearGradient g(QPointF(box.left(), 0), QPointF(box.right(), 0));
  g.setColorAt(0.0, base.darker(200));
  g.setColorAt(0.40, base.lighter(118));
  g.setColorAt(0.5, base.lighter(150));
  g.setColorAt(0.60, base.lighter(112));
  g.setColorAt(1.0, base.darker(220));
  // Mitred corners keep the nose and wing tips sharp.
  p.setPen(QPen(base.darker(320), line, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(g);
  p.drawPolygon(poly);
  // A second, translucent pass from the top of the box to its bottom adds the lengthwise shading
  // without hiding the first gradient. It has no pen, so the outline is not stroked twice.
  QLinearGradient v(QPointF(0, box.top()), QPointF(0, box.bottom()));
  v.setColorAt(0.0, QColor(255, 255, 255, 55));
  v.setColorAt(0.5, QColor(255, 255, 255, 0));
  v.setColorAt(1.0, QColor(0, 0, 0, 80));
  p.setPen(Qt::NoPen);
  p.setBrush(v);
  p.drawPolygon(poly);
}

void fillAccent(QPainter& p, const QPolygonF& poly, const QColor& accent) {
  QLinearGradient g(poly.boundingRect().topLeft(), poly.boundingRect().bottomRight());
  g.setColorAt(0, accent.lighter(125));
  g.setColorAt(1, accent.darker(130));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawPolygon(poly);
}

// Radii are in craft units, and the frame's width is a quarter of rx, so the frame grows with the
// canopy and not with the pixel size.
void canopy(QPainter& p, QPointF c, double rx, double ry) {
  // The centre of the gradient is moved up and left to suggest a light from there. The glint below
  // is shifted the same way.
  QRadialGradient g(c + QPointF(-rx * 0.3, -ry * 0.4), std::max(rx, ry) * 1.2);
  g.setColorAt(0, QColor(210, 245, 255));
  g.setColorAt(0.35, QColor(60, 150, 210));
  g.setColorAt(1, QColor(8, 24, 52));
  p.setPen(QPen(QColor(10, 16, 26), rx * 0.25));
  p.setBrush(g);
  p.drawEllipse(c, rx, ry);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 170));
  p.drawEllipse(c + QPointF(-rx * 0.3, -ry * 0.45), rx * 0.28, ry * 0.22);
}

// Draws a dark stroke and a faint light one moved by one line width in x, which reads as a groove.
// The shift is in craft units, so it turns with the craft.
void panelLine(QPainter& p, QPointF a, QPointF b, const QColor& hull, double line) {
  p.setPen(QPen(withAlpha(hull.darker(260), 150), line * 0.8));
  p.drawLine(a, b);
  p.setPen(QPen(withAlpha(hull.lighter(170), 70), line * 0.5));
  p.drawLine(a + QPointF(line, 0), b + QPointF(line, 0));
}

// Must run before the hull is painted, so that the hull covers the flame's upper end.
void engineFlame(QPainter& p, QPointF at, double r, const QColor& glow, bool trail) {
  if (trail) {
    // The streak is 7 craft units long. Since one unit is half the craft's size, a craft of size
    // 64 trails 224 units of the caller's space. It narrows from 1.6 r to 0.5 r.
    QLinearGradient t(at, at + QPointF(0, 7.0));
    t.setColorAt(0, withAlpha(glow, 150));
    t.setColorAt(0.3, withAlpha(glow, 55));
    t.setColorAt(1, withAlpha(glow, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(t);
    QPolygonF streak;
    streak << at + QPointF(-r * 0.8, 0) << at + QPointF(r * 0.8, 0) << at + QPointF(r * 0.25, 7.0)
           << at + QPointF(-r * 0.25, 7.0);
    p.drawPolygon(streak);
  }
  QRadialGradient g(at + QPointF(0, r * 0.6), r * 2.6);
  g.setColorAt(0, withAlpha(QColor(255, 255, 255), 230));
  g.setColorAt(0.22, withAlpha(glow, 200));
  g.setColorAt(1, withAlpha(glow, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  // The ellipse reaches the gradient's full radius along its length but only 1.5 / 2.6, about 0.58
  // of it, sideways. The flame therefore fades out at its tip while its sides stay bright.
  p.drawEllipse(at + QPointF(0, r * 0.6), r * 1.5, r * 2.6);
}

// Painted after the hull, so the nozzles glow even where a hull part covers the flame.
void engineCore(QPainter& p, QPointF at, double r, const QColor& glow) {
  QRadialGradient g(at, r);
  g.setColorAt(0, QColor(255, 255, 255));
  g.setColorAt(0.5, glow.lighter(130));
  g.setColorAt(1, withAlpha(glow, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(at, r, r * 0.6);
}

}  // namespace

// The size is the length from y = -1 to y = +1 in the caller's units and must not be zero, since
// the line width divides by it. At angle 0 the nose points up, and positive angles turn clockwise.
// The painter's state is saved and restored, so the caller's pen, brush and transform survive.
void drawCraft(QPainter& p, int kind, QPointF centre, double size, double angleDeg, bool trail) {
  // In C++ the remainder keeps the sign, so 5 is added before the second one: kind -1 gives -1,
  // then 4, and the index stays within the table.
  const Style& s = styles[((kind % 5) + 5) % 5];
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // The translation comes first so that the centre itself is neither turned nor scaled.
  p.translate(centre);
  p.rotate(angleDeg);
  p.scale(size / 2, size / 2);
  // For size 64 the scale is 32 and the width 2 / 64 = 0.03125, which comes out as 1 again.
  const double line = 2.0 / size;  // one pixel in craft units

  // Nozzle positions and radius are kept for two uses, the flames under the hull and the cores
  // over it, so both stay aligned.
  std::vector<QPointF> engines;
  double engineR = 0.1;
  switch (kind) {
    case 0: engines = {{0, 0.84}}; engineR = 0.12; break;
    case 1: engines = {{0, 0.92}}; engineR = 0.09; break;
    case 2: engines = {{-0.5, 0.93}, {0.5, 0.93}}; engineR = 0.11; break;
    case 3: engines = {{-0.3, 0.8}, {0, 0.86}, {0.3, 0.8}}; engineR = 0.09; break;
    default: engines = {{-0.15, 1.0}, {0.15, 1.0}}; engineR = 0.085; break;
  }
  for (const QPointF& e : engines) engineFlame(p, e, engineR, s.glow, trail);

  switch (kind) {
    case 0: {
      // Ten points, two of them on the axis, make an outline of 18 corners. The last point at 0.80
      // lies ahead of its neighbour at 0.86 and notches the tail around the engine at 0.84.
      const QPolygonF hull = mirrored({{0, -1}, {0.10, -0.72}, {0.17, -0.35}, {0.24, 0.0}, {0.86, 0.52},
                                       {0.88, 0.66}, {0.34, 0.58}, {0.26, 0.82}, {0.14, 0.86}, {0, 0.80}});
      fillHull(p, hull, s.hull, line);
      const QPolygonF stripe({QPointF(0.42, 0.24), QPointF(0.84, 0.55), QPointF(0.85, 0.62), QPointF(0.42, 0.33)});
      fillAccent(p, stripe, s.accent);
      fillAccent(p, flipped(stripe), s.accent);
      for (double side : {1.0, -1.0}) {
        panelLine(p, QPointF(0.24 * side, 0.0), QPointF(0.30 * side, 0.56), s.hull, line);
        panelLine(p, QPointF(0.12 * side, -0.1), QPointF(0.2 * side, 0.7), s.hull, line);
      }
      panelLine(p, QPointF(0, -0.12), QPointF(0, 0.72), s.hull, line);
      canopy(p, QPointF(0, -0.4), 0.075, 0.2);
      break;
    }
    case 1: {
      // The tips at y = -0.06 lie ahead of the root at 0.45, which gives the forward sweep. The
      // wings go first so that the body hides the root.
      const QPolygonF wings = mirrored({{0, 0.45}, {0.08, 0.52}, {0.72, -0.06}, {0.83, -0.01}, {0.80, 0.08},
                                        {0.12, 0.80}, {0, 0.80}});
      fillHull(p, wings, s.hull.darker(110), line);
      const QPolygonF tip({QPointF(0.6, 0.06), QPointF(0.72, -0.06), QPointF(0.83, -0.01), QPointF(0.72, 0.13)});
      fillAccent(p, tip, s.accent);
      fillAccent(p, flipped(tip), s.accent);
      const QPolygonF canard = mirrored({{0, -0.52}, {0.07, -0.52}, {0.30, -0.44}, {0.30, -0.37}, {0.08, -0.33}, {0, -0.33}});
      fillHull(p, canard, s.hull, line);
      const QPolygonF body = mirrored({{0, -1}, {0.06, -0.8}, {0.09, -0.4}, {0.1, 0.3}, {0.13, 0.75},
                                       {0.09, 0.93}, {0, 0.9}});
      fillHull(p, body, s.hull.lighter(110), line);
      for (double side : {1.0, -1.0}) {
        // Multiplying x by the side mirrors the corners directly, so no flipped() call is needed.
        const QPolygonF fin({QPointF(0.1 * side, 0.72), QPointF(0.28 * side, 0.98), QPointF(0.2 * side, 1.0),
                             QPointF(0.08 * side, 0.9)});
        fillAccent(p, fin, s.accent.darker(120));
        panelLine(p, QPointF(0.2 * side, 0.43), QPointF(0.62 * side, 0.05), s.hull, line);
      }
      canopy(p, QPointF(0, -0.56), 0.05, 0.16);
      break;
    }
    case 2: {
      // The slab ends at x = 0.46, inside the pods that span 0.35 to 0.65. The pods are painted
      // later and hide the joint.
      const QPolygonF slab = mirrored({{0, -0.3}, {0.46, -0.2}, {0.46, 0.42}, {0, 0.5}});
      fillHull(p, slab, s.hull.darker(115), line);
      const QPolygonF pod({QPointF(0.5, -0.86), QPointF(0.63, -0.64), QPointF(0.65, 0.8), QPointF(0.58, 0.93),
                           QPointF(0.42, 0.93), QPointF(0.35, 0.8), QPointF(0.37, -0.64)});
      fillHull(p, pod, s.hull, line);  // each pod is shaded about its own axis
      fillHull(p, flipped(pod), s.hull, line);
      const QPolygonF body = mirrored({{0, -0.72}, {0.13, -0.55}, {0.17, 0.3}, {0.1, 0.62}, {0, 0.64}});
      fillHull(p, body, s.hull.lighter(112), line);
      for (double side : {1.0, -1.0}) {
        // Plates are 0.22 long and start 0.40 apart, which leaves gaps of 0.18.
        for (double y : {-0.45, -0.05, 0.35}) {
          const QPolygonF plate({QPointF(0.39 * side, y), QPointF(0.61 * side, y), QPointF(0.61 * side, y + 0.22),
                                 QPointF(0.39 * side, y + 0.22)});
          p.setPen(QPen(withAlpha(s.accent, 170), line * 1.2));
          p.setBrush(Qt::NoBrush);
          p.drawPolygon(plate);
        }
        // The barrels are five line widths thick, so they stay five units wide in the caller's
        // space whatever the craft's size.
        p.setPen(QPen(QColor(30, 30, 34), line * 5, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(0.5 * side, -0.86), QPointF(0.5 * side, -1.0));
        fillAccent(p, QPolygonF({QPointF(0.2 * side, -0.12), QPointF(0.46 * side, -0.06), QPointF(0.46 * side, 0.02),
                                 QPointF(0.2 * side, -0.04)}), s.accent);
      }
      canopy(p, QPointF(0, -0.38), 0.07, 0.16);
      break;
    }
    case 3: {
      // The rear corners at y = -0.42 fall inside the disc, which is painted afterwards and covers
      // them.
      const QPolygonF mandible({QPointF(0.16, -0.42), QPointF(0.30, -1.0), QPointF(0.40, -0.97), QPointF(0.44, -0.42)});
      fillHull(p, mandible, s.hull, line);
      fillHull(p, flipped(mandible), s.hull, line);
      QPolygonF disc;
      // The circle is built as a 64-sided polygon because fillHull takes polygons.
      for (int i = 0; i < 64; ++i) {
        const double a = i * 2 * M_PI / 64;
        disc << QPointF(0.74 * std::cos(a), 0.1 + 0.74 * std::sin(a));
      }
      fillHull(p, disc, s.hull, line);
      // Armour ring: eight plates with the accent colour in the gaps.
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(withAlpha(s.accent, 200), 0.05, Qt::SolidLine, Qt::FlatCap));
      p.drawEllipse(QPointF(0, 0.1), 0.58, 0.58);
      p.setPen(QPen(s.hull.darker(140), 0.1, Qt::SolidLine, Qt::FlatCap));
      for (int i = 0; i < 8; ++i) {
        // Qt counts arc angles in sixteenths of a degree. Plate 0 runs from 6 to 39 degrees and
        // plate 1 starts at 51, so a 12 degree gap shows the accent ring. Flat caps matter here,
        // as square ones would eat into the gaps.
        p.drawArc(QRectF(-0.58, 0.1 - 0.58, 1.16, 1.16), (i * 45 + 6) * 16, 33 * 16);
      }
      for (double side : {1.0, -1.0}) {
        // The highlight is shifted by -0.03 on both sides, not mirrored, so both pods seem lit
        // from the same direction.
        QRadialGradient pod(QPointF(0.72 * side - 0.03, 0.06), 0.16);
        pod.setColorAt(0, s.hull.lighter(160));
        pod.setColorAt(1, s.hull.darker(200));
        p.setPen(QPen(s.hull.darker(300), line));
        p.setBrush(pod);
        p.drawEllipse(QPointF(0.72 * side, 0.1), 0.13, 0.13);
      }
      canopy(p, QPointF(0, 0.06), 0.26, 0.26);
      break;
    }
    default: {
      const QPolygonF wings = mirrored({{0, 0.3}, {0.06, 0.34}, {0.40, 0.78}, {0.37, 0.87}, {0.06, 0.67}, {0, 0.67}});
      fillHull(p, wings, s.hull.darker(115), line);
      // The nacelle spans x = 0.09 to 0.21, centred on 0.15, where this craft's engines sit.
      const QPolygonF nacelle({QPointF(0.10, 0.26), QPointF(0.15, 0.18), QPointF(0.2, 0.26), QPointF(0.21, 1.0),
                               QPointF(0.09, 1.0)});
      fillHull(p, nacelle, s.hull, line);
      fillHull(p, flipped(nacelle), s.hull, line);
      const QPolygonF body = mirrored({{0, -1}, {0.03, -0.8}, {0.065, -0.3}, {0.075, 0.55}, {0.05, 0.72}, {0, 0.74}});
      fillHull(p, body, s.hull.lighter(108), line);
      // These stripe widths are in craft units, so they thicken with the craft, unlike strokes
      // based on the line width.
      p.setPen(QPen(s.accent, 0.04, Qt::SolidLine, Qt::FlatCap));
      p.drawLine(QPointF(0, -0.86), QPointF(0, 0.66));
      for (double side : {1.0, -1.0}) {
        p.setPen(QPen(s.accent, 0.03, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(0.12 * side, 0.85), QPointF(0.36 * side, 0.82));
      }
      canopy(p, QPointF(0, -0.45), 0.036, 0.14);
      break;
    }
  }
  // Still inside the saved transform, so it has to come before the restore.
  for (const QPointF& e : engines) engineCore(p, e, engineR * 1.1, s.glow);
  p.restore();
}

}  // namespace art
