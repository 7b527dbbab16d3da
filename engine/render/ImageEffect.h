#pragma once

#include "engine/object/Component.h"

#include <memory>

namespace engine
{

class RenderSystem;
class RenderTexture;

/// A post-process pass of the camera on the same object: after the camera has drawn, each enabled effect on its
/// object, in component order, takes the image so far and draws the result into the next target with Blit (the last
/// one into the camera's own target, or the screen). Derive from it and register the concrete class.
class ImageEffect : public Component
{
public:
    // source holds the image so far; destination is null for the screen. Temporaries taken here are released
    // here, or kept until the next frame at most.
    virtual void RenderImage(RenderSystem& system, const std::shared_ptr<RenderTexture>& source,
                             const std::shared_ptr<RenderTexture>& destination) = 0;
};

} // namespace engine
