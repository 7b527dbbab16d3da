// navbake: bakes the navigation mesh of a level scene from its static colliders.
//
//   navbake --content DIR --scene Scenes/Levels/<level> --out FILE
//
// The level is read as the game reads it, with the engine's physics and navigation components; the game's own
// components mean nothing to the bake and are skipped without a word. Exit codes: 0 baked, 1 the level or the bake
// failed (the reason on standard error), 2 bad arguments.

#include "engine/base/Log.h"
#include "engine/base/LogSinks.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Resources.h"
#include "engine/content/TemplateLoader.h"
#include "engine/content/TemplateReader.h"
#include "engine/nav/NavComponents.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/object/World.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/platform/AtomicFile.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneFileLoader.h"
#include "tools/navbake/LevelGeometry.h"
#include "tools/navbake/NavBake.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// Passes the log to the console but for what reading a level for the bake is expected to say: components of the
// game that the bake does not know, and the level's own baked mesh, which is what is being made (missing on the
// first bake).
class BakeLogSink final : public engine::ILogSink
{
public:
    void Write(const engine::LogEntry& entry) override
    {
        if (entry.message.find("unknown component type") != std::string::npos ||
            entry.message.find("as NavMeshData") != std::string::npos)
        {
            ++m_Skipped;
            return;
        }
        m_Console.Write(entry);
    }

    [[nodiscard]] int Skipped() const { return m_Skipped; }

private:
    engine::ConsoleLogSink m_Console;
    std::atomic<int> m_Skipped = 0;
};

void PrintUsage(std::FILE* to)
{
    std::fputs("Usage: navbake --content DIR --scene Scenes/Levels/<level> --out FILE\n", to);
}

// Writes beside the target, then renames over it: a reader never meets half a mesh.
[[nodiscard]] bool WriteMesh(const fs::path& target, const std::vector<std::uint8_t>& bytes, std::string& error)
{
    std::error_code code;
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), code);
    const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (engine::WriteFileAtomically(target, content, engine::SharedFileMode, error))
        return true;
    error = "cannot write " + target.string() + " (" + error + ")";
    return false;
}

int Bake(const fs::path& content, const std::string& scenePath, const fs::path& out)
{
    engine::Resources resources(content);
    engine::World world;
    engine::ComponentRegistry registry;
    engine::RegisterPhysicsComponents(registry);
    engine::RegisterNavComponents(registry);
    engine::RegisterTemplateType(resources, world.Scenes(), registry);
    engine::RegisterContentScenes(world.Scenes(), resources, registry);

    const std::shared_ptr<engine::SceneFile> file = resources.Load<engine::SceneFile>(scenePath);
    if (!file)
    {
        std::fprintf(stderr, "navbake: %s: no scene file of that name under %s\n", scenePath.c_str(),
                     content.string().c_str());
        return 1;
    }
    engine::TemplateReader reader(file->FileLabel(), &resources, registry);
    std::vector<engine::GameObject*> roots;
    engine::Scene& holder = world.Scenes().HolderScene();
    for (const engine::Json& entry : file->Objects())
    {
        if (engine::GameObject* root = reader.ReadRoot(entry, holder))
            roots.push_back(root);
    }
    reader.ResolveReferences();

    const navbake::LevelGeometry level = navbake::CollectLevelGeometry(roots);
    if (level.colliderCount == 0)
        std::fprintf(stderr, "navbake: %s: warning: no static collider; the mesh has no walkable ground\n",
                     scenePath.c_str());
    const navbake::BakeResult baked = navbake::BakeNavMesh(level.geometry, level.settings);
    if (!baked.mesh)
    {
        std::fprintf(stderr, "navbake: %s: %s\n", scenePath.c_str(), baked.error.c_str());
        return 1;
    }
    const std::vector<std::uint8_t> bytes = navbake::WriteNavMeshFile(*baked.mesh);
    std::string error;
    if (!WriteMesh(out, bytes, error))
    {
        std::fprintf(stderr, "navbake: %s: %s\n", scenePath.c_str(), error.c_str());
        return 1;
    }
    std::printf("navbake: %s: %zu colliders, %zu triangles, %zu tiles, %zu bytes to %s\n", scenePath.c_str(),
                level.colliderCount, level.geometry.areas.size(), baked.mesh->Tiles().size(), bytes.size(),
                out.string().c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string content;
    std::string scene;
    std::string out;
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view argument = argv[i];
        std::string* target = argument == "--content" ? &content
                              : argument == "--scene" ? &scene
                              : argument == "--out"   ? &out
                                                      : nullptr;
        if (argument == "--help")
        {
            PrintUsage(stdout);
            return 0;
        }
        if (target == nullptr || i + 1 >= argc)
        {
            std::fprintf(stderr, "navbake: %s %s\n", target == nullptr ? "unknown argument" : "no value after",
                         argv[i]);
            PrintUsage(stderr);
            return 2;
        }
        *target = argv[++i];
    }
    if (content.empty() || scene.empty() || out.empty())
    {
        PrintUsage(stderr);
        return 2;
    }

    auto sink = std::make_shared<BakeLogSink>();
    const engine::Log::SinkId sinkId = engine::Log::AddSink(sink);
    const int code = Bake(content, scene, out);
    engine::Log::RemoveSink(sinkId);
    return code;
}
