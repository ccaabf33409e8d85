#include "credits.h"

#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/widgets.h"
#include "platform/programFolder.h"

TFRM_credits* FRM_credits = nullptr;

namespace {

// Design texts; the language file gives the shown ones.
struct Credit {
  const char* role;
  const char* names;
};
constexpr Credit designCredits[] = {
    {"Game design", "The Varnix team"},
    {"Programming", "Menu, engine bridge and network lobby"},
    {"Graphics", "Craft, levels and menu pictures"},
    {"Music and sound", "Menu tune and effects"},
};

}  // namespace

TFRM_credits::TFRM_credits(QWidget* parent) : MenuDialog("FRM_credits", "Credits", QSize(486, 761), true, parent) {
  setWindowFlags(dialogFlagsWithoutIcons());
  setFixedSize(486, 761);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(8, 8, 8, 8);
  // Decoded when the window first opens: nobody sees it before, and many a run never opens it.
  auto* logo = new BackgroundPicture(this);
  logo->setObjectName("IMG_norveth");
  logo->setFixedSize(469, 182);
  logo->loadAtFirstShow(QString::fromStdString(platform::programPath("menu/credits.png")));
  outer->addWidget(logo, 0, Qt::AlignHCenter);

  auto* group = new QGroupBox("Contributors", this);
  group->setObjectName("GRP_credits");
  auto* list = new QVBoxLayout(group);
  int n = 1;
  for (const Credit& c : designCredits) {
    auto* role = new QLabel(c.role, group);
    role->setObjectName(QString("LBL_role_%1").arg(n));
    QFont bold = role->font();
    bold.setBold(true);
    role->setFont(bold);
    auto* names = new QLabel(c.names, group);
    names->setObjectName(QString("LBL_names_%1").arg(n));
    names->setWordWrap(true);
    list->addWidget(role);
    list->addWidget(names);
    list->addSpacing(8);
    ++n;
  }
  list->addStretch(1);
  auto* contact = new QLabel("Contact: the Varnix team", group);
  contact->setObjectName("LBL_contact");
  list->addWidget(contact);
  outer->addWidget(group, 1);

  auto* ok = new QPushButton("&Ok", this);
  ok->setObjectName("BTN_ok");
  ok->setFixedSize(469, 25);
  outer->addWidget(ok, 0, Qt::AlignHCenter);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void showCredits() {
  FRM_credits->openModal();
}
