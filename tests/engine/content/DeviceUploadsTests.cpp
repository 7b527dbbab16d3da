/*
 * Checks when a device's copy of an asset is given back, with a fake device that writes uploads,
 * releases and its closing into a shared journal. Uploading attaches a recorded copy to an asset,
 * and the copy's destructor writes the release line, so the order of the journal is the order of
 * real lifetimes. A copy can end because its device goes, its asset goes, a newer upload replaces
 * it or it is released by hand.
 */
#include "engine/content/AudioClip.h"
#include "engine/content/DeviceAsset.h"
#include "engine/content/Resources.h"
#include "engine/content/Texture.h"

#include "tests/engine/content/BinaryTestFiles.h"
#include "tests/engine/content/ResourcesTestContent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using Journal = std::vector<std::string>;

// What a fake device made of an asset; records when it gives its resource back.
class RecordedCopy final : public engine::DeviceCopy
{
public:
    RecordedCopy(Journal& journal, std::string name)
        : m_Journal(&journal)
        , m_Name(std::move(name))
    {
    }
    // Nothing else writes this line, so one release line stands for one copy destroyed. The
    // journal has to outlive the copy.
    ~RecordedCopy() override { m_Journal->push_back("release " + m_Name); }
    RecordedCopy(const RecordedCopy&) = delete;
    RecordedCopy& operator=(const RecordedCopy&) = delete;

    [[nodiscard]] const std::string& Name() const { return m_Name; }

private:
    Journal* m_Journal;
    std::string m_Name;
};

// A render or audio device as the backend will hold one: uploads assets, and at teardown gives every copy back
// before it closes its context.
class RecordingDevice final
{
public:
    // m_Uploads is built from m_Name and not from the parameter, which has been moved from by
    // then. This works because m_Name is declared before it.
    RecordingDevice(Journal& journal, std::string name)
        : m_Journal(&journal)
        , m_Name(std::move(name))
        , m_Uploads(m_Name)
    {
    }
    ~RecordingDevice()
    {
        // Has to come before the closing line: left to the m_Uploads member, the copies would go
        // only after this body had ended and the context was written down as closed.
        m_Uploads.ReleaseAll();
        m_Journal->push_back(m_Name + " context closed");
    }
    RecordingDevice(const RecordingDevice&) = delete;
    RecordingDevice& operator=(const RecordingDevice&) = delete;

    void Upload(engine::DeviceAsset& asset)
    {
        m_Journal->push_back("upload " + asset.Path());
        // The new copy is built before Attach runs, so a second upload writes its upload line
        // ahead of the old copy's release.
        m_Uploads.Attach(asset, std::make_unique<RecordedCopy>(*m_Journal, asset.Path()));
    }
    [[nodiscard]] engine::DeviceUploads& Uploads() { return m_Uploads; }

private:
    Journal* m_Journal;
    std::string m_Name;
    engine::DeviceUploads m_Uploads;
};

class DeviceUploadsTest : public ::testing::Test
{
protected:
    DeviceUploadsTest()
    {
        const std::vector<std::uint8_t> pixel{255, 255, 255, 255};
        m_Content.Write("Art/Menu.png", tests::PngBytes(1, 1, pixel));
        m_Content.Write("Art/Hud.png", tests::PngBytes(1, 1, pixel));
        m_Content.Write("Audio/Fire.wav", tests::WavBytes(1, 8000, 16, tests::Samples16({1, 2})));
        m_Resources = std::make_unique<engine::Resources>(m_Content.Root());
    }

    tests::ResourcesTestContent m_Content;
    std::unique_ptr<engine::Resources> m_Resources;
    // Devices are locals of the tests and go before this member, so their last release and closing
    // lines still have a journal to go to.
    Journal m_Journal;
};

TEST_F(DeviceUploadsTest, DeviceReleasesEveryCopyBeforeItsContextGoesWhileTheAssetsLiveOn)
{
    auto menu = m_Resources->Load<engine::Texture>("Art/Menu");
    auto hud = m_Resources->Load<engine::Texture>("Art/Hud");
    auto fire = m_Resources->Load<engine::AudioClip>("Audio/Fire");
    ASSERT_TRUE(menu && hud && fire);
    {
        RecordingDevice render(m_Journal, "render");
        RecordingDevice audio(m_Journal, "audio");
        render.Upload(*menu);
        render.Upload(*hud);
        audio.Upload(*fire);
        EXPECT_TRUE(menu->HasDeviceCopies());
        // The cast holds because this device attaches nothing but RecordedCopy.
        EXPECT_EQ(static_cast<RecordedCopy*>(render.Uploads().Find(*hud))->Name(), "Art/Hud");
        EXPECT_EQ(render.Uploads().Find(*fire), nullptr) << "the render device found the audio device's copy";
    }
    // Audio is declared last and so closes first. Within the render device the copies go in
    // reverse order of upload, Hud before Menu.
    EXPECT_EQ(m_Journal,
              (Journal{"upload Art/Menu", "upload Art/Hud", "upload Audio/Fire", "release Audio/Fire",
                       "audio context closed", "release Art/Hud", "release Art/Menu", "render context closed"}));
    EXPECT_FALSE(menu->HasDeviceCopies());

    // The assets outlive their devices and go later without reaching back into them.
    m_Journal.clear();
    menu.reset();
    hud.reset();
    fire.reset();
    m_Resources.reset();
    EXPECT_TRUE(m_Journal.empty());
}

TEST_F(DeviceUploadsTest, AssetThatGoesFirstReleasesItsCopyAtOnceAndOnlyOnce)
{
    RecordingDevice render(m_Journal, "render");
    {
        auto menu = m_Resources->Load<engine::Texture>("Art/Menu");
        render.Upload(*menu);
        // Unload drops only the store's own hold; menu keeps the texture alive until the block
        // ends.
        ASSERT_TRUE(m_Resources->Unload("Art/Menu"));
        EXPECT_EQ(m_Journal.size(), 1u) << "unloading released the copy while the asset was still held";
    }
    EXPECT_EQ(m_Journal, (Journal{"upload Art/Menu", "release Art/Menu"}));
    EXPECT_EQ(render.Uploads().Count(), 0u);
}

TEST_F(DeviceUploadsTest, NewUploadReplacesTheOldCopyAndReleaseEndsOne)
{
    RecordingDevice render(m_Journal, "render");
    auto menu = m_Resources->Load<engine::Texture>("Art/Menu");
    auto hud = m_Resources->Load<engine::Texture>("Art/Hud");
    render.Upload(*menu);
    render.Upload(*menu);
    render.Upload(*hud);
    // Three uploads leave two copies, as Menu's second took the place of its first.
    EXPECT_EQ(render.Uploads().Count(), 2u);
    EXPECT_TRUE(render.Uploads().Release(*hud));
    EXPECT_FALSE(render.Uploads().Release(*hud));
    EXPECT_EQ(m_Journal,
              (Journal{"upload Art/Menu", "upload Art/Menu", "release Art/Menu", "upload Art/Hud", "release Art/Hud"}));
    EXPECT_FALSE(hud->HasDeviceCopies());
    EXPECT_TRUE(menu->HasDeviceCopies());
}

} // namespace
