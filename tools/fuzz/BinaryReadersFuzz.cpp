// Feeds arbitrary bytes to the readers of binary content files (PNG textures, WAV clips, meshes, navigation
// meshes): the first byte picks the reader, the rest is the file. Every reader must give an asset or a reason,
// never read past the bytes, allocate what a header merely claims, or crash: any sanitizer report is a finding.
// Seed it with real files of each kind, each prefixed with its reader's byte (0 PNG, 1 WAV, 2 mesh, 3 nav). A
// navigation mesh that reads is also put in play, as its level would: its tiles' insides come from the file too.

#include "engine/content/AudioClip.h"
#include "engine/content/Mesh.h"
#include "engine/content/NavMeshData.h"
#include "engine/content/Texture.h"
#include "engine/nav/NavigationSystem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const engine::FileBytes file(data + 1, size - 1);
    bool made = false;
    bool explained = false;
    const auto check = [&](const auto& read) {
        made = read.asset != nullptr;
        explained = !read.error.empty();
    };
    switch (data[0] % 4)
    {
    case 0:
        check(engine::ReadPngTexture(file));
        break;
    case 1:
        check(engine::ReadWavClip(file));
        break;
    case 2:
        check(engine::ReadMesh(file));
        break;
    default:
    {
        const engine::BinaryRead<engine::NavMeshData> read = engine::ReadNavMesh(file);
        check(read);
        if (read.asset)
        {
            engine::NavigationSystem navigation;
            if (navigation.SetMesh(read.asset))
                (void)navigation.FindPath(engine::Vector3(0.0f), engine::Vector3(10.0f, 0.0f, 10.0f));
        }
        break;
    }
    }
    // Exactly one of the two: an asset, or why there is none.
    if (made == explained)
        std::abort();
    return 0;
}
