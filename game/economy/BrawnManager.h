#pragma once
// The two currencies, kept on the device: coins (spent in the shops) and brawns, the stamina a
// match costs, which come back one per BrawnsTime seconds up to BrawnsMax.
//
// One manager per world, made on first use. The balances are cached on first read and written
// through (durably) on every change. A balance never goes below zero: a stored value that is
// negative or not a number is reported with its key and starts again at 0, and a spend that
// cannot be paid changes nothing.
//
// The refill stamp is the local date-time of the last refill in WallClock's text form; the time
// refill measures from it, so time away from the menu still counts.

#include <string>

namespace corvel {

class PreferenceStore;

class BrawnManager {
public:
  static BrawnManager& Instance();

  int coins = 0;  // 0 also means not read yet
  std::string CoinsPPName = "VoxaroCoins";
  int brawns = -1;  // -1: not read yet
  std::string BrawnsName = "VoxaroBrawns";
  int BrawnsMax = 10;
  int BrawnsTime = 300;  // seconds per brawn of the time refill
  std::string getBrawnsTime;  // "": not read yet
  std::string BrawnsTimeName = "VoxaroBrawnsTime";

  // A zero balance is read from the store again on every access, so coins that another part of
  // the game wrote straight into the store show at once.
  int Coins();
  void SetCoins(int value);
  void AddCoins(int n);
  // Takes n coins when the balance covers them; otherwise takes nothing and says so.
  bool DelCoins(int n);

  int Brawns();
  void SetBrawns(int value);
  // Rewards have no ceiling.
  void AddBrawns(int n);
  // The time refill: never above BrawnsMax, and a balance above it (after rewards) comes down to it.
  void AddBrawnByTime(int n);
  // What a match costs: one brawn; false, with nothing taken, when there is none.
  bool SpendBrawn();

  const std::string& GetBrawnsTime();
  void SetBrawnsTime(const std::string& stamp);

  // The first run's stamina: a full BrawnsMax and the refill clock started, once, marked under
  // `firstRunKey`. True when it granted.
  bool FirstRun(const std::string& firstRunKey);

  struct Refill {
    double elapsed = 0;  // seconds since the stamp, 0 when the clock has just restarted
    bool refilled = false;
  };
  // One brawn per whole BrawnsTime seconds since the stamp (the rest of the seconds dropped), then
  // the stamp is now. A clock set back before the stamp gives nothing and restarts the clock from
  // now; a missing or unreadable stamp restarts it too.
  Refill RefillByTime();

private:
  // The stored count under key, repaired to 0 (with a warning naming the key) when it is
  // negative or not a number.
  static int ReadCount(PreferenceStore* store, const std::string& key);
  static void Write(const std::string& key, int value);
  void RestartClock();
};

}  // namespace corvel
