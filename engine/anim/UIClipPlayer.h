#pragma once

#include "engine/anim/UIClip.h"
#include "engine/async/Signal.h"
#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/object/Component.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

template <typename T>
class FieldTable;

/// Plays named UIClips on the properties of its object: one clip at a time, from its start to its end, on the
/// scaled clock, in the object's update. A property is what the player is told to drive: a float, a 2-, 3- or
/// 4-part vector or a colour, each read and written through its own get and set. A property nothing is bound to
/// is one of its object's own, where the clip names one of these:
///   - "alpha": the CanvasGroup's alpha;
///   - "color": the Graphic's (image's or label's) colour, r g b a;
///   - "anchoredPosition", "sizeDelta", "anchorMin", "anchorMax": the RectTransform's layout inputs, x y;
///   - "fillAmount": the Image's fill amount (kept within 0..1 by the image);
///   - "scale": the local scale, x y z; "rotation": the local rotation as Euler angles in degrees, x y z.
/// A binding made with a Bind call wins over the object's own property of that name. The object's components are
/// looked up at each Play (and when the clip changes), so one added or removed since counts; one removed while a
/// clip plays is no longer written. A track of a property nothing drives (an unknown name, or a component the
/// object lacks) is left out (a warning, once per clip and property). At a clip's end its last values are
/// written, it stops, and ClipEnded names it. The player plays only while its object is active and it is enabled;
/// a play asked for otherwise is refused.
class UIClipPlayer final : public Component
{
    ENGINE_TYPE(UIClipPlayer)

public:
    // The clips it can play by name, and the one Play() plays (set in the scene; either may be empty).
    std::vector<std::shared_ptr<UIClip>> clips;
    std::shared_ptr<UIClip> clip;

    static void DeclareFields(FieldTable<UIClipPlayer>& fields);

    void OnUpdate(float deltaSeconds) override;

    // What drives a property (replacing what drove it before). A get or set that throws stops the clip (logged).
    void BindFloat(std::string property, std::function<float()> get, std::function<void(float)> set);
    void BindVector2(std::string property, std::function<Vector2()> get, std::function<void(Vector2)> set);
    void BindVector3(std::string property, std::function<Vector3()> get, std::function<void(Vector3)> set);
    void BindVector4(std::string property, std::function<Vector4()> get, std::function<void(Vector4)> set);
    void BindColor(std::string property, std::function<Color()> get, std::function<void(Color)> set);

    // Makes the clip the current one (and one of those it can play by name); it does not start it.
    void SetClip(const std::shared_ptr<UIClip>& newClip);
    // Starts the current clip from its start, the other one stopping: its first values are written inside the
    // call, and a clip of no length ends inside it. False (nothing changes) without a current clip, or while the
    // object is inactive or the player disabled.
    bool Play();
    // Makes the clip of that name the current one and plays it; false, with a warning, when it has none.
    bool Play(std::string_view clipName);
    // Stops whatever plays; the properties keep the values they have, and a later Play starts from the start.
    void Stop();
    // Back to the start of the current clip, writing its first values; one that plays goes on from there.
    void Rewind();

    [[nodiscard]] bool IsPlaying() const { return m_Playing; }
    [[nodiscard]] bool IsPlaying(std::string_view clipName) const;
    // Seconds into the current clip.
    [[nodiscard]] float Time() const { return m_Time; }

    // Raised with the clip's name when a clip has played to its end (not when it is stopped).
    [[nodiscard]] Signal<const std::string&>& ClipEnded() { return m_ClipEnded; }

private:
    struct Binding
    {
        std::string property;
        int parts = 1; // numbers it is made of: 1 (float), 2, 3 or 4 (Vector4 and Color)
        std::function<void(float* values)> get; // fills parts numbers
        std::function<void(const float* values)> set;
        bool own = false; // one of the object's own properties, found by the player (not a Bind call)
    };

    // A track of the current clip tied to what drives it.
    struct Resolved
    {
        std::size_t binding;
        int part; // -1: the whole float
        const AnimationCurve* curve;
    };

    template <typename V>
    [[nodiscard]] static Binding MakeBinding(std::string property, std::function<V()> get, std::function<void(V)> set);
    // One of the object's own properties, bound on the way (a component's while it lives).
    template <typename T, typename V>
    [[nodiscard]] Binding* BindOwn(std::string_view property, V (*get)(const T&), void (*set)(T&, V),
                                   std::string& problem);
    void Bind(Binding binding);
    [[nodiscard]] Binding* FindBinding(std::string_view property);
    // The object's own property of that name, bound; null, saying why in problem, when it has none.
    [[nodiscard]] Binding* BindOwnProperty(std::string_view property, std::string& problem);
    void Resolve();
    // Writes the current clip's values at seconds; false when a get or set failed (the clip then stops).
    bool Sample(float seconds);
    void End();

    std::vector<Binding> m_Bindings;
    std::vector<Resolved> m_Resolved; // by binding, so each is read and written once per sample
    std::vector<std::string> m_Warned; // "clip/property" pairs already warned about
    std::shared_ptr<UIClip> m_Resolving; // the clip m_Resolved was made for
    bool m_Playing = false;
    float m_Time = 0.0f;
    Signal<const std::string&> m_ClipEnded{"UI clip end handler failed"};
};

} // namespace engine
