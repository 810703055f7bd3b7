// TriggerCallMan::helpMe is one game-wide flag: the last entry or exit at
// any calling person decides it, so leaving one person clears it even while
// the cat still stands by another. A person's body is frozen when they call
// and stays frozen after the cat leaves.
#include "game/creatures/human_refuge.h"

#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/physics.h"
#include "engine/reflect.h"
#include "engine/world.h"
#include "game/creatures/patrol_behavior.h"
#include "game/creatures/rat_death.h"

namespace game {

static const bool kRegisteredCallMan = eng::RegisterComponent<TriggerCallMan>("TriggerCallMan", [](auto& c) {
  c.Field("helpMeSound", &TriggerCallMan::helpMeSound);
  c.Field("idleAnim", &TriggerCallMan::idleAnim);
  c.Field("walkAnim", &TriggerCallMan::walkAnim);
  c.Op("HelpSoundOnAfterWait", &TriggerCallMan::HelpSoundOnAfterWait);
});
static const bool kRegisteredCalMan2 = eng::RegisterComponent<TriggerCalMan2>("TriggerCalMan2", [](auto&) {});
static const bool kRegisteredGirl = eng::RegisterComponent<TriggerGirl>("TriggerGirl", [](auto&) {});

namespace {

bool IsCat(const eng::Collider& other) { return other.gameObject() && other.gameObject()->CompareTag(kPlayerTag); }

// Freezes the person and turns them to the cat.
void StopAndFace(eng::Component& person, const eng::Collider& cat) {
  if (auto* body = person.gameObject()->GetComponent<eng::Rigidbody>())
    body->constraints = eng::RigidbodyConstraints::FreezeAll;
  person.transform().LookAt(cat.gameObject()->transform().position());
}

}  // namespace

// ---------------------------------------------------------------------------
// TriggerCallMan: before the first frame

void TriggerCallMan::Start() {
  model = gameObject();
  if (auto* animation = model->GetComponent<eng::Animation>()) {
    if (eng::AnimationState* s = animation->GetState(idleAnim)) s->wrapMode = eng::WrapMode::Loop;
    if (eng::AnimationState* s = animation->GetState(walkAnim)) s->wrapMode = eng::WrapMode::Loop;
  }
  patroll = gameObject()->GetComponent<PatrolBehavior>();
  helpMe = false;
}

// ---------------------------------------------------------------------------
// TriggerCallMan: notices

void TriggerCallMan::OnTriggerEnter(eng::Collider& other) {
  if (!IsCat(other) || !MarineTroopHitDownToRunGameWide::isAttck) return;
  if (PatrolBehavior* walker = patroll.Get()) walker->SetEnabled(false);
  if (model)
    if (auto* animation = model->GetComponent<eng::Animation>()) animation->Play(idleAnim);
  StopAndFace(*this, other);
  world().log.Line("Trigger");
  if (helpsoundvariable) {
    if (auto* source = gameObject()->GetComponent<eng::AudioSource>(); source && helpMeSound)
      source->PlayOneShot(helpMeSound, 1);
    helpsoundvariable = false;
    Invoke("HelpSoundOnAfterWait", kHelpLineEvery);
  }
  helpMe = true;
}

void TriggerCallMan::OnTriggerExit(eng::Collider& other) {
  if (!IsCat(other)) return;
  helpMe = false;
  if (gameObject()->CompareTag(kStayingPersonTag)) return;
  if (PatrolBehavior* walker = patroll.Get()) walker->SetEnabled(true);
  if (model)
    if (auto* animation = model->GetComponent<eng::Animation>()) animation->Play(walkAnim);
}

void TriggerCallMan::HelpSoundOnAfterWait() { helpsoundvariable = true; }

// ---------------------------------------------------------------------------
// TriggerCalMan2 and TriggerGirl

void TriggerCalMan2::OnTriggerEnter(eng::Collider& other) {
  if (!IsCat(other) || !MarineTroopHitDownToRunGameWide::isAttck) return;
  StopAndFace(*this, other);
  world().log.Line("Trigger");
}

void TriggerGirl::OnTriggerEnter(eng::Collider& other) {
  if (IsCat(other)) Mission4CompleteGameWide::isComplete = true;
}

}  // namespace game
