#include "skin.h"

#include <map>
#include <string>

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QEvent>
#include <QFileInfo>
#include <QWidget>

#include "platform/cp1252.h"
#include "platform/fileOps.h"
#include "platform/programFolder.h"
#include "settings/iniDocument.h"
#include "shell/menuServices.h"

namespace {

struct Setting {
  const char* key;
  const char* fallback;
};

// The built-in look: what a skin file leaves out. It matches the demo skin, so a half-written skin
// still looks like one piece.
constexpr Setting colorSettings[] = {
    {"window", "#12161f"},        {"text", "#d6dde8"},          {"disabledText", "#5d6778"},
    {"base", "#0b0e14"},          {"alternateBase", "#121722"}, {"border", "#2c3547"},
    {"accent", "#3fb6e8"},        {"selection", "#1f5f8b"},
    {"selectionText", "#ffffff"}, {"button", "#1f2736"},        {"buttonHover", "#2a3750"},
    {"buttonPressed", "#141a25"}, {"buttonText", "#e4ebf5"},    {"header", "#1a2130"},
    {"headerText", "#9fb3cc"},    {"menuBar", "#0a0d13"},       {"menuText", "#cfd8e6"},
    {"menuHighlight", "#1f5f8b"}, {"menuHighlightText", "#ffffff"}, {"statusBar", "#0a0d13"},
    {"tooltip", "#05070b"},       {"tooltipText", "#e8eef7"},   {"groupTitle", "#f0b44c"},
    {"scrollHandle", "#33405a"},  {"progress", "#3fb6e8"},
};

constexpr const char* defaultFamily = "DejaVu Sans";
constexpr int defaultPointSize = 9;
constexpr int defaultRadius = 3;
constexpr int defaultPadding = 4;

// Everything of a value up to a ';' comment, without the blanks around it.
QString cleanValue(const std::string& raw) {
  std::string v = raw.substr(0, raw.find(';'));
  return platform::fromCp1252(settings::trimBlanks(v)).trimmed();
}

QString readValue(const settings::IniDocument& doc, std::string_view section, std::string_view key) {
  const auto v = doc.value(section, key);
  return v ? cleanValue(*v) : QString();
}

// A colour as the style sheet writes it. Only what QColor understands gets through, so a skin value
// can never carry style sheet text of its own.
QString colorText(const QString& value, const char* fallback) {
  QColor c(value);
  if (value.isEmpty() || !c.isValid()) c = QColor(QString::fromLatin1(fallback));
  if (c.alpha() == 255) return c.name(QColor::HexRgb);
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Font names are letters, digits, blanks and a few marks; anything else would let a value break out of
// the quoted name.
QString familyText(const QString& value) {
  if (value.isEmpty() || value.size() > 64) return QString::fromLatin1(defaultFamily);
  for (const QChar ch : value) {
    if (!(ch.isLetterOrNumber() || ch == ' ' || ch == '-' || ch == '_' || ch == '.')) {
      return QString::fromLatin1(defaultFamily);
    }
  }
  return value;
}

int numberIn(const QString& value, int lo, int hi, int fallback) {
  bool ok = false;
  const int n = value.toInt(&ok);
  return ok && n >= lo && n <= hi ? n : fallback;
}

bool flag(const QString& value, bool fallback) {
  if (value.isEmpty()) return fallback;
  return value != QLatin1String("0") && value.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

// url("...") of a picture beside the skin file, or empty when the skin names none or it is missing.
QString pictureUrl(const QString& fileName, const QString& folder) {
  if (fileName.isEmpty()) return QString();
  const QFileInfo info(QDir(folder), fileName);
  if (!info.isFile()) return QString();
  QString path = info.absoluteFilePath();
  path.replace('\\', QLatin1String("\\\\")).replace('"', QLatin1String("\\\""));
  return QStringLiteral("url(\"%1\")").arg(path);
}

// The sheet, with @name@ standing for the skin's values. Controls are styled by class, never by
// object name: the same rules serve every window, whatever its controls are called.
const char* const sheetTemplate = R"QSS(
QWidget { color: @text@; font-family: "@family@"; font-size: @size@pt; }
QMainWindow, QDialog { background-color: @window@; @backgroundBlock@ }
QWidget:disabled { color: @disabledText@; }

PictureBox { background: transparent; border: none; }

QMenuBar { background-color: @menuBar@; color: @menuText@; border-bottom: 1px solid @border@; padding: 2px; }
QMenuBar::item { background: transparent; padding: 4px 12px; border-radius: @radius@px; }
QMenuBar::item:selected { background-color: @menuHighlight@; color: @menuHighlightText@; }
QMenuBar::item:pressed { background-color: @buttonPressed@; color: @menuHighlightText@; }
QMenu { background-color: @menuBar@; color: @menuText@; border: 1px solid @border@; padding: 4px 0; }
QMenu::item { padding: 5px 28px 5px 20px; background: transparent; }
QMenu::item:selected { background-color: @menuHighlight@; color: @menuHighlightText@; }
QMenu::item:disabled { color: @disabledText@; }
QMenu::separator { height: 1px; background: @border@; margin: 4px 10px; }

QPushButton {
  background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @buttonHover@, stop:1 @button@);
  color: @buttonText@; border: 1px solid @border@; border-radius: @radius@px;
  padding: @padding@px 14px; min-height: 16px; @buttonWeight@
}
QPushButton:hover { background-color: @buttonHover@; border-color: @accent@; }
QPushButton:pressed { background-color: @buttonPressed@; border-color: @accent@; padding-top: @paddingPressed@px; }
QPushButton:default { border: 1px solid @accent@; }
QPushButton:focus { border: 1px solid @accent@; }
QPushButton:disabled { background-color: @button@; color: @disabledText@; border-color: @border@; }

QLabel { background: transparent; }
QLabel:disabled { color: @disabledText@; }

QGroupBox {
  border: 1px solid @border@; border-radius: @radius@px; margin-top: 1.3em; padding: 8px 6px 6px 6px;
  background-color: rgba(255, 255, 255, 6);
}
QGroupBox::title {
  subcontrol-origin: margin; subcontrol-position: top left; left: 10px; padding: 0 4px;
  color: @groupTitle@;
}
QGroupBox::title:disabled { color: @disabledText@; }

QCheckBox, QRadioButton { spacing: 6px; background: transparent; }
QCheckBox::indicator, QRadioButton::indicator, QGroupBox::indicator {
  width: 13px; height: 13px; border: 1px solid @border@; background-color: @base@;
}
QCheckBox::indicator, QGroupBox::indicator { border-radius: 2px; }
QRadioButton::indicator { border-radius: 7px; }
QCheckBox::indicator:hover, QRadioButton::indicator:hover, QGroupBox::indicator:hover { border-color: @accent@; }
QCheckBox::indicator:checked, QGroupBox::indicator:checked {
  background-color: @accent@; border-color: @accent@; @checkBlock@
}
QRadioButton::indicator:checked {
  border-color: @accent@;
  background-color: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5,
                                    stop:0 @accent@, stop:0.55 @accent@, stop:0.65 @base@, stop:1 @base@);
}
QCheckBox::indicator:disabled, QRadioButton::indicator:disabled, QGroupBox::indicator:disabled {
  border-color: @border@; background-color: @window@;
}
/* A disabled check box can still be a mark to read (a lobby row's ready mark): checked stays visible. */
QCheckBox::indicator:checked:disabled, QGroupBox::indicator:checked:disabled {
  border-color: @border@; background-color: @accent@; @checkBlock@
}

QLineEdit, QAbstractSpinBox, QComboBox {
  background-color: @base@; color: @text@; border: 1px solid @border@; border-radius: @radius@px;
  padding: 2px @padding@px; min-height: 16px;
  selection-background-color: @selection@; selection-color: @selectionText@;
}
QLineEdit:focus, QAbstractSpinBox:focus, QComboBox:focus { border-color: @accent@; }
QLineEdit:disabled, QAbstractSpinBox:disabled, QComboBox:disabled { background-color: @window@; color: @disabledText@; }
QLineEdit:read-only { background-color: @alternateBase@; }
@spinBlock@
@comboBlock@
QComboBox QAbstractItemView {
  background-color: @base@; color: @text@; border: 1px solid @accent@;
  selection-background-color: @selection@; selection-color: @selectionText@; outline: 0;
}

QSlider { background: transparent; }
QSlider::groove:horizontal { height: 6px; background-color: @base@; border: 1px solid @border@; border-radius: 3px; }
QSlider::sub-page:horizontal { background-color: @selection@; border: 1px solid @border@; border-radius: 3px; }
QSlider::handle:horizontal {
  width: 14px; margin: -5px 0; border-radius: 7px; border: 1px solid @border@;
  background-color: qradialgradient(cx:0.4, cy:0.4, radius:0.7, fx:0.4, fy:0.4, stop:0 @buttonText@, stop:1 @accent@);
}
QSlider::groove:vertical { width: 6px; background-color: @base@; border: 1px solid @border@; border-radius: 3px; }
QSlider::add-page:vertical { background-color: @selection@; border: 1px solid @border@; border-radius: 3px; }
QSlider::handle:vertical {
  height: 14px; margin: 0 -5px; border-radius: 7px; border: 1px solid @border@;
  background-color: qradialgradient(cx:0.4, cy:0.4, radius:0.7, fx:0.4, fy:0.4, stop:0 @buttonText@, stop:1 @accent@);
}
QSlider::handle:hover { border-color: @accent@; }
QSlider::handle:disabled { background-color: @button@; }

QAbstractItemView {
  background-color: @base@; alternate-background-color: @alternateBase@; color: @text@;
  border: 1px solid @border@; border-radius: @radius@px; gridline-color: @border@;
  selection-background-color: @selection@; selection-color: @selectionText@; outline: 0;
}
QAbstractItemView::item:hover { background-color: @alternateBase@; }
QAbstractItemView::item:selected { background-color: @selection@; color: @selectionText@; }
QAbstractItemView:disabled { color: @disabledText@; }
QHeaderView { background-color: @header@; border: none; }
QHeaderView::section {
  background-color: @header@; color: @headerText@; padding: 3px 6px;
  border: none; border-right: 1px solid @border@; border-bottom: 1px solid @border@;
}
QTableCornerButton::section { background-color: @header@; border: none; }

QTextEdit, QPlainTextEdit {
  background-color: @base@; color: @text@; border: 1px solid @border@; border-radius: @radius@px;
  selection-background-color: @selection@; selection-color: @selectionText@;
}
QTextEdit:disabled, QPlainTextEdit:disabled { color: @disabledText@; background-color: @alternateBase@; }

QProgressBar {
  background-color: @base@; color: @text@; border: 1px solid @border@; border-radius: @radius@px;
  text-align: center; min-height: 12px;
}
QProgressBar::chunk {
  background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @progress@, stop:1 @selection@);
  border-radius: @radius@px;
}

