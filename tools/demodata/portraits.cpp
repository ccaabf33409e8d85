// Pilot portraits: five faces with their own colours and silhouettes (helmet, headset, veteran's cap,
// android, alien), so that the avatar list reads at a glance even at 32 pixels.
#include <cmath>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "art.h"

namespace art {

namespace {

// The colours of one pilot. theme tints the backdrop, the frame and the trimmings; suit colours
// the shoulders.
struct Look {
  QColor theme, suit, skin, iris;
};

// The rows follow the order of the cases in portrait(), so a new face needs a row here and a case
// there at the same position.
const Look looks[5] = {
    {QColor(40, 90, 170), QColor(38, 66, 124), QColor(236, 198, 164), QColor(60, 120, 200)},
    {QColor(170, 40, 50), QColor(140, 34, 40), QColor(196, 138, 104), QColor(60, 150, 90)},
    {QColor(150, 120, 40), QColor(72, 80, 50), QColor(172, 122, 92), QColor(110, 90, 60)},
    {QColor(20, 150, 160), QColor(54, 60, 70), QColor(176, 184, 194), QColor(80, 240, 255)},
    {QColor(110, 50, 160), QColor(84, 40, 120), QColor(118, 170, 104), QColor(10, 10, 14)},
};

// Like all helpers here, draws on a fixed 128 by 128 grid and relies on portrait() having scaled
// the painter. The helpers leave their pen and brush behind, so each one sets what it needs.
void background(QPainter& p, const Look& l) {
  QRadialGradient g(QPointF(64, 50), 90);
  // Qt's factors are percentages: lighter(120) is 1.2 times as bright, darker(260) divides the
  // brightness by 2.6.
  g.setColorAt(0, l.theme.lighter(120));
  g.setColorAt(0.6, l.theme.darker(260));
  g.setColorAt(1, QColor(4, 6, 12));
  p.fillRect(QRectF(0, 0, 128, 128), g);
  // A targeting ring and scan lines, as if seen on a cockpit screen.
  p.setPen(QPen(withAlpha(l.theme.lighter(170), 60), 1.2));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(64, 58), 52, 52);
  // Angles are in sixteenths of a degree, anticlockwise from three o'clock: this arc runs from 30
  // to 90 degrees, the next one sits opposite, from 210 to 270.
  p.drawArc(QRectF(6, 0, 116, 116), 30 * 16, 60 * 16);
  p.drawArc(QRectF(6, 0, 116, 116), 210 * 16, 60 * 16);
  p.setPen(QPen(QColor(255, 255, 255, 10), 1));
  // Every third row at an alpha of 10 out of 255, faint enough to tint the backdrop without hiding
  // it. The figure is drawn later and stays free of lines.
  for (int y = 1; y < 128; y += 3) p.drawLine(0, y, 128, y);
}

// The dark line covers the outer 3 units; the coloured one, drawn over it, straddles its inner
// edge. This runs after the figure, so it also trims shoulders that reach the border.
void frame(QPainter& p, const Look& l) {
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0, 0, 0, 200), 3));
  p.drawRoundedRect(QRectF(1.5, 1.5, 125, 125), 8, 8);
  p.setPen(QPen(l.theme.lighter(150), 1.5));
  p.drawRoundedRect(QRectF(3, 3, 122, 122), 7, 7);
}

