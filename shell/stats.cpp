#include "stats.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFRM_stats* FRM_stats = nullptr;

TFRM_stats::TFRM_stats(QWidget* parent) : MenuDialog("FRM_stats", "My statistics", QSize(607, 434), true, parent) {
  auto* outer = new QVBoxLayout(this);
  auto* group = new QGroupBox("Statistics", this);
  group->setObjectName("GRP_stats");
  auto* inner = new QVBoxLayout(group);
  auto* placeholder = new QLabel("No statistics yet.", group);
  placeholder->setObjectName("LBL_placeholder");
  inner->addWidget(placeholder, 0, Qt::AlignCenter);
  outer->addWidget(group, 1);
  auto* accept = new QPushButton("&Ok", this);
  accept->setObjectName("BTN_accept");
  outer->addWidget(accept, 0, Qt::AlignRight);
  connect(accept, &QPushButton::clicked, this, &QDialog::accept);
}