QStatusBar { background-color: @statusBar@; border-top: 1px solid @border@; }
QStatusBar::item { border: none; }
StatusPanel { color: #ffffff; background: transparent; padding: 0 6px; }

QScrollBar:vertical { background-color: @base@; width: 12px; margin: 0; border: none; }
QScrollBar:horizontal { background-color: @base@; height: 12px; margin: 0; border: none; }
QScrollBar::handle:vertical { background-color: @scrollHandle@; min-height: 24px; margin: 2px; border-radius: 4px; }
QScrollBar::handle:horizontal { background-color: @scrollHandle@; min-width: 24px; margin: 2px; border-radius: 4px; }
QScrollBar::handle:hover { background-color: @accent@; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }

QToolTip {
  background-color: @tooltip@; color: @tooltipText@; border: 1px solid @accent@;
  border-radius: @radius@px; padding: 4px 6px;
}
)QSS";

const char* const spinButtons = R"QSS(
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button {
  subcontrol-origin: border; width: 16px; background-color: @button@; border-left: 1px solid @border@;
}
QAbstractSpinBox::up-button { subcontrol-position: top right; border-top-right-radius: @radius@px; }
QAbstractSpinBox::down-button { subcontrol-position: bottom right; border-bottom-right-radius: @radius@px; }
QAbstractSpinBox::up-button:hover, QAbstractSpinBox::down-button:hover { background-color: @buttonHover@; }
QAbstractSpinBox::up-button:pressed, QAbstractSpinBox::down-button:pressed { background-color: @buttonPressed@; }
QAbstractSpinBox::up-arrow { image: @arrowUpUrl@; width: 7px; height: 7px; }
QAbstractSpinBox::down-arrow { image: @arrowDownUrl@; width: 7px; height: 7px; }
)QSS";

