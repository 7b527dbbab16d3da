#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine
{

enum class RenderTextureFormat : std::uint8_t
{
    Default, // the device's colour format (8 bits a channel, with alpha)
    ARGB32,
    ARGBHalf, // 16-bit float channels
    Depth, // depth only
};

// What a render target is made as; two temporaries of one description are interchangeable.
struct RenderTextureDescription
{
    int width = 0; // pixels, at least 1
    int height = 0;
    int depthBits = 0; // 0, 16 or 24
    RenderTextureFormat format = RenderTextureFormat::Default;

    [[nodiscard]] bool operator==(const RenderTextureDescription&) const = default;
};

/// An image a camera or a blit draws into: a camera's target, or one of the temporaries an image effect takes for
/// a frame. The render device keeps the GPU side; headless it is only its description and an id to trace it by in
/// the frame record.
class RenderTexture final
{
public:
    explicit RenderTexture(const RenderTextureDescription& description);

    [[nodiscard]] const RenderTextureDescription& Description() const { return m_Description; }
    [[nodiscard]] int Width() const { return m_Description.width; }
    [[nodiscard]] int Height() const { return m_Description.height; }
    [[nodiscard]] int DepthBits() const { return m_Description.depthBits; }
    [[nodiscard]] RenderTextureFormat Format() const { return m_Description.format; }
    // Unique for the run; 0 is never used (the frame record's id for the screen).
    [[nodiscard]] std::uint64_t Id() const { return m_Id; }

private:
    RenderTextureDescription m_Description;
    std::uint64_t m_Id;
};

/// The temporaries of one render system: Get hands out a free one of the asked description or makes it, Release
/// takes it back for reuse. What stays unused for UnusedFramesBeforeFree frames is let go, so a resolution change
/// does not keep the old sizes for the run. Main thread only.
class RenderTexturePool final
{
public:
    static constexpr int UnusedFramesBeforeFree = 15;

    // Sizes below 1 are raised to 1 and a depth other than 0, 16 or 24 to the next of them (at most 24), so an
    // effect on a tiny window still gets a target.
    [[nodiscard]] std::shared_ptr<RenderTexture> Get(RenderTextureDescription description);
    // False (a warning) for a texture this pool did not hand out, or one already released.
    bool Release(const std::shared_ptr<RenderTexture>& texture);
    // Called once a frame, after rendering: lets go of what has been free for too long.
    void EndFrame();
    // Lets go of every free temporary (the render device closing).
    void Clear();

    [[nodiscard]] std::size_t InUseCount() const;
    [[nodiscard]] std::size_t FreeCount() const { return m_Entries.size() - InUseCount(); }
    // How many temporaries were made over the run; reuse keeps it still.
    [[nodiscard]] std::uint64_t CreatedCount() const { return m_Created; }

private:
    struct Entry
    {
        std::shared_ptr<RenderTexture> texture;
        bool inUse = false;
        int unusedFrames = 0;
    };

    std::vector<Entry> m_Entries;
    std::uint64_t m_Created = 0;
};

} // namespace engine
