#pragma once

#include "engine/object/Component.h"
#include "engine/object/Handle.h"

#include <string_view>

namespace engine
{
class Label;
class RectTransform;
class Toggle;
template <typename T>
class FieldTable;
} // namespace engine

namespace zentu
{

// One filter of the canvas log viewer: an on/off control for one entry type, labelled with the type.
class LogFilterToggle final : public engine::Component
{
    ENGINE_TYPE(LogFilterToggle)

public:
    engine::Handle<engine::Toggle> toggle; // required
    engine::Handle<engine::RectTransform> m_Item; // its rect
    engine::Handle<engine::Label> m_Text; // its label

    static void DeclareFields(engine::FieldTable<LogFilterToggle>& fields);

    // Switched on, width wide, labelled with the type (shown as written, whatever tags it holds).
    void Initialize(std::string_view name, float width);

    [[nodiscard]] bool isOn() const;
    void isOn(bool on);
};

} // namespace zentu
