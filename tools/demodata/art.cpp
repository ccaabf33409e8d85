/*
 * Paints the noise, lettering, starry backgrounds and planets of the generated pictures, using
 * nothing but arithmetic and seeds. A hash of grid points feeds value noise, its octaves are
 * summed into fractal noise, and the space and planet painters turn that into colours pixel by
 * pixel. Lettering takes another path: strokes from a glyph table become one merged outline, which
 * the title and label painters then fill. The glyph table is the sole shared state and is
 * constant, so a picture depends just on its arguments. The order in which random numbers are
 * drawn is therefore part of the result.
 */
#include "art.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <vector>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <QTransform>

namespace art {

// The state moves by a fixed odd step, so it passes through all 2^64 values before repeating; the
// shifts and multiplications scramble only a copy of it.
uint64_t Rng::next() {
  state_ += 0x9E3779B97F4A7C15ull;
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

namespace {

// Hashes a grid point to a value from 0 to 1, both ends included. The arithmetic is unsigned so
// that overflow and negative coordinates wrap in a defined way.
double lattice(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / double(0xFFFFFF);
}

// The slope is zero at 0 and at 1, so neighbouring noise cells meet without a visible crease. For
// example, 0.25 becomes 0.15625.
double smooth(double t) { return t * t * (3.0 - 2.0 * t); }

}  // namespace

double valueNoise(double x, double y, uint32_t seed) {
  // A plain cast would round towards zero: -0.5 would land in cell 0 with a fraction of -0.5. With
  // floor it is cell -1 and fraction 0.5, which matters because the planet samples negative
  // coordinates.
  const int xi = static_cast<int>(std::floor(x));
  const int yi = static_cast<int>(std::floor(y));
  const double fx = smooth(x - xi);
  const double fy = smooth(y - yi);
  const double a = lattice(xi, yi, seed), b = lattice(xi + 1, yi, seed);
  const double c = lattice(xi, yi + 1, seed), d = lattice(xi + 1, yi + 1, seed);
  // Blends along x on the cell's upper and lower edges, then between those two results along y.
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Each octave has half the weight of the one before. Dividing by the weights' sum keeps the result
// in 0 to 1: three octaves weigh 0.5 + 0.25 + 0.125 = 0.875. At least one octave is needed, or
// this divides zero by zero.
double fractalNoise(double x, double y, uint32_t seed, int octaves) {
  double sum = 0, amp = 0.5, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * valueNoise(x, y, seed + static_cast<uint32_t>(i) * 101u);
    norm += amp;
    // With a factor of exactly 2, each coarse grid point would also be a grid point of the finer
    // octaves, and the pattern of the grid could show through.
    x *= 2.03;
    y *= 2.03;
    amp *= 0.5;
  }
  return sum / norm;
}

QColor mix(const QColor& a, const QColor& b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
                          static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QColor withAlpha(QColor c, int alpha) {
  c.setAlpha(std::clamp(alpha, 0, 255));
  return c;
}

// ---------------------------------------------------------------------------------------------------
// Lettering

namespace {

struct Glyph {
  double width;  // in grid units
  std::vector<std::vector<QPointF>> strokes;
};

using S = std::vector<QPointF>;

// Built on the first call and returned by reference, so the iterators that letters() takes from
// separate calls belong to the same map. Letters are stored as capitals only.
const std::map<char, Glyph>& glyphs() {
  static const std::map<char, Glyph> g = {
      {'A', {4, {S{{0, 6}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 6}}, S{{0, 3.5}, {4, 3.5}}}}},
      {'B', {4, {S{{0, 3}, {3, 3}, {4, 2}, {4, 1}, {3, 0}, {0, 0}, {0, 6}, {3, 6}, {4, 5}, {4, 4}, {3, 3}}}}},
      {'C', {4, {S{{4, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {4, 6}}}}},
      {'D', {4, {S{{0, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {0, 6}, {0, 0}}}}},
      {'E', {4, {S{{4, 0}, {0, 0}, {0, 6}, {4, 6}}, S{{0, 3}, {3, 3}}}}},
      {'F', {4, {S{{4, 0}, {0, 0}, {0, 6}}, S{{0, 3}, {3, 3}}}}},
      {'G', {4, {S{{4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 3.5}, {2.5, 3.5}}}}},
      {'H', {4, {S{{0, 0}, {0, 6}}, S{{4, 0}, {4, 6}}, S{{0, 3}, {4, 3}}}}},
      {'I', {0, {S{{0, 0}, {0, 6}}}}},
      {'J', {4, {S{{4, 0}, {4, 5}, {3, 6}, {1, 6}, {0, 5}}}}},
      {'K', {4, {S{{0, 0}, {0, 6}}, S{{4, 0}, {0, 3.6}}, S{{1.3, 2.8}, {4, 6}}}}},
      {'L', {4, {S{{0, 0}, {0, 6}, {4, 6}}}}},
      {'M', {5, {S{{0, 6}, {0, 0}, {2.5, 3}, {5, 0}, {5, 6}}}}},
      {'N', {4, {S{{0, 6}, {0, 0}, {4, 6}, {4, 0}}}}},
      {'O', {4, {S{{1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}}}}},
      {'P', {4, {S{{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2.5}, {3, 3.5}, {0, 3.5}}}}},
      {'Q', {4, {S{{1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}}, S{{2.6, 4.6}, {4, 6}}}}},
      {'R', {4, {S{{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2.5}, {3, 3.5}, {0, 3.5}}, S{{2, 3.5}, {4, 6}}}}},
      {'S', {4, {S{{4, 0}, {1, 0}, {0, 1}, {0, 2}, {1, 3}, {3, 3}, {4, 4}, {4, 5}, {3, 6}, {0, 6}}}}},
      {'T', {4, {S{{0, 0}, {4, 0}}, S{{2, 0}, {2, 6}}}}},
      {'U', {4, {S{{0, 0}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 0}}}}},
      {'V', {4, {S{{0, 0}, {2, 6}, {4, 0}}}}},
      {'W', {5, {S{{0, 0}, {1.2, 6}, {2.5, 2.5}, {3.8, 6}, {5, 0}}}}},
      {'X', {4, {S{{0, 0}, {4, 6}}, S{{4, 0}, {0, 6}}}}},
      {'Y', {4, {S{{0, 0}, {2, 3}, {4, 0}}, S{{2, 3}, {2, 6}}}}},
      {'Z', {4, {S{{0, 0}, {4, 0}, {0, 6}, {4, 6}}}}},
      {'0', {4, {S{{1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}}, S{{3.4, 0.8}, {0.6, 5.2}}}}},
      {'1', {2, {S{{0, 1}, {1.5, 0}, {1.5, 6}}}}},
      {'2', {4, {S{{0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 2.2}, {0, 6}, {4, 6}}}}},
      {'3', {4, {S{{0, 0}, {4, 0}, {2, 2.6}, {3, 2.6}, {4, 3.6}, {4, 5}, {3, 6}, {0, 6}}}}},
      {'4', {4, {S{{3, 6}, {3, 0}, {0, 4}, {4, 4}}}}},
      {'5', {4, {S{{4, 0}, {0, 0}, {0, 2.6}, {3, 2.6}, {4, 3.6}, {4, 5}, {3, 6}, {0, 6}}}}},
      {'6', {4, {S{{3.5, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 3.6}, {3, 2.8}, {0, 2.8}}}}},
      {'7', {4, {S{{0, 0}, {4, 0}, {1.5, 6}}}}},
      {'8', {4, {S{{1, 3}, {0, 2}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {1, 3}, {0, 4}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 4}, {3, 3}}}}},
      {'9', {4, {S{{0.5, 6}, {3, 6}, {4, 5}, {4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 2.4}, {1, 3.2}, {4, 3.2}}}}},
      {'-', {2.5, {S{{0, 3}, {2.5, 3}}}}},
      {'.', {0, {S{{0, 5.6}, {0, 6}}}}},
      {':', {0, {S{{0, 1.6}, {0, 2}}, S{{0, 5.6}, {0, 6}}}}},
      {' ', {2.5, {}}},
  };
  return g;
}

}  // namespace

// Lays the strokes out as centre lines, widens them into an outline, merges the overlaps and moves
// the result to the origin.
QPainterPath letters(const std::string& text, double unit, double weight, double slant, double tracking) {
  QPainterPath centre;
  double x = 0;
  for (char ch : text) {
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    const auto it = glyphs().find(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
    // A character without a glyph is dropped and takes no room, while a space has an entry without
    // strokes and so still advances.
    if (it == glyphs().end()) continue;
    for (const S& stroke : it->second.strokes) {
      for (size_t i = 0; i < stroke.size(); ++i) {
        // The lean grows with height above the baseline: at slant 0.2 the top row moves 1.2 units
        // right and the bottom row stays put.
        const QPointF q((x + stroke[i].x() + slant * (6.0 - stroke[i].y())) * unit, stroke[i].y() * unit);
        if (i == 0) centre.moveTo(q); else centre.lineTo(q);
      }
    }
    // Tracking is in grid units. With 1.6, the letter after an A starts at 4 + 1.6 = 5.6.
    x += it->second.width + tracking;
  }
  QPainterPathStroker stroker;
  stroker.setWidth(weight);
  stroker.setCapStyle(Qt::SquareCap);
  stroker.setJoinStyle(Qt::MiterJoin);
  // Limits how far sharp corners, as in M or V, may shoot out beyond the stroke.
  stroker.setMiterLimit(3.0);
  QPainterPath outline = stroker.createStroke(centre);
  // Winding fill must be set before simplifying: it counts overlapping strokes as solid, where the
  // odd-even rule would punch holes at the crossings. Simplifying then removes the inner edges,
  // which drawTitle would otherwise trace.
  outline.setFillRule(Qt::WindingFill);
  outline = outline.simplified();
  // Move the ink so its top-left corner sits at the origin.
  const QRectF box = outline.boundingRect();
  return QTransform::fromTranslate(-box.left(), -box.top()).map(outline);
}

void drawTitle(QPainter& p, const QPainterPath& outline, const QColor& top, const QColor& bottom,
               const QColor& glow, double glowSize) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = outline.boundingRect();
  // Goes from the widest, faintest stroke to the narrowest: alpha 22, 36, 50 and 64 at full, three
  // quarters, half and a quarter of glowSize. The layers add up, so the glow is strongest next to
  // the letters.
  for (int i = 4; i >= 1; --i) {
    QPen pen(withAlpha(glow, 22 + (4 - i) * 14), glowSize * i / 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.strokePath(outline, pen);
  }
  QLinearGradient g(box.topLeft(), box.bottomLeft());
  g.setColorAt(0.0, top.lighter(130));
  g.setColorAt(0.45, top);
  // The quick change from the top colour to a darkened bottom colour between 0.45 and 0.52 makes
  // the hard horizon line of the chrome look.
  g.setColorAt(0.52, bottom.darker(140));
  g.setColorAt(0.60, bottom);
  g.setColorAt(1.0, top.lighter(115));
  p.fillPath(outline, g);
  // The edge grows with the lettering, so a title 180 pixels high gets 3 pixels, but it is never
  // thinner than one.
  p.strokePath(outline, QPen(QColor(10, 14, 24, 200), std::max(1.0, box.height() / 60.0)));
  p.restore();
}

void drawLabel(QPainter& p, const std::string& text, QPointF centre, double unit, double weight,
               const QColor& color, double tracking) {
  const QPainterPath path = letters(text, unit, weight, 0.0, tracking);
  const QRectF box = path.boundingRect();
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // Half the box size is enough to centre the text because letters() returns a path whose top-left
  // is at the origin.
  p.fillPath(QTransform::fromTranslate(centre.x() - box.width() / 2, centre.y() - box.height() / 2).map(path), color);
  p.restore();
}

// ---------------------------------------------------------------------------------------------------
// Space

void drawSpace(QImage& image, uint32_t seed, bool calmCentre) {
  const int w = image.width(), h = image.height();
  // The longer side always spans 3.2 noise units, so the clouds keep their proportions at any
  // picture size.
  const double scale = 3.2 / std::max(w, h);
  const QColor deep(3, 4, 12), mid(9, 13, 34);
  const QColor nebulaA(64, 30, 110), nebulaB(18, 90, 120), nebulaC(130, 40, 90);
  for (int y = 0; y < h; ++y) {
    // Rows are written as 32-bit pixels, so the image must have a 32-bit format.
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const double nx = x * scale, ny = y * scale;
      QColor c = mix(deep, mid, double(y) / h * 0.8 + 0.1 * fractalNoise(nx, ny, seed + 7, 3));
      // Nebula: two noise fields, one for the density, one for the hue.
      double d = fractalNoise(nx * 1.3, ny * 1.3, seed, 5);
      // Density below 0.42 becomes empty sky, and about 0.84 and above is full. Squaring then
      // thins the edges: 0.62 gives 0.48, then 0.23.
      d = std::clamp((d - 0.42) * 2.4, 0.0, 1.0);
      d = d * d;
      if (calmCentre) {
        const double dx = (x - w * 0.5) / (w * 0.5), dy = (y - h * 0.48) / (h * 0.5);
        const double r = std::sqrt(dx * dx + dy * dy);
        // No nebula within 0.35 of the centre, full strength from 0.9 outwards, measured in
        // half-widths and half-heights.
        d *= std::clamp((r - 0.35) / 0.55, 0.0, 1.0);
      }
      const double hue = fractalNoise(nx * 0.7 + 11, ny * 0.7 - 3, seed + 3, 3);
      const QColor neb = hue < 0.5 ? mix(nebulaA, nebulaB, hue * 2) : mix(nebulaB, nebulaC, (hue - 0.5) * 2);
      c = mix(c, neb, d * 0.75);
      row[x] = c.rgb();
    }
  }

  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  Rng rng(seed);
  // One star per 600 pixels, so 1920 x 1080 gets 3456.
  const int stars = w * h / 600;
  for (int i = 0; i < stars; ++i) {
    // Each star takes four random numbers in a fixed order: x, y, brightness, tint. An added,
    // removed or reordered draw changes the stars that follow.
    const double x = rng.range(0, w), y = rng.range(0, h);
    // Cubing makes most stars faint: passing the 0.9 limit for a halo below takes a draw above
    // about 0.965.
    double bright = std::pow(rng.uniform(), 3.0);
    if (calmCentre) {
      const double dx = (x - w * 0.5) / (w * 0.5), dy = (y - h * 0.48) / (h * 0.5);
      // Dims stars to a quarter at the centre. Since the factor is 0.9 at distance 0.75, no star
      // nearer than that can get a halo.
      bright *= std::clamp(std::sqrt(dx * dx + dy * dy) * 1.2, 0.25, 1.0);
    }
    const int tint = rng.below(3);
    QColor c = tint == 0 ? QColor(255, 240, 220) : tint == 1 ? QColor(200, 220, 255) : QColor(255, 255, 255);
    c.setAlphaF(static_cast<float>(0.25 + 0.75 * bright));
    const double r = 0.4 + bright * 1.3;
    // The light beams leave a gradient pen behind, so it is cleared again for each star.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(x, y), r, r);
    if (bright > 0.9) {
      // The brightest stars get a soft halo and a cross of light.
      QRadialGradient halo(QPointF(x, y), r * 5);
      halo.setColorAt(0, withAlpha(c, 80));
      halo.setColorAt(1, withAlpha(c, 0));
      p.setBrush(halo);
      p.drawEllipse(QPointF(x, y), r * 5, r * 5);
      QLinearGradient beamX(QPointF(x - r * 5, y), QPointF(x + r * 5, y));
      beamX.setColorAt(0, withAlpha(c, 0));
      beamX.setColorAt(0.5, withAlpha(c, 110));
      beamX.setColorAt(1, withAlpha(c, 0));
      p.setPen(QPen(QBrush(beamX), 0.8));
      p.drawLine(QPointF(x - r * 5, y), QPointF(x + r * 5, y));
      QLinearGradient beamY(QPointF(x, y - r * 5), QPointF(x, y + r * 5));
      beamY.setColorAt(0, withAlpha(c, 0));
      beamY.setColorAt(0.5, withAlpha(c, 110));
      beamY.setColorAt(1, withAlpha(c, 0));
      p.setPen(QPen(QBrush(beamY), 0.8));
      p.drawLine(QPointF(x, y - r * 5), QPointF(x, y + r * 5));
    }
  }
}

void drawPlanet(QPainter& p, QPointF centre, double radius, const QColor& light, const QColor& dark,
                const QColor& atmosphere, uint32_t seed) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient glow(centre, radius * 1.16);
  // The stops are fractions of 1.16 radii: 0.82 lies at about 0.95 of the radius, just inside the
  // edge, so the disc drawn later hides where the glow begins.
  glow.setColorAt(0.82, withAlpha(atmosphere, 120));
  glow.setColorAt(0.88, withAlpha(atmosphere, 50));
  glow.setColorAt(1.0, withAlpha(atmosphere, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(centre, radius * 1.16, radius * 1.16);

  // The surface is shaded pixel by pixel as a lit sphere: banded, turbulent clouds, a soft terminator
  // and a rim of atmosphere on the day side.
  const int side = static_cast<int>(std::ceil(radius * 2)) + 2;
  QImage surface(side, side, QImage::Format_ARGB32_Premultiplied);
  surface.fill(Qt::transparent);
  // Direction towards the light, with y pointing down. Its length is about 1, so the dot product
  // with the surface normal is directly the cosine of the angle.
  const double lx = -0.55, ly = -0.62, lz = 0.56;
  for (int y = 0; y < side; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(surface.scanLine(y));
    const double dy = (y + 0.5 - side / 2.0) / radius;
    for (int x = 0; x < side; ++x) {
      const double dx = (x + 0.5 - side / 2.0) / radius;
      const double d2 = dx * dx + dy * dy;
      // Pixels off the disc stay transparent, and the square root below never sees a negative
      // number.
      if (d2 >= 1.0) continue;
      const double nz = std::sqrt(1.0 - d2);
      const double lambert = std::max(0.0, dx * lx + dy * ly + nz * lz);
      const double warp = fractalNoise(dx * 3 + 7, dy * 3, seed + 5, 3) * 1.6;
      // Sampling y six times as densely as x stretches the noise into horizontal bands, and the
      // warp bends them.
      const double bands = fractalNoise(dx * 1.5 + warp, dy * 9 + warp, seed, 4);
      QColor c = mix(dark, light, 0.2 + 0.8 * bands);
      // The floor of 0.04 keeps the night side from going fully black.
      const double shade = 0.04 + 0.96 * std::pow(lambert, 0.8);
      // Grows towards the edge, where the normal turns away from the viewer, and fades to nothing
      // on the night side.
      const double rim = std::pow(1.0 - nz, 3.0) * std::min(1.0, lambert * 2.5);
      const double r = std::min(1.0, c.redF() * shade + atmosphere.redF() * rim * 0.8);
      const double g = std::min(1.0, c.greenF() * shade + atmosphere.greenF() * rim * 0.8);
      const double b = std::min(1.0, c.blueF() * shade + atmosphere.blueF() * rim * 0.8);
      // Distance to the edge in pixels, capped at 1, which smooths the outline: half a pixel
      // inside gives half coverage.
      const double a = std::clamp((1.0 - std::sqrt(d2)) * radius, 0.0, 1.0);
      // The format is premultiplied, so each colour is scaled by alpha. Capping the colours at 1
      // first keeps them from exceeding it.
      row[x] = qRgba(static_cast<int>(r * a * 255), static_cast<int>(g * a * 255), static_cast<int>(b * a * 255),
                     static_cast<int>(a * 255));
    }
  }
  p.drawImage(QPointF(centre.x() - side / 2.0, centre.y() - side / 2.0), surface);
  p.restore();
}

}  // namespace art
