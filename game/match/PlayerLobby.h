#pragma once
// One connection's row in the lobby: the player's name, chosen character, user identifier, team
// and ready state, laid out by the lobby screen. Rows are plain data until the canvas draws them.

#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/net/NetworkLobbyPlayer.h"
#include "engine/net/SyncVar.h"

namespace corvel {

class PlayerLobby : public net::NetworkLobbyPlayer {
public:
  net::SyncVar<std::string> playerName{this, "", &PlayerLobby::OnMyName};
  net::SyncVar<int> CharacterIndex{this, 0};
  net::SyncVar<std::string> PlayerID{this, ""};
  net::SyncVar<uint8_t> playerTeam{this, 0, &PlayerLobby::OnMyTeam};

  // The row's remove button: shown, and usable.
  bool RemoveButtonShown = true;
  bool RemoveButtonUsable = true;
  std::string Name;
  std::string Status;
  bool IsReady = false;
  // Row layout inside the lobby screen's list.
  float RowHeight = 40;
  float RowWidth = 0;
  Vector2 anchoredPosition;

  void Fields(FieldVisitor& v) override;
  static void NetOperations(net::NetOperationTable& t);
  const net::NetOperationTable& Operations() const override { return net::NetOperationTable::Of<PlayerLobby>(); }

  void OnClientEnterLobby() override;
  void OnStartAuthority() override;
  void OnClientReady(bool readyState) override;
  void OnDestroy() override;

  void SetupLocalPlayer();
  void SetupOtherPlayer();
  void OnPlayerSetup();
  void OnMyName(std::string newName);
  void OnMyTeam(uint8_t team);
  void OnPlayerListChanged(int idx);
  void OnReadyClicked();
  void OnRemovePlayerClick();
  // The status text of a ready state in the current language.
  static std::string StatusText(bool ready);

  void CmdTeamChange();
  void CmdNameChanged(std::string name);
  void CmdUpdatePlayerInfo(std::string name, int characterIndex, std::string playerID);
  void RpcUpdateCountdown(int countdown);
  void RpcUpdatePlayerLobby();

private:
  bool enteredLobby_ = false;
};

}  // namespace corvel
