/*
 * Plays a clip by writing its curves' values to bound properties on each update. A binding turns
 * any value into up to four floats, so that tracks can animate single parts of a vector or colour.
 * Play and OnUpdate move the time and call Sample, which first has Resolve tie the tracks to
 * bindings if the clip or the bindings changed, then reads, alters and writes each property.
 * Caller-made bindings stay until replaced, while those to the object's own properties are rebuilt
 * at each resolve.
 */
#include "engine/anim/UIClipPlayer.h"

#include "engine/base/Log.h"
#include "engine/base/TypeInfo.h"
#include "engine/object/GameObject.h"
#include "engine/object/Handle.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Transform.h"
#include "engine/serial/FieldTable.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace engine
{

void UIClipPlayer::DeclareFields(FieldTable<UIClipPlayer>& fields)
{
    fields.Add("clips", &UIClipPlayer::clips);
    fields.Add("clip", &UIClipPlayer::clip);
}

// Replacing in place keeps one binding per property name. If the old one was the object's own, the
// new one has own false, so Resolve no longer erases it.
void UIClipPlayer::Bind(Binding binding)
{
    if (Binding* existing = FindBinding(binding.property))
        *existing = std::move(binding);
    else
        m_Bindings.push_back(std::move(binding));
    m_Resolving.reset(); // the tracks are tied anew at the next sample
}

UIClipPlayer::Binding* UIClipPlayer::FindBinding(std::string_view property)
{
    for (Binding& binding : m_Bindings)
    {
        if (binding.property == property)
            return &binding;
    }
    return nullptr;
}

namespace
{

// A value as the numbers a track animates one by one (a colour's r g b a, a vector's x y z w).
[[nodiscard]] constexpr int PartCount(const float*)
{
    // The pointer argument only picks the overload by type and is never read, so MakeBinding can
    // pass null and needs no value to count the parts.
    return 1;
}
template <glm::length_t N>
[[nodiscard]] constexpr int PartCount(const glm::vec<N, float>*)
{
    return N;
}
[[nodiscard]] constexpr int PartCount(const Color*)
{
    return 4;
}

void ToParts(float value, float* parts)
{
    parts[0] = value;
}
template <glm::length_t N>
void ToParts(const glm::vec<N, float>& value, float* parts)
{
    for (glm::length_t i = 0; i < N; ++i)
        parts[i] = value[i];
}
void ToParts(const Color& value, float* parts)
{
    parts[0] = value.r;
    parts[1] = value.g;
    parts[2] = value.b;
    parts[3] = value.a;
}

void FromParts(const float* parts, float& value)
{
    value = parts[0];
}
template <glm::length_t N>
void FromParts(const float* parts, glm::vec<N, float>& value)
{
    for (glm::length_t i = 0; i < N; ++i)
        value[i] = parts[i];
}
void FromParts(const float* parts, Color& value)
{
    value = Color{parts[0], parts[1], parts[2], parts[3]};
}

} // namespace

// Wraps a typed get and set into a pair working on a bare float array, so that Sample needs no
// knowledge of the type. The array must have room for the type's parts, at most 4 here. The
// binding's own flag stays false; the callers that bind the object's own properties set it.
template <typename V>
UIClipPlayer::Binding UIClipPlayer::MakeBinding(std::string property, std::function<V()> get,
                                                std::function<void(V)> set)
{
    return {std::move(property), PartCount(static_cast<const V*>(nullptr)),
            [get = std::move(get)](float* values) { ToParts(get(), values); },
            [set = std::move(set)](const float* values) {
                V value{};
                FromParts(values, value);
                set(value);
            }};
}

void UIClipPlayer::BindFloat(std::string property, std::function<float()> get, std::function<void(float)> set)
{
    Bind(MakeBinding<float>(std::move(property), std::move(get), std::move(set)));
}

void UIClipPlayer::BindVector2(std::string property, std::function<Vector2()> get, std::function<void(Vector2)> set)
{
    Bind(MakeBinding<Vector2>(std::move(property), std::move(get), std::move(set)));
}

void UIClipPlayer::BindVector3(std::string property, std::function<Vector3()> get, std::function<void(Vector3)> set)
{
    Bind(MakeBinding<Vector3>(std::move(property), std::move(get), std::move(set)));
}

void UIClipPlayer::BindVector4(std::string property, std::function<Vector4()> get, std::function<void(Vector4)> set)
{
    Bind(MakeBinding<Vector4>(std::move(property), std::move(get), std::move(set)));
}

void UIClipPlayer::BindColor(std::string property, std::function<Color()> get, std::function<void(Color)> set)
{
    Bind(MakeBinding<Color>(std::move(property), std::move(get), std::move(set)));
}

// The getter and setter are plain function pointers, so the lambdas passed in must capture
// nothing; the component reaches them through the handle. The returned pointer leads into
// m_Bindings and holds only until that vector next changes.
template <typename T, typename V>
UIClipPlayer::Binding* UIClipPlayer::BindOwn(std::string_view property, V (*get)(const T&), void (*set)(T&, V),
                                             std::string& problem)
{
    T* component = Owner().GetComponent<T>();
    if (component == nullptr)
    {
        problem = Concat("its object has no ", DeclaredTypeName<T>());
        return nullptr;
    }
    // The handle finds nothing once the component has gone: the track then writes nothing.
    const Handle<T> target(*component);
    Binding binding = MakeBinding<V>(
        std::string(property),
        [target, get] {
            const T* found = target.Get();
            return found != nullptr ? get(*found) : V{};
        },
        [target, set](V value) {
            if (T* found = target.Get())
                set(*found, value);
        });
    binding.own = true;
    m_Bindings.push_back(std::move(binding));
    return &m_Bindings.back();
}

// Component properties go through BindOwn, which looks the component up and guards it with a
// handle; scale and rotation are bound straight to the transform. Whenever null comes back,
// problem has been filled in, which Resolve relies on to skip the track.
UIClipPlayer::Binding* UIClipPlayer::BindOwnProperty(std::string_view property, std::string& problem)
{
    if (property == "alpha")
        return BindOwn<CanvasGroup, float>(
            property, [](const CanvasGroup& group) { return group.alpha; },
            [](CanvasGroup& group, float alpha) { group.alpha = alpha; }, problem);
    if (property == "color")
        return BindOwn<Graphic, Color>(
            property, [](const Graphic& graphic) { return graphic.GetColor(); },
            [](Graphic& graphic, Color color) { graphic.SetColor(color); }, problem);
    if (property == "anchoredPosition")
        return BindOwn<RectTransform, Vector2>(
            property, [](const RectTransform& rect) { return rect.AnchoredPosition(); },
            [](RectTransform& rect, Vector2 position) { rect.SetAnchoredPosition(position); }, problem);
    if (property == "sizeDelta")
        return BindOwn<RectTransform, Vector2>(
            property, [](const RectTransform& rect) { return rect.SizeDelta(); },
            [](RectTransform& rect, Vector2 size) { rect.SetSizeDelta(size); }, problem);
    if (property == "anchorMin")
        return BindOwn<RectTransform, Vector2>(
            property, [](const RectTransform& rect) { return rect.AnchorMin(); },
            [](RectTransform& rect, Vector2 anchor) { rect.SetAnchorMin(anchor); }, problem);
    if (property == "anchorMax")
        return BindOwn<RectTransform, Vector2>(
            property, [](const RectTransform& rect) { return rect.AnchorMax(); },
            [](RectTransform& rect, Vector2 anchor) { rect.SetAnchorMax(anchor); }, problem);
    if (property == "fillAmount")
        return BindOwn<Image, float>(
            property, [](const Image& image) { return image.fillAmount; },
            [](Image& image, float amount) { image.SetFillAmount(amount); }, problem);

    // The transform lives as long as the object, and so as long as the player.
    Transform* transform = &GetTransform();
    std::optional<Binding> binding;
    if (property == "scale")
        binding = MakeBinding<Vector3>(
            "scale", [transform] { return transform->LocalScale(); },
            [transform](Vector3 scale) { transform->SetLocalScale(scale); });
    else if (property == "rotation")
        binding = MakeBinding<Vector3>(
            "rotation", [transform] { return transform->LocalEulerAngles(); },
            [transform](Vector3 degrees) { transform->SetLocalEulerAngles(degrees); });
    if (!binding)
    {
        problem = "nothing drives it here";
        return nullptr;
    }
    binding->own = true;
    m_Bindings.push_back(std::move(*binding));
    return &m_Bindings.back();
}

// Ties each track to an index in m_Bindings, a part and a curve. The clip is compared by pointer,
// so new tracks in the same clip object go unnoticed until Play or Bind resets m_Resolving. That
// pointer also keeps the clip alive while m_Resolved points at its curves.
void UIClipPlayer::Resolve()
{
    if (m_Resolving == clip)
        return;
    m_Resolving = clip;
    m_Resolved.clear();
    // The object's own properties are found again each time, so a component added or removed since counts.
    std::erase_if(m_Bindings, [](const Binding& binding) { return binding.own; });
    if (!clip)
        return;
    for (const UIClip::Track& track : clip->tracks)
    {
        std::string_view name;
        int part = -1;
        if (!SplitClipProperty(track.property, name, part))
            continue; // the loader refuses such clips; one made in code may still hold it
        std::string problem;
        Binding* binding = FindBinding(name);
        if (binding == nullptr)
            binding = BindOwnProperty(name, problem);
        // A part must exist in the value, and a value of several numbers needs a part named. With
        // scale's 3 numbers, "scale.z" (2) fits, while "scale.w" (3) and plain "scale" (-1) do
        // not. Plain "alpha" fits, having one number.
        if (binding != nullptr && (part >= binding->parts || (part < 0 && binding->parts > 1)))
            problem = Concat("it does not fit what drives it (", binding->parts, " numbers)");
        if (!problem.empty())
        {
            std::string warned = clip->name + "/" + track.property;
            if (std::find(m_Warned.begin(), m_Warned.end(), warned) == m_Warned.end())
            {
                ENGINE_LOG_WARNING("UIClipPlayer on '", Owner().Name(), "': clip '", clip->name, "' animates '",
                                   track.property, "', but ", problem, "; that track is left out");
                m_Warned.push_back(std::move(warned));
            }
            continue;
        }
        // Stored as an index because a later track may add a binding and move the vector's
        // elements, which would leave a pointer dangling.
        m_Resolved.push_back({static_cast<std::size_t>(binding - m_Bindings.data()), part, &track.curve});
    }
    // Brings tracks of one binding together, as Sample handles them in runs. Tracks scale.x,
    // alpha, scale.y with bindings 0, 1, 0 become 0, 0, 1. The sort being stable keeps the clip's
    // order within a run.
    std::stable_sort(m_Resolved.begin(), m_Resolved.end(),
                     [](const Resolved& a, const Resolved& b) { return a.binding < b.binding; });
}

bool UIClipPlayer::Sample(float seconds)
{
    Resolve();
    try
    {
        for (std::size_t i = 0; i < m_Resolved.size();)
        {
            const Binding& binding = m_Bindings[m_Resolved[i].binding];
            float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            // Reading the present value first lets parts without a track keep it: a clip with only
            // "scale.x" on a scale of (1, 1, 1) changes x and writes y and z back as they were.
            binding.get(values);
            const std::size_t bindingIndex = m_Resolved[i].binding;
            // Takes in the whole run of this binding and moves the outer loop's i past it, so set
            // is called once with all parts. Part -1, a whole float, goes to slot 0.
            for (; i < m_Resolved.size() && m_Resolved[i].binding == bindingIndex; ++i)
                values[std::max(m_Resolved[i].part, 0)] = m_Resolved[i].curve->Evaluate(seconds);
            binding.set(values);
        }
        return true;
    }
    catch (...)
    {
        detail::LogHandlerFailure(Concat("UIClipPlayer on '", Owner().Name(), "': a property of clip '", clip->name,
                                         "' could not be read or written; the clip stops"));
    }
    m_Playing = false;
    return false;
}

void UIClipPlayer::End()
{
    // Cleared before the signal, so a handler that starts another clip is not stopped again by
    // this call.
    m_Playing = false;
    const std::string name = clip->name; // a handler may change the clip
    m_ClipEnded.Invoke(name);
}

// Negative steps count as 0, so time never runs backwards here. Past the end, time is held at the
// length so that the last values are written exactly: with a length of 0.2 and steps of 0.15, the
// samples are at 0.15 and 0.2, and the clip ends on the second.
void UIClipPlayer::OnUpdate(float deltaSeconds)
{
    if (!m_Playing || !clip)
        return;
    m_Time += std::max(deltaSeconds, 0.0f);
    const float length = clip->Length();
    if (m_Time < length)
    {
        (void)Sample(m_Time);
        return;
    }
    m_Time = length;
    if (Sample(length))
        End();
}

// Leaves m_Playing and m_Time alone. A null clip clears the current one but is not added to the
// list, and a clip already listed is not added twice.
void UIClipPlayer::SetClip(const std::shared_ptr<UIClip>& newClip)
{
    clip = newClip;
    if (newClip && std::find(clips.begin(), clips.end(), newClip) == clips.end())
        clips.push_back(newClip);
}

// Refusal comes before any state changes. m_Playing is set before sampling because a failed Sample
// clears it, and then false is returned. A clip of length 0 is ended here, after its values are
// written, so ClipEnded is raised before the call returns true.
bool UIClipPlayer::Play()
{
    if (!clip || !IsActiveAndEnabled())
        return false;
    m_Resolving.reset(); // the tracks are tied anew to what the object has now
    m_Time = 0.0f;
    m_Playing = true;
    if (!Sample(0.0f))
        return false;
    if (clip->Length() <= 0.0f)
        End();
    return true;
}

// Searches the list first, where the first match wins and null entries are passed over, then the
// current clip, which may not be listed.
bool UIClipPlayer::Play(std::string_view clipName)
{
    auto found = std::find_if(clips.begin(), clips.end(), [clipName](const std::shared_ptr<UIClip>& candidate) {
        return candidate && candidate->name == clipName;
    });
    std::shared_ptr<UIClip> named;
    if (found != clips.end())
        named = *found;
    else if (clip && clip->name == clipName)
        named = clip;
    if (!named)
    {
        ENGINE_LOG_WARNING("UIClipPlayer on '", Owner().Name(), "' has no clip named '", clipName, "'");
        return false;
    }
    // Checked here as well as in Play(), so that a refused call does not swap the current clip.
    if (!IsActiveAndEnabled())
        return false;
    SetClip(named);
    return Play();
}

void UIClipPlayer::Stop()
{
    m_Playing = false;
    m_Time = 0.0f;
}

// Samples whether or not the clip is playing and leaves m_Playing as it was, unless a get or set
// throws, which stops the clip.
void UIClipPlayer::Rewind()
{
    m_Time = 0.0f;
    if (clip)
        (void)Sample(0.0f);
}

bool UIClipPlayer::IsPlaying(std::string_view clipName) const
{
    return m_Playing && clip && clip->name == clipName;
}

} // namespace engine
