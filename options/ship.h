#pragma once
#include <QColor>
#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "options/choiceDialog.h"

class QPainter;
class QPlainTextEdit;
class PictureBox;

// A horizontal bar chart of small whole numbers: one bar per value, the first value added lowest, on
// a value axis from 0 to a fixed maximum; no axes, legend or marks.
class BarChart : public QWidget {
  Q_OBJECT
 public:
  explicit BarChart(QWidget* parent = nullptr);

  void clear();
  void add(int value);
  const std::vector<int>& values() const { return values_; }
  void setBackground(const QColor& color);
  QColor background() const { return background_; }

  static constexpr int axisMaximum = 5;
  static inline const QColor barColor{64, 128, 128};
  static inline const QColor outlineColor{46, 90, 90};
  static constexpr int outlineWidth = 2;
  // Share of its slot that a bar covers across.
  static constexpr double barShare = 0.75;

  void paintChart(QPainter& painter, const QRect& area) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<int> values_;
  QColor background_{Qt::white};
};

// One craft: its four properties (0 to 5) and its description.
struct TShip {
  int speed, accel, armor, handling;
  std::string description;
};

// Chooses the player's craft, with its properties as a bar chart.
class TFRM_ship : public ChoiceDialog {
  Q_OBJECT
 public:
  explicit TFRM_ship(QWidget* parent = nullptr);

  // The window as showShip opens it, without the modal run.
  void prepare();
  // After the run: the craft chosen (or the one it opened on), as a list position.
  int finish();

  PictureBox* IMG_ship;
  BarChart* Chart;
  QPlainTextEdit* MMO_ship;

  int currentShip = 1;  // craft number 1 to 5
  std::vector<TShip> ships;

  static inline const QColor chartBackground{145, 146, 159};

 protected:
  void listChange(int position) override;
  void showChoice(int position) override;

 private:
  int openingPosition_ = 0;
};
extern TFRM_ship* FRM_ship;

// The craft dialog; returns the chosen craft's list position.
int showShip();
