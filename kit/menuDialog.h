#pragma once
#include <QDialog>
#include <QMargins>

// Whether margins Qt reports around a window can be a window manager's frame: none of its sides wider
// than a border or title bar is, the two side borders alike. A size the window system reports late
// gives margins as wide as the difference on the right and at the bottom.
bool isPlausibleFrame(const QMargins& m);

// The base of every dialog of the menu: created once at start-up and kept for the whole run, opened
// modally by its opening routine, closed by its buttons or Esc.
class MenuDialog : public QDialog {
  Q_OBJECT
 public:
  // formName is the window's name (also its language section); clientSize 0x0 leaves the size to the
  // layout. skinned: the window takes the menu's skin when it is created.
  MenuDialog(const char* formName, const char* designCaption, QSize clientSize, bool skinned,
             QWidget* parent = nullptr);

  // Centres the window on the screen and runs it modally; returns the dialog's result. Unlike exec(),
  // the modal run survives hiding the window: hideWhileModal() and showAgain() let a dialog step aside
  // while another window runs and come back with its run intact.
  int openModal();

  void hideWhileModal();
  void showAgain();
  bool isRunningModal() const { return running_; }

  // Centres the window's frame on the screen it opens on, for the size its layout gives it now. Every
  // showing centres again, and a shown window follows its screen's geometry and its own first frame.
  void centreOnScreen();

  // The window the menu's dialogs stay above (the main window once it exists).
  static void setOwnerWindow(QWidget* owner);
  // What gives a skinned dialog the menu's skin as it is created. The skin is the shell's, above the
  // dialogs of every subsystem, so the start-up installs it before it creates them; until then a
  // dialog keeps Qt's look.
  static void setSkinner(bool (*skin)(QWidget* window));

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class QScreen* targetScreen() const;
  QSize expectedFrameSize() const;
  // The frame the window system reports round the shown window; none while it is hidden or unframed.
  QMargins shownFrame() const;
  // Where the window's frame is now, by the window system's latest word.
  QPoint framePlace() const;
  void followFrame();

  bool running_ = false;
  bool steppedAside_ = false;
  // From a showing until the window manager's frame is known and the window is centred with it.
  bool settling_ = false;
  QSize centredFrame_;
  int corrections_ = 0;
  int settleLooks_ = 0;
  class QTimer* settleTimer_ = nullptr;
  QPoint placedAt_;  // where the frame was put, to tell the player's moves from the program's
  QMetaObject::Connection screenMoved_;
  QMetaObject::Connection screenAreaMoved_;
};

class QHBoxLayout;
class QPushButton;

// A dialog's usual pair of buttons, on the right of a row of their own: the first is the default
// button (Enter presses it), the second never takes Enter for itself.
QHBoxLayout* buttonPair(QWidget* dialog, QPushButton*& first, const char* firstName, const char* firstText,
                        QPushButton*& second, const char* secondName, const char* secondText);

// "No border icons": no minimise, maximise or close button. A title bar without buttons is not to be
// had from every window manager (openbox keeps close and minimise on any titled dialog, whatever the
// hints), so such a window has no title bar at all: then no window manager draws a button on it.
Qt::WindowFlags dialogFlagsWithoutIcons();

// A hidden control keeps its place: the windows are designed for a platform where hiding a control
// leaves its rectangle empty, so the others never move up into it (a map's hard medal stays in the hard
// slot when the easy one is not won). Applies to every named control of the window, also to controls
// added after it was built. Every menu dialog does this itself; other windows call it once.
void keepPlacesOfHiddenControls(QWidget* window);
