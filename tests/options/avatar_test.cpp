/*
 * Opens the avatar dialog twice, ending it first with Cancel and then with Ok, and compares what
 * showAvatar returns with the avatar numbers the dialog keeps.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "options/avatar.h"
#include "shell/gameResoruces.h"
#include "testSupport.h"

namespace {

class AvatarDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.write("language.ini",
                 "[res_avatarNames]\r\n1=Rook\r\n2=Vega\r\n3=Brakk\r\n4=Unit K9\r\n5=Zhal\r\n"
                 "[res_avatarTexts]\r\n3=An old fox.\r\n4=A combat android.\r\n");
    loadLanguageTables();
    FRM_avatar = &dialog;
  }
  void TearDown() override { FRM_avatar = nullptr; }
  TempProgramFolder folder;
  TFRM_avatar dialog;
};

TEST_F(AvatarDialog, OkKeepsTheBrowsedAvatarCancelTheOneItOpenedOn) {
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "Ok" : "Cancel");
    dialog.currentAvatar = 3;
    std::string shownAtOpening;
    // Queued before showAvatar, so it runs from the event loop while the dialog is open. List
    // positions count from 0 and currentAvatar from 1: avatar 3 opens at position 2, and picking
    // position 3 makes it 4 on Ok.
    QTimer::singleShot(0, [&] {
      shownAtOpening = dialog.MMO_ship->toPlainText().toStdString();
      dialog.CBO_choose->setCurrentIndex(3);
      EXPECT_EQ(dialog.MMO_ship->toPlainText(), "A combat android.");
      (ok ? dialog.BTN_ok : dialog.BTN_cancle)->click();
    });
    EXPECT_EQ(showAvatar(), ok ? 3 : 2);
    EXPECT_EQ(shownAtOpening, "An old fox.");
    EXPECT_EQ(dialog.openAvatar, 2);
    EXPECT_EQ(dialog.currentAvatar, ok ? 4 : 3);
  }
}

}  // namespace
