#pragma once
#include <QLabel>
#include <QLineEdit>

// The kinds of control that localisation tells apart but that share a Qt class. Everything else maps
// to a plain Qt widget:
//   skinned button            QPushButton (any QAbstractButton that is not a check or radio box)
//   skinned check/radio box   QCheckBox, QRadioButton
//   skinned group box         QGroupBox (checkable where the window needs it)
//   skinned or plain label    QLabel
//   skinned edit field        QLineEdit
//   plain edit field          PlainEdit (below)
//   skinned numeric edit      QSpinBox (any QAbstractSpinBox)
//   skinned combo box         QComboBox
//   menu item                 QAction with a name; QMenu for an item that holds others
//   picture                   PictureBox (below)
//   status panel              StatusPanel (below)

// An edit field that localisation fills with the language text (the skinned QLineEdit keeps its text).
class PlainEdit : public QLineEdit {
  Q_OBJECT
 public:
  using QLineEdit::QLineEdit;
};

// A picture: localisation leaves it alone although it is a QLabel underneath.
class PictureBox : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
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
