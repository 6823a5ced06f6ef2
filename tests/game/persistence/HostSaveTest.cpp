// Saves kept on the host of a network game: a client's save lands under the host's scene name
// with the server's own place and needs, a load answers the owner and gives the server's account
// the saved items (once per life), claims of another user or beyond the account write nothing;
// and the level's placed objects come back where they stood.

#include "SaveWorld.h"

namespace corvel::test {
namespace {

// One character seen from two sides: `alice` is the host's copy, whose inventory is the server's
// account, and `Own()` is the copy on client 0. Tests change one side inside `ItemSession::In` for
// that peer, then let frames run before checking the other.
class HostSaveTest : public ::testing::Test {
protected:
  void SetUp() override {
    w.Start(1);
    alice = w.s.Spawn("templates/test/starter_survivor.json", 0, {0, 0, 0});
    ItemSession::In(w.host(), [&] {
      alice->CharacterKey = "K";
      alice->UserName = "Alice";
    });
    ItemSession::Game(w.client(0)).UserName = "Alice";
    // The names and the two starter items are set on the host and take frames to reach the client.
    // Tests that start earlier could save under a wrong key or with an empty inventory.
    ASSERT_TRUE(Settle([&] { return Own().CharacterKey.Get() == "K" && Own().inventory->Items.size() == 2; }));
  }
  CharacterSystem& Own() { return *ItemSession::On<CharacterSystem>(w.client(0), alice->netId()); }
  CharacterInventory& OwnInv() { return *Own().inventory; }
  CharacterInventory& Account() { return *alice->inventory; }
  bool Settle(const std::function<bool()>& done, int frames = 240) { return w.s.net.Until(done, frames); }
  // Drops and picks up on the host alone, so the server's account has the item first; a caller
  // that needs it on the client must wait for it. `numtag` ends up in the third part of the item
  // text: a rifle given with 12 reads as `CV2`, `1`, `12`, `-1`.
  void Give(int index, int num, int numtag = -1) {
    ItemData* item = w.s.Drop(index, alice->transform().Position(), num, numtag);
    ItemSession::In(w.host(), [&] { item->Pickup(&alice->gameObject()); });
  }
  int Lying(const std::string& key) {
    int n = 0;
    for (ItemData* d : w.host().world->FindObjectsOfType<ItemData>()) n += d->ItemID == key;
    return n;
  }

