#pragma once

#include "engine/object/Component.h"

#include <cstdint>

namespace engine
{

class RenderSystem;
template <typename T>
class FieldTable;

/// A weapon's flash: the renderers of its object and below stay hidden until Show, then are drawn for flashFrames
/// rendered frames and hidden again. A Show during a flash starts it over.
class MuzzleFlash final : public Component
{
    ENGINE_TYPE(MuzzleFlash)

public:
    int flashFrames = 2; // rendered frames a flash lasts, at least 1

    static void DeclareFields(FieldTable<MuzzleFlash>& fields);

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

    void Show();

    [[nodiscard]] bool IsShowing() const { return m_FramesLeft > 0; }
    // Flashes shown so far.
    [[nodiscard]] std::uint64_t ShowCount() const { return m_ShowCount; }

    // The render system, after each rendered frame: counts the flash down and hides it when it is over.
    void AfterFrame();

private:
    void SetVisible(bool visible);

    int m_FramesLeft = 0;
    std::uint64_t m_ShowCount = 0;
};

} // namespace engine
