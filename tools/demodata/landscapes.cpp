// Level pictures: six places with their own palette and skyline (dusk canyon, frozen lake under an
// aurora, lava fields, an orbital station, foggy ruins in a marsh, and the arena), so the map list is
// told apart by colour alone.
#include <algorithm>
#include <cmath>
#include <vector>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "art.h"

namespace art {

namespace {

// Paints scenes in a square space of 256 units, whatever the size of the final picture. landscape
// picks a scene by number, seeds the random generator from that number, lets the scene paint from
// the sky forwards, and adds the frame in real pixels. Skylines come from ridge as heights, become
// closed shapes in ridgePath and are shaded by fillVertical. One generator is passed by reference
// through a whole scene, so adding, removing or reordering a random draw changes everything drawn
// after it.
constexpr double S = 256.0;

// A skyline by midpoint displacement: heights (y in picture units) for x = 0..S in steps of S/n.
std::vector<double> ridge(Rng& rng, int n, double base, double amp, double rough) {
  // There are n + 1 heights, so both edges of the picture get one. n must be a power of two: with
  // n = 6 the halving goes 6, 3, 1 and points 2 and 5 would stay at the base height.
  std::vector<double> h(static_cast<size_t>(n) + 1, base);
  h.front() = base + rng.range(-amp, amp);
  h.back() = base + rng.range(-amp, amp);
  // Each pass sets the points midway between those already fixed, so the passes must run from
  // coarse to fine. With n = 64 the first sets point 32, the next 16 and 48, and the last all odd
  // points.
  for (int step = n; step > 1; step /= 2) {
    for (int i = 0; i + step <= n; i += step) {
      const size_t m = static_cast<size_t>(i + step / 2);
      h[m] = (h[static_cast<size_t>(i)] + h[static_cast<size_t>(i + step)]) / 2 + rng.range(-amp, amp);
    }
    // The shrinking amplitude makes broad shapes large and details small: 40 with a roughness of
    // 0.55 goes to 22, then 12.1.
    amp *= rough;
  }
  return h;
}

// Closes the skyline down to the given bottom line. It needs at least two heights, since the
// spacing divides by their number less one; 65 heights are 4 units apart.
QPainterPath ridgePath(const std::vector<double>& h, double bottom = S) {
  QPainterPath path;
  const double dx = S / (h.size() - 1);
  path.moveTo(0, bottom);
  for (size_t i = 0; i < h.size(); ++i) path.lineTo(i * dx, h[i]);
  path.lineTo(S, bottom);
  path.closeSubpath();
  return path;
}

// The gradient spans the shape's own bounding box, so the top colour falls on the highest peak
// wherever the random skyline puts it.
void fillVertical(QPainter& p, const QPainterPath& path, const QColor& top, const QColor& bottom) {
  const QRectF box = path.boundingRect();
  QLinearGradient g(QPointF(0, box.top()), QPointF(0, box.bottom()));
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.fillPath(path, g);
}

// Stops are fractions of the full height, so 0.72 lies at about y = 184. Below the last stop its
// colour simply continues.
void sky(QPainter& p, std::initializer_list<std::pair<double, QColor>> stops) {
  QLinearGradient g(QPointF(0, 0), QPointF(0, S));
  for (const auto& [at, c] : stops) g.setColorAt(at, c);
  p.fillRect(QRectF(0, 0, S, S), g);
}

// The halo reaches three times the radius and goes first, with the core on top. The pen and brush
// stay changed afterwards, so callers must set their own again.
void glowDisc(QPainter& p, QPointF c, double r, const QColor& core, const QColor& halo) {
  QRadialGradient g(c, r * 3);
  g.setColorAt(0, withAlpha(halo, 150));
  g.setColorAt(1, withAlpha(halo, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(c, r * 3, r * 3);
  p.setBrush(core);
  p.drawEllipse(c, r, r);
}

// The y is the band's middle and the height is only half its extent: 212 and 10 cover 202 to 222.
// The colour's own alpha is the density at the middle.
void fogBand(QPainter& p, double y, double height, const QColor& c) {
  QLinearGradient g(QPointF(0, y - height), QPointF(0, y + height));
  g.setColorAt(0, withAlpha(c, 0));
  g.setColorAt(0.5, c);
  g.setColorAt(1, withAlpha(c, 0));
  p.fillRect(QRectF(0, y - height, S, 2 * height), g);
}

void canyon(QPainter& p, Rng& rng) {
  sky(p, {{0, QColor(36, 18, 60)}, {0.45, QColor(170, 70, 80)}, {0.62, QColor(250, 150, 80)}, {0.72, QColor(255, 205, 130)}});
  glowDisc(p, QPointF(176, 150), 22, QColor(255, 236, 180), QColor(255, 170, 90));
  // Mesas: flat tops where the skyline would rise above the plateau.
  for (int layer = 0; layer < 3; ++layer) {
    std::vector<double> h = ridge(rng, 64, 150 + layer * 24, 40, 0.55);
    const double plateau = 118 + layer * 26;
    // Smaller y is higher, so the maximum cuts off peaks. The added term shifts the cut by up to 2
    // units to roughen the tops: with a plateau of 118, a height of 100 becomes 118, 112 becomes
    // 116, and 140 stays as it is.
    for (double& v : h) v = std::max(v, plateau + std::fmod(std::floor((v - plateau) / 9), 2) * 2);
    const QPainterPath mesa = ridgePath(h);
    const QColor top = layer == 0 ? QColor(150, 70, 80) : layer == 1 ? QColor(170, 74, 46) : QColor(110, 40, 28);
    fillVertical(p, mesa, top, top.darker(170));
    p.save();
    // Keeps the rock strata inside this mesa. The restore after the loop lifts the clip, which
    // would otherwise cut off the next layer.
    p.setClipPath(mesa);
    p.setPen(QPen(QColor(255, 200, 150, 18 + layer * 6), 1.0));
    // Spacing is random but at least 5 units, so the loop ends. It widens with each nearer layer.
    for (double y = plateau + 4; y < S; y += rng.range(5, 11) + layer * 2) {
      p.drawLine(QPointF(0, y), QPointF(S, y + rng.range(-3, 3)));
    }
    p.restore();
  }
  // The canyon floor winding into the distance.
  QPainterPath floor;
  // The floor is 120 units wide at the bottom edge and narrows to 12 at y = 196, which gives the
  // depth.
  floor.moveTo(70, S);
  floor.cubicTo(110, 230, 70, 215, 120, 196);
  floor.lineTo(132, 196);
  floor.cubicTo(110, 215, 170, 230, 190, S);
  floor.closeSubpath();
  fillVertical(p, floor, QColor(230, 160, 100), QColor(160, 90, 50));
  // Near walls in shadow.
  QPainterPath left;
  // The two side walls go last so that they cover the ends of the mesas and frame the view.
  left.moveTo(0, 60);
  left.lineTo(30, 70);
  left.lineTo(44, 140);
  left.lineTo(70, 256);
  left.lineTo(0, 256);
  left.closeSubpath();
  fillVertical(p, left, QColor(90, 34, 30), QColor(30, 10, 12));
  QPainterPath right;
  right.moveTo(S, 90);
  right.lineTo(230, 96);
  right.lineTo(214, 160);
  right.lineTo(196, 256);
  right.lineTo(S, 256);
  right.closeSubpath();
  fillVertical(p, right, QColor(100, 40, 30), QColor(34, 12, 12));
}

void iceFields(QPainter& p, Rng& rng) {
  sky(p, {{0, QColor(4, 10, 26)}, {0.6, QColor(18, 48, 78)}, {0.72, QColor(40, 90, 120)}});
  for (int i = 0; i < 90; ++i) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 60 + rng.below(150)));
    const double r = rng.range(0.3, 1.1);
    p.drawEllipse(QPointF(rng.range(0, S), rng.range(0, 140)), r, r);
  }
  // Aurora: curtains of light swaying across the sky.
  for (int band = 0; band < 3; ++band) {
    const double base = 50 + band * 22;
    const QColor c = band == 1 ? QColor(140, 90, 255) : QColor(80, 255, 160);
    // The curtain is painted column by column, each with its own height and strength from sine
    // waves. Columns are 1.2 wide at a spacing of 1, so they overlap and leave no seams.
    for (int x = 0; x < 256; ++x) {
      const double y = base + 14 * std::sin(x * 0.035 + band * 1.7) + 6 * std::sin(x * 0.11 + band);
      const double strength = 0.5 + 0.5 * std::sin(x * 0.05 + band * 2.3);
      QLinearGradient g(QPointF(0, y - 40), QPointF(0, y + 6));
      g.setColorAt(0, withAlpha(c, 0));
      // The brightest stop at 0.85 of the 46-unit column lies about at y itself, so the light has
      // a sharp lower edge and a long fade upwards.
      g.setColorAt(0.85, withAlpha(c, static_cast<int>(60 * strength)));
      g.setColorAt(1, withAlpha(c, 0));
      p.fillRect(QRectF(x, y - 40, 1.2, 46), g);
    }
  }
  // Jagged mountains with snow on their tops.
  std::vector<double> far = ridge(rng, 128, 140, 46, 0.58);
  std::vector<double> near = ridge(rng, 128, 166, 36, 0.6);
  // Both ranges close at 190, the waterline, which the lake's rectangle and the mirror below also
  // use.
  const QPainterPath farPath = ridgePath(far, 190);
  const QPainterPath nearPath = ridgePath(near, 190);
  fillVertical(p, farPath, QColor(190, 220, 240), QColor(60, 100, 140));
  fillVertical(p, nearPath, QColor(240, 248, 255), QColor(70, 110, 150));
  p.save();
  p.setClipPath(nearPath);
  p.setPen(QPen(QColor(30, 60, 100, 90), 1));
  // Strokes start at every third skyline point, 6 units apart, and slant right down to the
  // waterline. The clip cuts them where they would leave the mountain.
  for (size_t i = 0; i + 1 < near.size(); i += 3) {
    const double x = i * S / (near.size() - 1);
    p.drawLine(QPointF(x, near[i]), QPointF(x + 10, 190));
  }
  p.restore();
  // The frozen lake mirrors the mountains.
  p.fillRect(QRectF(0, 190, S, 66), QColor(20, 50, 80));
  p.save();
  p.setOpacity(0.35);
  // Together with the flip this maps y to 380 - y: the waterline at 190 stays put and a peak at
  // 150 lands at 230. The 380 is twice the waterline, so the two must change together.
  p.translate(0, 380);
  p.scale(1, -1);
  fillVertical(p, nearPath, QColor(240, 248, 255), QColor(70, 110, 150));
  p.restore();
  p.setPen(QPen(QColor(200, 235, 255, 90), 1));
  for (int i = 0; i < 14; ++i) {
    const double y = rng.range(196, 252), x = rng.range(0, 220);
    p.drawLine(QPointF(x, y), QPointF(x + rng.range(10, 40), y));
  }
}

void lavaFields(QPainter& p, Rng& rng) {
  sky(p, {{0, QColor(16, 6, 8)}, {0.5, QColor(70, 18, 12)}, {0.62, QColor(140, 40, 14)}});
  // Ash clouds.
  for (int i = 0; i < 40; ++i) {
    QRadialGradient g(QPointF(rng.range(0, S), rng.range(0, 110)), rng.range(20, 50));
    g.setColorAt(0, QColor(20, 10, 10, 90));
    g.setColorAt(1, QColor(20, 10, 10, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // The whole upper area is filled each time, but the gradient is transparent beyond its radius.
    // The limit of 160 fits the lowest centre, 110, plus the largest radius, 50.
    p.drawRect(QRectF(0, 0, S, 160));
  }
  // The volcano with its glowing crater.
  QPainterPath cone;
  cone.moveTo(40, 170);
  cone.lineTo(112, 84);
  cone.lineTo(146, 84);
  cone.lineTo(220, 170);
  cone.closeSubpath();
  fillVertical(p, cone, QColor(60, 28, 24), QColor(24, 12, 12));
  glowDisc(p, QPointF(129, 84), 10, QColor(255, 220, 120), QColor(255, 100, 20));
  // Covers the foot of the cone, so the volcano seems to stand behind the plain. The ridge that
  // follows breaks up the straight horizon.
  p.fillRect(QRectF(0, 168, S, 88), QColor(22, 14, 14));
  std::vector<double> h = ridge(rng, 64, 172, 8, 0.6);
  fillVertical(p, ridgePath(h), QColor(40, 22, 20), QColor(12, 8, 8));
  // Rivers of lava from the crater across the plain.
  auto river = [&](QPainterPath path) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 80, 10, 70), 12, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(path);
    p.setPen(QPen(QColor(255, 140, 30, 200), 4.5, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(path);
    p.setPen(QPen(QColor(255, 240, 160), 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(path);
  };
  QPainterPath a;
  a.moveTo(124, 88);
  // This curve ends at (60, 190), where the fourth river branches off; the second river likewise
  // passes through (190, 200), where the third begins. Moving one of these points means moving the
  // branch as well.
  a.cubicTo(110, 130, 90, 160, 60, 190);
  a.cubicTo(30, 220, 40, 240, 10, 256);
  river(a);
  QPainterPath b;
  b.moveTo(136, 88);
  b.cubicTo(150, 130, 170, 170, 190, 200);
  b.cubicTo(210, 230, 200, 246, 236, 256);
  river(b);
  QPainterPath c;
  c.moveTo(190, 200);
  c.cubicTo(214, 206, 236, 204, 256, 214);
  river(c);
  QPainterPath d;
  d.moveTo(60, 190);
  d.cubicTo(80, 214, 110, 226, 120, 256);
  river(d);
  for (int i = 0; i < 70; ++i) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 120 + rng.below(100), 30, 120 + rng.below(130)));
    const double r = rng.range(0.5, 1.6);
    p.drawEllipse(QPointF(rng.range(0, S), rng.range(30, 200)), r, r);
  }
}

void orbitalStation(QPainter& p, Rng& rng) {
  // The centre at y = 360 lies below the 256-unit picture, so only the upper part of the planet
  // can show.
  drawPlanet(p, QPointF(150, 360), 190, QColor(90, 170, 230), QColor(10, 30, 70), QColor(110, 190, 255), 77);
  glowDisc(p, QPointF(36, 34), 6, QColor(255, 250, 230), QColor(255, 230, 170));
  p.save();
  // Moves the origin to the station's hub and tilts everything up to the restore, so ring, spokes
  // and windows share one centre.
  p.translate(128, 112);
  p.rotate(-12);
  // Spokes and hub behind the front half of the ring.
  p.setPen(QPen(QColor(120, 130, 150), 3));
  for (int i = 0; i < 4; ++i) {
    const double a = i * M_PI / 2 + 0.4;
    // The spoke ends lie on an ellipse of 96 by 30, just inside the ring of 100 by 32, whose thick
    // stroke then hides them.
    p.drawLine(QPointF(0, 0), QPointF(96 * std::cos(a), 30 * std::sin(a)));
  }
  QLinearGradient hub(QPointF(-14, 0), QPointF(14, 0));
  hub.setColorAt(0, QColor(60, 66, 80));
  hub.setColorAt(0.5, QColor(220, 226, 236));
  hub.setColorAt(1, QColor(50, 56, 70));
  p.setPen(QPen(QColor(20, 24, 30), 1));
  p.setBrush(hub);
  p.drawRoundedRect(QRectF(-13, -30, 26, 60), 6, 6);
  // The ring: a thick band, lit on top, with rows of windows.
  for (int pass = 0; pass < 2; ++pass) {
    QLinearGradient ring(QPointF(0, -40), QPointF(0, 40));
    ring.setColorAt(0, QColor(230, 236, 244));
    ring.setColorAt(0.5, QColor(120, 130, 150));
    ring.setColorAt(1, QColor(40, 46, 60));
    p.setPen(QPen(QBrush(ring), pass == 0 ? 12 : 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0, 0), 100, 32);
  }
  for (int i = 0; i < 80; ++i) {
    const double a = i * 2 * M_PI / 80;
    // Leaves about three windows in ten dark. The draw comes before the skip, so each of the 80
    // positions uses one random number, lit or not.
    if (rng.uniform() < 0.3) continue;
    p.setPen(Qt::NoPen);
    // With y downwards a positive sine is the lower, nearer half of the ring, whose windows get
    // the full colour.
    p.setBrush(std::sin(a) > 0 ? QColor(255, 220, 140) : QColor(255, 220, 140, 120));
    p.drawEllipse(QPointF(100 * std::cos(a), 32 * std::sin(a)), 1.3, 1.3);
  }
  p.restore();
  // Beacons.
  glowDisc(p, QPointF(128, 80), 1.8, QColor(255, 80, 80), QColor(255, 60, 60));
}

void marshRuins(QPainter& p, Rng& rng) {
  sky(p, {{0, QColor(40, 60, 50)}, {0.45, QColor(120, 150, 110)}, {0.6, QColor(170, 190, 140)}});
  glowDisc(p, QPointF(70, 70), 14, QColor(240, 250, 220, 220), QColor(220, 240, 190));
  // Three rows of broken towers, each further row paler in the fog.
  for (int row = 0; row < 3; ++row) {
    // Dividing by 2.0 gives 0, 0.5 and 1 for the three rows; integer division would give 0, 0 and
    // 1.
    const QColor c = mix(QColor(120, 140, 110), QColor(20, 34, 24), row / 2.0);
    const double ground = 170 + row * 14;
    // The row may start left of the picture, so the first tower can be cut by the edge. Each tower
    // and gap together take at least 20 units, which ends the loop.
    double x = rng.range(-10, 10);
    while (x < S) {
      const double w = rng.range(12, 26), h = rng.range(40, 110) - row * 10;
      QPainterPath tower;
      tower.moveTo(x, ground);
      tower.lineTo(x, ground - h);
      tower.lineTo(x + w * 0.3, ground - h - rng.range(0, 10));
      tower.lineTo(x + w * 0.6, ground - h + rng.range(4, 14));
      tower.lineTo(x + w, ground - h + rng.range(-6, 6));
      tower.lineTo(x + w, ground);
      tower.closeSubpath();
      p.fillPath(tower, c);
      if (row == 2) {
        // Windows start 16 units under the top and stop 8 above the ground. With the ground at
        // 198, a tower 50 high gets rows at 164, 176 and 188, and one 20 high gets none.
        for (double wy = ground - h + 16; wy < ground - 8; wy += 12) {
          if (rng.uniform() < 0.4) glowDisc(p, QPointF(x + w / 2, wy), 1.3, QColor(200, 255, 140), QColor(140, 255, 90));
        }
      }
      x += w + rng.range(8, 40);
    }
    // Painted after each row, so the far towers end up beneath the fog of the later rows too. The
    // last band ends at 198 - 6 + 16 = 208, exactly where the water starts.
    fogBand(p, ground - 6, 16, QColor(190, 210, 170, 120 - row * 20));
  }
  // Trees and the marsh water.
  p.fillRect(QRectF(0, 208, S, 48), QColor(30, 50, 40));
  for (int i = 0; i < 9; ++i) {
    const double x = rng.range(0, S), top = rng.range(120, 170);
    p.setPen(QPen(QColor(14, 20, 14), 3));
    // The trunk starts at 214, below the water's edge at 208, so the tree stands in the marsh.
    p.drawLine(QPointF(x, 214), QPointF(x + rng.range(-6, 6), top));
    for (int k = 0; k < 5; ++k) {
      QRadialGradient leaf(QPointF(x + rng.range(-14, 14), top + rng.range(-8, 8)), rng.range(8, 16));
      leaf.setColorAt(0, QColor(40, 80, 40, 230));
      leaf.setColorAt(1, QColor(20, 40, 20, 0));
      p.setPen(Qt::NoPen);
      p.setBrush(leaf);
      // The centre and radius are read back from the gradient because they were drawn at random;
      // drawing them again would put the ellipse somewhere else.
      p.drawEllipse(leaf.center(), leaf.radius(), leaf.radius() * 0.8);
    }
  }
  p.setPen(QPen(QColor(170, 200, 150, 70), 1));
  for (int i = 0; i < 20; ++i) {
    const double y = rng.range(212, 254), x = rng.range(0, 230);
    p.drawLine(QPointF(x, y), QPointF(x + rng.range(8, 26), y));
  }
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 12; ++i) {
    p.setBrush(QColor(60, 110, 50));
    p.drawEllipse(QPointF(rng.range(0, S), rng.range(222, 254)), 3.5, 1.4);
  }
  // This last band hides the hard edge of the water and the feet of the trees.
  fogBand(p, 212, 10, QColor(200, 220, 180, 90));
}

void arena(QPainter& p, Rng& rng) {
  sky(p, {{0, QColor(8, 6, 20)}, {0.5, QColor(26, 20, 56)}, {1, QColor(10, 8, 20)}});
  for (int i = 0; i < 50; ++i) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40 + rng.below(120)));
    p.drawEllipse(QPointF(rng.range(0, S), rng.range(0, 80)), 0.6, 0.6);
  }
  const QPointF c(128, 176);
  // Stands: rising rings of seats with rows of lights.
  for (int tier = 4; tier >= 0; --tier) {
    const double rx = 118 + tier * 10, ry = 44 + tier * 12;
    const QPointF tc = c - QPointF(0, tier * 14);
    QRadialGradient g(tc, rx);
    g.setColorAt(0.7, QColor(40, 44, 64));
    g.setColorAt(1, QColor(70, 76, 100));
    p.setPen(QPen(QColor(14, 14, 24), 1));
    p.setBrush(g);
    p.drawEllipse(tc, rx, ry);
    p.setPen(QPen(QColor(130, 140, 180, 120), 1));
    p.setBrush(Qt::NoBrush);
    // Arc angles run counter-clockwise from the right, so 200 to 340 degrees is the lower, front
    // edge.
    p.drawArc(QRectF(tc.x() - rx, tc.y() - ry, 2 * rx, 2 * ry), 200 * 16, 140 * 16);
    for (int k = 0; k < 60; ++k) {
      const double a = k * 2 * M_PI / 60;
      // Here the sine is used with y downwards, so negative values are the far side. Lights there
      // are left out, except just above the middle.
      if (std::sin(a) < -0.2) continue;
      p.setPen(Qt::NoPen);
      p.setBrush(tier % 2 ? QColor(255, 160, 60, 200) : QColor(90, 200, 255, 200));
      p.drawEllipse(tc + QPointF(rx * 0.97 * std::cos(a), ry * 0.94 * std::sin(a)), 1, 1);
    }
  }
  // Floodlight beams from the rim.
  for (int i = 0; i < 4; ++i) {
    const double x = 30 + i * 65;
    QLinearGradient beam(QPointF(x, 40), QPointF(128, 180));
    beam.setColorAt(0, QColor(255, 230, 180, 70));
    beam.setColorAt(1, QColor(255, 230, 180, 0));
    QPainterPath cone;
    cone.moveTo(x - 3, 40);
    cone.lineTo(x + 3, 40);
    // The lamps are 65 units apart but their beams land only 20 apart, at 90, 110, 130 and 150, so
    // they converge on the floor. Each beam widens from 6 to 40 units.
    cone.lineTo(140 + (i - 1.5) * 20, 200);
    cone.lineTo(100 + (i - 1.5) * 20, 200);
    cone.closeSubpath();
    p.fillPath(cone, beam);
    glowDisc(p, QPointF(x, 40), 2.5, QColor(255, 250, 230), QColor(255, 220, 160));
  }
  // The floor with its grid and the glowing centre mark.
  QRadialGradient floor(c, 110);
  floor.setColorAt(0, QColor(70, 60, 110));
  floor.setColorAt(1, QColor(20, 18, 36));
  p.setPen(QPen(QColor(120, 200, 255, 160), 1.5));
  p.setBrush(floor);
  p.drawEllipse(c, 108, 38);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(120, 200, 255, 60), 1));
  // The rings keep the floor's proportion of 108 to 38, which makes them look flat on the ground.
  // The division by 5.0 keeps the fractions: the first ring is 21.6 by 7.6.
  for (int r = 1; r < 5; ++r) p.drawEllipse(c, 108 * r / 5.0, 38 * r / 5.0);
  for (int k = 0; k < 12; ++k) {
    const double a = k * M_PI / 6;
    p.drawLine(c, c + QPointF(108 * std::cos(a), 38 * std::sin(a)));
  }
  glowDisc(p, c, 5, QColor(200, 240, 255), QColor(90, 200, 255));
}

}  // namespace

