#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "kit/messages.h"
#include "kit/widgets.h"
#include "platform/prompter.h"
#include "shell/gameResoruces.h"
#include "shell/gameResorucesForms.h"
#include "scriptedPrompter.h"
#include "testSupport.h"

using platform::MsgButton;
using platform::MsgKind;

namespace {

// A window with one control of every kind, each with a design text and a hint.
struct Form {
  QMainWindow window;
  QMenu* menu;
  QAction* item;
  QPushButton* button;
  QCheckBox* check;
  QGroupBox* group;
  QLabel* label;
  PlainEdit* plainEdit;
  QLineEdit* edit;
  QSpinBox* spin;
  QComboBox* combo;
  PictureBox* picture;
  StatusPanel* panel;

  Form() {
    window.setObjectName("FRM_test");
    window.setWindowTitle("design title");
    menu = window.menuBar()->addMenu("Game");
    menu->setObjectName("MI_game");
    item = menu->addAction("Start");
    item->setObjectName("MI_start");
    item->setToolTip("start hint");
    auto* central = new QWidget(&window);
    window.setCentralWidget(central);
    button = make<QPushButton>(central, "BTN_ok", "OK");
    check = make<QCheckBox>(central, "CBX_music", "Music");
    group = new QGroupBox("Video", central);
    name(group, "GRP_video");
    label = make<QLabel>(central, "LBL_name", "Name:");
    plainEdit = new PlainEdit("plain", central);
    name(plainEdit, "EDT_plain");
    edit = new QLineEdit("skinned", central);
    name(edit, "EDT_name");
    spin = new QSpinBox(central);
    name(spin, "STE_count");
    combo = new QComboBox(central);
    combo->addItem("first");
    name(combo, "CBO_map");
    picture = make<PictureBox>(central, "IMG_map", "picture");
    panel = make<StatusPanel>(central, "PNL_user", "user: ");
  }

