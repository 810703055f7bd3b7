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

bool IsCat(const eng::Shape& other) { return other.sceneObject() && other.sceneObject()->HasTag(kPlayerTag); }

// Freezes the person and turns them to the cat.
void StopAndFace(eng::Component& person, const eng::Shape& cat) {
  if (auto* body = person.sceneObject()->Get<eng::Body>()) body->locks = eng::BodyLocks::LockAll;
  person.transform().TurnToward(cat.sceneObject()->transform().position());
}

}  // namespace

// ---------------------------------------------------------------------------
// TriggerCallMan: before the first frame

void TriggerCallMan::OnFirstFrame() {
  model = sceneObject();
  if (auto* animation = model->Get<eng::ClipPlayer>()) {
    if (eng::ClipTrack* s = animation->Track(idleAnim)) s->wrapMode = eng::ClipWrap::Loop;
    if (eng::ClipTrack* s = animation->Track(walkAnim)) s->wrapMode = eng::ClipWrap::Loop;
  }
  patroll = sceneObject()->Get<PatrolBehavior>();
  helpMe = false;
}

// ---------------------------------------------------------------------------
// TriggerCallMan: notices

void TriggerCallMan::OnZoneEnter(eng::Shape& other) {
  if (!IsCat(other) || !MarineTroopHitDownToRunGameWide::isAttck) return;
  if (PatrolBehavior* walker = patroll.Get()) walker->SetEnabled(false);
  if (model)
    if (auto* animation = model->Get<eng::ClipPlayer>()) animation->Play(idleAnim);
  StopAndFace(*this, other);
  world().log.Line("Trigger");
  if (helpsoundvariable) {
    if (auto* source = sceneObject()->Get<eng::Speaker>(); source && helpMeSound) source->PlayOnce(helpMeSound, 1);
    helpsoundvariable = false;
    CallLater("HelpSoundOnAfterWait", kHelpLineEvery);
  }
  helpMe = true;
}

void TriggerCallMan::OnZoneExit(eng::Shape& other) {
  if (!IsCat(other)) return;
  helpMe = false;
  if (sceneObject()->HasTag(kStayingPersonTag)) return;
  if (PatrolBehavior* walker = patroll.Get()) walker->SetEnabled(true);
  if (model)
    if (auto* animation = model->Get<eng::ClipPlayer>()) animation->Play(walkAnim);
}

void TriggerCallMan::HelpSoundOnAfterWait() { helpsoundvariable = true; }

// ---------------------------------------------------------------------------
// TriggerCalMan2 and TriggerGirl

void TriggerCalMan2::OnZoneEnter(eng::Shape& other) {
  if (!IsCat(other) || !MarineTroopHitDownToRunGameWide::isAttck) return;
  StopAndFace(*this, other);
  world().log.Line("Trigger");
}

void TriggerGirl::OnZoneEnter(eng::Shape& other) {
  if (IsCat(other)) Mission4CompleteGameWide::isComplete = true;
}

}  // namespace game
