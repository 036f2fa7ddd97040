// The hurt reaction and the death's messages: clips, the hurt cooldown, paralysing hits, owners without
// animation, the death veto, sounds, and listeners that remove themselves.
#include "Player/CHealthComponent.h"

#include "Events/EventIds.h"
#include "Sound/CSoundManager.h"

#include "HealthTestWorld.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Messages = std::vector<int>;

// Knows the sounds of the map and records the ids played at a position.
class RecordingSound : public CSoundManager {
public:
    // A name missing from the map gives -1, which lets a test list a sound such as "missing" and
    // check that it is left out rather than played.
    int32_t GetSoundId(const std::string& name) const override {
        const auto found = ids.find(name);
        return found != ids.end() ? found->second : -1;
    }
    int64_t PlaySound3D(int32_t soundId, const vantor::core::vector3df& /*position*/, int /*loop*/,
                        int /*flags*/) override {
        // The id is recorded first and no emitter is handed back, so the list of played ids is the
        // one trace a sound leaves.
        played.push_back(soundId);
        return CSoundManager::kNoEmitter;
    }

    std::map<std::string, int32_t> ids;
    std::vector<int32_t> played;
};

// Builds characters with known clip lengths, so that a test can step the owner's clock to the
// exact millisecond at which a reaction or a death ends.
class HealthReactionTest : public tests::HealthWorldTest {
protected:
    // Clip 0 is the default clip; "hurt" lasts 500 ms, "die" 800 ms.
    static CComponentHealth AnimatedData() {
        CComponentHealth data = HealthData();
        // Kept shorter than the 500 ms hurt clip so that a test can tell which of the two lengths
        // set the cooldown.
        data.hurtCooldown = 300;
        data.flashDuration = 500;
        data.hurtAnimations = {{"hurt", 1.0f}};
        data.deathAnimations = {{"die", 1.0f}};
        return data;
    }
    CHealthComponent& MakeAnimated(const CComponentHealth& data = AnimatedData()) {
        CGameObject& object = MakeObject();
        // The order gives the clips their indices: "idle" comes first and is therefore clip 0, to
        // which the owner returns after a reaction. The animation is added before the health
        // component.
        animation = &AddAnimation(object, {{"idle", 2000}, {"hurt", 500}, {"die", 800}});
        return MakeHealthy(data, &object);
    }
    // Builds on a plain hit and sets the two fields that steer the reaction. A useCooldown of 0
    // lets the hit react even while an earlier reaction's cooldown runs.
    static TDamageInfo Reaction(float amount, int32_t reactionIndex, int32_t useCooldown = 1, int32_t kind = 0) {
        TDamageInfo damage = Hit(amount, kind);
        damage.reactionIndex = reactionIndex;
        damage.useHurtCooldown = useCooldown;
        return damage;
    }

    // Null until MakeAnimated runs, and then the animation of the object made last.
    CAnimationComponent* animation = nullptr;
};

TEST_F(HealthReactionTest, AHurtClipPlaysAndItsEndEndsTheReaction) {
    CHealthComponent& health = MakeAnimated();
    tests::HealthListener& listener = Listen(health);
    const TDamageInfo damage = Hit(10.0f);
    health.TakeDamage(&damage, false, false);
    EXPECT_EQ(listener.Messages(), (Messages{CHealthComponent::kMessageFilter, CHealthComponent::kMessageHit}));
    EXPECT_EQ(animation->GetCurrentClip(), animation->FindClip("hurt"));
    // The reaction is ended by the clip's end, so the hurt clip must not loop.
    EXPECT_FALSE(animation->IsLayerLooping(0));
    EXPECT_EQ(health.GetState(), CHealthComponent::STATE_HURT);
    EXPECT_EQ(health.GetHurtCooldown(), 500) << "the clip is longer than the data's cooldown";

    // Steps up to the boundary: at 499 ms of the 500 ms clip the owner is still hurt, and one more
    // millisecond ends the reaction.
    health.GetOwner()->Update(499);
    EXPECT_EQ(health.GetState(), CHealthComponent::STATE_HURT);
    health.GetOwner()->Update(1);
    EXPECT_EQ(listener.Messages().back(), CHealthComponent::kMessageHurtEnded);
    EXPECT_EQ(health.GetState(), CHealthComponent::STATE_ALIVE);
    EXPECT_EQ(animation->GetCurrentClip(), 0) << "back to the default clip";
    // The reaction leaves no end listener behind on the animation, so repeated hits cannot pile
    // them up.
    EXPECT_EQ(animation->GetEndListeners().GetCount(), 0);
}

