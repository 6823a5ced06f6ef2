#include "game/ui/BasePanel.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "engine/math/Easing.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TweenSequence.h"
#include "engine/ui/TweenSystem.h"
#include "engine/ui/Tweens.h"
#include "game/locale/BKMusic.h"
#include "game/core/Corvel.h"
#include "game/core/GameManager.h"
#include "game/economy/BrawnManager.h"
#include "game/economy/BrawnPanel.h"
#include "game/match/GameNetwork.h"
#include "game/platform/AdShow.h"
#include "game/ui/ButtonAnime.h"
#include "game/ui/UIManager.h"

namespace corvel {

void BasePanel::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("OpenButtnAnime", OpenButtnAnime);
  v("fadeTime", fadeTime);
  v("rectTransform", rectTransform);
  v("formTransForm", formTransForm);
  v("buttons", buttons);
}

void BasePanel::Awake() {
  panelCanvasGroup = GetComponent<CanvasGroup>();
  if (!panelCanvasGroup) panelCanvasGroup = gameObject().AddComponent<CanvasGroup>();
  if (transform().ChildCount() > 0) {
    GameObject& first = transform().GetChild(0)->gameObject();
    canvasGroup = first.GetComponent<CanvasGroup>();
    if (!canvasGroup) canvasGroup = first.AddComponent<CanvasGroup>();
  }
  if (!rectTransform) rectTransform = GetComponent<RectTransform>();
}

void BasePanel::Start() {
  Init();
  ButtonsAnime();
}

void BasePanel::ShowPanel() { PanelFadeIn(); }

void BasePanel::HidePanel(Callback callback) {
  PanelFadeOut();
  hideCellBack = std::move(callback);
}

Transform* BasePanel::Form() const { return formTransForm ? &formTransForm->transform() : nullptr; }

void BasePanel::SetAlphas(float alpha) {
  if (canvasGroup) canvasGroup->alpha = alpha;
  if (panelCanvasGroup) panelCanvasGroup->alpha = alpha;
}

TweenPtr BasePanel::Fade(CanvasGroup& group, float to, float seconds) {
  Ref<CanvasGroup> g = &group;
  TweenPtr fade = Tweens::Alpha(
      group, [g] { return g ? g->alpha : 0.0f; }, [g](float a) { if (g) g->alpha = a; }, to, seconds);
  fade->SetRealTime();
  return fade;
}

void BasePanel::PanelFadeIn() {
  gameObject().SetActive(true);
  TweenSystem& tweens = TweenSystem::Of(world());
  // A drop-out still playing would fight the pop-in.
  for (CanvasGroup* group : {canvasGroup.Get(), panelCanvasGroup.Get()})
    if (group) tweens.KillTweensOf(group);
  SetAlphas(0);
  if (Transform* form = Form()) {
    tweens.KillTweensOf(&form->gameObject());
    form->SetLocalPosition(Vector3::Zero());
    auto pop = tweens.Sequence();
    pop->Append(Tweens::Scale(*form, kPopUpScale, kPopUp))
        .Append(Tweens::Scale(*form, kPopDownScale, kPopDown))
        .Append(Tweens::Scale(*form, 1.0f, kPopSettle));
    pop->SetTarget(&form->gameObject());
    pop->SetRealTime();
  }
  for (CanvasGroup* group : {canvasGroup.Get(), panelCanvasGroup.Get()}) {
    if (!group) continue;
    Fade(*group, 1.0f, kFadeIn)->From(0.0f);
    if (canvasGroup.Get() == panelCanvasGroup.Get()) break;
  }
}

