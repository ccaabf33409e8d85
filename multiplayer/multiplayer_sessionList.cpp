/*
 * Finds lobby hosts with a discovery request, lists and pings those that reply, and takes the
 * player into a listed host or one given by address. Joining works in two halves: the join
 * handlers record and send a question, then the command server's line handler puts the answer into
 * joiner and effects. The TME_main tick picks both up and calls joinAccepted when a host has
 * agreed. The server and the discovery channel exist between startListening and stopNetwork, and
 * both must be gone before the client lobby opens.
 */
#include "multiplayer_sessionList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "menuVersion.h"
#include "kit/languageTexts.h"
#include "kit/messages.h"
#include "multiplayer/netPorts.h"
#include "platform/cp1252.h"
#include "settings/errorMessages.h"
#include "settings/iniDocument.h"
#include "settings/iniParse.h"
#include "settings/playerProfile.h"
#include "ip.h"

TFRM_multiplayer_sessionList* FRM_multiplayer_sessionList = nullptr;

using platform::MsgButton;
using platform::MsgKind;

namespace {

// Widths for the columns nr to ip, 445 in total. The status column has no entry here because it
// stretches over whatever is left.
constexpr int kColumnWidths[] = {35, 125, 100, 55, 55, 75};
constexpr int kStatusMinWidth = 50;
// The values serve as column numbers and as indexes into kColumnWidths, so their order must match
// the cells array in collectReplies and the captions set in prepare.
enum Column { nr, name, map, players, ping, ip, status };

// A function-local static is constructed on first use, so the opener can be set at any point in
// start-up. It is returned by reference so that the setter can assign to it.
ClientLobbyOpener& clientLobbyOpener() {
  static ClientLobbyOpener opener;
  return opener;
}

// A report view with grid lines: each cell gets a thin frame.
class GridDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid));
    // Drawing just the right and bottom edges gives neighbouring cells one shared line instead of
    // two side by side.
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
  }
};

QString text(const std::string& bytes) {
  return platform::fromCp1252(bytes);
}

// A language text that may be missing: nothing then.
std::string optionalText(const std::string& t) {
  return t == "-1" ? std::string() : t;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption, const char* hint) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  if (hint) b->setToolTip(hint);
  // Enter belongs to the list (join), never to a default button.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

void setClientLobbyOpener(ClientLobbyOpener opener) {
  clientLobbyOpener() = std::move(opener);
}

TFRM_multiplayer_sessionList::TFRM_multiplayer_sessionList(QWidget* parent)
    : MenuDialog("FRM_multiplayer_sessionList", "Session list", QSize(), true, parent) {
  auto* outer = new QVBoxLayout(this);
  GRB_list = new QGroupBox("Sessions", this);
  GRB_list->setObjectName("GRB_list");
  auto* listBox = new QVBoxLayout(GRB_list);
  LSV_sessions = new QTreeWidget(GRB_list);
  LSV_sessions->setObjectName("LSV_sessions");
  LSV_sessions->setColumnCount(7);
  LSV_sessions->setRootIsDecorated(false);
  LSV_sessions->setUniformRowHeights(true);
  LSV_sessions->setSelectionBehavior(QAbstractItemView::SelectRows);
  LSV_sessions->setSelectionMode(QAbstractItemView::SingleSelection);
  LSV_sessions->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // setItemDelegate does not take ownership, so the list is made the delegate's parent and deletes
  // it.
  LSV_sessions->setItemDelegate(new GridDelegate(LSV_sessions));
  LSV_sessions->setSortingEnabled(false);
  QHeaderView* header = LSV_sessions->header();
  header->setSectionsClickable(false);
  header->setSectionsMovable(false);
  // The number column is the narrowest at 35; without this, a style with a larger minimum section
  // size would widen it.
  header->setMinimumSectionSize(kColumnWidths[nr]);
  header->setStretchLastSection(true);
  int fixed = 0;
  for (int c = nr; c <= ip; ++c) {
    header->setSectionResizeMode(c, QHeaderView::Fixed);
    header->resizeSection(c, kColumnWidths[c]);
    fixed += kColumnWidths[c];
  }
  // The fixed columns give 445, so the list is at least 445 + 50 + 20 = 515 wide plus its frame on
  // both sides.
  LSV_sessions->setMinimumWidth(fixed + kStatusMinWidth + 2 * LSV_sessions->frameWidth() + 20);
  listBox->addWidget(LSV_sessions, 1);
  LBL_noSessions = new QLabel(GRB_list);
  LBL_noSessions->setObjectName("LBL_noSessions");
  LBL_noSessions->setTextFormat(Qt::PlainText);
  LBL_noSessions->setWordWrap(true);
  listBox->addWidget(LBL_noSessions);
  outer->addWidget(GRB_list, 1);

  LBL_awaitingGameState = new QLabel(this);
  LBL_awaitingGameState->setObjectName("LBL_awaitingGameState");
  LBL_awaitingGameState->setTextFormat(Qt::PlainText);
  outer->addWidget(LBL_awaitingGameState);

  auto* buttons = new QHBoxLayout;
  BTN_refresh = button(this, "BTN_refresh", "&Refresh", "Refresh SessionList");
  BTN_join = button(this, "BTN_join", "&Join", "Join Session");
  BTN_ip = button(this, "BTN_ip", "&Direct connect", "Enter IP to establish a direct connect");
  BTN_cancle = button(this, "BTN_cancle", "&Cancel", nullptr);
  buttons->addWidget(BTN_refresh);
  buttons->addWidget(BTN_join);
  buttons->addWidget(BTN_ip);
  buttons->addStretch(1);
  buttons->addWidget(BTN_cancle);
  outer->addLayout(buttons);
  resize(560, 340);

  TME_main.setInterval(lobby::kUiTickMs);
  connect(&TME_main, &QTimer::timeout, this, &TFRM_multiplayer_sessionList::TME_mainTimer);
  connect(BTN_refresh, &QPushButton::clicked, this, [this] { refreshSessions(); });
  connect(BTN_join, &QPushButton::clicked, this, &TFRM_multiplayer_sessionList::joinSelected);
  connect(BTN_ip, &QPushButton::clicked, this, &TFRM_multiplayer_sessionList::BTN_ipClick);
  connect(BTN_cancle, &QPushButton::clicked, this, &QDialog::reject);
  // requestSessions switches Join off and this switches it on again once a row is selected. An
  // emptied selection leaves the button as it was.
  connect(LSV_sessions, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (!LSV_sessions->selectedItems().isEmpty()) BTN_join->setEnabled(true);
  });
  connect(LSV_sessions, &QTreeWidget::itemDoubleClicked, this, [this] { joinSelected(); });
  LSV_sessions->installEventFilter(this);
}

