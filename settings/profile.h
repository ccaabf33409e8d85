#pragma once
#include <string>
#include <string_view>

#include "kit/menuDialog.h"

class QGroupBox;
class QPushButton;
class QTreeWidget;

// The player's profiles: choose one, create one, delete one. Each profile is a copy of the settings;
// exactly one is current, and its settings are the ones in varnix.ini.
class TFRM_profile : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_profile(QWidget* parent = nullptr);

  // Everything showProfiles does before running the dialog (tests call it, then the handlers).
  void prepare(std::string_view userPanelText);

  void loadProfileList();
  void updateButtons();
  bool selectProfile(const std::string& name);

  void BTN_selectClick();
  void BTN_createClick();
  void BTN_deleteClick();
  void LSV_profilesDblClick();

  std::string returnProfile;
  bool selectionDone = false;
  bool loaded = false;
  // A profile could not be made or chosen during this showing (a folder that cannot be written).
  bool profileFailed = false;
  // Closed at a first start after such a failure, without a profile: the start-up then asks whether
  // the player wants to leave, instead of keeping the player in a dialog with no way out.
  bool leaveRequested = false;

  QGroupBox* GRB_profiles;
  QTreeWidget* LSV_profiles;
  QPushButton* BTN_select;
  QPushButton* BTN_create;
  QPushButton* BTN_delete;

  // The entry's name of the single selected row, or empty.
  std::string selectedName() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void enableAll(bool selectAndDelete);
  void addEntry(const std::string& name);
  bool mayClose() const;
  // No profile yet, none to be had: the dialog must not hold the player.
  bool mayLeaveWithoutProfile() const;
};
extern TFRM_profile* FRM_profile;

// Opens the profile dialog; the text, without its first "user: " and surrounding blanks, is the profile
// that Esc selects again.
void showProfiles(std::string_view userPanelText = {});
