/*
 * Reads back the drawn pixels, makes them opaque, encodes them as PNG and writes the file. The
 * steps run in that order and the first to fail logs an error and returns false, so nothing is
 * written unless both reading and encoding worked.
 */
#include "engine/render/Screenshot.h"

#include "engine/base/Log.h"
#include "engine/content/Texture.h"
#include "engine/platform/AtomicFile.h"
#include "engine/render/RenderSystem.h"

#include <cstdint>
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
    // A view of the encoded bytes without a copy; png has to outlive the write.
    const std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
    if (std::string error; !WriteFileAtomically(file, bytes, SharedFileMode, error))
    {
        ENGINE_LOG_ERROR("No screenshot for '", file.string(), "': the file cannot be written (", error, ")");
        return false;
    }
    ENGINE_LOG("Screenshot saved: ", file.string(), " (", size.x, "x", size.y, ")");
    return true;
}

} // namespace engine
