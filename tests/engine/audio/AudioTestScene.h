#pragma once

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/AudioClip.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "tests/engine/content/BinaryTestFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestScene.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tests
{

// A headless run with the audio system the runtime puts in, mixing every frame.
class AudioTestScene final
{
public:
    // resources: where the clips are found by name; null for none.
    explicit AudioTestScene(engine::Resources* resources = nullptr)
        : m_System(m_Scene.GetWorld().System<engine::AudioSystem>())
    {
        m_System->SetResources(resources);
    }

    engine::GameObject& Spawn(std::string name) { return m_Scene.Spawn(std::move(name)); }
    void Step(int frames = 1, double deltaSeconds = TestScene::FrameDelta) { m_Scene.Step(frames, deltaSeconds); }

    [[nodiscard]] engine::AudioSystem& System() { return *m_System; }
    [[nodiscard]] TestScene& Scene() { return m_Scene; }

private:
    TestScene m_Scene;
    engine::AudioSystem* m_System; // the world's
};

// A silent mono clip of the given length at 44.1 kHz.
inline std::shared_ptr<engine::AudioClip> SilentClip(double seconds)
{
    const auto frames = static_cast<std::size_t>(seconds * 44100.0 + 0.5);
    return std::make_shared<engine::AudioClip>(1, 44100, std::vector<std::int16_t>(frames, 0));
}

// A content folder with a silent mono 44.1 kHz clip Audio/Clips/<name> of each given length.
inline void WriteSilentClips(const TempDir& content, const std::vector<std::pair<std::string, double>>& clips)
{
    for (const auto& [name, seconds] : clips)
    {
        const auto frames = static_cast<std::size_t>(seconds * 44100.0 + 0.5);
        content.WriteFile("Audio/Clips/" + name + ".wav", WavBytes(1, 44100, 16, std::string(frames * 2, '\0')));
    }
}

} // namespace tests
