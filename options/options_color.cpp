/*
 * Lets the player settle on a colour and hands it back to the caller. showPlayerColor fills the
 * one dialog instance through prepare, runs it modally and reads the sample rectangle afterwards.
 * Swatch presses, the random button, typing and dragging all go through the three number fields,
 * whose changes repaint the sample from their combined values. The sample is thus the result, and
 * the fields feed it. The palette swatches are built by the first prepare and kept for later
 * openings.
 */
#include "options_color.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <chrono>
#include <random>

// Starts out null and has to be set before showPlayerColor is called.
TFRM_playerColor* FRM_playerColor = nullptr;

// An entry's place here fixes its place in the grid: entry 30 lands in row 2, column 2, counting
// from 0. A list shorter than 70 would be filled up with black entries, a longer one does not
// compile.
const std::array<std::array<unsigned char, 3>, 70> definedColors = {{
    {252, 231, 128}, {238, 239, 0},   {249, 244, 0},   {245, 211, 0},   {243, 194, 0},   {240, 165, 0},
    {236, 135, 14},  {234, 124, 19},  {228, 72, 31},   {204, 31, 47},   {165, 47, 51},   {167, 31, 60},
    {120, 34, 53},   {255, 137, 151},
    {8, 68, 58},     {232, 30, 65},   {202, 47, 86},   {211, 34, 93},   {192, 16, 111},  {231, 0, 151},
    {178, 32, 82},   {155, 52, 142},  {202, 15, 134},  {198, 7, 105},   {176, 40, 182},  {110, 49, 144},
    {79, 71, 142},   {99, 62, 150},
    {84, 52, 120},   {35, 60, 76},    {17, 122, 203},  {0, 154, 183},   {40, 65, 86},    {47, 83, 167},
    {40, 87, 210},   {0, 120, 184},   {85, 102, 164},  {39, 150, 182},  {0, 172, 211},   {0, 175, 196},
    {0, 149, 177},   {0, 210, 226},
    {0, 170, 160},   {0, 153, 127},   {0, 206, 157},   {0, 152, 100},   {0, 119, 85},    {0, 102, 81},
    {0, 138, 78},    {57, 106, 55},   {0, 138, 125},   {58, 156, 0},    {42, 83, 37},    {105, 106, 25},
    {70, 122, 34},   {0, 165, 19},
    {70, 187, 0},    {127, 198, 0},   {140, 208, 0},   {225, 199, 0},   {234, 221, 0},   {240, 169, 48},
    {226, 146, 0},   {186, 131, 44},  {80, 70, 43},    {1, 1, 1},       {100, 100, 100}, {150, 150, 150},
    {200, 200, 200}, {255, 255, 255},
}};

namespace {

constexpr int swatchesPerRow = 14;
constexpr int swatchSide = 32;
constexpr int swatchPitch = 35;
constexpr int paletteLeft = 8;
constexpr int paletteTop = 24;
// Rounds up, so a partly filled last row still gets its height: 70 entries give (70 + 13) / 14 = 5
// rows, and 71 would give 6.
constexpr int paletteRows = (static_cast<int>(definedColors.size()) + swatchesPerRow - 1) / swatchesPerRow;

// A track edit: the number field (the control itself) with a bar beside it that moves with it.
QSpinBox* trackEdit(QWidget* parent, QGridLayout* grid, int row, const char* name, const char* caption) {
  auto* label = new QLabel(caption, parent);
  // Skips the four characters of the prefix, so "STE_red" names its label "LBL_red"; a name must
  // be at least that long.
  label->setObjectName(QString("LBL_") + (name + 4));
  auto* edit = new QSpinBox(parent);
  edit->setObjectName(name);
  edit->setRange(0, 255);
  auto* bar = new QSlider(Qt::Horizontal, parent);
  bar->setRange(0, 255);
  // The two controls drive each other without looping, because setValue emits valueChanged only on
  // a real change: the echo finds the value already in place.
  QObject::connect(edit, &QSpinBox::valueChanged, bar, &QSlider::setValue);
  QObject::connect(bar, &QSlider::valueChanged, edit, &QSpinBox::setValue);
  grid->addWidget(label, row, 0);
  grid->addWidget(edit, row, 1);
  grid->addWidget(bar, row, 2);
  return edit;
}

}  // namespace

ColorShape::ColorShape(QWidget* parent) : QWidget(parent) {}

void ColorShape::setColor(const QColor& color) {
  color_ = color;
  update();
}

void ColorShape::setOutlineWidth(int pixels) {
  outline_ = pixels;
  update();
}

// The outline is what stays black around the inset fill. On a 32 pixel swatch a width of 1 leaves
// a 30 pixel square of colour, a width of 4 leaves 24.
void ColorShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  p.fillRect(rect().adjusted(outline_, outline_, -outline_, -outline_), color_);
}

void ColorShape::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit pressed();
  QWidget::mousePressEvent(event);
}

