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

#include "kit/menuServices.h"
#include "platform/cp1252.h"
#include "platform/fileOps.h"
#include "platform/programFolder.h"
#include "settings/iniDocument.h"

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

// The sheet's parts, compiled in from shell/resources/ and read once: the sheet, with @name@
// standing for the skin's values, and the blocks it takes in when the skin has their pictures.
// Controls are styled by class, never by object name: the same rules serve every window, whatever its
// controls are called.
QString sheetPart(const char* name) {
  QFile file(QStringLiteral(":/skin/") + QLatin1String(name));
  if (!file.open(QIODevice::ReadOnly)) qFatal("The skin's %s is missing from the program", name);
  return QString::fromLatin1(file.readAll());
}

const QString& sheetTemplate() {
  static const QString text = sheetPart("skin.qss");
  return text;
}

const QString& spinButtons() {
  static const QString text = sheetPart("skinSpinButtons.qss");
  return text;
}

const QString& comboButton() {
  static const QString text = sheetPart("skinComboButton.qss");
  return text;
}

// Fills the template in three steps: first the optional blocks, then the skin's values, and the
// picture paths last, so that a path that happens to hold an '@' is never taken for a placeholder.
QString fillTemplate(const std::map<QString, QString>& blocks, const std::map<QString, QString>& values,
                     const std::map<QString, QString>& urls) {
  QString out = sheetTemplate();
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
  blocks["comboBlock"] = down ? comboButton() : QString();
  blocks["spinBlock"] = down && up ? spinButtons() : QString();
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
