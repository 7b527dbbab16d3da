#pragma once

#include "gui/diagnostics/counters/BaseCounter.h"

#include <string>

namespace engine
{
class IDeviceInfo;
class Injector;
} // namespace engine

namespace zentu
{

// The device's facts (processor, graphics device, memory, screen and window), read once each time the counter is
// switched on. Its loop is the base one.
class DeviceCounter final : public BaseCounter
{
    ENGINE_TYPE(DeviceCounter)

public:
    engine::Color32 m_Color{172, 172, 172, 255};
    bool m_ShowCpuModel = true;
    bool m_ShowGpuModel = true;
    bool m_ShowRamSize = true;
    bool m_ShowScreenData = true;

    static void DeclareFields(engine::FieldTable<DeviceCounter>& fields);

    void InjectDependencies(engine::Injector& injector) override;

protected:
    void CacheCurrentColor() override;
    void UpdateValue(bool forced) override;
    void CreateText() override;

private:
    void Construct(engine::IDeviceInfo& device);

    const engine::IDeviceInfo* m_Device = nullptr;
    std::string m_ColorPrefix;

    std::string m_CpuType;
    int m_CpuCount = 0;
    std::string m_GpuName;
    int m_GpuShader = 0; // shader level x 10
    int m_GpuVRam = 0; // MB
    int m_Ram = 0; // MB
    int m_ScreenWidth = 0;
    int m_ScreenHeight = 0;
    int m_ScreenRefreshRate = 0; // Hz
    int m_WindowWidth = 0;
    int m_WindowHeight = 0;
    float m_Dpi = 0.0f; // as the system reports it; 0 or less when unknown
};

} // namespace zentu