// The suit runs down to y = 128 so that no gap shows at the lower edge. spiky adds a pointed pad
// on either side.
void shoulders(QPainter& p, const Look& l, bool spiky = false) {
  QPainterPath suit;
  suit.moveTo(4, 128);
  suit.cubicTo(6, 104, 28, 96, 44, 93);
  suit.lineTo(84, 93);
  suit.cubicTo(100, 96, 122, 104, 124, 128);
  suit.closeSubpath();
  QLinearGradient g(QPointF(0, 92), QPointF(0, 128));
  g.setColorAt(0, l.suit.lighter(140));
  g.setColorAt(1, l.suit.darker(160));
  p.setPen(QPen(l.suit.darker(250), 1.2));
  p.setBrush(g);
  p.drawPath(suit);
  if (spiky) {
    // Mirrors one triangle about x = 64: the tip lies at 124 for side 1 and at 4 for side -1. The
    // pads keep the suit's outline pen.
    for (double side : {1.0, -1.0}) {
      QPainterPath pad;
      pad.moveTo(64 + side * 26, 100);
      pad.lineTo(64 + side * 60, 92);
      pad.lineTo(64 + side * 52, 108);
      pad.closeSubpath();
      p.setBrush(l.suit.lighter(160));
      p.drawPath(pad);
    }
  }
  // Collar and a shoulder patch in the theme colour.
  p.setBrush(l.suit.darker(180));
  // The neck is drawn after this and covers the middle of the collar's upper rim, so the neck
  // appears to rise out of it.
  p.drawEllipse(QPointF(64, 95), 20, 7);
  p.setPen(Qt::NoPen);
  p.setBrush(l.theme.lighter(140));
  QPainterPath chevron;
  chevron.moveTo(22, 108);
  chevron.lineTo(30, 104);
  chevron.lineTo(38, 108);
  chevron.lineTo(38, 113);
  chevron.lineTo(30, 109);
  chevron.lineTo(22, 113);
  chevron.closeSubpath();
  p.drawPath(chevron);
}

// Must come before the face: the rectangle starts at y = 76, while a standard chin reaches 85 and
// hides its top edge. The sides are darker than the middle, to look round.
void neck(QPainter& p, const QColor& skin) {
  QLinearGradient g(QPointF(52, 0), QPointF(76, 0));
  g.setColorAt(0, skin.darker(150));
  g.setColorAt(0.5, skin.darker(115));
  g.setColorAt(1, skin.darker(160));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRect(QRectF(53, 76, 22, 20));
}

// The gradient's centre is shifted up and to the left, which sets the light's direction. The
// defaults are an ellipse from x = 43 to 85 and y = 31 to 85; features() uses fixed positions, so
// c should stay close to its default.
void faceShape(QPainter& p, const QColor& skin, QPointF c = QPointF(64, 58), double rx = 21, double ry = 27) {
  QRadialGradient g(c + QPointF(-7, -9), ry * 1.5);
  g.setColorAt(0, skin.lighter(115));
  g.setColorAt(0.7, skin);
  g.setColorAt(1, skin.darker(150));
  p.setPen(QPen(skin.darker(200), 1));
  p.setBrush(g);
  p.drawEllipse(c, rx, ry);
}

// Drawn before the face, which covers their inner halves. With a face 22 wide to each side, about
// 2.5 units of each ear still show.
void ears(QPainter& p, const QColor& skin) {
  p.setPen(QPen(skin.darker(180), 1));
  p.setBrush(skin.darker(110));
  p.drawEllipse(QPointF(43.5, 60), 4, 7);
  p.drawEllipse(QPointF(84.5, 60), 4, 7);
}

// Built from back to front: white, iris, pupil, highlight. The iris radius of 2.3 stays inside the
// white's half height of 2.6, so it does not spill over the lid line.
void eye(QPainter& p, QPointF c, const QColor& iris) {
  p.setPen(QPen(QColor(40, 24, 20), 0.9));
  p.setBrush(QColor(245, 242, 236));
  p.drawEllipse(c, 4.4, 2.6);
  p.setPen(Qt::NoPen);
  p.setBrush(iris);
  p.drawEllipse(c, 2.3, 2.3);
  p.setBrush(QColor(10, 10, 12));
  p.drawEllipse(c, 1.1, 1.1);
  p.setBrush(QColor(255, 255, 255, 220));
  p.drawEllipse(c + QPointF(-0.8, -0.8), 0.6, 0.6);
}