const char* const comboButton = R"QSS(
QComboBox { padding-right: 20px; }
QComboBox::drop-down {
  subcontrol-origin: padding; subcontrol-position: top right; width: 18px;
  border-left: 1px solid @border@; background-color: @button@;
  border-top-right-radius: @radius@px; border-bottom-right-radius: @radius@px;
}
QComboBox::drop-down:hover { background-color: @buttonHover@; }
QComboBox::down-arrow { image: @arrowDownUrl@; width: 9px; height: 9px; }
)QSS";

// Fills the template in three steps: first the optional blocks, then the skin's values, and the
// picture paths last, so that a path that happens to hold an '@' is never taken for a placeholder.
QString fillTemplate(const std::map<QString, QString>& blocks, const std::map<QString, QString>& values,
                     const std::map<QString, QString>& urls) {
  QString out = QString::fromLatin1(sheetTemplate);
  for (const auto& [name, block] : blocks) out.replace('@' + name + '@', block);
  for (const auto& [name, value] : values) out.replace('@' + name + '@', value);
  for (const auto& [name, url] : urls) out.replace('@' + name + '@', url);
  return out;
}

// What the last built sheet was made from, so that the windows created at start-up share one parse.
struct SkinCache {
  std::string path;
  QDateTime modified;
  qint64 size = -1;
  QString sheet;
};
SkinCache& cache() {
  static SkinCache c;
  return c;
}

}  // namespace

