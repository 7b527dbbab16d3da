/*
 * Keeps a list of render textures so that a request can be met by an idle texture with an equal
 * description instead of a new one. A texture moves between in use and free through Get and
 * Release, while EndFrame ages the free ones and drops the stale. An entry stays in the list while
 * it is handed out, which is how Release recognises it by pointer.
 */
#include "engine/render/RenderTexture.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <atomic>

namespace engine
{

namespace
{

// Incremented before it is returned, so the first id is 1 and 0 stays free for the screen.
std::uint64_t NextRenderTextureId()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

int ValidDepthBits(int depthBits)
{
    if (depthBits <= 0)
        return 0;
    return depthBits <= 16 ? 16 : 24;
}

} // namespace

RenderTexture::RenderTexture(const RenderTextureDescription& description)
    : m_Description(description)
    , m_Id(NextRenderTextureId())
{
}

std::shared_ptr<RenderTexture> RenderTexturePool::Get(RenderTextureDescription description)
{
    // Normalised before the search, because entries store the normalised form: a request for 0 x 0
    // with 20 depth bits becomes 1 x 1 with 24 and can match an earlier one.
    description.width = std::max(description.width, 1);
    description.height = std::max(description.height, 1);
    description.depthBits = ValidDepthBits(description.depthBits);
    for (Entry& entry : m_Entries)
    {
        if (!entry.inUse && entry.texture->Description() == description)
        {
            entry.inUse = true;
            entry.unusedFrames = 0;
            return entry.texture;
        }
    }
    ++m_Created;
    m_Entries.push_back(Entry{std::make_shared<RenderTexture>(description), true, 0});
    return m_Entries.back().texture;
}

bool RenderTexturePool::Release(const std::shared_ptr<RenderTexture>& texture)
{
    const auto found = std::ranges::find_if(m_Entries, [&](const Entry& entry) { return entry.texture == texture; });
    if (found == m_Entries.end() || !found->inUse)
    {
        ENGINE_LOG_WARNING("A render texture was released as a temporary that is not one in use: " +
                           std::string(texture ? "it was released already or never taken" : "it is null"));
        return false;
    }
    found->inUse = false;
    found->unusedFrames = 0;
    return true;
}

void RenderTexturePool::EndFrame()
{
    for (Entry& entry : m_Entries)
    {
        if (!entry.inUse)
            ++entry.unusedFrames;
    }
    // Release resets the count to 0, so a texture nobody takes again goes in the sixteenth
    // EndFrame after it, when the count reaches 16. Dropping the entry ends just the pool's share
    // of the texture.
    std::erase_if(m_Entries, [](const Entry& entry) { return !entry.inUse && entry.unusedFrames > UnusedFramesBeforeFree; });
}

void RenderTexturePool::Clear()
{
    std::erase_if(m_Entries, [](const Entry& entry) { return !entry.inUse; });
}

std::size_t RenderTexturePool::InUseCount() const
{
    return static_cast<std::size_t>(std::ranges::count_if(m_Entries, [](const Entry& entry) { return entry.inUse; }));
}

} // namespace engine