TFRM_playerColor::TFRM_playerColor(QWidget* parent) : MenuDialog("FRM_playerColor", "Color", QSize(), true, parent) {
  // Thirteen steps of 35, one swatch and both margins give 8 + 455 + 32 + 8 = 503. The controls
  // start at 24 + 140 + 32 + 10 = 206 and the group is 302 high, so the window comes to 519 by
  // 354.
  const int groupWidth = paletteLeft + (swatchesPerRow - 1) * swatchPitch + swatchSide + paletteLeft;
  const int controlsTop = paletteTop + (paletteRows - 1) * swatchPitch + swatchSide + 10;
  const int groupHeight = controlsTop + 96;
  setFixedSize(groupWidth + 16, groupHeight + 52);

  // The swatches sit at fixed places in the group, so the group has no layout of its own; the
  // controls below them are one laid-out strip.
  GRP_def = new QGroupBox("Defined colors", this);
  GRP_def->setObjectName("GRP_def");
  GRP_def->setGeometry(8, 8, groupWidth, groupHeight);
  auto* strip = new QWidget(GRP_def);
  strip->setGeometry(paletteLeft, controlsTop, groupWidth - 2 * paletteLeft, 88);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(0, 0, 0, 0);
  SHP_color = new ColorShape(strip);
  SHP_color->setObjectName("SHP_color");
  SHP_color->setFixedSize(64, 64);
  row->addWidget(SHP_color);
  auto* grid = new QGridLayout;
  STE_red = trackEdit(strip, grid, 0, "STE_red", "Red:");
  STE_green = trackEdit(strip, grid, 1, "STE_green", "Green:");
  STE_blue = trackEdit(strip, grid, 2, "STE_blue", "Blue:");
  row->addLayout(grid, 1);
  BTN_random = new QPushButton("&Random", strip);
  BTN_random->setObjectName("BTN_random");
  // Keeps Enter with Ok even while this button has the focus.
  BTN_random->setAutoDefault(false);
  row->addWidget(BTN_random);

  BTN_accept = new QPushButton("&Ok", this);
  BTN_accept->setObjectName("BTN_accept");
  BTN_accept->setDefault(true);
  // width() is read here, so setFixedSize has to come first; the button then ends 8 pixels from
  // the right edge.
  BTN_accept->setGeometry(width() - 8 - 90, groupHeight + 16, 90, 28);

  for (QSpinBox* edit : {STE_red, STE_green, STE_blue}) {
    connect(edit, &QSpinBox::valueChanged, this, &TFRM_playerColor::trackEditChange);
  }
  connect(BTN_random, &QPushButton::clicked, this, &TFRM_playerColor::BTN_randomClick);
  connect(BTN_accept, &QPushButton::clicked, this, &QDialog::accept);
}

void TFRM_playerColor::trackEditChange() {
  SHP_color->setColor(QColor(STE_red->value(), STE_green->value(), STE_blue->value()));
}

// Entries are appended in table order, so an index into definedColors is also the index into
// palette that swatchPress expects.
void TFRM_playerColor::buildPalette() {
  palette.reserve(definedColors.size());
  for (size_t k = 0; k < definedColors.size(); ++k) {
    const auto& c = definedColors[k];
    PaletteColor entry{c[0], c[1], c[2], new ColorShape(GRP_def)};
    const int column = static_cast<int>(k) % swatchesPerRow;
    const int row = static_cast<int>(k) / swatchesPerRow;
    entry.swatch->setGeometry(paletteLeft + column * swatchPitch, paletteTop + row * swatchPitch, swatchSide,
                              swatchSide);
    entry.swatch->setColor(QColor(c[0], c[1], c[2]));
    entry.swatch->setCursor(Qt::PointingHandCursor);
    entry.swatch->show();
    // Captures the index by value, since entry is a local that is gone after this pass.
    connect(entry.swatch, &ColorShape::pressed, this, [this, k] { swatchPress(k); });
    palette.push_back(entry);
  }
}

// Must run before the modal loop starts. A component outside 0 to 255 is clamped by its field.
void TFRM_playerColor::prepare(int red, int green, int blue) {
  centreOnScreen();
  STE_red->setValue(red);
  STE_green->setValue(green);
  STE_blue->setValue(blue);
  // The fields start at 0, so a first opening with 0, 0, 0 emits no change and would leave the
  // sample at its initial white.
  trackEditChange();  // also when the values were already shown
  if (palette.empty()) buildPalette();
}

// Thins all outlines first, so that one swatch at most is marked. An index beyond the palette
// throws from at().
void TFRM_playerColor::swatchPress(size_t index) {
  for (PaletteColor& entry : palette) entry.swatch->setOutlineWidth(1);
  const PaletteColor& chosen = palette.at(index);
  chosen.swatch->setOutlineWidth(4);
  SHP_color->setColor(QColor(chosen.red, chosen.green, chosen.blue));
  // A field that changes repaints the sample, which may pass through mixed colours; the last
  // change reads all three new components and so ends on the chosen one.
  STE_red->setValue(chosen.red);
  STE_green->setValue(chosen.green);
  STE_blue->setValue(chosen.blue);
}

void TFRM_playerColor::BTN_randomClick() {
  // Seeded anew from the clock at each click, so no generator state is kept in the dialog.
  std::mt19937 generator(static_cast<std::mt19937::result_type>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count()));
  // 255 is never drawn.
  std::uniform_int_distribution<int> component(0, 254);
  STE_red->setValue(component(generator));
  STE_green->setValue(component(generator));
  STE_blue->setValue(component(generator));
  trackEditChange();
}

// The dialog has to outlive its closing, because the sample is read after openModal returns.
QColor showPlayerColor(int red, int green, int blue) {
  FRM_playerColor->prepare(red, green, blue);
  FRM_playerColor->openModal();
  // Ok and Esc alike give back the colour shown.
  return FRM_playerColor->SHP_color->color();
}
