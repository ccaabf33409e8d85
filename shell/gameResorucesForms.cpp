#include "gameResorucesForms.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "kit/menuDialog.h"
#include "kit/widgets.h"
#include "platform/cp1252.h"
#include "shell/gameResoruces.h"

using platform::MsgButton;
using platform::MsgKind;

namespace {

enum class TextRule { caption, editText, hintOnly, untouched };

TextRule ruleFor(QObject* c) {
  // Pictures and status panels are labels underneath, but localisation must not touch them.
  if (qobject_cast<PictureBox*>(c) || qobject_cast<StatusPanel*>(c)) return TextRule::untouched;
  if (qobject_cast<PlainEdit*>(c)) return TextRule::editText;
  if (qobject_cast<QAction*>(c) || qobject_cast<QMenu*>(c)) return TextRule::caption;
  if (qobject_cast<QAbstractButton*>(c) || qobject_cast<QGroupBox*>(c) || qobject_cast<QLabel*>(c)) {
    return TextRule::caption;
  }
  if (qobject_cast<QComboBox*>(c) || qobject_cast<QLineEdit*>(c) || qobject_cast<QAbstractSpinBox*>(c)) {
    return TextRule::hintOnly;
  }
  return TextRule::untouched;
}

void setCaption(QObject* c, const QString& text) {
  if (auto* m = qobject_cast<QMenu*>(c)) {
    m->setTitle(text);
  } else if (auto* a = qobject_cast<QAction*>(c)) {
    a->setText(text);
  } else if (auto* b = qobject_cast<QAbstractButton*>(c)) {
    b->setText(text);
  } else if (auto* g = qobject_cast<QGroupBox*>(c)) {
    g->setTitle(text);
  } else if (auto* l = qobject_cast<QLabel*>(c)) {
    // Text from a file is shown as it stands, never read as markup.
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
  }
}

void clearHint(QObject* c) {
  if (auto* m = qobject_cast<QMenu*>(c)) {
    m->menuAction()->setToolTip(QString());
  } else if (auto* a = qobject_cast<QAction*>(c)) {
    a->setToolTip(QString());
  } else if (auto* w = qobject_cast<QWidget*>(c)) {
    w->setToolTip(QString());
  }
}

// Qt's own helper objects (the line edit inside a spin box, scroll-area parts) carry "qt_" names;
// they are not components of the window.
bool isComponent(const QObject* c) {
  const QString n = c->objectName();
  return !n.isEmpty() && !n.startsWith(QLatin1String("qt_"));
}

// The components of a form shown inside the window belong to that form, not to the window.
bool ownedBy(const QObject* c, const QObject* window) {
  for (const QObject* o = c->parent(); o && o != window; o = o->parent()) {
    if (qobject_cast<const EmbeddedForm*>(o)) return false;
  }
  return true;
}

const char* buttonName(MsgButton id) {
  switch (id) {
    case MsgButton::yes: return "yes";
    case MsgButton::no: return "no";
    case MsgButton::ok: return "ok";
    case MsgButton::cancel: return "cancel";
    case MsgButton::abort: return "abort";
    case MsgButton::none: break;
  }
  return "none";
}

QStyle::StandardPixmap iconFor(MsgKind kind) {
  switch (kind) {
    case MsgKind::warning: return QStyle::SP_MessageBoxWarning;
    case MsgKind::error: return QStyle::SP_MessageBoxCritical;
    case MsgKind::information: return QStyle::SP_MessageBoxInformation;
    case MsgKind::confirmation: return QStyle::SP_MessageBoxQuestion;
  }
  return QStyle::SP_MessageBoxInformation;
}

// Our message dialog. It takes the owner's skin through Qt's style-sheet inheritance.
// A menu dialog for its centring: Qt would centre it for its size before the text's line breaks are
// known, some 25 pixels off.
class MessageDialog : public MenuDialog {
 public:
  MessageDialog(QWidget* owner, const platform::PromptRequest& r)
      : MenuDialog("FRM_messageDialog", "", QSize(), false, owner), escape_(platform::escapeButton(r)) {
    setWindowTitle(platform::fromCp1252(r.title));
    setWindowFlags(dialogFlagsWithoutIcons());
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* icon = new PictureBox(this);
    icon->setObjectName("IMG_kind");
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(iconFor(r.kind), nullptr, this).pixmap(side, side));
    icon->setAlignment(Qt::AlignTop);
    auto* text = new QLabel(this);
    text->setObjectName("LBL_text");
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setText(platform::fromCp1252(r.text));
    text->setMinimumWidth(260);
    row->addWidget(icon);
    row->addWidget(text, 1);
    outer->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (const platform::PromptButton& b : r.buttons) {
      auto* btn = new QPushButton(platform::fromCp1252(b.caption), this);
      btn->setObjectName(QString("BTN_") + buttonName(b.id));
      btn->setAutoDefault(true);
      const MsgButton id = b.id;
      connect(btn, &QPushButton::clicked, this, [this, id] {
        pressed_ = id;
        accept();
      });
      buttons->addWidget(btn);
      if (buttons->count() == 2) btn->setDefault(true);
    }
    outer->addLayout(buttons);
    // The size is the layout's at every moment: a wrapped text would otherwise be sized one way before
    // the window shows and another after, and the window be centred for the first.
    outer->setSizeConstraint(QLayout::SetFixedSize);
  }

