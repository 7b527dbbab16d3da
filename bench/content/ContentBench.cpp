#include "engine/content/ComponentRegistry.h"
#include "engine/content/Instantiate.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/content/TemplateLoader.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Handle.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/object/World.h"
#include "engine/serial/FieldReadContext.h"
#include "engine/serial/FieldTable.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A component with the usual mix of authored fields: numbers, text, a list and a reference inside the template.
class Patrol final : public engine::Component
{
    ENGINE_TYPE(Patrol)

public:
    float speed = 1.0f;
    int lives = 3;
    std::string callSign = "none";
    std::vector<glm::vec3> waypoints;
    engine::Handle<engine::GameObject> lookAt;

    static void DeclareFields(engine::FieldTable<Patrol>& fields)
    {
        fields.Add("speed", &Patrol::speed).AtLeast(0.0f);
        fields.Add("lives", &Patrol::lives).Range(1, 9);
        fields.Add("callSign", &Patrol::callSign).NotEmpty();
        fields.Add("waypoints", &Patrol::waypoints);
        fields.Add("lookAt", &Patrol::lookAt);
    }
};

const char* const PatrolFields =
    R"({"speed": 2.5, "lives": 4, "callSign": "Echo", "waypoints": [[0, 0, 1], [2, 0, 3], [4, 0, 5]], "lookAt": "root"})";

// A content folder with one template: a root and ten children, each with a Patrol looking at the root.
class SquadContent
{
public:
    SquadContent()
        : m_Root(std::filesystem::temp_directory_path() / ("zentu-content-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_Root / "Game");
        std::string children;
        for (int i = 0; i < 10; ++i)
        {
            children += std::string(i == 0 ? "" : ",") + R"({"name": "Member )" + std::to_string(i) +
                        R"(", "components": [{"type": "Patrol", "fields": )" + PatrolFields + "}]}";
        }
        std::ofstream(m_Root / "Game" / "Squad.json")
            << R"({"assetType": "Template", "root": {"name": "Squad", "id": "root", "components": [{"type": "Patrol", "fields": )"
            << PatrolFields << R"(}], "children": [)" << children << "]}}";
    }
    ~SquadContent() { std::filesystem::remove_all(m_Root); }
    SquadContent(const SquadContent&) = delete;
    SquadContent& operator=(const SquadContent&) = delete;

    [[nodiscard]] const std::filesystem::path& Root() const { return m_Root; }

private:
    std::filesystem::path m_Root;
};

struct LoadedSquad
{
    SquadContent content;
    engine::ComponentRegistry registry;
    engine::World world;
    std::unique_ptr<engine::Resources> resources;
    std::shared_ptr<engine::Template> squad;

    LoadedSquad()
    {
        registry.Register<Patrol>();
        resources = std::make_unique<engine::Resources>(content.Root());
        engine::RegisterTemplateType(*resources, world.Scenes(), registry);
        squad = resources->Load<engine::Template>("Game/Squad");
    }
    ~LoadedSquad()
    {
        squad.reset();
        world.Shutdown();
    }
};

// Copy an eleven-object template into a live scene, then destroy the copy at the end of the frame.
void InstantiateElevenObjectTemplate(benchmark::State& state)
{
    LoadedSquad loaded;
    engine::Scene& scene = loaded.world.Scenes().CreateScene("Bench");
    if (!loaded.squad)
    {
        state.SkipWithError("the template did not load");
        return;
    }
    for (auto _ : state)
    {
        engine::GameObject* copy = engine::Instantiate(*loaded.squad, scene);
        benchmark::DoNotOptimize(copy);
        copy->Destroy();
        loaded.world.ProcessDestroys();
    }
}
BENCHMARK(InstantiateElevenObjectTemplate);

// Read one component's authored fields (five fields, a list of three vectors and a deferred reference).
void ReadComponentFields(benchmark::State& state)
{
    const engine::Json fields = engine::Json::parse(PatrolFields);
    const auto& table = engine::FieldsOf<Patrol>();
    engine::World world;
    engine::Scene& scene = world.Scenes().CreateScene("Bench");
    auto& patrol = scene.CreateObject("Patrol").AddComponent<Patrol>();
    for (auto _ : state)
    {
        engine::FieldReadContext context("bench", engine::FieldReadMode::Authored);
        table.Read(patrol, fields, context);
        benchmark::DoNotOptimize(patrol.waypoints.data());
    }
    world.Shutdown();
}
BENCHMARK(ReadComponentFields);

// A load of a path that is already in the cache: the identity lookup every caller pays.
void LoadCachedTemplate(benchmark::State& state)
{
    LoadedSquad loaded;
    for (auto _ : state)
    {
        auto again = loaded.resources->Load<engine::Template>("Game/Squad");
        benchmark::DoNotOptimize(again.get());
    }
}
BENCHMARK(LoadCachedTemplate);

} // namespace
