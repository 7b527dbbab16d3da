#pragma once

#include "engine/serial/Asset.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class AnimationClip;
class FieldReadContext;
template <typename T>
class FieldTable;

enum class AnimatorParameterType : std::uint8_t
{
    Float,
    Int,
    Bool,
    Trigger, // a bool that the transition it lets through turns off again
};

enum class AnimatorConditionMode : std::uint8_t
{
    If, // a bool or trigger that is on
    IfNot, // a bool that is off
    Greater, // a float or int above the threshold
    Less,
    Equals, // an int equal to the threshold
    NotEqual,
};

/// The state machine an animator runs (Animation/<name>.json): named parameters, states that each play a clip at a
/// speed, and transitions between them, each taken when all its conditions hold and, for one with an exit time,
/// when its state's clip reaches that point (1 is the clip's end; below 1 on a loop, once per loop). A transition
/// from no state ("from" left out) can be taken from any state. Transitions cross-fade over their duration in
/// seconds. Read once, shared by every animator that names it; what does not fit together (a transition to a state
/// that does not exist, a condition on an unknown parameter or of the wrong kind) is warned about and left out.
class AnimatorController final : public Asset
{
    ENGINE_TYPE(AnimatorController)

public:
    struct Parameter
    {
        std::string name;
        AnimatorParameterType type = AnimatorParameterType::Float;
        float defaultFloat = 0.0f;
        int defaultInt = 0;
        bool defaultBool = false;

        static void DeclareFields(FieldTable<Parameter>& fields);
    };

    struct State
    {
        std::string name;
        std::shared_ptr<AnimationClip> clip; // none: a state that holds the pose
        float speed = 1.0f; // times the animator's speed; at least 0

        static void DeclareFields(FieldTable<State>& fields);
    };

    struct Condition
    {
        std::string parameter;
        AnimatorConditionMode mode = AnimatorConditionMode::If;
        float threshold = 0.0f;
        int parameterIndex = -1; // resolved on reading

        static void DeclareFields(FieldTable<Condition>& fields);
    };

    struct Transition
    {
        std::string from; // empty: from any state
        std::string to;
        std::vector<Condition> conditions;
        bool hasExitTime = false;
        float exitTime = 1.0f; // in lengths of the state's clip
        float duration = 0.0f; // seconds of cross-fade
        bool canTransitionToSelf = false; // for a transition from any state: also when already in its target
        int fromIndex = -1; // resolved on reading; -1 from any state
        int toIndex = -1;

        static void DeclareFields(FieldTable<Transition>& fields);
    };

    std::vector<Parameter> parameters;
    std::vector<State> states;
    std::string defaultState; // empty: the first state
    std::vector<Transition> transitions; // tried in this order, those from any state first

    static void DeclareFields(FieldTable<AnimatorController>& fields);
    // Resolves the names to indices; warns about and drops what does not resolve.
    void CheckFields(FieldReadContext& context);
    // The same for a controller made in code; each problem is logged, naming the controller. True when nothing
    // was dropped.
    bool Resolve();

    [[nodiscard]] int DefaultStateIndex() const { return m_DefaultState; }
    [[nodiscard]] std::optional<int> FindState(std::string_view name) const;
    [[nodiscard]] std::optional<int> FindParameter(std::string_view name) const;

private:
    // Each problem goes to report(key, message).
    template <typename Report>
    bool ResolveWith(const Report& report);

    int m_DefaultState = 0;
};

} // namespace engine
