#pragma once

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "engine/base/TypeInfo.h"
#include "engine/math/Color.h"
#include "engine/object/Component.h"
#include "engine/serial/EnumNames.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine
{
template <typename T>
class FieldTable;
} // namespace engine

namespace zentu
{

// The screen corner a counter's label would sit in; nothing reads it yet.
enum class FPSAnchor : std::int32_t
{
    TopLeft = 0,
    TopRight = 1,
    BottomLeft = 2,
    BottomRight = 3,
};

} // namespace zentu

template <>
struct engine::EnumNames<zentu::FPSAnchor>
{
    static constexpr engine::EnumName<zentu::FPSAnchor> entries[] = {{zentu::FPSAnchor::TopLeft, "TopLeft"},
                                                                     {zentu::FPSAnchor::TopRight, "TopRight"},
                                                                     {zentu::FPSAnchor::BottomLeft, "BottomLeft"},
                                                                     {zentu::FPSAnchor::BottomRight, "BottomRight"}};
};

namespace zentu
{

// A performance counter: measures something in a timed loop of its own while it is on, and keeps its figures and a
// rich-text line for an on-screen display. Each kind overrides the steps it needs; the base loop waits a second of
// real time once, and the other base steps do nothing. Main thread only: the loops resume there.
class BaseCounter : public engine::Component
{
    ENGINE_TYPE(BaseCounter)

public:
    static constexpr std::size_t STRING_BUILDER_LENGTH = 100;
    static constexpr const char* NEW_LINE = "\n";

    FPSAnchor alignment = FPSAnchor::TopLeft; // authored; nothing reads it yet
    bool shouldUpdate = false; // the text changed since it was last taken

    static void DeclareFields(engine::FieldTable<BaseCounter>& fields);

    // Makes the text room and caches the colour prefixes.
    void Initialize();
    // Switches measuring on or off; both restart the figures and the text.
    void SetActive(bool active);
    [[nodiscard]] bool counterEnabled() const { return m_CounterEnabled; }
    // The text; clears shouldUpdate.
    [[nodiscard]] const std::string& getUpdatedText();
    [[nodiscard]] const std::string& text() const { return m_Text; }

    // Six lowercase hexadecimal digits rrggbb; alpha is left out.
    [[nodiscard]] static std::string Color32ToHex(engine::Color32 color);

    // The measuring loop, ended through token. The base waits 1000 ms of real time once.
    virtual engine::Task<> UpdateCounter(engine::CancellationToken token);

protected:
    virtual void CacheCurrentColor() {}
    virtual void ResetValues() {}
    // The first text after the counter is switched on; the base measures at once.
    virtual void InitialText() { UpdateValue(true); }
    virtual void UpdateValue(bool forced) { (void)forced; }
    virtual void CreateText() {}

    // ceil(seconds x 1000): the counters wait whole milliseconds.
    [[nodiscard]] static std::int64_t IntervalMilliseconds(float seconds);

    bool m_CounterEnabled = false;
    std::string m_Text;
};

} // namespace zentu
