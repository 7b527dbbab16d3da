#pragma once

#include <filesystem>

namespace engine
{

class RenderSystem;

/// Saves what the frame drew so far (call it after the drawing and before the present) as a PNG file, written
/// beside the target and moved over it, so a reader never sees half a picture. False, with an error logged, when
/// there is nothing to read (headless) or the file cannot be written.
bool SaveScreenshot(const RenderSystem& system, const std::filesystem::path& file);

} // namespace engine