  MsgButton pressed() const { return pressed_; }

 protected:
  void reject() override {
    pressed_ = escape_;
    QDialog::reject();
  }

 private:
  MsgButton escape_;
  MsgButton pressed_ = MsgButton::none;
};

}  // namespace

void applyText(std::string_view value, QObject* component) {
  switch (ruleFor(component)) {
    case TextRule::caption:
      // A key present with an empty value keeps the design text.
      if (!value.empty()) setCaption(component, platform::fromCp1252(value));
      clearHint(component);
      break;
    case TextRule::editText:
      if (!value.empty()) static_cast<QLineEdit*>(component)->setText(platform::fromCp1252(value));
      clearHint(component);
      break;
    case TextRule::hintOnly:
      clearHint(component);
      break;
    case TextRule::untouched:
      break;
  }
}

bool localizeForm(QWidget* window, std::string_view fileName) {
  const settings::IniIndex& file = loadLanguageFile(fileName);
  const std::string section = window->objectName().toStdString();
  // The caption is set even when the file has no text for it: the player then sees "-1".
  window->setWindowTitle(platform::fromCp1252(languageText(file, section, "title")));
  const QList<QObject*> components = window->findChildren<QObject*>();
  for (QObject* c : components) {
    if (!isComponent(c) || !ownedBy(c, window)) continue;
    applyText(languageText(file, section, c->objectName().toStdString()), c);
  }
  return true;
}

MsgButton DialogPrompter::ask(QWidget* owner, const platform::PromptRequest& request) {
  if (!request.skinned) {
    QMessageBox box(owner);
    box.setWindowTitle(platform::fromCp1252(request.title));
    box.setTextFormat(Qt::PlainText);
    box.setText(platform::fromCp1252(request.text));
    box.setIcon(request.kind == MsgKind::error     ? QMessageBox::Critical
                : request.kind == MsgKind::warning ? QMessageBox::Warning
                                                   : QMessageBox::Information);
    box.setStandardButtons(QMessageBox::Ok);
    // These boxes come before any window of ours, perhaps while another copy of the menu covers the
    // screen above all others: unless the box is above all too and takes the focus, nobody sees it.
    box.setWindowFlags(dialogFlagsWithoutIcons() | Qt::WindowStaysOnTopHint);
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
    return MsgButton::ok;
  }
  MessageDialog dialog(owner, request);
  dialog.exec();
  return dialog.pressed();
}