  template <class W>
  W* make(QWidget* parent, const char* objectName, const char* text) {
    auto* w = new W(text, parent);
    name(w, objectName);
    return w;
  }
  static void name(QWidget* w, const char* objectName) {
    w->setObjectName(objectName);
    w->setToolTip("a hint");
  }
};

TEST(Localize, AppliesTheRuleOfEachKindOfControl) {
  TempProgramFolder folder;
  folder.write("lang.ini",
               "[FRM_test]\r\ntitle=Test window\r\nMI_game=&Spiel\r\nMI_start=&Los\r\nBTN_ok=Fine\r\n"
               "CBX_music=Musik\r\nGRP_video=Bild\r\nLBL_name=<b>Name</b>\r\nEDT_plain=Text\r\n"
               "EDT_name=ignored\r\nSTE_count=ignored\r\nCBO_map=ignored\r\nIMG_map=ignored\r\n"
               "PNL_user=ignored\r\n");
  Form f;
  f.panel->setToolTip("panel hint");
  EXPECT_TRUE(localizeForm(&f.window, "lang.ini"));
  EXPECT_EQ(f.window.windowTitle(), "Test window");
  EXPECT_EQ(f.menu->title(), "&Spiel");
  EXPECT_EQ(f.item->text(), "&Los");
  EXPECT_EQ(f.button->text(), "Fine");
  EXPECT_EQ(f.check->text(), "Musik");
  EXPECT_EQ(f.group->title(), "Bild");
  EXPECT_EQ(f.label->text(), "<b>Name</b>");
  EXPECT_EQ(f.label->textFormat(), Qt::PlainText);  // shown as it stands, not as markup
  EXPECT_EQ(f.plainEdit->text(), "Text");
  EXPECT_EQ(f.edit->text(), "skinned");
  EXPECT_EQ(f.combo->currentText(), "first");
  EXPECT_EQ(f.picture->text(), "picture");
  EXPECT_EQ(f.panel->text(), "user: ");
  // Every localised kind loses its design hint; pictures and panels keep theirs.
  for (QWidget* w : std::initializer_list<QWidget*>{f.button, f.check, f.group, f.label, f.plainEdit, f.edit,
                                                    f.spin, f.combo}) {
    EXPECT_TRUE(w->toolTip().isEmpty()) << w->objectName().toStdString();
  }
  EXPECT_EQ(f.picture->toolTip(), "a hint");
  EXPECT_EQ(f.panel->toolTip(), "panel hint");
  EXPECT_NE(f.item->toolTip(), "start hint");
}

TEST(Localize, EmptyValueKeepsTheDesignTextAndMissingKeysShowMinusOne) {
  TempProgramFolder folder;
  folder.write("lang.ini", "[FRM_test]\r\nBTN_ok=\r\nEDT_plain=   \r\n");
  Form f;
  localizeForm(&f.window, "lang.ini");
  EXPECT_EQ(f.button->text(), "OK");
  EXPECT_EQ(f.plainEdit->text(), "plain");
  EXPECT_EQ(f.window.windowTitle(), "-1");
  EXPECT_EQ(f.check->text(), "-1");
  EXPECT_EQ(f.item->text(), "-1");
  EXPECT_TRUE(f.button->toolTip().isEmpty());
}

TEST(Localize, MissingFileTurnsEveryTextIntoMinusOne) {
  TempProgramFolder folder;
  Form f;
  localizeForm(&f.window, "language.ini");
  EXPECT_EQ(f.window.windowTitle(), "-1");
  EXPECT_EQ(f.menu->title(), "-1");
  EXPECT_EQ(f.label->text(), "-1");
  EXPECT_EQ(f.group->title(), "-1");
  EXPECT_EQ(f.edit->text(), "skinned");
}

TEST(Localize, WindowsNotLocalisedKeepTheirHints) {
  TempProgramFolder folder;
  folder.write("language.ini", "[FRM_test]\r\nBTN_ok=Fine\r\n");
  Form localised;
  Form untouched;
  localizeForm(&localised.window, "language.ini");
  EXPECT_TRUE(localised.combo->toolTip().isEmpty());
  EXPECT_EQ(untouched.combo->toolTip(), "a hint");
}

// A form shown inside the window (a lobby's slot row) owns its components: the window's texts are
// not theirs, even where a key of the same name exists.
TEST(Localize, LeavesTheComponentsOfAFormInsideTheWindowAlone) {
  TempProgramFolder folder;
  folder.write("lang.ini", "[FRM_test]\r\nBTN_ok=Fine\r\nCBX_inner=Inner\r\n");
  Form f;
  auto* inner = new EmbeddedForm(f.window.centralWidget());
  inner->setObjectName("TPlayerEntry_0");
  auto* check = new QCheckBox(inner);
  check->setObjectName("CBX_inner");
  auto* unnamed = new QCheckBox(inner);
  unnamed->setObjectName("CBX_ready");
  localizeForm(&f.window, "lang.ini");
  EXPECT_EQ(f.button->text(), "Fine");
  EXPECT_EQ(check->text(), "");
  EXPECT_EQ(unnamed->text(), "");  // no "-1" for a key the window's section lacks
}

// --- message dialogs ----------------------------------------------------------------------------------

class MessageDialogs : public ::testing::Test {
 protected:
  void load(const std::string& language) {
    if (!language.empty()) folder.write("language.ini", language);
    loadLanguageTables();
  }
  TempProgramFolder folder;
  platform::ScriptedPrompter scripted;
  platform::ScopedPrompter installed{scripted};
};

TEST_F(MessageDialogs, ButtonsAndTitleComeFromTheLanguage) {
  load("[res_msgdialog]\r\nyes=&Ja\r\nno=&Nein\r\nok=Gut\r\nabort=Abbruch\r\ncancel=Lieber nicht\r\nconfirm=Varnix\r\n");
  scripted.answer(MsgButton::no);
  EXPECT_EQ(messageDlg("Quit?", MsgKind::warning, {MsgButton::no, MsgButton::yes}), MsgButton::no);
  messageDlg("All", MsgKind::error, {MsgButton::abort, MsgButton::cancel, MsgButton::ok, MsgButton::yes, MsgButton::no});
  ASSERT_EQ(scripted.asked().size(), 2u);
  const platform::PromptRequest& q = scripted.asked()[0];
  EXPECT_EQ(q.title, "Varnix");
  EXPECT_EQ(q.text, "Quit?");
  EXPECT_EQ(q.kind, MsgKind::warning);
  EXPECT_TRUE(q.skinned);
  ASSERT_EQ(q.buttons.size(), 2u);
  EXPECT_EQ(q.buttons[0].id, MsgButton::yes);
  EXPECT_EQ(q.buttons[0].caption, "&Ja");
  EXPECT_EQ(q.buttons[1].caption, "&Nein");
  std::vector<std::string> captions;
  for (const auto& b : scripted.asked()[1].buttons) captions.push_back(b.caption);
  EXPECT_EQ(captions, (std::vector<std::string>{"&Ja", "&Nein", "Gut", "Lieber nicht", "Abbruch"}));
  EXPECT_EQ(scripted.asked()[1].title, "Varnix");  // whatever the kind
}

TEST_F(MessageDialogs, WithoutLanguageFileEverythingReadsMinusOne) {
  load("");
  messageDlg("text", MsgKind::confirmation, {MsgButton::yes, MsgButton::no});
  const platform::PromptRequest& q = scripted.asked().at(0);
  EXPECT_EQ(q.title, "-1");
  EXPECT_EQ(q.buttons.at(0).caption, "-1");
  EXPECT_EQ(q.buttons.at(1).caption, "-1");
}

TEST_F(MessageDialogs, UnscriptedAnswerIsWhatEscapeWouldGive) {
  load("");
  EXPECT_EQ(messageDlg("?", MsgKind::confirmation, {MsgButton::yes, MsgButton::no}), MsgButton::no);
  EXPECT_EQ(messageDlg("?", MsgKind::information, {MsgButton::ok}), MsgButton::ok);
  EXPECT_EQ(messageDlg("?", MsgKind::information, {MsgButton::ok, MsgButton::cancel}), MsgButton::cancel);
  plainMessage("Only one");
  EXPECT_FALSE(scripted.asked().back().skinned);
  EXPECT_EQ(scripted.asked().back().buttons.size(), 1u);
}

// The real dialog: the player's click is returned, Esc gives the escape answer, text is plain.
TEST(DialogPrompterTest, ReturnsThePressedButton) {
  DialogPrompter real;
  platform::PromptRequest r;
  r.title = "Varnix";
  r.text = "<i>Really</i> quit?";
  r.kind = MsgKind::confirmation;
  r.buttons = {{MsgButton::yes, "&Ja"}, {MsgButton::no, "&Nein"}};

  auto pressLater = [](const char* buttonName) {
    QTimer::singleShot(0, [buttonName] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* d = qobject_cast<QDialog*>(w);
        if (!d || !d->isVisible()) continue;
        auto* text = d->findChild<QLabel*>("LBL_text");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->textFormat(), Qt::PlainText);
        EXPECT_EQ(d->windowTitle(), "Varnix");
        if (QString(buttonName) == "escape") {
          d->reject();
        } else {
          auto* b = d->findChild<QPushButton*>(buttonName);
          ASSERT_NE(b, nullptr);
          EXPECT_EQ(b->text(), QString(buttonName) == "BTN_yes" ? "&Ja" : "&Nein");
          b->click();
        }
      }
    });
  };
  pressLater("BTN_yes");
  EXPECT_EQ(real.ask(nullptr, r), MsgButton::yes);
  pressLater("escape");
  EXPECT_EQ(real.ask(nullptr, r), MsgButton::no);
}

}  // namespace