TFRM_multiplayer_sessionList::~TFRM_multiplayer_sessionList() {
  // Stops the server while joiner and effects, from which its line handler was built, still exist.
  stopNetwork();
}

// Built anew on each call, so it carries the port that netReadPorts read last.
lobby::Endpoint TFRM_multiplayer_sessionList::endpoint() const {
  lobby::Endpoint ep;
  ep.port = netPorts().lobby;
  ep.localAddress = network_.localAddress;
  return ep;
}

// The window is reused, so the state and queued effects of the last run are dropped before the
// timer and the server start; otherwise an old acceptance could trigger a join. The ports must be
// read before startListening, which takes its port from them. No request is sent here: the
// window's activation does that.
void TFRM_multiplayer_sessionList::prepare() {
  joiner.set({});
  effects.takeAll();
  networkTrouble = false;
  centreOnScreen();
  TME_main.start();
  setControlsEnabled(true);
  LBL_awaitingGameState->hide();
  LBL_awaitingGameState->setText(text(res_windowTexts.awaitingAtRest));
  LBL_noSessions->clear();
  QStringList captions;
  for (const std::string& c : res_windowTexts.sessionListColumns) captions << text(c);
  LSV_sessions->setHeaderLabels(captions);
  netReadPorts();
  startListening();
}

bool TFRM_multiplayer_sessionList::startListening() {
  // Makes a repeated call harmless and ensures that a failed start leaves neither server nor
  // channel behind. The next refresh then finds no channel, logs the failure and keeps the window
  // open.
  stopNetwork();
  const lobby::Endpoint ep = endpoint();
  server_ = std::make_unique<lobby::CommandServer>(lobby::joinerLineHandler(joiner, effects));
  std::string error;
  if (!server_->start(ep, &error)) {
    settings::errorLog(settings::err::startListServer151, error);
    server_.reset();
    return false;
  }
  // A factory, when set, replaces the UDP socket entirely and receives just the port.
  if (channelFactory_) {
    channel_ = channelFactory_(ep.port);
  } else {
    auto udp = std::make_unique<lobby::UdpDiscovery>(
        ep.port, network_.destinations ? *network_.destinations : lobby::broadcastDestinations(), network_.localAddress);
    // A socket that cannot be made fails the broadcast, which says why.
    if (udp->open()) channel_ = std::move(udp);
  }
  return true;
}

void TFRM_multiplayer_sessionList::stopNetwork() {
  if (server_) server_->stop();
  server_.reset();
  channel_.reset();
}

