/*
 * Reads the device's facts through IDeviceInfo and turns them into one block of rich text, with a
 * line for each group that is switched on. InjectDependencies supplies the device; UpdateValue
 * copies the facts into members, has CreateText build m_Text from those members and raises
 * shouldUpdate to announce the result. The colour prefix opens tags that the end of CreateText
 * closes, so CacheCurrentColor has to run before a text is built.
 */
#include "gui/diagnostics/counters/DeviceCounter.h"

#include "engine/base/Log.h"
#include "engine/di/Injector.h"
#include "engine/platform/IDeviceInfo.h"
#include "engine/serial/CompositeFormat.h"
#include "engine/serial/FieldTable.h"
#include "engine/ui/RichText.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>
#include <string_view>

namespace zentu
{

namespace
{

// The shader levels that have a shader model to show.
constexpr std::array<int, 5> NamedShaderLevels = {20, 30, 40, 41, 50};

std::string Formatted(std::string_view pattern, std::initializer_list<engine::FormatArg> args)
{
    // The span only views the caller's argument list, which lives until the end of the calling
    // expression, so it must not be kept beyond this call.
    return engine::TryFormatComposite(pattern, std::span<const engine::FormatArg>(args.begin(), args.size())).text;
}

} // namespace

void DeviceCounter::DeclareFields(engine::FieldTable<DeviceCounter>& fields)
{
    fields.AddBase<BaseCounter>();
    fields.Add("m_Color", &DeviceCounter::m_Color);
    fields.Add("m_ShowCpuModel", &DeviceCounter::m_ShowCpuModel);
    fields.Add("m_ShowGpuModel", &DeviceCounter::m_ShowGpuModel);
    fields.Add("m_ShowRamSize", &DeviceCounter::m_ShowRamSize);
    fields.Add("m_ShowScreenData", &DeviceCounter::m_ShowScreenData);
}

void DeviceCounter::InjectDependencies(engine::Injector& injector)
{
    BaseCounter::InjectDependencies(injector);
    injector.Call(*this, &DeviceCounter::Construct);
}

void DeviceCounter::Construct(engine::IDeviceInfo& device)
{
    m_Device = &device;
}

void DeviceCounter::CacheCurrentColor()
{
    m_ColorPrefix = "<color=#" + Color32ToHex(m_Color) + "><b>";
}

void DeviceCounter::UpdateValue(bool forced)
{
    (void)forced;
    // Before Construct has supplied a device there is nothing to read, and both the text and
    // shouldUpdate stay as they were.
    if (!m_CounterEnabled || m_Device == nullptr)
        return;
    if (m_ShowCpuModel)
    {
        m_CpuType = m_Device->ProcessorType();
        m_CpuCount = m_Device->ProcessorCount();
    }
    if (m_ShowGpuModel)
    {
        const engine::GraphicsInfo graphics = m_Device->Graphics();
        m_GpuName = graphics.gpuName;
        m_GpuShader = graphics.shaderLevel;
        m_GpuVRam = graphics.videoMemoryMegabytes;
    }
    if (m_ShowRamSize)
        m_Ram = m_Device->SystemMemoryMegabytes();
    if (m_ShowScreenData)
    {
        const engine::DisplayInfo display = m_Device->Display();
        m_ScreenWidth = display.width;
        m_ScreenHeight = display.height;
        m_ScreenRefreshRate = display.refreshRateHz;
        m_WindowWidth = display.windowWidth;
        m_WindowHeight = display.windowHeight;
        m_Dpi = display.dpi;
    }
    CreateText();
    // Raised without comparing old and new facts, so each call that gets this far offers its text
    // again, forced or not.
    shouldUpdate = true;
}

void DeviceCounter::CreateText()
{
    m_Text.clear();
    m_Text += m_ColorPrefix;
    // The processor and graphics names come from the system: escaped, so they are never read as markup.
    if (m_ShowCpuModel)
    {
        m_Text += Formatted("CPU: {0} ({1} threads)", {engine::EscapeRichText(m_CpuType), m_CpuCount});
        m_Text += NEW_LINE;
    }
    if (m_ShowGpuModel)
    {
        // Only the listed levels get a shader model; another one, such as 0 or 35, takes the
        // shorter line without it.
        const bool named =
            std::find(NamedShaderLevels.begin(), NamedShaderLevels.end(), m_GpuShader) != NamedShaderLevels.end();
        if (named)
        {
            // The level is ten times the model: 41 gives 41 / 10 = 4 and 41 % 10 = 1, hence "4.1",
            // and 50 gives "5.0".
            const std::string model = engine::Concat(m_GpuShader / 10, ".", m_GpuShader % 10);
            m_Text +=
                Formatted("GPU: {0} (SM: {1}, VRAM: {2} MB)", {engine::EscapeRichText(m_GpuName), model, m_GpuVRam});
        }
        else
        {
            m_Text += Formatted("GPU: {0} (VRAM: {1} MB)", {engine::EscapeRichText(m_GpuName), m_GpuVRam});
        }
        m_Text += NEW_LINE;
    }
    if (m_ShowRamSize)
    {
        m_Text += Formatted("RAM: {0} MB", {m_Ram});
        m_Text += NEW_LINE;
    }
    if (m_ShowScreenData)
    {
        // An unknown DPI is left out rather than shown as 0; a NaN fails this test too and takes
        // the shorter form.
        if (m_Dpi > 0.0f)
            m_Text +=
                Formatted("Screen: {0}x{1}@{2}Hz(window size: {3}x{4}, DPI: {5})",
                          {m_ScreenWidth, m_ScreenHeight, m_ScreenRefreshRate, m_WindowWidth, m_WindowHeight, m_Dpi});
        else
            m_Text += Formatted("Screen: {0}x{1}@{2}Hz(window size: {3}x{4})",
                                {m_ScreenWidth, m_ScreenHeight, m_ScreenRefreshRate, m_WindowWidth, m_WindowHeight});
        m_Text += NEW_LINE;
    }
    // Closes in reverse order what m_ColorPrefix opened, and is added even when all four groups
    // are off, so the tags stay balanced.
    m_Text += "</b></color>";
}

} // namespace zentu