  SaveSession w;
  CharacterSystem* alice = nullptr;
  // User, scene, character key and user name joined by underscores. Stored keys put a prefix
  // before it, some with an underscore (`ITEM_`) and some without (`HEALTH`).
  const std::string key = "user-0_nettest_K_Alice";
};

TEST_F(HostSaveTest, AClientsSaveLandsOnTheHostAndComesBackIntoTheOwnerAndTheServersAccount) {
  Give(kRifle, 1, 12);
  ASSERT_TRUE(Settle([&] { return OwnInv().Items.size() == 3; }));
  ItemSession::In(w.host(), [&] { alice->HP = 61; });
  ItemSession::In(w.client(0), [&] {
    // The owner's own word for its health is not what the host keeps.
    Own().HP = 100;
    Own().SaveCharacterData(true);
  });
  // Waits for the item text only. Health is read below without further frames, so it has to land
  // together with the items.
  ASSERT_TRUE(Settle([&] { return w.HostStore().HasKey("ITEM_" + key); }));
  EXPECT_EQ(w.HostStore().GetString("ITEM_" + key), "CV4,CV3,CV2,|60,1,1,|-1,-1,12,|0,1,-1,");
  EXPECT_EQ(w.HostStore().GetInt("HEALTH" + key), 61);
  EXPECT_FALSE(w.ClientStore(0).HasKey("ITEM_" + key)) << "nothing is kept on the client";

  // A new life: both copies start from the starter items again, then the owner loads.
  ItemSession::In(w.host(), [&] { Account().SetupStarterItem(); });
  // Both copies must fall back to two items first. With three still there, the wait below would
  // pass at once and prove nothing about the load.
  ItemSession::In(w.client(0), [&] {
    OwnInv().SetupStarterItem();
    Own().LoadCharacterData(true);
  });
  ASSERT_TRUE(Settle([&] { return OwnInv().Items.size() == 3; }));
  EXPECT_EQ(OwnInv().GetItemDataText(), "CV4,CV3,CV2,|60,1,1,|-1,-1,12,|0,1,-1,");
  EXPECT_EQ(Account().GetItemDataText(), OwnInv().GetItemDataText()) << "the server's account took the same";
  EXPECT_EQ(alice->HP.Get(), 61);

  // The server lets the owner drop what it loaded; a second load does not give it back twice.
  ItemSession::In(w.client(0), [&] { OwnInv().DropItemByCollector(OwnInv().Items[2], 1); });
  // `Items[2]` is the loaded rifle. It can only reach the host's ground if the load also put it
  // into the server's account.
  ASSERT_TRUE(Settle([&] { return Lying("CV2") == 1; }));
  ItemSession::In(w.client(0), [&] { Own().LoadCharacterData(true); });
  // The second load does fill the client's copy again, so the next drop starts from an entry the
  // client sees but the server's account no longer backs.
  ASSERT_TRUE(Settle([&] { return OwnInv().Items.size() == 3; }));
  ItemSession::In(w.client(0), [&] { OwnInv().DropItemByCollector(OwnInv().Items[2], 1); });
  // A refused drop gives nothing to wait for, so a fixed number of frames gives a second rifle
  // time to appear.
  w.s.net.Frames(30);
  EXPECT_EQ(Lying("CV2"), 1) << "the rifle dropped once stays dropped once";
}

TEST_F(HostSaveTest, ASaveOfAnotherUserOrBeyondTheServersAccountWritesNothing) {
  // The account holds 60 `CV4` and one `CV3`. The first claim would fit it, so only the user is
  // wrong; the second adds a `CV2` never given; the third asks for 999 `CV4` against 60.
  const struct {
    const char* what;
    std::string text;
  } claims[] = {
      {"another user", "user-9^Alice^CV4,|60,|-1,|0,^^0^0,0,0^nettest^1^1^1^K"},
      {"items the server never gave", "user-0^Alice^CV4,CV2,|60,1,|-1,30,|0,1,^^0^0,0,0^nettest^1^1^1^K"},
      {"more of a kind than given", "user-0^Alice^CV4,|999,|-1,|0,^^0^0,0,0^nettest^1^1^1^K"},
  };
  for (const auto& c : claims) {
    // Calls the command with a ready text instead of `SaveCharacterData`, so the claim can differ
    // from what the client's character really holds.
    ItemSession::In(w.client(0), [&] { Own().CmdSaveCharacterData(c.text); });
    w.s.net.Frames(30);
    EXPECT_FALSE(w.HostStore().HasKey("ITEM_" + key)) << c.what;
    EXPECT_FALSE(w.HostStore().HasKey("ITEM_user-9_nettest_K_Alice")) << c.what;
  }

  // Puts a real save under the other user's key. Without it, an unchanged inventory would not show
  // that the request was refused.
  w.HostStore().SetString("ITEM_user-9_nettest_K_Alice", "CV2,|1,|30,|-1,");
  ItemSession::In(w.client(0), [&] { Own().CmdGetSaveData("user-9_nettest_K_Alice"); });
  w.s.net.Frames(30);
  EXPECT_EQ(OwnInv().GetItemDataText(), "CV4,CV3,|60,1,|-1,-1,|0,1,") << "no answer for another user's key";
}

TEST_F(HostSaveTest, PlacedObjectsComeBackWhereTheyStoodAndAClearLeavesTheirIdentifiers) {
  SceneSave* saver = w.AddSceneSave();
  ASSERT_NE(saver, nullptr);
  const Quaternion turned = Quaternion::Euler(0, 90, 0);
  ItemSession::In(w.host(), [&] {
    ItemSession::Items(w.host()).DirectPlacingObject("CV7", "uid-1", {1, 0, 2}, turned);
    ItemSession::Items(w.host()).DirectPlacingObject("CV7", "uid-2", {-3, 0.5f, 4.25f}, Quaternion::Identity());
  });
  const uint64_t commits = w.HostStore().Commits();
  ItemSession::In(w.host(), [&] { saver->SaveObjectPlacing(); });
  EXPECT_EQ(w.HostStore().Commits(), commits + 1) << "the four texts are one transaction";
  EXPECT_EQ(w.HostStore().GetString("nettestOBJID"), "CV7,CV7,");
  EXPECT_EQ(w.HostStore().GetString("nettestOBJUID"), "uid-1,uid-2,");
  // Commas separate the numbers of one position and bars separate objects, while the identifier
  // lists use commas between objects. Entries at the same index belong together.
  EXPECT_EQ(w.HostStore().GetString("nettestOBJPOS"), "1,0,2|-3,0.5,4.25|");

  ItemSession::In(w.host(), [&] {
    for (ObjectPlacing* p : w.Placed(w.host())) w.host().world->Destroy(&p->gameObject());
  });
  w.s.net.Frames(2);
  // Objects still standing here would be counted with the loaded ones, giving four instead of two.
  ASSERT_TRUE(w.Placed(w.host()).empty());
  ItemSession::In(w.host(), [&] { saver->LoadObjectPlacing(); });
  const std::vector<ObjectPlacing*> back = w.Placed(w.host());
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0]->ItemUID.Get(), "uid-1");
  EXPECT_EQ(back[0]->transform().Position(), Vector3(1, 0, 2));
  EXPECT_LT(Quaternion::Angle(back[0]->transform().Rotation(), turned), 0.01f);
  EXPECT_EQ(back[1]->ItemUID.Get(), "uid-2");
  EXPECT_EQ(back[1]->transform().Position(), Vector3(-3, 0.5f, 4.25f));
  EXPECT_TRUE(Settle([&] { return w.Placed(w.client(0)).size() == 2; })) << "every peer sees them";