// Accepting and rejecting a QDialog both end here, so the timer and the network stop on either way
// out. joinAccepted has already stopped them by then, and stopping twice does no harm.
void TFRM_multiplayer_sessionList::done(int result) {
  TME_main.stop();
  stopNetwork();
  MenuDialog::done(result);
}

void TFRM_multiplayer_sessionList::setControlsEnabled(bool enabled) {
  for (QWidget* w : {static_cast<QWidget*>(BTN_ip), static_cast<QWidget*>(BTN_join), static_cast<QWidget*>(BTN_refresh),
                     static_cast<QWidget*>(BTN_cancle), static_cast<QWidget*>(LSV_sessions)}) {
    w->setEnabled(enabled);
  }
}

bool TFRM_multiplayer_sessionList::event(QEvent* e) {
  // Every activation refreshes: when the window opens, and after each box shown over it. The refresh
  // runs after the event, never inside the activation itself.
  if (e->type() == QEvent::WindowActivate && isRunningModal() && !refreshQueued_) {
    // Several activations before the queued call runs give one refresh. The flag is cleared before
    // refreshing, so a later activation can queue again, and the window is checked once more
    // because it may have closed in the meantime.
    refreshQueued_ = true;
    QTimer::singleShot(0, this, [this] {
      refreshQueued_ = false;
      if (isRunningModal() && isVisible()) refreshSessions();
    });
  }
  return MenuDialog::event(e);
}

bool TFRM_multiplayer_sessionList::eventFilter(QObject* watched, QEvent* e) {
  if (watched == LSV_sessions && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      joinSelected();
      return true;
    }
  }
  return MenuDialog::eventFilter(watched, e);
}

bool TFRM_multiplayer_sessionList::refreshSessions() {
  // Nothing starts a collection inside another: the events processed while collecting may activate
  // the window or press Refresh.
  if (collecting_) return true;
  const bool ok = requestSessions();
  // The two failures end differently: an unreachable network has been reported to the user and
  // closes the window, while a failed send sets networkTrouble and leaves it open for another try.
  if (!ok && !networkTrouble) done(QDialog::Rejected);
  return ok;
}

bool TFRM_multiplayer_sessionList::requestSessions() {
  // Clearing the list deletes its items, so the pointers in items_ have to go in the same step,
  // before any events are processed.
  LSV_sessions->clear();
  table_.clear();
  items_.clear();
  LBL_noSessions->clear();
  const lobby::SendResult sent =
      channel_ ? channel_->sendRequest() : lobby::SendResult{lobby::SendOutcome::failed, "The discovery socket is not open"};
  if (sent.outcome == lobby::SendOutcome::unreachable) {
    messageDlg(languageMessage(109), MsgKind::information, {MsgButton::ok}, this);
    networkTrouble = false;
    return false;
  }
  if (sent.outcome == lobby::SendOutcome::failed) {
    settings::errorLog(settings::err::sendBroadcast106, sent.error);
    networkTrouble = true;
    return false;
  }
  // The caption shows that collecting is under way. collectReplies returns after both the replies
  // and the pings are done, so the idle caption and the check for an empty table belong after it.
  BTN_refresh->setText(text(res_windowTexts.refreshCollecting));
  BTN_join->setEnabled(false);
  collectReplies();
  BTN_refresh->setText(text(res_windowTexts.refreshIdle));
  if (table_.rows().empty()) showWhyEmpty();
  return true;
}

void TFRM_multiplayer_sessionList::showWhyEmpty() {
  // With no address but loopback there is no network to find a host on; otherwise the hosts could
  // not be heard, which is nearly always a host on another network or a firewall.
  const bool noNetwork = lobby::readOwnIp() == "127.0.0.1";
  QString why = text(optionalText(noNetwork ? res_windowTexts.noSessionsNoNetwork : res_windowTexts.noSessionsNoAnswer));
  // A text without the marker stays unchanged, which also covers the empty text of a missing
  // entry.
  why.replace("%1", QString::number(netPorts().lobby));
  LBL_noSessions->setText(why);
}

