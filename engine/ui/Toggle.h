#pragma once

#include "engine/async/Signal.h"
#include "engine/object/Handle.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"

namespace engine
{

class Graphic;
template <typename T>
class FieldTable;

/// An on/off control: a click while interactable flips it. Its graphic (the check mark), when it has one, is
/// enabled exactly while it is on. Tells its listeners the new state after every change.
class Toggle final : public Selectable, public IPointerClickHandler
{
    ENGINE_TYPE(Toggle)

public:
    Handle<Graphic> graphic; // optional

    static void DeclareFields(FieldTable<Toggle>& fields);

    void OnEnabled() override;

    [[nodiscard]] bool IsOn() const { return m_IsOn; }
    // The listeners hear it when the state changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    [[nodiscard]] Signal<bool>& ValueChanged() { return m_ValueChanged; }

    void OnPointerClick(const PointerEvent& event) override;

private:
    void ShowGraphic();

    bool m_IsOn = true;
    Signal<bool> m_ValueChanged{"Toggle listener failed"};
};

} // namespace engine
