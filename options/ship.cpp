/*
 * Implements the craft chooser and the bar chart it shows. showShip prepares the dialog, runs it
 * and collects the result, in that order. While the player browses, each list change updates
 * currentShip and redraws the picture, chart and description. Positions count from 0 and craft
 * numbers from 1, and the conversions between them are made here.
 */
#include "ship.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "kit/languageTexts.h"
#include "kit/menuPictures.h"
#include "kit/widgets.h"
#include "platform/cp1252.h"

TFRM_ship* FRM_ship = nullptr;

BarChart::BarChart(QWidget* parent) : QWidget(parent) {}

void BarChart::clear() {
  values_.clear();
  update();
}

void BarChart::add(int value) {
  values_.push_back(value);
  update();
}

void BarChart::setBackground(const QColor& color) {
  background_ = color;
  update();
}

// For a height of 96 and four values, a slot is 24 high and a bar 18 thick, with 3 free above and
// below. With the area starting at 0, the first bar's top is 75. In a width of 200, the value 3
// gives a length of 120.
void BarChart::paintChart(QPainter& painter, const QRect& area) const {
  painter.fillRect(area, background_);
  if (values_.empty() || area.width() <= 0) return;
  const double slot = static_cast<double>(area.height()) / static_cast<double>(values_.size());
  // At least one pixel, so that bars do not vanish when many values share a small height.
  const int thickness = std::max(1, static_cast<int>(slot * barShare + 0.5));
  for (size_t i = 0; i < values_.size(); ++i) {
    // Values off the axis are drawn at its ends: 7 as 5, and -1 as 0, which draws nothing.
    const int value = std::clamp(values_[i], 0, axisMaximum);
    const int length = area.width() * value / axisMaximum;
    if (length <= 0) continue;  // an empty bar shows nothing, not even its outline
    // The first value sits in the lowest slot.
    const double slotTop = area.bottom() + 1 - slot * static_cast<double>(i + 1);
    const int top = static_cast<int>(slotTop + (slot - thickness) / 2.0 + 0.5);
    const QRect bar(area.left(), top, length, thickness);
    painter.fillRect(bar, outlineColor);
    painter.fillRect(bar.adjusted(outlineWidth, outlineWidth, -outlineWidth, -outlineWidth), barColor);
  }
}

void BarChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintChart(painter, rect());
}

namespace {

// Speed, accel, armor and handling of the five craft.
constexpr int shipProperties[5][4] = {{3, 3, 3, 4}, {4, 3, 1, 3}, {3, 2, 4, 3}, {2, 3, 5, 4}, {5, 4, 0, 3}};

}  // namespace

TFRM_ship::TFRM_ship(QWidget* parent)
    : ChoiceDialog("FRM_ship", "Choose your ship", "Choose your favourite ship", parent) {
  auto* outer = new QVBoxLayout(this);
  auto* listRow = new QHBoxLayout;
  auto* listLabel = new QLabel("Ship:", this);
  listLabel->setObjectName("LBL_choose");
  listRow->addWidget(listLabel);
  // The list and the two buttons are inherited; this constructor only places them in the layout.
  listRow->addWidget(CBO_choose, 1);
  outer->addLayout(listRow);

  auto* details = new QGroupBox("Details", this);
  details->setObjectName("GRP_details");
  auto* detailRows = new QVBoxLayout(details);
  IMG_ship = new PictureBox(details);
  IMG_ship->setObjectName("IMG_ship");
  IMG_ship->setFixedSize(256, 256);
  IMG_ship->setScaledContents(true);
  detailRows->addWidget(IMG_ship, 0, Qt::AlignHCenter);

  // The labels share the chart's height in four equal parts, so each stands beside its bar.
  auto* chartRow = new QHBoxLayout;
  auto* labels = new QVBoxLayout;
  labels->setSpacing(0);
  for (const auto& [name, caption] : {std::pair{"LBL_speed", "Speed:"}, std::pair{"LBL_accel", "Accel:"},
                                      std::pair{"LBL_armor", "Armor:"}, std::pair{"LBL_handling", "Handling:"}}) {
    auto* label = new QLabel(caption, details);
    label->setObjectName(name);
    labels->addWidget(label, 1);
  }
  Chart = new BarChart(details);
  Chart->setObjectName("Chart");
  // Four labels over 96 pixels get 24 each, the same as the chart's slots for four values.
  Chart->setFixedHeight(96);
  chartRow->addLayout(labels);
  chartRow->addWidget(Chart, 1);
  detailRows->addLayout(chartRow);

  MMO_ship = new QPlainTextEdit(details);
  MMO_ship->setObjectName("MMO_ship");
  MMO_ship->setReadOnly(true);
  MMO_ship->setFixedHeight(64);
  detailRows->addWidget(MMO_ship);
  outer->addWidget(details);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BTN_ok);
  buttons->addWidget(BTN_cancle);
  outer->addLayout(buttons);
}

void TFRM_ship::prepare() {
  // The descriptions come from the language file, which is read before the first opening.
  if (ships.empty()) {
    // The columns of shipProperties must keep the order of TShip's fields: speed, accel, armor,
    // handling.
    for (int i = 0; i < 5; ++i) {
      const int* p = shipProperties[i];
      ships.push_back({p[0], p[1], p[2], p[3], res_varnixTexts[static_cast<size_t>(i)]});
    }
  }
  Chart->setBackground(chartBackground);
  openingPosition_ = currentShip - 1;
  // Comes after ships is filled, because showChoice treats every position as out of range while
  // ships is empty.
  openOn(res_varnixNames, openingPosition_);
}

// Browsing has already moved currentShip, so it is set again from the final position. Opened on
// craft 2 and browsed to craft 4, a closing position of 1 puts it back to 2.
int TFRM_ship::finish() {
  const int position = closingPosition(openingPosition_);
  currentShip = position + 1;
  return position;
}

void TFRM_ship::listChange(int position) {
  currentShip = position + 1;
  showChoice(position);
}

void TFRM_ship::showChoice(int position) {
  // Cleared before the range check, so a position such as -1, a list without a selection, leaves
  // chart, text and picture all empty.
  Chart->clear();
  if (position < 0 || position >= static_cast<int>(ships.size())) {
    MMO_ship->clear();
    IMG_ship->clear();
    return;
  }
  const TShip& ship = ships[static_cast<size_t>(position)];
  // The first bar added is the lowest: handling at the bottom, speed on top.
  Chart->add(ship.handling);
  Chart->add(ship.armor);
  Chart->add(ship.accel);
  Chart->add(ship.speed);
  MMO_ship->setPlainText(platform::fromCp1252(ship.description));
  IMG_ship->setPixmap(menuPictures().ship.picture(position));
}

int showShip() {
  FRM_ship->prepare();
  FRM_ship->openModal();
  return FRM_ship->finish();
}