// Eyes, brows, nose and mouth at fixed places for a face centred near (64, 58). Call it after
// faceShape(), which would otherwise paint over them.
void features(QPainter& p, const Look& l, const QColor& brows) {
  eye(p, QPointF(55, 58), l.iris);
  eye(p, QPointF(73, 58), l.iris);
  p.setPen(QPen(brows, 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(50, 52.5), QPointF(59, 51.5));
  p.drawLine(QPointF(69, 51.5), QPointF(78, 52.5));
  p.setPen(QPen(l.skin.darker(150), 1.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(64, 59), QPointF(62, 68));
  p.drawLine(QPointF(62, 68), QPointF(66, 69));
  p.setPen(QPen(l.skin.darker(175), 1.6, Qt::SolidLine, Qt::RoundCap));
  QPainterPath mouth;
  mouth.moveTo(57, 75);
  // The control point lies below both ends, and y grows downwards, so the curve dips to 76.5 in
  // the middle and reads as a slight smile.
  mouth.quadTo(64, 78, 71, 75);
  p.setBrush(Qt::NoBrush);
  p.drawPath(mouth);
}

// The face is finished first, since the helmet is laid over it with a hole that leaves the
// features visible.
void ace(QPainter& p, const Look& l) {
  shoulders(p, l);
  neck(p, l.skin);
  faceShape(p, l.skin);
  features(p, l, QColor(150, 110, 60));
  // Flight helmet around the face, visor pushed up.
  QPainterPath shell;
  // An ellipse from y = 20 to 90 loses the face opening, then everything below y = 80, leaving a
  // dome with two cheek pieces. Subtracting paths, rather than painting over, keeps the face
  // underneath intact.
  shell.addEllipse(QPointF(64, 55), 31, 35);
  QPainterPath opening;
  opening.addRoundedRect(QRectF(42, 44, 44, 52), 17, 17);
  shell = shell.subtracted(opening);
  QPainterPath below;
  below.addRect(QRectF(0, 80, 128, 48));
  shell = shell.subtracted(below);
  QLinearGradient g(QPointF(34, 0), QPointF(94, 0));
  g.setColorAt(0, QColor(150, 160, 175));
  g.setColorAt(0.45, QColor(248, 250, 255));
  g.setColorAt(1, QColor(120, 130, 150));
  p.setPen(QPen(QColor(40, 50, 70), 1.2));
  p.setBrush(g);
  p.drawPath(shell);
  p.setPen(Qt::NoPen);
  p.setBrush(l.theme);
  // Cutting the stripe to the shell's outline makes it stop at the brow instead of running down
  // the face.
  p.drawPath(shell.intersected([] {
    QPainterPath stripe;
    stripe.addRect(QRectF(60, 0, 8, 128));
    return stripe;
  }()));
  QPainterPath visor;
  // Two curves between the same end points form a crescent: the upper passes y = 30 in the middle,
  // the lower 37.5.
  visor.moveTo(40, 42);
  visor.cubicTo(46, 26, 82, 26, 88, 42);
  visor.cubicTo(80, 36, 48, 36, 40, 42);
  QLinearGradient vg(QPointF(0, 28), QPointF(0, 42));
  vg.setColorAt(0, QColor(255, 214, 110));
  vg.setColorAt(1, QColor(170, 90, 20));
  p.setPen(QPen(QColor(60, 40, 10), 1));
  p.setBrush(vg);
  p.drawPath(visor);
}

void vega(QPainter& p, const Look& l) {
  shoulders(p, l);
  neck(p, l.skin);
  const QColor hair(44, 26, 22);
  QPainterPath back;
  // The hair is in two parts around the face: this mass goes behind it, and the fringe is laid
  // over the forehead afterwards.
  back.addRoundedRect(QRectF(38, 30, 52, 58), 22, 22);
  p.setPen(Qt::NoPen);
  p.setBrush(hair.darker(120));
  p.drawPath(back);
  faceShape(p, l.skin, QPointF(64, 59), 20, 26);
  features(p, l, hair);
  p.setPen(Qt::NoPen);
  // Translucent, so the mouth line drawn by features() still shows through the lips.
  p.setBrush(QColor(170, 60, 70, 160));
  p.drawEllipse(QPointF(64, 76), 5, 1.6);
  // Fringe sweeping across the forehead.
  QPainterPath fringe;
  fringe.moveTo(40, 60);
  fringe.cubicTo(36, 30, 80, 22, 90, 52);
  fringe.cubicTo(82, 44, 74, 44, 60, 48);
  fringe.cubicTo(50, 50, 45, 52, 40, 60);
  QLinearGradient hg(QPointF(0, 28), QPointF(0, 60));
  hg.setColorAt(0, hair.lighter(170));
  hg.setColorAt(1, hair);
  p.setBrush(hg);
  p.drawPath(fringe);
  // Headset with a microphone boom.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(60, 64, 72), 3.5, Qt::SolidLine, Qt::RoundCap));
  // An arc from 10 to 170 degrees, over the top of the head. It comes after the hair so that the
  // band lies on it.
  p.drawArc(QRectF(40, 24, 48, 48), 10 * 16, 160 * 16);
  QRadialGradient cup(QPointF(86, 58), 9);
  cup.setColorAt(0, QColor(120, 124, 134));
  cup.setColorAt(1, QColor(30, 32, 38));
  p.setPen(QPen(QColor(20, 20, 24), 1));
  p.setBrush(cup);
  p.drawEllipse(QPointF(87, 60), 7, 9);
  p.setBrush(l.theme.lighter(130));
  p.drawEllipse(QPointF(87, 60), 2.5, 3);
  p.setPen(QPen(QColor(40, 42, 48), 2, Qt::SolidLine, Qt::RoundCap));
  QPainterPath boom;
  boom.moveTo(86, 68);
  // Curves from the ear cup towards the mouth; the microphone drawn last hides the end of the
  // line.
  boom.quadTo(84, 80, 72, 79);
  p.setBrush(Qt::NoBrush);
  p.drawPath(boom);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 30, 34));
  p.drawEllipse(QPointF(71, 79), 2.6, 2.2);
}

