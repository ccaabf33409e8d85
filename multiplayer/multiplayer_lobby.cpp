#include "multiplayer_lobby.h"

TFRM_multiplayerLobby* FRM_multiplayerLobby = nullptr;

TFRM_multiplayerLobby::TFRM_multiplayerLobby(QWidget* parent) : MenuDialog("FRM_multiplayerLobby", "Lobby", QSize(480, 360), true, parent) {}