TEST_F(HealthReactionTest, AHitDuringTheCooldownGets13UnlessTheRecordWaivesTheCooldown) {
    CHealthComponent& health = MakeAnimated();
    tests::HealthListener& listener = Listen(health);
    const TDamageInfo first = Hit(10.0f);
    health.TakeDamage(&first, false, false);
    // The first hit set the cooldown to the clip's 500 ms, so 200 ms later 300 remain and the next
    // hit falls inside it.
    health.GetOwner()->Update(200);
    ASSERT_EQ(health.GetHurtCooldown(), 300);

    listener.heard.clear();
    const TDamageInfo during = Reaction(10.0f, TDamageInfo::kAnyReaction, 1);
    health.TakeDamage(&during, false, false);
    EXPECT_EQ(listener.Messages(),
              (Messages{CHealthComponent::kMessageFilter, CHealthComponent::kMessageHitInCooldown}));
    // A hit inside the cooldown does not restart it: the remaining 300 ms stay as they were.
    EXPECT_EQ(health.GetHurtCooldown(), 300);

    listener.heard.clear();
    const TDamageInfo waived = Reaction(10.0f, TDamageInfo::kAnyReaction, 0);
    health.TakeDamage(&waived, false, false);
    EXPECT_EQ(listener.Messages(), (Messages{CHealthComponent::kMessageFilter, CHealthComponent::kMessageHit}));
    EXPECT_EQ(health.GetHurtCooldown(), 500) << "a new reaction restarts the cooldown";
    // All three hits of 10 cost health, 100 - 30 = 70. The cooldown holds back the reaction, not
    // the damage.
    EXPECT_EQ(health.GetHealth(), 70.0f);
}

// The listeners still hear of the hit although no reaction follows: suppressing the clip also
// keeps the state at alive, so there is no hurt state to end later.
TEST_F(HealthReactionTest, ReactionIndexMinusTwoPlaysNoClipAndSendsNo12) {
    CHealthComponent& health = MakeAnimated();
    tests::HealthListener& listener = Listen(health);
    const TDamageInfo damage = Reaction(10.0f, TDamageInfo::kNoReaction);
    health.TakeDamage(&damage, false, false);
    EXPECT_EQ(listener.Messages(), (Messages{CHealthComponent::kMessageFilter, CHealthComponent::kMessageHit}));
    EXPECT_EQ(animation->GetCurrentClip(), animation->FindClip("idle")) << "the default clip plays on";
    EXPECT_EQ(health.GetState(), CHealthComponent::STATE_ALIVE);
}

TEST_F(HealthReactionTest, AParalysingHitParalysesWithTheFlashAndASecondOneEndsIt) {
    CHealthComponent& health = MakeAnimated();
    tests::HealthListener& listener = Listen(health);
    const TDamageInfo zap = Hit(1.0f, TDamageInfo::kKindParalysing);
    health.TakeDamage(&zap, false, false);
    // The world's update runs before the events are counted, here and after each later step.
    global.Update();
    EXPECT_EQ(CountEvents(EVENT_PARALYZE), 1);
    EXPECT_TRUE(health.IsHurtEffectActive());
    EXPECT_EQ(health.GetFlashTime(), 500);
    EXPECT_EQ(animation->GetCurrentClip(), animation->FindClip("idle")) << "the flash replaces the hurt clip";

    health.TakeDamage(&zap, false, false);
    global.Update();
    EXPECT_EQ(CountEvents(EVENT_UNPARALYZE), 1);
    EXPECT_FALSE(health.IsHurtEffectActive());
    // The second hit counts as an ordinary one, not as one in the cooldown, because the flash took
    // the place of the hurt clip that would have started it.
    EXPECT_EQ(listener.Messages(), (Messages{CHealthComponent::kMessageFilter, CHealthComponent::kMessageHit,
                                             CHealthComponent::kMessageFilter, CHealthComponent::kMessageHit}));

    // A flash that runs out ends the paralysis by itself.
    health.TakeDamage(&zap, false, false);
    // The third hit starts the effect anew, since the second one had ended it. 501 ms run just
    // past the 500 ms flash, which brings the second unparalyse event.
    health.GetOwner()->Update(501);
    global.Update();
    EXPECT_EQ(CountEvents(EVENT_UNPARALYZE), 2);
    EXPECT_FALSE(health.IsHurtEffectActive());
}

