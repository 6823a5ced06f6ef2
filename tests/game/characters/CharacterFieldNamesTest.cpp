// Templates set the damage model's fields by the names the designers use; a misspelt name would
// leave the code's default in every copy.

#include "support/WorldFixture.h"

#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/TextMesh.h"
#include "game/ui/Text3D.h"
#include "game/ui/UiComponents.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/DamageManager.h"
#include "game/characters/RagdollReplace.h"

namespace corvel::test {
namespace {

// Loads templates from JSON text held in memory and reads the built components back field by
// field, tying each name used in the JSON to the C++ field it has to reach. The constructor
// registers the render, physics, audio, character and UI component sets first, because the three
// templates mix types from all of them. The damage template points at the other two by path and at
// its own child by name, so one load also covers references between templates and inside one. The
// ragdoll template is then reached through the damage component, not loaded into a variable of its
// own.
class CharacterFieldNamesTest : public WorldFixture {
protected:
  CharacterFieldNamesTest() {
    RegisterRenderComponents(world.Registry());
    RegisterPhysicsComponents(world.Registry());
    RegisterAudioComponents(world.Registry());
    RegisterCharacterComponents(world.Registry());
    RegisterUiComponents(world.Registry());
  }
};

TEST_F(CharacterFieldNamesTest, DamageManagerAndRagdollReplace) {
  assets["templates/body.json"] = R"({"name": "Body", "components": [{"type": "RagdollReplace", "DisableDelay": 2.5,
    "RootRagdoll": {"ref": "Hips"}}], "children": [{"name": "Hips", "components": [{"type": "Rigidbody"}]}]})";
  assets["templates/label.json"] = R"({"name": "Label", "components": [{"type": "TextMesh", "text": "t",
    "color": [1, 0, 0, 1], "size": 0.5}, {"type": "Text3D", "Distance": 50}]})";
  assets["templates/t.json"] = R"({"components": [{"type": "DamageManager", "IsAlive": false, "HP": 40,
    "HPmax": 150, "DeadReplacement": {"template": "templates/body.json"}, "DeadReplaceLifeTime": 60,
    "DestroyOnDead": false, "DestroyDelay": 1.5, "SoundPain": ["Sounds/A", "Sounds/B"],
    "Audiosource": {"ref": "Voice"}, "NameTag": {"template": "templates/label.json"}, "dieByLifeTime": true,
    "Team": 2, "NetID": 5, "UserID": "u", "UserName": "n", "LastHitByID": 3}],
    "children": [{"name": "Voice", "components": [{"type": "AudioSource", "volume": 0.5, "pitch": 2}]}]})";
  GameObject* go = world.LoadTemplate("templates/t.json");
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(CountLogs("", LogLevel::Warning), 0) << "every name is known";
  const DamageManager& d = *go->GetComponent<DamageManager>();
  EXPECT_FALSE(d.IsAlive);
  // HP (40) and HPmax (150) differ on purpose here: with equal numbers a value landing in the
  // wrong one of the two would go unnoticed.
  EXPECT_EQ(d.HP.Get(), 40);
  EXPECT_EQ(d.HPmax, 150);
  // A comparison of pointers: the field has to refer to the very object that loading the path
  // again returns, not to a second object with equal contents.
  EXPECT_EQ(d.DeadReplacement.Get(), world.LoadTemplate("templates/body.json"));
  EXPECT_FLOAT_EQ(d.DeadReplaceLifeTime, 60);
  EXPECT_FALSE(d.DestroyOnDead);
  EXPECT_FLOAT_EQ(d.DestroyDelay, 1.5f);
  EXPECT_EQ(d.SoundPain, (std::vector<AudioClip>{"Sounds/A", "Sounds/B"}));
  ASSERT_TRUE(d.Audiosource);
  // Volume 0.5 and pitch 2 are set on the child "Voice", so reading them through the field shows
  // that the reference found that child's component.
  EXPECT_FLOAT_EQ(d.Audiosource->volume, 0.5f);
  EXPECT_FLOAT_EQ(d.Audiosource->pitch, 2);
  ASSERT_TRUE(d.NameTag);
  EXPECT_EQ(d.NameTag->Text(), "t");
  EXPECT_EQ(d.NameTag->Distance, 50);
  const TextMesh* label = d.NameTag->GetComponent<TextMesh>();
  ASSERT_TRUE(label);
  EXPECT_EQ(label->color, Color::Red());
  EXPECT_FLOAT_EQ(label->size, 0.5f);
  EXPECT_TRUE(d.dieByLifeTime);
  EXPECT_EQ(d.Team.Get(), 2);
  EXPECT_EQ(d.NetID.Get(), 5);
  // Joined in this order the two strings give "un"; if the two fields were swapped the result
  // would be "nu".
  EXPECT_EQ(d.UserID.Get() + d.UserName.Get(), "un");
  EXPECT_EQ(d.LastHitByID.Get(), 3);

  const RagdollReplace& r = *d.DeadReplacement->GetComponent<RagdollReplace>();
  EXPECT_FLOAT_EQ(r.DisableDelay, 2.5f);
  EXPECT_EQ(r.RootRagdoll.Get(), d.DeadReplacement->transform().Find("Hips")->gameObject().GetComponent<Rigidbody>());
}

}  // namespace
}  // namespace corvel::test
