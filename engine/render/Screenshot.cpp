#include "engine/render/Screenshot.h"

#include "engine/base/Log.h"
#include "engine/content/Texture.h"
#include "engine/render/RenderSystem.h"

#include <cstdint>
#include <fstream>
#include <system_error>
#include <vector>

namespace engine
{

bool SaveScreenshot(const RenderSystem& system, const std::filesystem::path& file)
{
    std::vector<std::uint8_t> rgba;
    glm::ivec2 size{0, 0};
    if (!system.ReadScreen(rgba, size))
    {
        ENGINE_LOG_ERROR("No screenshot for '", file.string(), "': nothing is drawn without a window");
        return false;
    }
    // The drawable's alpha is whatever the clears left; a picture is opaque.
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    const Texture picture(static_cast<std::uint32_t>(size.x), static_cast<std::uint32_t>(size.y), std::move(rgba));
    const std::vector<std::uint8_t> png = EncodePng(picture);
    if (png.empty())
    {
        ENGINE_LOG_ERROR("No screenshot for '", file.string(), "': the picture could not be encoded");
        return false;
    }
    std::filesystem::path partial = file;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        out.close();
        if (!out)
        {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            ENGINE_LOG_ERROR("No screenshot for '", file.string(), "': the file cannot be written");
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, file, error);
    if (error)
    {
        std::filesystem::remove(partial, error);
        ENGINE_LOG_ERROR("No screenshot for '", file.string(), "': the file cannot be put in place");
        return false;
    }
    ENGINE_LOG("Screenshot saved: ", file.string(), " (", size.x, "x", size.y, ")");
    return true;
}

} // namespace engine