void TFRM_multiplayer_sessionList::collectReplies() {
  // Stays set through pingRows too. Both stages process events, and a refresh started from one of
  // them would clear table_ and items_ while they are in use.
  collecting_ = true;
  // While replies pour in, the window's events are served once a tick rather than after every
  // reply: each pass repaints the list, which cost far more than the reply itself.
  QElapsedTimer served;
  served.start();
  lobby::collectLoop(
      [this]() -> std::optional<lobby::Datagram> {
        // The channel is tested on every receive because events served during the loop can close
        // the window, and done then resets channel_.
        return channel_ ? channel_->receive(lobby::kReceiveTimeoutMs) : std::nullopt;
      },
      [this](const lobby::Datagram& datagram) {
        // A datagram that yields no row gives null and is passed over. Each new row adds one item
        // to items_, so the same index finds a session in table_.rows() and its line in the list;
        // pingRows depends on that.
        if (const lobby::SessionRow* row = table_.add(datagram.bytes, datagram.source)) {
          // Filled before it joins the list, so the list takes it in once.
          auto* item = new QTreeWidgetItem;
          const std::string* cells[] = {&row->number, &row->name, &row->map, &row->players, &row->ping, &row->ip, &row->status};
          for (int c = nr; c <= status; ++c) item->setText(c, text(*cells[c]));
          LSV_sessions->addTopLevelItem(item);
          items_.push_back(item);
        }
        return !table_.full();
      },
      [&served] {
        // Returns at once until a full tick has passed since events were last served, then starts
        // measuring again after serving them.
        if (served.elapsed() < lobby::kUiTickMs) return;
        QCoreApplication::processEvents();
        served.restart();
      });
  // The rows are pinged once the collection is over, all at once: a host that let its echoes time
  // out held the collection up for 1.5 s, and each row of a flood of replies as long.
  pingRows();
  collecting_ = false;
}

void TFRM_multiplayer_sessionList::pingRows() {
  const std::vector<std::string> addresses = table_.addresses();
  if (addresses.empty()) return;
  auto onReply = [this](const lobby::EchoReply& r) {
    // The reply is matched to a row by its source address; one that matches no row is ignored. The
    // index is checked against items_ before use, and just the ping cell is rewritten.
    const std::optional<size_t> row = table_.setPing(r.source, r.ms);
    if (row && *row < items_.size()) items_[*row]->setText(ping, text(table_.rows()[*row].ping));
  };
  auto afterEach = [] { QCoreApplication::processEvents(); };
  // A pinger that has been set takes the place of the real pings and gets the same callbacks, so
  // the list is updated in the same way.
  if (pinger_) {
    pinger_(addresses, onReply, afterEach);
  } else {
    lobby::pingHosts(addresses, onReply, afterEach);
  }
}

std::string TFRM_multiplayer_sessionList::selectedName() const {
  const QList<QTreeWidgetItem*> selected = LSV_sessions->selectedItems();
  return selected.isEmpty() ? std::string() : platform::toCp1252(selected.first()->text(name));
}

// The button, a double click and Enter all lead here. It sends the question and returns without
// waiting; the tick handles the reply. With nothing selected it does nothing.
void TFRM_multiplayer_sessionList::joinSelected() {
  const QList<QTreeWidgetItem*> selected = LSV_sessions->selectedItems();
  if (selected.isEmpty()) return;
  const QTreeWidgetItem* row = selected.first();
  if (row->text(status) != QLatin1String("open")) {
    messageDlg(languageMessage(103), MsgKind::information, {MsgButton::ok}, this);
    BTN_refresh->setFocus();
    return;
  }
  const std::string address = settings::trimBlanks(platform::toCp1252(row->text(ip)));
  setControlsEnabled(false);
  IniSession ini;
  if (ini.opened()) {
    const std::string player = settings::readPlayerProfile().name;
    // Ended by hand because ini would otherwise live until the function returns, which is after
    // the message has been sent.
    ini.end();
    // Recorded before sending, since the host's answer comes in through the server and may be
    // there before sendToHost returns.
    joiner.with([&](lobby::JoinerState& s) { lobby::askHost(s, address); });
    lobby::sendToHost(endpoint(), address, lobby::canEnterLine(player, menuVersion));
  }
  setControlsEnabled(true);
}

void TFRM_multiplayer_sessionList::BTN_ipClick() {
  const IpAnswer answer = askIp();
  if (!answer.confirmed) return;
  dotCounter = 0;
  // The wait below keeps events running, so the whole window is disabled to stop a second join, a
  // refresh or a cancel from starting meanwhile.
  setEnabled(false);
  LBL_awaitingGameState->setText(text(res_windowTexts.awaitingWaiting + " "));
  LBL_awaitingGameState->show();
  // Forgets the session name of an earlier acceptance, so that it cannot be used for the host
  // asked now.
  joiner.with([](lobby::JoinerState& s) { s.acceptedSession.clear(); });
  BTN_ip->setEnabled(false);
  BTN_refresh->setEnabled(false);
  BTN_cancle->setEnabled(false);

  IniSession ini;
  if (ini.opened()) {
    const std::string player = settings::readPlayerProfile().name;
    ini.end();
    const std::string address = settings::trimBlanks(answer.address);
    joiner.with([&](lobby::JoinerState& s) { lobby::askHost(s, address); });
    lobby::sendToHost(endpoint(), address, lobby::canEnterLine(player, menuVersion));
  }
  // Ticks go on during this wait: they move the dots and, if the host accepts in time, run
  // joinAccepted from inside it. The window may therefore already have closed when the wait
  // returns.
  lobby::waitResponsive(15);
  LBL_awaitingGameState->hide();
  LBL_awaitingGameState->setText(text(res_windowTexts.awaitingAtRest));
  // Only a reminder: an acceptance that comes later still lets the join go on.
  if (!joiner.snapshot().answered) messageDlg(languageMessage(105), MsgKind::information, {MsgButton::ok}, this);
  BTN_refresh->setEnabled(true);
  BTN_cancle->setEnabled(true);
  BTN_ip->setEnabled(true);
  setEnabled(true);
}

