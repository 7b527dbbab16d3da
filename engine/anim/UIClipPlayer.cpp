#include "engine/anim/UIClipPlayer.h"

#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/serial/FieldTable.h"

#include <algorithm>
#include <utility>

namespace engine
{

void UIClipPlayer::DeclareFields(FieldTable<UIClipPlayer>& fields)
{
    fields.Add("clips", &UIClipPlayer::clips);
    fields.Add("clip", &UIClipPlayer::clip);
}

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

void UIClipPlayer::BindFloat(std::string property, std::function<float()> get, std::function<void(float)> set)
{
    Bind({std::move(property), 1, [get = std::move(get)](float* values) { values[0] = get(); },
          [set = std::move(set)](const float* values) { set(values[0]); }});
}

namespace
{

// A getter and setter of a GLM vector as numbers one by one.
template <glm::length_t N>
[[nodiscard]] std::pair<std::function<void(float*)>, std::function<void(const float*)>>
VectorParts(std::function<glm::vec<N, float>()> get, std::function<void(glm::vec<N, float>)> set)
{
    return {[get = std::move(get)](float* values) {
                const glm::vec<N, float> v = get();
                for (glm::length_t i = 0; i < N; ++i)
                    values[i] = v[i];
            },
            [set = std::move(set)](const float* values) {
                glm::vec<N, float> v;
                for (glm::length_t i = 0; i < N; ++i)
                    v[i] = values[i];
                set(v);
            }};
}

} // namespace

void UIClipPlayer::BindVector2(std::string property, std::function<Vector2()> get, std::function<void(Vector2)> set)
{
    auto [read, write] = VectorParts<2>(std::move(get), std::move(set));
    Bind({std::move(property), 2, std::move(read), std::move(write)});
}

void UIClipPlayer::BindVector3(std::string property, std::function<Vector3()> get, std::function<void(Vector3)> set)
{
    auto [read, write] = VectorParts<3>(std::move(get), std::move(set));
    Bind({std::move(property), 3, std::move(read), std::move(write)});
}

void UIClipPlayer::BindVector4(std::string property, std::function<Vector4()> get, std::function<void(Vector4)> set)
{
    auto [read, write] = VectorParts<4>(std::move(get), std::move(set));
    Bind({std::move(property), 4, std::move(read), std::move(write)});
}

void UIClipPlayer::BindColor(std::string property, std::function<Color()> get, std::function<void(Color)> set)
{
    Bind({std::move(property), 4,
          [get = std::move(get)](float* values) {
              const Color c = get();
              values[0] = c.r;
              values[1] = c.g;
              values[2] = c.b;
              values[3] = c.a;
          },
          [set = std::move(set)](const float* values) { set(Color{values[0], values[1], values[2], values[3]}); }});
}

void UIClipPlayer::Resolve()
{
    if (m_Resolving == clip)
        return;
    m_Resolving = clip;
    m_Resolved.clear();
    if (!clip)
        return;
    for (const UIClip::Track& track : clip->tracks)
    {
        std::string_view name;
        int part = -1;
        if (!SplitClipProperty(track.property, name, part))
            continue; // the loader refuses such clips; one made in code may still hold it
        Binding* binding = FindBinding(name);
        if (binding == nullptr && name == "scale")
        {
            // The object's local scale unless something else drives "scale".
            Transform* transform = &GetTransform();
            BindVector3(
                "scale", [transform] { return transform->LocalScale(); },
                [transform](Vector3 scale) { transform->SetLocalScale(scale); });
            m_Resolving = clip; // the binding just made keeps what is resolved so far
            binding = FindBinding(name);
        }
        std::string problem;
        if (binding == nullptr)
            problem = "nothing drives it here";
        else if (part >= binding->parts || (part < 0 && binding->parts > 1))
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
        m_Resolved.push_back({static_cast<std::size_t>(binding - m_Bindings.data()), part, &track.curve});
    }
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
            binding.get(values);
            const std::size_t bindingIndex = m_Resolved[i].binding;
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
    m_Playing = false;
    const std::string name = clip->name; // a handler may change the clip
    m_ClipEnded.Invoke(name);
}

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

void UIClipPlayer::SetClip(const std::shared_ptr<UIClip>& newClip)
{
    clip = newClip;
    if (newClip && std::find(clips.begin(), clips.end(), newClip) == clips.end())
        clips.push_back(newClip);
}

bool UIClipPlayer::Play()
{
    if (!clip || !IsActiveAndEnabled())
        return false;
    m_Time = 0.0f;
    m_Playing = true;
    if (!Sample(0.0f))
        return false;
    if (clip->Length() <= 0.0f)
        End();
    return true;
}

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