void BasePanel::PanelFadeOut() {
  TweenSystem& tweens = TweenSystem::Of(world());
  if (canvasGroup) canvasGroup->alpha = 1;
  if (Transform* form = Form()) {
    tweens.KillTweensOf(&form->gameObject());
    form->SetLocalPosition(Vector3::Zero());
    Tweens::LocalMoveY(*form, kFallY, kFall)->SetEase(Ease::OutQuint).SetRealTime();
    form->SetLocalScale(Vector3::One());
    Tweens::Scale(*form, 0.0f, kShrink)->SetRealTime();
  }
  Ref<BasePanel> self = this;
  auto finished = [self] {
    if (!self) return;
    self->gameObject().SetActive(false);
    if (Callback callback = std::move(self->hideCellBack)) {
      self->hideCellBack = nullptr;
      callback();
    }
  };
  bool completionSet = false;
  for (CanvasGroup* group : {canvasGroup.Get(), panelCanvasGroup.Get()}) {
    if (!group) continue;
    tweens.KillTweensOf(group);
    TweenPtr fade = Fade(*group, 0.0f, kFadeOut);
    // The panel's own group: it is there whenever the panel woke.
    if (group == panelCanvasGroup.Get()) {
      fade->OnComplete(finished);
      completionSet = true;
    }
    if (canvasGroup.Get() == panelCanvasGroup.Get()) break;
  }
  // Hidden before it ever woke: nothing to fade.
  if (!completionSet)
    tweens.To<float>(this, [] { return 0.0f; }, [](const float&) {}, 0.0f, 0.0f)->SetRealTime().OnComplete(finished);
}

void BasePanel::ButtonsAnime() {
  if (!OpenButtnAnime || buttons.empty()) return;
  for (const Ref<GameObject>& button : buttons)
    if (button) button->transform().SetLocalScale(Vector3::Zero());
  for (const Ref<GameObject>& button : buttons) {
    if (!button) continue;
    Ref<GameObject> b = button;
    Tweens::Scale(button->transform(), 1.0f, fadeTime)
        ->SetEase(Ease::OutBounce)
        .SetRealTime()
        .OnComplete([b] {
          if (b && !b->GetComponent<ButtonAnime>()) b->AddComponent<ButtonAnime>();
        });
  }
}

void BasePanel::OnClick(const Ref<Button>& button, std::function<void()> work, bool clickSound) {
  if (!button) return;
  button->onClick.Subscribe([work = std::move(work), clickSound] {
    work();
    if (clickSound) PlayClick();
  });
}

void BasePanel::PlayClick() {
  if (BKMusic* music = BKMusic::Instance()) music->PlayerSound(kClickSound);
}

bool BasePanel::PayForMatch() {
  if (BrawnManager::Instance().SpendBrawn()) return true;
  UIManager::Instance().ShowPanel<BrawnPanel>();
  return false;
}

void BasePanel::ResumeTime() { CurrentWorld().Time().SetTimeScale(1); }

void BasePanel::ReloadLevel() {
  World& world = CurrentWorld();
  world.Time().SetTimeScale(1);
  const std::string scene = world.Scenes().ActiveSceneName();
  // A hosted match changes scene for every connection; the level's players are spawned again.
  if (GameNetwork* session = Corvel::Get().gameNetwork.Get(); session && session->IsServerActive())
    session->ServerChangeScene(scene);
  else
    world.Scenes().LoadScene(scene);
}

void BasePanel::HideScreen(const std::string& key) {
  UIManager::Instance().HidePanel(key);
  AdShow::AdInGame();
}

void BasePanel::LeaveMatch() {
  World& world = CurrentWorld();
  world.Time().SetTimeScale(1);
  const GameNetwork* session = Corvel::Get().gameNetwork.Get();
  const bool inSession = session && (session->IsServerActive() || session->IsClientActive());
  if (GameManager* game = Corvel::Get().gameManager.Get()) game->QuitGame();
  // Leaving the session loads its offline scene, the menu.
  if (!inSession) world.Scenes().LoadScene("mainmenu");
}

void BasePanel::Show(Component* widget, bool shown) {
  if (widget) widget->gameObject().SetActive(shown);
}

}  // namespace corvel