TEST_F(HealthReactionTest, AnOwnerWithoutAnimationAsksItsDeathListenersToLetItDie) {
    for (const bool veto : {false, true}) {
        SCOPED_TRACE(veto ? "vetoed" : "not vetoed");
        CHealthComponent& health = MakeHealthy(HealthData());
        tests::HealthListener& listener = Listen(health);
        // The dead message may carry a pointer to a flag, and a listener that clears it vetoes the
        // end of the death. The pointer is checked because the message can also come without a
        // flag.
        listener.react = [veto](int message, void* parameter) {
            if (veto && message == CHealthComponent::kMessageDead && parameter != nullptr) {
                *static_cast<bool*>(parameter) = false;
            }
        };
        const TDamageInfo damage = Hit(150.0f);
        health.TakeDamage(&damage, false, false);
        // Stops here on a wrong count, since the next lines index the second and third message.
        ASSERT_EQ(listener.heard.size(), 3u);
        // The message carries the full 150 of the hit, not the 100 of health that were left.
        EXPECT_EQ(listener.heard[1], std::make_pair(CHealthComponent::kMessageDied, 150.0f));
        EXPECT_EQ(listener.heard[2], std::make_pair(CHealthComponent::kMessageDead, 1.0f)) << "the flag starts true";
        // The veto changes only the state and whether the owner stays active: with its health gone
        // the character counts as dead either way.
        EXPECT_TRUE(health.IsDead());
        EXPECT_EQ(health.GetState(), veto ? CHealthComponent::STATE_ALIVE : CHealthComponent::STATE_DEAD);
        EXPECT_EQ(health.GetOwner()->IsActive(), veto) << "without a fade the death ends at once";
    }
}

TEST_F(HealthReactionTest, ADeathClipEndsWithMessage15AndTheDeadState) {
    CHealthComponent& health = MakeAnimated();
    tests::HealthListener& listener = Listen(health);
    // A hit equal to the remaining health is already fatal.
    const TDamageInfo damage = Hit(100.0f);
    health.TakeDamage(&damage, false, false);
    EXPECT_EQ(listener.Messages(), (Messages{CHealthComponent::kMessageFilter, CHealthComponent::kMessageDied}));
    EXPECT_EQ(health.GetState(), CHealthComponent::STATE_DYING);
    EXPECT_EQ(animation->GetCurrentClip(), animation->FindClip("die"));
    EXPECT_EQ(health.GetPowerUpDropTime(), CHealthComponent::kPowerUpDropDelayMs);

    health.GetOwner()->Update(800);
    // Here the recorded value is -1, not the 1 of a flag that starts true: a death that ends with
    // its clip offers the listeners no veto.
    EXPECT_EQ(listener.heard.back(), std::make_pair(CHealthComponent::kMessageDead, -1.0f));
    EXPECT_EQ(health.GetState(), CHealthComponent::STATE_DEAD);
    EXPECT_FALSE(health.GetOwner()->IsActive());
}

