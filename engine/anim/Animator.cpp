/*
 * Runs a state machine over animation clips and writes the outcome to the local transforms of the
 * objects below the owner. Advance cuts its time into pieces at exits and at the ends of
 * transitions, plays the states through them, then poses the bones and sends the events collected
 * on the way. The playing states, the parameter values and the list of bones are shared by these
 * steps, and the indexes they use are those the controller resolved. A bone's bind pose is
 * recorded when a clip first needs the bone, so it has to be restored before the list is dropped.
 */
#include "engine/anim/Animator.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/base/Log.h"
#include "engine/object/ComponentEvents.h"
#include "engine/object/Transform.h"
#include "engine/serial/FieldTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine
{

namespace
{

// A frame goes through at most this many transitions; more means states whose exits come at once, in a loop.
constexpr int MaxTransitionsPerStep = 8;
// A frame longer than this many loops of a clip (a hitch on a short loop) fires the events of that many loops.
constexpr int MaxLoopsPerStep = 64;

// Gives each kind a bit of its own, so that one mask can accept several kinds, as GetBool does
// with Bool and Trigger. It is constexpr because KindName needs it in case labels.
constexpr int KindBit(AnimatorParameterType type)
{
    return 1 << static_cast<int>(type);
}

const char* KindName(int kindMask)
{
    switch (kindMask)
    {
    case KindBit(AnimatorParameterType::Float):
        return "float";
    case KindBit(AnimatorParameterType::Int):
        return "integer";
    case KindBit(AnimatorParameterType::Bool):
        return "bool";
    default:
        return "trigger";
    }
}

// Walks a path one level at a time and returns null as soon as a segment has no child of that
// name. For "Hips/Spine" it takes the child Hips of root, then the child Spine of that. An empty
// path gives root itself. The first child with the name is taken without going back, so of two
// siblings named Hips only the first is searched.
GameObject* FindBelow(GameObject& root, std::string_view path)
{
    GameObject* current = &root;
    while (!path.empty() && current != nullptr)
    {
        const auto slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        GameObject* next = nullptr;
        for (std::size_t i = 0; i < current->ChildCount(); ++i)
        {
            if (current->Child(i).Name() == segment)
            {
                next = &current->Child(i);
                break;
            }
        }
        current = next;
        // Without a slash this was the last segment, and the empty path ends the loop.
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return current;
}

} // namespace

Animator::Animator() = default;
Animator::~Animator() = default;

void Animator::DeclareFields(FieldTable<Animator>& fields)
{
    fields.Add("controller", &Animator::controller);
    fields.Add("speed", &Animator::speed).AtLeast(0.0f);
    fields.Add("keepAnimatorStateOnDisable", &Animator::keepAnimatorStateOnDisable);
}

void Animator::OnEnabled()
{
    if (AnimationSystem* system = AnimationSystem::Of(*this))
        system->AddAnimator(*this);
}

// With keepAnimatorStateOnDisable set, the states, their times and the parameter values stay, and
// the bones are left as last posed.
void Animator::OnDisabled()
{
    if (AnimationSystem* system = AnimationSystem::Of(*this))
        system->RemoveAnimator(*this);
    if (!keepAnimatorStateOnDisable)
        Rebind();
}

// Turns a name into an index into the controller's parameters, or into -1 after a warning: no
// controller, no such name, or a kind outside kindMask. A caller must test for -1 or hand the
// index to ValueOf, which accepts it; ValueAt does not.
int Animator::ParameterIndex(std::string_view name, int kindMask, const char* what) const
{
    if (!controller)
    {
        ENGINE_LOG_WARNING("Animator on '", Owner().Name(), "' has no controller: ", what, " '", name, "' does nothing");
        return -1;
    }
    const auto index = controller->FindParameter(name);
    if (!index)
    {
        ENGINE_LOG_WARNING("Animator on '", Owner().Name(), "': controller '", controller->Name(),
                           "' has no parameter named '", name, "'");
        return -1;
    }
    const auto type = controller->parameters[static_cast<std::size_t>(*index)].type;
    if ((KindBit(type) & kindMask) == 0)
    {
        ENGINE_LOG_WARNING("Animator on '", Owner().Name(), "': parameter '", name, "' is no ", KindName(kindMask));
        return -1;
    }
    return *index;
}

void Animator::SetFloat(std::string_view name, float value)
{
    if (const int index = ParameterIndex(name, KindBit(AnimatorParameterType::Float), "setting"); index >= 0)
        ValueAt(index).f = value;
}

void Animator::SetInteger(std::string_view name, int value)
{
    if (const int index = ParameterIndex(name, KindBit(AnimatorParameterType::Int), "setting"); index >= 0)
        ValueAt(index).i = value;
}

void Animator::SetBool(std::string_view name, bool value)
{
    if (const int index = ParameterIndex(name, KindBit(AnimatorParameterType::Bool), "setting"); index >= 0)
        ValueAt(index).b = value;
}

// A trigger is kept in the same b as a bool. It stays set until BeginTransition takes a transition
// that has a condition on it, ResetTrigger clears it, or the parameters are reset.
void Animator::SetTrigger(std::string_view name)
{
    if (const int index = ParameterIndex(name, KindBit(AnimatorParameterType::Trigger), "setting"); index >= 0)
        ValueAt(index).b = true;
}

void Animator::ResetTrigger(std::string_view name)
{
    if (const int index = ParameterIndex(name, KindBit(AnimatorParameterType::Trigger), "resetting"); index >= 0)
        ValueAt(index).b = false;
}

// Needs an index that ParameterIndex has just returned, so that the controller is set and the
// index lies within its parameters. When the sizes differ, as before the first start, all values
// go to their defaults first; otherwise the index could lie outside m_Values.
Animator::Value& Animator::ValueAt(int index)
{
    if (m_Values.size() != controller->parameters.size())
        ResetParameters();
    return m_Values[static_cast<std::size_t>(index)];
}

// A const read cannot fill m_Values, so an index with no stored value is answered from the
// controller's defaults. An index of -1 gives a zero Value, which is how the getters return zero
// for a bad name.
Animator::Value Animator::ValueOf(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_Values.size())
    {
        // Not set since the controller came: its default.
        if (!controller || index < 0 || static_cast<std::size_t>(index) >= controller->parameters.size())
            return Value{};
        const AnimatorController::Parameter& parameter = controller->parameters[static_cast<std::size_t>(index)];
        // A trigger starts out unset, even if its defaultBool is true.
        return Value{parameter.defaultFloat, parameter.defaultInt,
                     parameter.type == AnimatorParameterType::Bool && parameter.defaultBool};
    }
    return m_Values[static_cast<std::size_t>(index)];
}

float Animator::GetFloat(std::string_view name) const
{
    return ValueOf(ParameterIndex(name, KindBit(AnimatorParameterType::Float), "reading")).f;
}

int Animator::GetInteger(std::string_view name) const
{
    return ValueOf(ParameterIndex(name, KindBit(AnimatorParameterType::Int), "reading")).i;
}

bool Animator::GetBool(std::string_view name) const
{
    const int mask = KindBit(AnimatorParameterType::Bool) | KindBit(AnimatorParameterType::Trigger);
    const int index = ParameterIndex(name, mask, "reading");
    return index >= 0 && ValueOf(index).b;
}

// Clearing first makes ValueOf fall through to the controller's defaults; without it the old
// values would be copied back.
void Animator::ResetParameters()
{
    m_Values.clear();
    if (!controller)
        return;
    std::vector<Value> defaults;
    for (std::size_t i = 0; i < controller->parameters.size(); ++i)
        defaults.push_back(ValueOf(static_cast<int>(i)));
    m_Values = std::move(defaults);
}

// The bones go back while m_Bones still knows their bind pose, because the next BindingsOf records
// whatever pose it finds as the new one. m_Bindings holds indexes into m_Bones, so the two are
// cleared together. Events at time 0 of the default state are collected here but sent by the next
// Advance.
void Animator::Rebind()
{
    RestoreBindPose();
    m_Bones.clear();
    m_Bindings.clear();
    ResetParameters();
    m_Current = Playing{};
    m_Next = Playing{};
    m_Started = false;
    EnsureStarted();
}

// Rebind has to follow the change: state indexes and parameter values belong to the old
// controller, and m_Bindings is keyed by the addresses of clips that may be freed with it. A null
// controller is allowed and leaves the animator idle.
void Animator::SetController(std::shared_ptr<AnimatorController> newController)
{
    RestoreBindPose();
    controller = std::move(newController);
    Rebind();
}

// Works once per bind, until Rebind clears m_Started. With no controller or no states the flag
// stays unset, so a later call can still start the animator.
void Animator::EnsureStarted()
{
    if (m_Started || !controller || controller->states.empty())
        return;
    if (m_Values.size() != controller->parameters.size())
        ResetParameters();
    m_Started = true;
    // Keeps the index inside the list as it is now: with 3 states, an index of 5 gives 2.
    const int first = Clamp(controller->DefaultStateIndex(), 0, static_cast<int>(controller->states.size()) - 1);
    Enter(first, 0.0);
}

// Makes this the only state playing, dropping a transition that may be under way.
void Animator::Enter(int state, double time)
{
    m_Current = Playing{state, time};
    m_Next = Playing{};
    CollectEntryEvents(m_Current);
}

std::string_view Animator::CurrentStateName() const
{
    if (!controller || m_Current.index < 0 || m_Current.index >= static_cast<int>(controller->states.size()))
        return {};
    return controller->states[static_cast<std::size_t>(m_Current.index)].name;
}

std::string_view Animator::NextStateName() const
{
    if (!controller || m_Next.index < 0 || m_Next.index >= static_cast<int>(controller->states.size()))
        return {};
    return controller->states[static_cast<std::size_t>(m_Next.index)].name;
}

// The time is not wrapped, so 5 seconds of a 2 second clip give 2.5. A state without a clip, or
// with a clip of no length, gives 0 instead of a division by zero.
double Animator::CurrentNormalizedTime() const
{
    const AnimationClip* clip = ClipOf(m_Current.index);
    return clip != nullptr && clip->length > 0.0f ? m_Current.time / static_cast<double>(clip->length) : 0.0;
}

const AnimationClip* Animator::ClipOf(int state) const
{
    if (!controller || state < 0 || state >= static_cast<int>(controller->states.size()))
        return nullptr;
    return controller->states[static_cast<std::size_t>(state)].clip.get();
}

// A negative speed counts as 0: PlayTo and ExitCrossing look only forwards in time.
double Animator::StateSpeed(int state) const
{
    if (!controller || state < 0 || state >= static_cast<int>(controller->states.size()))
        return 0.0;
    return std::max(0.0f, controller->states[static_cast<std::size_t>(state)].speed);
}

// An empty list holds at once, which lets an exit time alone be enough. An index outside m_Values
// fails the whole transition, and BeginTransition relies on that when it uses the indexes
// unchecked.
bool Animator::ConditionsHold(const AnimatorController::Transition& transition) const
{
    for (const AnimatorController::Condition& condition : transition.conditions)
    {
        if (condition.parameterIndex < 0 || condition.parameterIndex >= static_cast<int>(m_Values.size()))
            return false;
        const Value& value = m_Values[static_cast<std::size_t>(condition.parameterIndex)];
        const bool isFloat =
            controller->parameters[static_cast<std::size_t>(condition.parameterIndex)].type ==
            AnimatorParameterType::Float;
        // Greater and Less serve both number kinds, so an int is compared as a float.
        const float number = isFloat ? value.f : static_cast<float>(value.i);
        bool holds = false;
        switch (condition.mode)
        {
        case AnimatorConditionMode::If:
            holds = value.b;
            break;
        case AnimatorConditionMode::IfNot:
            holds = !value.b;
            break;
        case AnimatorConditionMode::Greater:
            holds = number > condition.threshold;
            break;
        case AnimatorConditionMode::Less:
            holds = number < condition.threshold;
            break;
        case AnimatorConditionMode::Equals:
            // The threshold is a float and is rounded to the nearest integer, halves away from
            // zero: a threshold of 2.5 is equalled by 3.
            holds = value.i == static_cast<int>(std::lround(condition.threshold));
            break;
        case AnimatorConditionMode::NotEqual:
            holds = value.i != static_cast<int>(std::lround(condition.threshold));
            break;
        }
        if (!holds)
            return false;
    }
    return true;
}

// A transition with a source state applies only while that state is current, and may lead back to
// it whatever canTransitionToSelf says. One from any state may restart the current state only with
// that flag; otherwise a bool that stays true would restart it on every step.
bool Animator::CanLeaveBy(const AnimatorController::Transition& transition) const
{
    if (transition.fromIndex >= 0)
        return transition.fromIndex == m_Current.index;
    return transition.toIndex != m_Current.index || transition.canTransitionToSelf;
}

// The controller's order decides when several are ready. Those with an exit time are left to
// Advance, which has to find out when they fall due.
int Animator::ReadyTransition() const
{
    for (std::size_t i = 0; i < controller->transitions.size(); ++i)
    {
        const AnimatorController::Transition& transition = controller->transitions[i];
        if (!transition.hasExitTime && CanLeaveBy(transition) && ConditionsHold(transition))
            return static_cast<int>(i);
    }
    return -1;
}

// On a looping clip an exitTime below 1 comes round in every loop. From 1 up, or on a clip that
// does not loop, it is a single moment: with a looping clip of 2 seconds, 1.5 means 3 seconds
// after the start and not again.
std::optional<double> Animator::ExitCrossing(int state, float exitTime, double from, double to) const
{
    const AnimationClip* clip = ClipOf(state);
    const double length = clip != nullptr ? static_cast<double>(clip->length) : 0.0;
    if (!(length > 0.0))
        return from; // nothing to play through: the exit is now
    const double exit = static_cast<double>(exitTime);
    if (clip->loop && exit < 1.0)
    {
        // Once per loop, at exitTime of it.
        double loops = std::floor(from / length - exit) + 1.0;
        // With length 2, exitTime 0.25 and from 3, loops is floor(1.5 - 0.25) + 1 = 2, so the next
        // exit is at 2.25 * 2 = 4.5, following those at 0.5 and 2.5.
        double at = (loops + exit) * length;
        // Rounding can land on from itself, an exit already passed; going one loop further keeps
        // it from being taken twice.
        if (at <= from)
            at = (++loops + exit) * length;
        return at <= to ? std::optional<double>(at) : std::nullopt;
    }
    const double at = exit * length;
    return from < at && at <= to ? std::optional<double>(at) : std::nullopt;
}

// The fired event owns its strings, so it outlasts a controller that is replaced before or during
// delivery. The state must be a valid index.
void Animator::CollectEvent(const AnimationClip::Event& event, int state)
{
    m_PendingEvents.push_back(FiredEvent{event.functionName, event.floatParameter, event.intParameter,
                                         event.stringParameter,
                                         std::string(controller->states[static_cast<std::size_t>(state)].name)});
}

// PlayTo collects only times after the one it starts from, so an event at 0 would be missed on
// entering a state. In later loops PlayTo reaches it by itself.
void Animator::CollectEntryEvents(const Playing& playing)
{
    const AnimationClip* clip = ClipOf(playing.index);
    if (clip == nullptr || playing.time != 0.0)
        return;
    for (const AnimationClip::Event& event : clip->events)
    {
        if (event.time == 0.0f)
            CollectEvent(event, playing.index);
    }
}

// Moves the time even when there is nothing to collect. Events count within (previous, target], so
// of two calls that meet at an event's time only the first fires it.
void Animator::PlayTo(Playing& playing, double target)
{
    const double previous = playing.time;
    playing.time = target;
    const AnimationClip* clip = ClipOf(playing.index);
    // A clip made in code may have no length: it has no time for its events to lie at.
    if (clip == nullptr || !(target > previous) || clip->events.empty() || !(clip->length > 0.0f))
        return;
    const double length = static_cast<double>(clip->length);
    // The time of a clip that does not loop runs on past its end, so each event is passed once;
    // one placed beyond the length is ignored.
    if (!clip->loop)
    {
        for (const AnimationClip::Event& event : clip->events)
        {
            const double at = static_cast<double>(event.time);
            if (at > previous && at <= target && at <= length)
                CollectEvent(event, playing.index);
        }
        return;
    }
    // The loops the span touches. With length 2, an event at 0.5 and a step from 1 to 5, loops 0
    // to 2 put the event at 0.5, 2.5 and 4.5, and the last two fire.
    const auto firstLoop = static_cast<std::int64_t>(std::floor(previous / length));
    const auto lastLoop =
        std::min(static_cast<std::int64_t>(std::floor(target / length)), firstLoop + MaxLoopsPerStep);
    for (std::int64_t loop = firstLoop; loop <= lastLoop; ++loop)
    {
        for (const AnimationClip::Event& event : clip->events)
        {
            const double at = static_cast<double>(loop) * length + static_cast<double>(event.time);
            if (at > previous && at <= target && event.time <= clip->length)
                CollectEvent(event, playing.index);
        }
    }
}

// Expects a transition that ConditionsHold has just accepted. Triggers are used up here, when the
// transition is taken, and not when they are tested, so a transition that loses to another keeps
// the triggers only it uses.
void Animator::BeginTransition(std::size_t index)
{
    const AnimatorController::Transition& transition = controller->transitions[index];
    for (const AnimatorController::Condition& condition : transition.conditions)
    {
        const auto& parameter = controller->parameters[static_cast<std::size_t>(condition.parameterIndex)];
        if (parameter.type == AnimatorParameterType::Trigger)
            m_Values[static_cast<std::size_t>(condition.parameterIndex)].b = false;
    }
    // With no duration there is nothing to blend: the target is current at once and IsInTransition
    // stays false.
    if (transition.duration <= 0.0f)
    {
        Enter(transition.toIndex, 0.0);
        return;
    }
    // Setting m_Next is what makes IsInTransition true. The old state plays on in m_Current until
    // Advance lets the new one take its place.
    m_Next = Playing{transition.toIndex, 0.0};
    m_TransitionElapsed = 0.0;
    m_TransitionDuration = static_cast<double>(transition.duration);
    CollectEntryEvents(m_Next);
}

// Each pass of the loop handles one blend or one stretch of a single state and hands the time left
// to the next pass. That time, like a transition's duration, is counted before the state's own
// speed is applied. A step of 0 seconds still tests conditions, poses the bones and sends events.
void Animator::Advance(float deltaSeconds)
{
    if (!controller || controller->states.empty())
        return;
    EnsureStarted();
    // Conditions index m_Values by the controller's numbering, so both lists must have the same
    // length before the loop.
    if (m_Values.size() != controller->parameters.size())
        ResetParameters();

    // A delta that is NaN or infinite counts as no time, since it would stay in the state times
    // from then on. A negative delta or speed counts as 0.
    double remaining = std::isfinite(deltaSeconds) ? std::max(0.0f, deltaSeconds) * std::max(0.0f, speed) : 0.0;
    for (int step = 0; step < MaxTransitionsPerStep; ++step)
    {
        // Conditions are not tested during a blend, so another transition cannot cut it short.
        if (!IsInTransition())
        {
            if (const int ready = ReadyTransition(); ready >= 0)
                BeginTransition(static_cast<std::size_t>(ready));
        }
        if (IsInTransition())
        {
            // Takes only what the blend still needs: with 0.5 seconds left and 0.2 of the blend to
            // go, 0.3 remain for the state that follows.
            const double part = std::min(remaining, m_TransitionDuration - m_TransitionElapsed);
            PlayTo(m_Current, m_Current.time + part * StateSpeed(m_Current.index));
            PlayTo(m_Next, m_Next.time + part * StateSpeed(m_Next.index));
            m_TransitionElapsed += part;
            remaining -= part;
            if (m_TransitionElapsed >= m_TransitionDuration)
            {
                // The new state keeps the time it played during the blend. Entering it again would
                // restart it and fire its events at 0 twice.
                m_Current = m_Next;
                m_Next = Playing{};
            }
            if (remaining <= 0.0)
                break;
            continue;
        }

        const double stateSpeed = StateSpeed(m_Current.index);
        const double from = m_Current.time;
        const double to = from + remaining * stateSpeed;
        int exitBy = -1;
        double exitAt = std::numeric_limits<double>::infinity();
        // Looks for the earliest exit in this stretch. The strict comparison keeps the first of
        // several at the same time, so list order settles ties.
        for (std::size_t i = 0; i < controller->transitions.size(); ++i)
        {
            const AnimatorController::Transition& transition = controller->transitions[i];
            if (!transition.hasExitTime || !CanLeaveBy(transition) || !ConditionsHold(transition))
                continue;
            if (const auto at = ExitCrossing(m_Current.index, transition.exitTime, from, to); at && *at < exitAt)
            {
                exitBy = static_cast<int>(i);
                exitAt = *at;
            }
        }
        if (exitBy < 0)
        {
            PlayTo(m_Current, to);
            break;
        }
        // Up to the exit exactly, so an event at that very time still fires in the state it belongs to.
        PlayTo(m_Current, exitAt);
        // Turns the state's seconds back into the animator's: at speed 2, playing from 1 to an
        // exit at 1.5 uses up 0.25. At speed 0 only a state with no length to play gets here, and
        // its exit takes no time.
        remaining = stateSpeed > 0.0 ? std::max(0.0, remaining - (exitAt - from) / stateSpeed) : remaining;
        BeginTransition(static_cast<std::size_t>(exitBy));
        if (remaining <= 0.0 && !IsInTransition())
            break;
    }
    // Posing comes first so that receivers find the bones where this step put them. Deliver comes
    // last because a receiver may free this animator.
    ApplyPose();
    Deliver();
}

// Finds a clip's bones once and keeps the answer until Rebind. Clips that move the same object
// share one entry in m_Bones, which gives the object a single bind pose and lets two states be
// mixed by index. A new entry records the pose the bone has now, so this must run before ApplyPose
// writes to that bone.
const std::vector<int>& Animator::BindingsOf(const AnimationClip& clip)
{
    const auto found = m_Bindings.find(&clip);
    if (found != m_Bindings.end())
        return found->second;
    std::vector<int> bindings;
    bindings.reserve(clip.tracks.size());
    for (const AnimationClip::Track& track : clip.tracks)
    {
        GameObject* bone = FindBelow(Owner(), track.bone);
        if (bone == nullptr)
        {
            ENGINE_LOG_WARNING("Animator on '", Owner().Name(), "': clip '", clip.Name(), "' moves bone '", track.bone,
                               "', which is not below the object");
            // The placeholder keeps the list in step with the clip's tracks. As it is cached too,
            // the warning comes once per bind and not on every step.
            bindings.push_back(-1);
            continue;
        }
        const auto known = std::ranges::find_if(m_Bones, [bone](const Bone& entry) { return entry.object.Get() == bone; });
        if (known != m_Bones.end())
        {
            bindings.push_back(static_cast<int>(known - m_Bones.begin()));
            continue;
        }
        const Transform& transform = bone->GetTransform();
        m_Bones.push_back(Bone{Handle<GameObject>(*bone), transform.LocalPosition(), transform.LocalRotation(),
                               transform.LocalScale()});
        bindings.push_back(static_cast<int>(m_Bones.size() - 1));
    }
    // References into an unordered_map stay valid when other clips are added later.
    return m_Bindings.emplace(&clip, std::move(bindings)).first->second;
}

// Bones the clip does not move are left with touched false. A channel without keys takes the bind
// value, so a track that only rotates does not pull its bone to the origin.
void Animator::SampleInto(const Playing& playing, std::vector<Sampled>& out)
{
    out.assign(m_Bones.size(), Sampled{});
    const AnimationClip* clip = ClipOf(playing.index);
    if (clip == nullptr)
        return;
    const std::vector<int>& bindings = BindingsOf(*clip);
    // BindingsOf may just have added bones, so the list sized above has to grow with them.
    out.resize(m_Bones.size(), Sampled{});
    const float at = clip->ClipTime(playing.time);
    for (std::size_t i = 0; i < clip->tracks.size(); ++i)
    {
        const int bone = bindings[i];
        if (bone < 0)
            continue;
        const AnimationClip::Track& track = clip->tracks[i];
        Sampled& sampled = out[static_cast<std::size_t>(bone)];
        const Bone& entry = m_Bones[static_cast<std::size_t>(bone)];
        sampled.touched = true;
        sampled.position = track.position.empty() ? entry.bindPosition : AnimationClip::Sample(track.position, at);
        sampled.rotation = track.rotation.empty() ? entry.bindRotation : AnimationClip::Sample(track.rotation, at);
        sampled.scale = track.scale.empty() ? entry.bindScale : AnimationClip::Sample(track.scale, at);
    }
}

// The sampling is done before the loop because it can lengthen m_Bones, and the loop indexes both
// poses by bone.
void Animator::ApplyPose()
{
    SampleInto(m_Current, m_PoseA);
    const bool blending = IsInTransition();
    if (blending)
    {
        SampleInto(m_Next, m_PoseB);
        m_PoseA.resize(m_Bones.size(), Sampled{}); // the next state may have found bones of its own
    }
    // A blend of 0.4 seconds that has run for 0.1 gives 0.25, a quarter of the way to the next
    // state.
    const float weight =
        blending && m_TransitionDuration > 0.0 ? static_cast<float>(m_TransitionElapsed / m_TransitionDuration) : 0.0f;
    for (std::size_t i = 0; i < m_Bones.size(); ++i)
    {
        Sampled pose = m_PoseA[i];
        if (blending && m_PoseB[i].touched)
        {
            const Bone& entry = m_Bones[i];
            // A bone that only the next state moves blends out of its bind pose, not out of the
            // zeros of an empty sample.
            const Sampled from = pose.touched ? pose : Sampled{entry.bindPosition, entry.bindRotation, entry.bindScale, true};
            const Sampled& to = m_PoseB[i];
            pose.position = glm::mix(from.position, to.position, weight);
            pose.rotation = Lerp(from.rotation, to.rotation, weight);
            pose.scale = glm::mix(from.scale, to.scale, weight);
            pose.touched = true;
        }
        if (!pose.touched)
        {
            // A bone the states playing now do not move goes back to its first pose rather than keeping the last
            // pose another state gave it.
            const Bone& entry = m_Bones[i];
            pose = Sampled{entry.bindPosition, entry.bindRotation, entry.bindScale, true};
        }
        // The object may be gone by now. Its entry stays, since removing it would shift the
        // indexes in m_Bindings.
        if (GameObject* bone = m_Bones[i].object.Get())
        {
            Transform& transform = bone->GetTransform();
            transform.SetLocalPosition(pose.position);
            transform.SetLocalRotation(pose.rotation);
            transform.SetLocalScale(pose.scale);
        }
    }
}

// Does nothing until a clip has been sampled, as no bone is known before that. The entries are
// kept; Rebind clears them.
void Animator::RestoreBindPose()
{
    for (const Bone& entry : m_Bones)
    {
        if (GameObject* bone = entry.object.Get())
        {
            Transform& transform = bone->GetTransform();
            transform.SetLocalPosition(entry.bindPosition);
            transform.SetLocalRotation(entry.bindRotation);
            transform.SetLocalScale(entry.bindScale);
        }
    }
}

// The swap makes this step's events the last ones and reuses the old buffer. The pending list is
// emptied before anything is sent, so a receiver that steps or rebinds this animator collects into
// a list of its own.
void Animator::Deliver()
{
    m_LastEvents.swap(m_PendingEvents);
    m_PendingEvents.clear();
    if (m_LastEvents.empty())
        return;
    m_EventCount += m_LastEvents.size();
    // A receiver may step, rebind or free this animator: deliver from a copy, and stop when the object is gone.
    const std::vector<FiredEvent> events = m_LastEvents;
    // From here on only local variables are used, so the loop can go on, and stop, after this
    // animator has been freed.
    const Handle<GameObject> object(Owner());
    for (const FiredEvent& fired : events)
    {
        GameObject* receiver = object.Get();
        if (receiver == nullptr)
            break;
        SendAnimationEvent(*receiver, AnimationEvent{fired.functionName, fired.floatParameter, fired.intParameter,
                                                     fired.stringParameter});
    }
}

} // namespace engine