QString styleSheetFromSkin(std::string_view iniBytes, const QString& pictureFolder) {
  const settings::IniDocument doc = settings::IniDocument::parse(iniBytes);
  std::map<QString, QString> v;
  for (const Setting& s : colorSettings) {
    v[QString::fromLatin1(s.key)] = colorText(readValue(doc, "colors", s.key), s.fallback);
  }
  v["family"] = familyText(readValue(doc, "font", "family"));
  v["size"] = QString::number(numberIn(readValue(doc, "font", "size"), 6, 32, defaultPointSize));
  v["buttonWeight"] = flag(readValue(doc, "font", "buttonBold"), false) ? "font-weight: bold;" : "";
  v["radius"] = QString::number(numberIn(readValue(doc, "shape", "radius"), 0, 12, defaultRadius));
  const int padding = numberIn(readValue(doc, "shape", "padding"), 1, 12, defaultPadding);
  v["padding"] = QString::number(padding);
  v["paddingPressed"] = QString::number(padding + 1);

  std::map<QString, QString> urls;
  std::map<QString, QString> blocks;
  auto picture = [&](const char* key) {
    const QString url = pictureUrl(readValue(doc, "pictures", key), pictureFolder);
    if (!url.isEmpty()) urls[QString::fromLatin1(key) + "Url"] = url;
    return !url.isEmpty();
  };
  blocks["backgroundBlock"] = picture("background") ? "background-image: @backgroundUrl@;" : "";
  blocks["checkBlock"] = picture("checkMark") ? "image: @checkMarkUrl@;" : "";
  // Once the drop-down and spin buttons are styled, Qt draws their arrows only from pictures. Without
  // pictures those buttons keep the platform's look, arrows included.
  const bool down = picture("arrowDown");
  const bool up = picture("arrowUp");
  blocks["comboBlock"] = down ? QString::fromLatin1(comboButton) : QString();
  blocks["spinBlock"] = down && up ? QString::fromLatin1(spinButtons) : QString();
  return fillTemplate(blocks, v, urls);
}

namespace {

void applySheet(QWidget* window, const QString& sheet) {
  // A window that already carries a sheet of its own and is not polished yet keeps the palettes of that
  // first sheet when another one is set straight over it; clearing it first lets the skin take over.
  if (!window->styleSheet().isEmpty() && window->styleSheet() != sheet) window->setStyleSheet(QString());
  window->setStyleSheet(sheet);
}

// Every window takes the skin when it is created, but most of them stay hidden for a long time, and a
// style sheet costs its window a second polish of every control (Qt polishes each new window at the
// first turn of the event loop, shown or not). The sheet therefore waits for the window's first
// showing, before anything of it is painted: nobody sees the difference, and the menu starts sooner.
class SkinAtFirstShow : public QObject {
 public:
  static constexpr const char* name = "menuSkinAtFirstShow";

  SkinAtFirstShow(QWidget* window, QString sheet) : QObject(window), sheet_(std::move(sheet)) {
    setObjectName(name);
    window->installEventFilter(this);
  }
  // The one waiting on window, if any (a plain QObject to Qt's casts, so it is found by its name).
  static SkinAtFirstShow* on(QWidget* window) {
    for (QObject* child : window->children()) {
      if (child->objectName() == QLatin1String(name)) return static_cast<SkinAtFirstShow*>(child);
    }
    return nullptr;
  }
  void setSheet(QString sheet) { sheet_ = std::move(sheet); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched == parent()) {
      auto* window = static_cast<QWidget*>(watched);
      window->removeEventFilter(this);
      applySheet(window, sheet_);
      deleteLater();
    }
    return false;
  }

 private:
  QString sheet_;
};

}  // namespace

bool loadMenuSkin(QWidget* window) {
  if (!window || menuFlags().noSkin) return false;
  const std::string path = platform::programPath("menu/skin.ini");
  const QFileInfo info(QFile::decodeName(path.c_str()));
  if (!info.isFile()) return false;

  SkinCache& c = cache();
  if (c.path != path || c.modified != info.lastModified() || c.size != info.size() || c.sheet.isEmpty()) {
    platform::ReadResult r = platform::readWholeFile(path);
    if (r.status != platform::ReadStatus::ok) return false;
    c.path = path;
    c.modified = info.lastModified();
    c.size = info.size();
    c.sheet = styleSheetFromSkin(r.bytes, info.absolutePath());
  }
  if (window->isVisible()) {
    applySheet(window, c.sheet);
  } else if (SkinAtFirstShow* waiting = SkinAtFirstShow::on(window)) {
    waiting->setSheet(c.sheet);
  } else {
    new SkinAtFirstShow(window, c.sheet);
  }
  return true;
}