TEST_F(HealthReactionTest, AListenerThatKillsDuringTheClipEndKeepsTheDeathFromRunningTwice) {
    CHealthComponent& health = MakeAnimated();
    tests::HealthListener& listener = Listen(health);
    int deadMessages = 0;
    listener.react = [&](int message, void*) {
        if (message == CHealthComponent::kMessageDead) {
            ++deadMessages;
            // Kills again from inside the message that reports the death, while the component is
            // still ending it.
            health.Kill();
        }
    };
    const TDamageInfo damage = Hit(100.0f);
    health.TakeDamage(&damage, false, false);
    health.GetOwner()->Update(800);
    // Gives a second ending time to show itself, had the nested kill started another death clip.
    health.GetOwner()->Update(800);
    EXPECT_EQ(deadMessages, 1);
    EXPECT_EQ(health.GetState(), CHealthComponent::STATE_DEAD);
}

TEST_F(HealthReactionTest, ListenersThatRemoveThemselvesDuringTheDeathLetTheOthersHearIt) {
    CHealthComponent& health = MakeHealthy(HealthData());
    // The two listeners that remove themselves stand next to each other ahead of the third. A pass
    // that moved on by index after a removal would skip a neighbour.
    tests::HealthListener& first = Listen(health, 50);
    tests::HealthListener& second = Listen(health, 51);
    tests::HealthListener& third = Listen(health, 52);
    first.react = [&](int message, void*) {
        if (message == CHealthComponent::kMessageDead) {
            health.RemoveDeathListener(&first);
        }
    };
    second.react = [&](int message, void*) {
        if (message == CHealthComponent::kMessageDead) {
            health.RemoveDeathListener(&second);
        }
    };
    health.Kill();
    // Sends the dead message once more. Only the third listener is still registered, so it hears
    // the message twice and the others once.
    health.SendDeathEnded();
    const Messages told = {CHealthComponent::kMessageDied, CHealthComponent::kMessageDead};
    EXPECT_EQ(third.Messages(), (Messages{CHealthComponent::kMessageDied, CHealthComponent::kMessageDead,
                                          CHealthComponent::kMessageDead}));
    EXPECT_EQ(first.Messages(), told);
    EXPECT_EQ(second.Messages(), told);
    EXPECT_EQ(health.GetDeathListeners().GetCount(), 1);
}

TEST_F(HealthReactionTest, SoundsAreResolvedByNameAndAHeadShotFallsBackToTheOrdinaryDeathSound) {
    // One recorder serves all cases, so its list is cleared before each hit that is checked.
    RecordingSound sound;
    sound.ids = {{"ouch", 3}, {"die", 4}, {"head", 5}};
    struct Case {
        const char* name;
        std::vector<CContainerSounds__> headShotSounds;
        float zoneFactor;
        std::vector<int32_t> played;
    };
    const std::vector<Case> cases = {
        {"ordinary death", {{"head"}}, 1.0f, {4}},
        {"head shot", {{"head"}}, 2.0f, {5}},
        {"head shot without its own sounds", {{"unknown"}, {""}}, 2.0f, {4}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CComponentHealth data = HealthData();
        data.hurtSoundFiles = {{"ouch"}, {"missing"}};
        data.deathSoundFiles = {{"die"}};
        data.headShotDeathSoundFiles = test.headShotSounds;
        // Hurt sounds need an animated owner, even one whose clips are missing.
        CGameObject& object = MakeObject();
        AddAnimation(object, {});
        CHealthComponent& health = MakeHealthy(data, &object);
        sound.played.clear();
        const TDamageInfo hurt = Hit(10.0f);
        health.TakeDamage(&hurt, false, false);
        EXPECT_EQ(sound.played, std::vector<int32_t>{3}) << "unknown names are left out";
        sound.played.clear();
        TDamageInfo fatal = Hit(100.0f);
        // The zone factor decides what counts as a head shot: at 1 the ordinary death sound 4
        // plays although head shot sounds are listed, at 2 sound 5 does. If none of the listed
        // names resolves, the ordinary sound steps in.
        fatal.hit.zoneFactor = test.zoneFactor;
        health.TakeDamage(&fatal, false, false);
        EXPECT_EQ(sound.played, test.played);
    }
}

} // namespace