  ItemSession::In(w.host(), [&] { saver->ClearObjectPlacing(); });
  EXPECT_EQ(w.HostStore().GetString("nettestOBJID"), "");
  EXPECT_EQ(w.HostStore().GetString("nettestOBJPOS"), "");
  EXPECT_EQ(w.HostStore().GetString("nettestOBJUID"), "uid-1,uid-2,");
}

TEST_F(HostSaveTest, DamagedPlacedObjectTextsAreUsedAsFarAsTheyReadAndKeptAside) {
  SceneSave* saver = w.AddSceneSave();
  ASSERT_NE(saver, nullptr);
  // The second id is unknown, the third position has a word for its y, and the third rotation is
  // all zeros, which is no valid rotation.
  w.HostStore().SetString("nettestOBJID", "CV7,XX1,CV7,");
  w.HostStore().SetString("nettestOBJUID", "a,b,c,");
  w.HostStore().SetString("nettestOBJPOS", "1,0,1|2,0,2|3,x,3|");
  w.HostStore().SetString("nettestOBJROT", "0,0,0,1|0,0,0,1|0,0,0,0|");
  ItemSession::In(w.host(), [&] { saver->LoadObjectPlacing(); });
  const std::vector<ObjectPlacing*> back = w.Placed(w.host());
  ASSERT_EQ(back.size(), 2u) << "the unknown item is not placed";
  // The skipped object keeps its index, so the third id still takes the third position: `3,x,3`
  // reads as 3, 0, 3. Closing the gap would have put it at 2, 0, 2.
  EXPECT_EQ(back[1]->transform().Position(), Vector3(3, 0, 3));
  EXPECT_EQ(back[1]->transform().Rotation(), Quaternion::Identity());
  EXPECT_GE(w.host().CountLogs("Save 'nettestOBJID' placed objects", LogLevel::Warning), 2);
  // The copy holds the whole text as it was, including the entries that read well.
  EXPECT_EQ(w.HostStore().GetString("nettestOBJID.damaged"), "CV7,XX1,CV7,");
  EXPECT_EQ(w.HostStore().GetString("nettestOBJPOS.damaged"), "1,0,1|2,0,2|3,x,3|");
}

}  // namespace
}  // namespace corvel::test