// Works in layers: ears behind the face, then scar, patch, beard and cap over it. The later parts
// hide pieces of the earlier ones, so the order matters.
void brakk(QPainter& p, const Look& l) {
  shoulders(p, l);
  neck(p, l.skin);
  ears(p, l.skin);
  faceShape(p, l.skin, QPointF(64, 58), 22, 27);
  features(p, l, QColor(150, 150, 150));
  // Scar over the left cheek.
  p.setPen(QPen(QColor(200, 120, 120), 1.4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(48, 50), QPointF(56, 70));
  for (int i = 0; i < 4; ++i) {
    const double t = 0.2 + i * 0.2;
    // Points at 20, 40, 60 and 80 percent of the scar, the first at (49.6, 54). The numbers repeat
    // the line above, so move both together.
    const QPointF m(48 + 8 * t, 50 + 20 * t);
    p.drawLine(m + QPointF(-2, 0.8), m + QPointF(2, -0.8));
  }
  // Eye patch and its strap.
  p.setPen(QPen(QColor(20, 18, 16), 1.6));
  p.drawLine(QPointF(43, 48), QPointF(86, 55));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(16, 14, 12));
  // Larger than the eye, which spans 4.4 by 2.6, so it hides the one features() has already drawn
  // there.
  p.drawEllipse(QPointF(73, 58), 6, 5);
  // Grey beard with moustache.
  QPainterPath beard;
  beard.moveTo(42, 62);
  beard.cubicTo(42, 92, 86, 92, 86, 62);
  beard.lineTo(80, 66);
  beard.cubicTo(76, 72, 70, 70, 64, 70);
  beard.cubicTo(58, 70, 52, 72, 48, 66);
  beard.closeSubpath();
  QPainterPath mouthGap;
  mouthGap.addEllipse(QPointF(64, 76), 6, 2.2);
  QLinearGradient bg(QPointF(0, 62), QPointF(0, 90));
  bg.setColorAt(0, QColor(170, 170, 165));
  bg.setColorAt(1, QColor(110, 110, 108));
  p.setBrush(bg);
  // The gap around (64, 76) lets the mouth show through. The pen is still off from the patch, so
  // the beard has no outline.
  p.drawPath(beard.subtracted(mouthGap));
  // Cap with goggles on the brim.
  QPainterPath cap;
  cap.moveTo(40, 46);
  // The crown peaks near y = 25 and closes along y = 46, covering the top of the skull, for which
  // no hair is drawn.
  cap.cubicTo(38, 18, 90, 18, 88, 46);
  cap.lineTo(40, 46);
  QLinearGradient cg(QPointF(0, 22), QPointF(0, 46));
  cg.setColorAt(0, l.suit.lighter(150));
  cg.setColorAt(1, l.suit.darker(130));
  p.setPen(QPen(l.suit.darker(250), 1.2));
  p.setBrush(cg);
  p.drawPath(cap);
  p.setPen(QPen(QColor(40, 30, 20), 3));
  // The strap goes first so that the two lenses sit on top of it.
  p.drawLine(QPointF(40, 42), QPointF(88, 42));
  for (double x : {54.0, 74.0}) {
    QRadialGradient glass(QPointF(x - 2, 40), 8);
    glass.setColorAt(0, QColor(255, 230, 160));
    glass.setColorAt(1, QColor(120, 70, 20));
    p.setPen(QPen(QColor(60, 50, 40), 2));
    p.setBrush(glass);
    p.drawEllipse(QPointF(x, 42), 7, 6);
  }
}

