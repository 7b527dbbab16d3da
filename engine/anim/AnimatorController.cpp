/*
 * Turns the names in an animator controller's data into the indexes the state machine runs on, and
 * drops transitions that cannot work. The field declarations say what is read; CheckFields and
 * Resolve then run the same check and differ in where its messages go. States and parameters come
 * first, because transitions and their conditions are looked up in them. The indexes are not kept
 * up to date by themselves, so a controller built or changed in code needs Resolve before it is
 * played.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/anim/AnimationClip.h"
#include "engine/base/Log.h"
#include "engine/serial/FieldReadContext.h"
#include "engine/serial/FieldTable.h"

#include <algorithm>

namespace engine
{

// Pairs each kind with its name as text; a kind added to the enumeration needs an entry here to
// have one.
template <>
struct EnumNames<AnimatorParameterType>
{
    static constexpr EnumName<AnimatorParameterType> entries[] = {{AnimatorParameterType::Float, "Float"},
                                                                  {AnimatorParameterType::Int, "Int"},
                                                                  {AnimatorParameterType::Bool, "Bool"},
                                                                  {AnimatorParameterType::Trigger, "Trigger"}};
};

template <>
struct EnumNames<AnimatorConditionMode>
{
    static constexpr EnumName<AnimatorConditionMode> entries[] = {
        {AnimatorConditionMode::If, "If"},           {AnimatorConditionMode::IfNot, "IfNot"},
        {AnimatorConditionMode::Greater, "Greater"}, {AnimatorConditionMode::Less, "Less"},
        {AnimatorConditionMode::Equals, "Equals"},   {AnimatorConditionMode::NotEqual, "NotEqual"}};
};

namespace
{

// Matches each test to the value ConditionsHold reads for it. If and IfNot read the bool, Equals
// and NotEqual read only the integer, so a float is refused there, and Greater and Less take
// either number. A trigger can be waited for with If but not tested for being unset.
bool ModeFits(AnimatorConditionMode mode, AnimatorParameterType type)
{
    switch (mode)
    {
    case AnimatorConditionMode::If:
        return type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
    case AnimatorConditionMode::IfNot:
        return type == AnimatorParameterType::Bool;
    case AnimatorConditionMode::Greater:
    case AnimatorConditionMode::Less:
        return type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
    case AnimatorConditionMode::Equals:
    case AnimatorConditionMode::NotEqual:
        return type == AnimatorParameterType::Int;
    }
    // Reached only by a value outside the enumeration, which fits no kind.
    return false;
}

} // namespace

void AnimatorController::Parameter::DeclareFields(FieldTable<Parameter>& fields)
{
    fields.Add("name", &Parameter::name).NotEmpty();
    fields.Add("type", &Parameter::type);
    fields.Add("defaultFloat", &Parameter::defaultFloat);
    fields.Add("defaultInt", &Parameter::defaultInt);
    fields.Add("defaultBool", &Parameter::defaultBool);
}

// The clip may be left out: such a state has nothing to play, and a transition with an exit time
// leaves it as soon as its conditions hold. The speed has a floor of 0 because state time only
// runs forwards.
void AnimatorController::State::DeclareFields(FieldTable<State>& fields)
{
    fields.Add("name", &State::name).NotEmpty();
    fields.Add("clip", &State::clip);
    fields.Add("speed", &State::speed).AtLeast(0.0f);
}

// parameterIndex is not a field of the data; ResolveWith derives it from the name.
void AnimatorController::Condition::DeclareFields(FieldTable<Condition>& fields)
{
    fields.Add("parameter", &Condition::parameter).NotEmpty();
    fields.Add("mode", &Condition::mode);
    fields.Add("threshold", &Condition::threshold);
}

// An empty from is accepted because it means any state, while to must name one. The two state
// indexes are not listed, as ResolveWith works them out.
void AnimatorController::Transition::DeclareFields(FieldTable<Transition>& fields)
{
    fields.Add("from", &Transition::from);
    fields.Add("to", &Transition::to).NotEmpty();
    fields.Add("conditions", &Transition::conditions);
    fields.Add("hasExitTime", &Transition::hasExitTime);
    fields.Add("exitTime", &Transition::exitTime).AtLeast(0.0f);
    fields.Add("duration", &Transition::duration).AtLeast(0.0f);
    fields.Add("canTransitionToSelf", &Transition::canTransitionToSelf);
}

void AnimatorController::DeclareFields(FieldTable<AnimatorController>& fields)
{
    fields.Add("parameters", &AnimatorController::parameters);
    fields.Add("states", &AnimatorController::states);
    fields.Add("defaultState", &AnimatorController::defaultState);
    fields.Add("transitions", &AnimatorController::transitions);
}

// The result is dropped on purpose: problems become warnings on the context, and the controller
// goes on with the transitions that are left.
void AnimatorController::CheckFields(FieldReadContext& context)
{
    (void)ResolveWith([&context](std::string_view key, const std::string& message) { context.Warn(key, message); });
}

// Returns false when anything was reported, though what is left may still be playable. The path,
// if there is one, tells the reader of the log which controller is meant.
bool AnimatorController::Resolve()
{
    const std::string label = Path().empty() ? std::string("an animator controller made in code") : Path();
    return ResolveWith([&label](std::string_view key, const std::string& message) {
        ENGINE_LOG_WARNING(label, ": ", key, ": ", message);
    });
}

// Calls report with a field's key and a message for each problem, and returns true only when there
// was none. It rewrites transitions, so those dropped are gone from the controller. Running it
// again is fine for the rest, since their indexes are worked out afresh from the names.
template <typename Report>
bool AnimatorController::ResolveWith(const Report& report)
{
    bool clean = true;
    for (std::size_t i = 0; i < states.size(); ++i)
    {
        // Comparing only with earlier states reports each pair once: two equal names give one
        // message, three give three.
        for (std::size_t j = 0; j < i; ++j)
        {
            if (states[j].name == states[i].name)
            {
                report("states", Concat("two states are named '", states[i].name, "'; the first is the one reached"));
                clean = false;
            }
        }
    }
    for (std::size_t i = 0; i < parameters.size(); ++i)
    {
        for (std::size_t j = 0; j < i; ++j)
        {
            if (parameters[j].name == parameters[i].name)
            {
                report("parameters", Concat("two parameters are named '", parameters[i].name, "'"));
                clean = false;
            }
        }
    }

    // Set anew so that a second run does not keep an index into an earlier list. State 0 remains
    // the default when defaultState is empty or unknown.
    m_DefaultState = 0;
    if (states.empty())
    {
        report("states", "there are no states: the animator does nothing");
        clean = false;
    }
    else if (!defaultState.empty())
    {
        if (const auto found = FindState(defaultState))
            m_DefaultState = *found;
        else
        {
            report("defaultState", Concat("no state is named '", defaultState, "'; '", states.front().name,
                                          "' is the default"));
            clean = false;
        }
    }

    // Collects the usable transitions in their listed order. The partition below is stable, so
    // that order survives within both groups, and the animator takes the first transition that is
    // ready.
    std::vector<Transition> kept;
    for (Transition& transition : transitions)
    {
        const std::string label = Concat("transition ", transition.from.empty() ? "from any state" : transition.from,
                                         " -> ", transition.to);
        const auto to = FindState(transition.to);
        // Here -1 is a valid answer meaning any state, unlike an empty optional, which means the
        // named state was not found.
        const auto from = transition.from.empty() ? std::optional<int>(-1) : FindState(transition.from);
        bool usable = to.has_value() && from.has_value();
        if (!usable)
            report("transitions", Concat(label, " names a state that does not exist; it is left out"));
        // Goes on after a failed condition, so that one run reports all that is wrong with the
        // transition.
        for (Condition& condition : transition.conditions)
        {
            const auto parameter = FindParameter(condition.parameter);
            if (!parameter)
            {
                report("transitions", Concat(label, ": no parameter is named '", condition.parameter,
                                             "'; the transition is left out"));
                usable = false;
                continue;
            }
            if (!ModeFits(condition.mode, parameters[static_cast<std::size_t>(*parameter)].type))
            {
                report("transitions", Concat(label, ": the condition on '", condition.parameter,
                                             "' does not fit the parameter's kind; the transition is left out"));
                usable = false;
            }
            // Stored so that testing the condition on each step needs no search by name.
            condition.parameterIndex = *parameter;
        }
        if (!transition.hasExitTime && transition.conditions.empty())
        {
            report("transitions", Concat(label, " has neither conditions nor an exit time and would be taken every "
                                                "frame; it is left out"));
            usable = false;
        }
        if (!usable)
        {
            clean = false;
            continue;
        }
        // Written only once the transition is known to be usable, so both optionals hold a value
        // here.
        transition.toIndex = *to;
        transition.fromIndex = *from;
        kept.push_back(std::move(transition));
    }
    // Transitions from any state are tried first. (Not the ranges form: clang 14, which builds the fuzz targets,
    // cannot take its result type from this library.)
    std::stable_partition(kept.begin(), kept.end(),
                          [](const Transition& transition) { return transition.fromIndex < 0; });
    transitions = std::move(kept);
    return clean;
}

// The first match wins, so a later state with the same name cannot be reached by it. An unknown
// name gives an empty optional, without a warning; reporting is left to the caller.
std::optional<int> AnimatorController::FindState(std::string_view name) const
{
    for (std::size_t i = 0; i < states.size(); ++i)
    {
        if (states[i].name == name)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

// Searches the list from the front on each call, and the animator's setters and getters come
// through here every time. Of two parameters with the same name, the first is the one set and
// read.
std::optional<int> AnimatorController::FindParameter(std::string_view name) const
{
    for (std::size_t i = 0; i < parameters.size(); ++i)
    {
        if (parameters[i].name == name)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

} // namespace engine
