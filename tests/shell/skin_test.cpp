#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "kit/menuServices.h"
#include "kit/widgets.h"
#include "shell/skin.h"
#include "testSupport.h"

namespace {

// A window with the controls whose colours tell whether a sheet took effect.
struct Window {
  QWidget window;
  QPushButton* button;
  QLineEdit* edit;
  StatusPanel* panel;

  Window() {
    auto* layout = new QVBoxLayout(&window);
    button = new QPushButton("BTN", &window);
    button->setObjectName("BTN_ok");
    edit = new QLineEdit(&window);
    edit->setObjectName("EDT_name");
    panel = new StatusPanel("user: ace", &window);
    panel->setObjectName("PNL_user");
    layout->addWidget(button);
    layout->addWidget(edit);
    layout->addWidget(panel);
  }
  // Qt turns a sheet into palettes when a widget is polished; the skin comes with the first showing.
  void polish() {
    window.show();
    window.ensurePolished();
    for (QWidget* w : window.findChildren<QWidget*>()) w->ensurePolished();
  }
  QColor buttonText() { return button->palette().color(QPalette::ButtonText); }
  QColor editBase() { return edit->palette().color(QPalette::Base); }
  QColor panelText() { return panel->palette().color(QPalette::WindowText); }
};

class Skin : public ::testing::Test {
 protected:
  void SetUp() override { menuFlags() = MenuFlags{}; }
  void TearDown() override { menuFlags() = MenuFlags{}; }
  TempProgramFolder folder;
};

TEST_F(Skin, AppliedOnlyWhenSwitchedOnAndPresent) {
  struct Case {
    const char* name;
    bool noSkin;
    bool writeFile;
    bool applied;
  };
  const Case cases[] = {
      {"present", false, true, true},
      {"switched off by noSkin", true, true, false},
      {"file missing", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempProgramFolder own;
    if (c.writeFile) own.write("menu/skin.ini", "[colors]\r\nbuttonText=#112233\r\n");
    menuFlags().noSkin = c.noSkin;
    Window w;
    w.window.setStyleSheet("QPushButton { color: #abcdef; }");  // the window's own look
    EXPECT_EQ(loadMenuSkin(&w.window), c.applied);
    w.polish();
    EXPECT_EQ(w.buttonText(), QColor(c.applied ? "#112233" : "#abcdef"));
  }
}

TEST_F(Skin, StatusPanelsStayWhiteWhateverTheSkinSays) {
  folder.write("menu/skin.ini", "[colors]\r\ntext=#ff0000\r\nstatusBar=#ffffff\r\n");
  Window w;
  ASSERT_TRUE(loadMenuSkin(&w.window));
  w.polish();
  EXPECT_EQ(w.panelText(), QColor(Qt::white));
}

TEST_F(Skin, BadValuesFallBackAndCannotBreakTheSheet) {
  // A colour Qt does not know falls back to the built-in one; a font name that tries to close its
  // quotes is refused. Either way the rest of the skin must still apply.
  folder.write("menu/skin.ini",
               "[colors]\r\nbuttonText=#00ff00 ; bright green\r\nbase=not-a-colour\r\n"
               "[font]\r\nfamily=Evil\"; } QPushButton { color: #ff00ff; } QWidget { x: \"\r\nsize=400\r\n");
  Window w;
  ASSERT_TRUE(loadMenuSkin(&w.window));
  w.polish();
  EXPECT_EQ(w.buttonText(), QColor("#00ff00"));
  EXPECT_EQ(w.editBase(), QColor("#0b0e14"));
}

TEST_F(Skin, ChangedFileIsReadAgain) {
  folder.write("menu/skin.ini", "[colors]\r\nbuttonText=#010203\r\n");
  Window first;
  ASSERT_TRUE(loadMenuSkin(&first.window));
  first.polish();
  EXPECT_EQ(first.buttonText(), QColor("#010203"));

  folder.write("menu/skin.ini", "[colors]\r\nbuttonText=#a0b0c0\r\n; and a longer file\r\n");
  Window second;
  ASSERT_TRUE(loadMenuSkin(&second.window));
  second.polish();
  EXPECT_EQ(second.buttonText(), QColor("#a0b0c0"));
}

TEST_F(Skin, PicturesComeFromBesideTheSkinAndOnlyWhenPresent) {
  // The folder's name looks like one of the sheet's placeholders: a path must reach the sheet as it is.
  const std::string pictures = folder.path("sk@accent@in");
  QDir().mkpath(QString::fromStdString(pictures));
  ASSERT_TRUE(QImage(4, 4, QImage::Format_ARGB32).save(QString::fromStdString(pictures + "/check.png")));
  const std::string ini = "[pictures]\r\ncheckMark=check.png\r\narrowDown=missing.png\r\n";
  const QString sheet = styleSheetFromSkin(ini, QString::fromStdString(pictures));
  EXPECT_TRUE(sheet.contains(QString::fromStdString("url(\"" + pictures + "/check.png\")"))) << sheet.toStdString();
  EXPECT_FALSE(sheet.contains("missing.png"));
  EXPECT_FALSE(sheet.contains("down-arrow"));
}

}  // namespace
