#pragma once
#include <QColor>
#include <QWidget>
#include <array>
#include <vector>

#include "kit/menuDialog.h"

class QGroupBox;
class QPushButton;
class QSpinBox;

// A coloured rectangle with an outline (the player's colour, a palette swatch). A press is reported,
// so a swatch can be picked with the mouse.
class ColorShape : public QWidget {
  Q_OBJECT
 public:
  explicit ColorShape(QWidget* parent = nullptr);
  void setColor(const QColor& color);
  QColor color() const { return color_; }
  void setOutlineWidth(int pixels);
  int outlineWidth() const { return outline_; }

 signals:
  void pressed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QColor color_{Qt::white};
  int outline_ = 1;
};

// One colour of the palette and the swatch that shows it.
struct PaletteColor {
  unsigned char red, green, blue;
  ColorShape* swatch = nullptr;
};

// The palette offered in the colour dialog, in order, 14 to a row.
extern const std::array<std::array<unsigned char, 3>, 70> definedColors;

// Chooses the player's colour: from the palette, by its three components, or at random.
class TFRM_playerColor : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_playerColor(QWidget* parent = nullptr);

  // The window as it opens with the given colour (the palette built at the first opening), without
  // the modal run.
  void prepare(int red, int green, int blue);

  QGroupBox* GRP_def;
  ColorShape* SHP_color;
  QSpinBox* STE_red;
  QSpinBox* STE_green;
  QSpinBox* STE_blue;
  QPushButton* BTN_random;
  QPushButton* BTN_accept;
  std::vector<PaletteColor> palette;

  void swatchPress(size_t index);
  void BTN_randomClick();

 private:
  void buildPalette();
  void trackEditChange();
};
extern TFRM_playerColor* FRM_playerColor;

// The colour dialog opened with a colour; gives back the colour shown when it closes (Ok and Esc alike).
QColor showPlayerColor(int red, int green, int blue);