void TFRM_multiplayer_sessionList::applyEffect(const lobby::UiEffect& effect) {
  // Messages are the one kind of effect handled in this window; others are taken from the queue
  // and dropped.
  if (const auto* m = std::get_if<lobby::ui::ShowMessage>(&effect)) {
    messageDlg(languageMessage(m->message), MsgKind::information, {MsgButton::ok}, this);
  }
}

void TFRM_multiplayer_sessionList::TME_mainTimer() {
  // The join below waits with the events running, so this timer fires inside itself: those ticks
  // do nothing.
  if (ticking_) return;
  ticking_ = true;
  effects.drain([this](const lobby::UiEffect& e) { applyEffect(e); });
  // Reading and clearing the flag in a single call makes one acceptance start one join, and an
  // acceptance that arrives afterwards is kept for the next tick.
  const bool accepted = joiner.with([](lobby::JoinerState& s) {
    const bool a = s.accepted;
    s.accepted = false;
    return a;
  });
  if (accepted) {
    joinAccepted();
  } else if (LBL_awaitingGameState->isVisible()) {
    // The counter runs from 0 to 3 and shows one dot more than its value. After BTN_ipClick sets
    // it to 0, the first tick makes it 1 and shows two dots; from 3 it wraps to 0 and shows one.
    dotCounter = (dotCounter + 1) % 4;
    LBL_awaitingGameState->setText(text(res_windowTexts.awaitingWaiting + " " + std::string(dotCounter + 1, '.')));
  }
  ticking_ = false;
}

// Completes an accepted request: sends the player's profile, waits for an id and then gives way to
// the client lobby.
void TFRM_multiplayer_sessionList::joinAccepted() {
  settings::PlayerProfile profile;
  {
    IniSession ini;
    if (!ini.opened()) {
      done(QDialog::Rejected);
      return;
    }
    profile = settings::readPlayerProfile();
  }
  // Copied once, so the profile, the later lines and the lobby all use the same host even if
  // joiner changes during the waits.
  const std::string host = joiner.snapshot().acceptingHost;
  const lobby::Endpoint ep = endpoint();
  lobby::sendToHost(ep, host, lobby::enterLine(profile));
  lobby::waitResponsive(1);
  // The three callables send a line to the host, wait while events are served, and read the id
  // that the server's handler has stored so far.
  const int id = lobby::awaitPlayerId({
      [&](std::string_view line) { lobby::sendToHost(ep, host, line); },
      [](int ms) { lobby::waitResponsive(ms); },
      [this] { return joiner.snapshot().assignedId; },
  });
  // The request has ended either way: nothing the host says later counts.
  joiner.with([](lobby::JoinerState& s) { s.stage = lobby::JoinStage::idle; });
  // An id of zero or less means no place was assigned. The timer and the network are still
  // running, so the user can try another session from the same window.
  if (id <= 0) {
    messageDlg(languageMessage(115), MsgKind::information, {MsgButton::ok}, this);
    return;
  }
  // The lobby binds the same port: our server goes first.
  const std::string acceptedSession = joiner.snapshot().acceptedSession;
  // The name given with the acceptance comes first. The selected row is the fallback, and it gives
  // an empty name when nothing is selected.
  const std::string session = !acceptedSession.empty() ? acceptedSession : selectedName();
  TME_main.stop();
  stopNetwork();
  hideWhileModal();
  // Tested first because no opener may have been set. The window stays hidden during the call and
  // closes as accepted once it returns.
  if (clientLobbyOpener()) clientLobbyOpener()(session, id, host);
  done(QDialog::Accepted);
}

void openSessionList() {
  FRM_multiplayer_sessionList->prepare();
  FRM_multiplayer_sessionList->openModal();
}