// Shares just the shoulders with the others; neck, head and face are built here from
// straight-edged parts in steel colours.
void android(QPainter& p, const Look& l) {
  shoulders(p, l);
  // Neck pistons.
  p.setPen(QPen(QColor(20, 22, 26), 1));
  p.setBrush(QColor(70, 76, 86));
  // The pistons start at y = 76 and the head, drawn later, ends at 84, so their upper ends
  // disappear under the jaw.
  p.drawRect(QRectF(54, 76, 6, 20));
  p.drawRect(QRectF(68, 76, 6, 20));
  QLinearGradient steel(QPointF(40, 0), QPointF(88, 0));
  steel.setColorAt(0, QColor(90, 96, 108));
  // The brightest point lies at 45 percent, about x = 62, so the head seems lit from slightly left
  // of centre.
  steel.setColorAt(0.45, QColor(214, 220, 228));
  steel.setColorAt(1, QColor(70, 76, 88));
  QPainterPath head;
  // Straight cheeks 40 units wide taper from y = 70 to a chin 20 wide; the seams and the grille
  // are placed to fit this outline.
  head.moveTo(44, 40);
  head.cubicTo(44, 24, 84, 24, 84, 40);
  head.lineTo(84, 70);
  head.lineTo(74, 84);
  head.lineTo(54, 84);
  head.lineTo(44, 70);
  head.closeSubpath();
  p.setPen(QPen(QColor(30, 34, 40), 1.4));
  p.setBrush(steel);
  p.drawPath(head);
  // Panel seams.
  p.setPen(QPen(QColor(40, 44, 52, 200), 1));
  p.drawLine(QPointF(64, 26), QPointF(64, 48));
  p.drawLine(QPointF(48, 66), QPointF(56, 82));
  p.drawLine(QPointF(80, 66), QPointF(72, 82));
  // Ear discs.
  for (double x : {42.0, 86.0}) {
    p.setPen(QPen(QColor(20, 22, 26), 1));
    p.setBrush(QColor(60, 66, 76));
    p.drawEllipse(QPointF(x, 56), 5, 8);
    p.setPen(QPen(l.iris, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(x, 56), 2.5, 4);
  }
  // Glowing visor slit.
  QRadialGradient glow(QPointF(64, 57), 30);
  glow.setColorAt(0, withAlpha(l.iris, 150));
  glow.setColorAt(1, withAlpha(l.iris, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  // The gradient is round but the ellipse is only 12 high, which turns the glow into a band. It
  // fades to nothing at the sides, and the bright slit is painted over its middle.
  p.drawEllipse(QPointF(64, 57), 30, 12);
  p.setPen(QPen(QColor(10, 20, 24), 1));
  QLinearGradient slit(QPointF(0, 53), QPointF(0, 61));
  slit.setColorAt(0, QColor(220, 255, 255));
  slit.setColorAt(1, l.iris.darker(150));
  p.setBrush(slit);
  p.drawRoundedRect(QRectF(47, 53, 34, 8), 3, 3);
  // Mouth grille.
  p.setPen(QPen(QColor(30, 34, 40), 1.5));
  for (int i = 0; i < 4; ++i) p.drawLine(QPointF(56, 70 + i * 3), QPointF(72, 70 + i * 3));
  // Antenna with a warning light.
  p.setPen(QPen(QColor(50, 54, 62), 2));
  p.drawLine(QPointF(78, 30), QPointF(90, 12));
  QRadialGradient bulb(QPointF(90, 12), 6);
  bulb.setColorAt(0, QColor(255, 230, 230));
  bulb.setColorAt(0.4, QColor(255, 50, 40));
  // Fades to the same red at zero alpha, exactly at the edge of the ellipse, so the lamp has a
  // soft glow and no visible rim.
  bulb.setColorAt(1, QColor(255, 50, 40, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(bulb);
  p.drawEllipse(QPointF(90, 12), 6, 6);
}

// Uses the common shoulders and neck, but its own head and eyes, because faceShape() and
// features() suit a plain oval face.
void zhal(QPainter& p, const Look& l) {
  shoulders(p, l, true);
  neck(p, l.skin);
  // A tall cranium narrowing to a small chin.
  QPainterPath head;
  head.moveTo(64, 86);
  head.cubicTo(50, 86, 42, 70, 41, 56);
  head.cubicTo(38, 30, 50, 16, 64, 16);
  head.cubicTo(78, 16, 90, 30, 87, 56);
  head.cubicTo(86, 70, 78, 86, 64, 86);
  QRadialGradient g(QPointF(56, 40), 50);
  g.setColorAt(0, l.skin.lighter(125));
  g.setColorAt(0.7, l.skin);
  g.setColorAt(1, l.skin.darker(170));
  p.setPen(QPen(l.skin.darker(220), 1));
  p.setBrush(g);
  p.drawPath(head);
  // Large slanted eyes.
  for (double side : {-1.0, 1.0}) {
    p.save();
    // Move first, then turn: each eye is then drawn around the origin and tilts about its own
    // centre, at x = 53 and 75. The opposite angles lower both outer corners. Without save and
    // restore the second eye would start from the first one's position.
    p.translate(64 + side * 11, 58);
    p.rotate(side * 28);
    QRadialGradient e(QPointF(-1.5, -1.5), 9);
    e.setColorAt(0, QColor(60, 50, 80));
    e.setColorAt(1, QColor(4, 4, 8));
    p.setPen(QPen(l.skin.darker(250), 0.8));
    p.setBrush(e);
    p.drawEllipse(QPointF(0, 0), 9, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QPointF(-3, -1.5), 1.6, 1.1);
    p.restore();
  }
  p.setPen(Qt::NoPen);
  p.setBrush(l.skin.darker(200));
  p.drawEllipse(QPointF(62, 70), 0.9, 1.4);
  p.drawEllipse(QPointF(66, 70), 0.9, 1.4);
  p.setPen(QPen(l.skin.darker(210), 1.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(59, 77), QPointF(69, 77));
  // Forehead markings.
  p.setPen(Qt::NoPen);
  p.setBrush(withAlpha(QColor(230, 200, 255), 200));
  // Three dots going down the forehead at y = 28, 34 and 40, with radii shrinking from 1.8 to 1.4
  // and 1.0.
  for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(64, 28 + i * 6), 1.8 - i * 0.4, 1.8 - i * 0.4);
}

}  // namespace

QImage portrait(int kind, int side) {
  QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
  // Clears the undefined pixels of a new image before anything is blended onto it.
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // Lets the drawing code keep its 128-unit grid for any size; at side 64 the factor is 0.5. Pen
  // widths shrink and grow with it.
  p.scale(side / 128.0, side / 128.0);
  const Look& l = looks[((kind % 5) + 5) % 5];
  // Backdrop, figure, frame: each covers the one before, so the order is fixed.
  background(p, l);
  switch (kind) {
    case 0: ace(p, l); break;
    case 1: vega(p, l); break;
    case 2: brakk(p, l); break;
    case 3: android(p, l); break;
    default: zhal(p, l); break;
  }
  frame(p, l);
  return img;
}

}  // namespace art
