#pragma once
#include <cstdint>
#include <string>

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QPainter;

// Drawing helpers of the demo-data generator. Everything is drawn in code from fixed seeds, so two
// runs write the same bytes and nothing needs fonts or files from the machine.
namespace art {

// A small deterministic generator (splitmix64): the standard distributions differ between libraries,
// and the pictures must not.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  uint64_t next();
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  int below(int n) { return static_cast<int>(uniform() * n); }

 private:
  uint64_t state_;
};

// Smooth value noise in [0, 1], summed over octaves.
double valueNoise(double x, double y, uint32_t seed);
double fractalNoise(double x, double y, uint32_t seed, int octaves);

QColor mix(const QColor& a, const QColor& b, double t);
QColor withAlpha(QColor c, int alpha);

// Our own lettering: capitals, digits and a few marks drawn as strokes on a 4 x 6 grid and turned into
// a filled outline. unit = pixels per grid step, weight = stroke width in pixels, slant = forward lean
// (0.2 = one unit right per five up). The path's top-left is at (0, 0); its height is 6 * unit plus the
// stroke.
QPainterPath letters(const std::string& text, double unit, double weight, double slant = 0.0,
                     double tracking = 1.6);

// Lettering filled with a chrome gradient, outlined, and with a glow of the given colour behind it.
void drawTitle(QPainter& p, const QPainterPath& outline, const QColor& top, const QColor& bottom,
               const QColor& glow, double glowSize);

// Plain lettering in one colour, centred on a point.
void drawLabel(QPainter& p, const std::string& text, QPointF centre, double unit, double weight,
               const QColor& color, double tracking = 1.6);

// The star field and nebulae behind most pictures. calmCentre keeps the middle of the picture dark
// and nearly empty, for pictures that windows open above.
void drawSpace(QImage& image, uint32_t seed, bool calmCentre);

// A planet with atmosphere, lit from the upper left.
void drawPlanet(QPainter& p, QPointF centre, double radius, const QColor& light, const QColor& dark,
                const QColor& atmosphere, uint32_t seed);

// One of the five craft (kind 0..4), nose pointing along angleDeg (0 = up), length = size pixels.
void drawCraft(QPainter& p, int kind, QPointF centre, double size, double angleDeg, bool trail = false);

// A pilot portrait (kind 0..4) filling a square of the given side.
QImage portrait(int kind, int side);

// A level picture (kind 0..5) filling a square of the given side.
QImage landscape(int kind, int side);

// A medal: 0 bronze, 1 silver, 2 gold.
QImage medal(int metal, int side);

// The product's small logo and the maker's logo.
QImage productLogo(int side);
QImage makerLogo(int width, int height);

// Small pictures the skin uses for check marks and arrows.
QImage checkMark(int side, const QColor& color);
QImage arrow(int side, bool up, const QColor& color);

}  // namespace art
