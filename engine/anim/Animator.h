#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/math/Math.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Handle.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine
{

template <typename T>
class FieldTable;

/// Plays an animator controller on its object: keeps the parameters, runs the state machine on the scaled clock
/// (times speed, the playback-speed multiplier), poses the bones below the object from the states' clips,
/// cross-fading through transitions (a bone that no playing state moves is held in its first pose), and sends the clips' events to the components of its object by name, each
/// once when the clip passes its time, also when a long frame goes past it or past a whole loop. The world's
/// animation system steps it once a frame, after the tweens and before the late updates.
///
/// Disabled, it stops posing; unless keepAnimatorStateOnDisable is set it also goes back, as Rebind does, to its
/// default state and parameter values and to the pose the bones had before it first moved them.
class Animator final : public Component
{
    ENGINE_TYPE(Animator)

public:
    std::shared_ptr<AnimatorController> controller;
    float speed = 1.0f; // multiplies every state's speed; at least 0
    bool keepAnimatorStateOnDisable = false;

    // An event a clip reached, as its receivers hear it.
    struct FiredEvent
    {
        std::string functionName;
        float floatParameter = 0.0f;
        int intParameter = 0;
        std::string stringParameter;
        std::string state; // the state whose clip it belongs to
    };

    Animator();
    ~Animator() override;

    static void DeclareFields(FieldTable<Animator>& fields);

    void OnEnabled() override;
    void OnDisabled() override;

    // Parameters by name; a name the controller lacks, or one of another kind, is warned about and changes
    // nothing (reading it gives the kind's zero).
    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    void SetBool(std::string_view name, bool value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    [[nodiscard]] float GetFloat(std::string_view name) const;
    [[nodiscard]] int GetInteger(std::string_view name) const;
    [[nodiscard]] bool GetBool(std::string_view name) const;

    // Back to the default state at its start with every parameter at its default, the bones in the pose they had
    // when first posed, and the bones found again (a new skin below the object).
    void Rebind();
    // Replaces the controller and rebinds.
    void SetController(std::shared_ptr<AnimatorController> newController);

    [[nodiscard]] std::string_view CurrentStateName() const;
    // Seconds the current state has played (times its speed); its clip's own time wraps on a loop.
    [[nodiscard]] double CurrentStateTime() const { return m_Current.time; }
    // In lengths of its clip: 1.5 is half way through the second loop.
    [[nodiscard]] double CurrentNormalizedTime() const;
    [[nodiscard]] bool IsInTransition() const { return m_Next.index >= 0; }
    [[nodiscard]] std::string_view NextStateName() const;

    // One step of the animator's clock (scaled seconds); the animation system calls it once a frame.
    void Advance(float deltaSeconds);

    // The events the last step reached, in time order; they have been sent to the object's components.
    [[nodiscard]] const std::vector<FiredEvent>& LastEvents() const { return m_LastEvents; }
    // Every event sent since the animator was made.
    [[nodiscard]] std::uint64_t EventCount() const { return m_EventCount; }

private:
    struct Value
    {
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    struct Playing
    {
        int index = -1; // state, -1 for none
        double time = 0.0; // seconds played, times the state's speed
    };
    struct Bone
    {
        Handle<GameObject> object;
        Vector3 bindPosition{0.0f};
        Quaternion bindRotation = Identity();
        Vector3 bindScale{1.0f};
    };
    struct Sampled
    {
        Vector3 position{0.0f};
        Quaternion rotation = Identity();
        Vector3 scale{1.0f};
        bool touched = false;
    };

    [[nodiscard]] int ParameterIndex(std::string_view name, int kindMask, const char* what) const;
    [[nodiscard]] Value& ValueAt(int index);
    [[nodiscard]] Value ValueOf(int index) const;
    void ResetParameters();
    void EnsureStarted();
    void Enter(int state, double time);
    [[nodiscard]] const AnimationClip* ClipOf(int state) const;
    [[nodiscard]] double StateSpeed(int state) const;
    [[nodiscard]] bool ConditionsHold(const AnimatorController::Transition& transition) const;
    [[nodiscard]] bool CanLeaveBy(const AnimatorController::Transition& transition) const;
    // The first transition without an exit time whose conditions hold now.
    [[nodiscard]] int ReadyTransition() const;
    // When, in the state's own seconds within (from, to], its clip reaches exitTime; none if it does not.
    [[nodiscard]] std::optional<double> ExitCrossing(int state, float exitTime, double from, double to) const;
    void CollectEntryEvents(const Playing& playing);
    void CollectEvent(const AnimationClip::Event& event, int state);
    // Plays the state on to target (seconds of its own), collecting the events it passes.
    void PlayTo(Playing& playing, double target);
    void BeginTransition(std::size_t transition);
    [[nodiscard]] const std::vector<int>& BindingsOf(const AnimationClip& clip);
    void SampleInto(const Playing& playing, std::vector<Sampled>& out);
    void ApplyPose();
    void RestoreBindPose();
    void Deliver();

    std::vector<Value> m_Values;
    Playing m_Current;
    Playing m_Next;
    double m_TransitionElapsed = 0.0;
    double m_TransitionDuration = 0.0;
    bool m_Started = false;
    std::vector<Bone> m_Bones;
    std::unordered_map<const AnimationClip*, std::vector<int>> m_Bindings; // per track, an index into m_Bones or -1
    std::vector<Sampled> m_PoseA;
    std::vector<Sampled> m_PoseB;
    std::vector<FiredEvent> m_PendingEvents;
    std::vector<FiredEvent> m_LastEvents;
    std::uint64_t m_EventCount = 0;
};

} // namespace engine
