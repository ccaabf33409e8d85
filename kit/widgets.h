#pragma once
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QWidget>
#include <functional>
#include <optional>

#include "kit/pictureLoad.h"

// The kinds of control that localisation tells apart but that share a Qt class. Everything else maps
// to a plain Qt widget:
//   skinned button            QPushButton (any QAbstractButton that is not a check or radio box)
//   skinned check/radio box   QCheckBox, QRadioButton
//   skinned group box         QGroupBox (checkable where the window needs it)
//   skinned or plain label    QLabel
//   skinned edit field        QLineEdit
//   plain edit field          PlainEdit (below)
//   skinned numeric edit      QSpinBox (any QAbstractSpinBox), FloatEdit (below) for numbers with decimals
//   skinned combo box         QComboBox
//   menu item                 QAction with a name; QMenu for an item that holds others
//   picture                   PictureBox (below)
//   status panel              StatusPanel (below)
//   filled shape              FilledShape (below)
//   a form inside a window    EmbeddedForm (below)

// An edit field that localisation fills with the language text (the skinned QLineEdit keeps its text).
class PlainEdit : public QLineEdit {
  Q_OBJECT
 public:
  using QLineEdit::QLineEdit;
};

// A picture: localisation leaves it alone although it is a QLabel underneath. A picture is no control:
// inside a disabled window (a client's read-only slot row) it shows in its own colours, not greyed.
class PictureBox : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

 protected:
  // Where the picture goes: inside the frame and the margin.
  QRect pictureRoom() const;
  void paintEvent(QPaintEvent* event) override;
};

// A picture stretched over the whole box, as the main window's background is. The file is decoded on a
// worker thread and stretched there once the box's size is known (a fixed size, or the box is shown);
// the box takes the picture in when it is painted. One copy is kept, at the box's size: when the box
// changes size, the file is decoded again for the new size, and the old copy is stretched meanwhile.
class BackgroundPicture : public PictureBox {
  Q_OBJECT
 public:
  using PictureBox::PictureBox;
  // Shows the picture in file from the box's next paint on. failed runs with the reason when the file
  // turns out to be no readable picture; the previous picture stays then.
  void load(const QString& file, std::function<void(const QString&)> failed);
  // The same, but only once the box is first shown: a picture in a window that may never open would
  // otherwise be held decoded all the while.
  void loadAtFirstShow(const QString& file);
  // Takes in a picture still being decoded, waiting for it.
  void takeIn();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  PictureLoad pending_;
  QString pendingFile_;
  std::function<void(const QString&)> failed_;
  QString shownFile_;
  QSize shownOwnSize_;
  QString atFirstShow_;
};

// One panel of a status bar: its text is set by the program, never by localisation. Its width comes
// from the bar (a panel that fills it) or is fixed, never from its text: a text too long for the panel
// is cut with "…" and shown whole in the panel's tool tip, so a long name cannot widen the window.
// text() stays the whole text.
class StatusPanel : public QLabel {
  Q_OBJECT
 public:
  explicit StatusPanel(QWidget* parent = nullptr) : StatusPanel(QString(), parent) {}
  explicit StatusPanel(const QString& text, QWidget* parent = nullptr);

  // The text as the panel draws it.
  QString shownText() const;
  // No width of its own: the bar's stretch or a fixed width gives it one.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
};

// A numeric field for a floating-point setting: it shows three decimals but keeps the value it was
// given until the player edits it, so opening and accepting a dialog never rounds what the file holds.
class FloatEdit : public QDoubleSpinBox {
  Q_OBJECT
 public:
  explicit FloatEdit(QWidget* parent = nullptr) : QDoubleSpinBox(parent) {
    setDecimals(3);
    setRange(-1e9, 1e9);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    connect(this, &QDoubleSpinBox::valueChanged, this, [this] {
      if (!loading_) edited_ = true;
    });
  }

  // nullopt: the stored text was no number; the field shows 0.
  void setStoredValue(std::optional<double> value) {
    loading_ = true;
    setValue(value.value_or(0.0));
    loading_ = false;
    stored_ = value;
    edited_ = false;
  }

  // What to write back: the value as given while unedited (nullopt when that was no number), else the
  // value the player typed.
  std::optional<double> valueToStore() const { return edited_ ? std::optional<double>(value()) : stored_; }
  bool edited() const { return edited_; }

 private:
  std::optional<double> stored_;
  bool loading_ = false;
  bool edited_ = false;
};

// A filled rectangle in one colour. It paints itself rather than relying on its palette, which a
// skin's style sheet would override.
class FilledShape : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  void setBrushColor(const QColor& c) {
    color_ = c;
    update();
  }
  QColor brushColor() const { return color_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), color_);
  }

 private:
  QColor color_{Qt::black};
};

// A form of its own shown inside another window (a lobby's slot rows). It owns its components, so
// the window around it neither localises them nor counts them among its own.
class EmbeddedForm : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
};