// Returns a square picture with the given side in pixels. Numbers outside 0 to 4 fall through to
// the arena, though each still seeds its own random details.
QImage landscape(int kind, int side) {
  QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::black);
  Rng rng(1000 + static_cast<uint64_t>(kind));
  if (kind == 3) {
    // The station picture starts from the star field, drawn at full size first.
    QImage big(256, 256, QImage::Format_ARGB32_Premultiplied);
    // drawSpace is given the image and not a painter, so it cannot follow a scaled painter. This
    // scene is therefore made at 256 pixels and resized afterwards.
    drawSpace(big, 4242, false);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    orbitalStation(p, rng);
    // Painting has to be finished before the image is read for scaling.
    p.end();
    img = big.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  } else {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 256-unit space to the picture; for a side of 64 everything shrinks to a quarter,
    // pen widths included.
    p.scale(side / S, side / S);
    switch (kind) {
      case 0: canyon(p, rng); break;
      case 1: iceFields(p, rng); break;
      case 2: lavaFields(p, rng); break;
      case 4: marshRuins(p, rng); break;
      default: arena(p, rng); break;
    }
  }
  // A thin frame, the same for every level.
  QPainter f(&img);
  f.setPen(QPen(QColor(0, 0, 0, 160), 2));
  f.setBrush(Qt::NoBrush);
  f.drawRect(QRectF(1, 1, side - 2, side - 2));
  return img;
}

}  // namespace art
