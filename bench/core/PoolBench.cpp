#include "core/Scene.h"
#include "core/ZentuPool.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Resources.h"
#include "engine/content/TemplateLoader.h"
#include "engine/di/Binder.h"
#include "engine/di/Container.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/object/World.h"

#include "bench/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int ShotsPerFrame = 1000;

// A pooled shot that moves every frame, as bullets do, so renting it puts it in the per-frame list.
class Shot final : public engine::Component
{
    ENGINE_TYPE(Shot)

public:
    float speed = 40.0f; // metres per second
    float travelled = 0.0f; // metres

    void OnUpdate(float deltaSeconds) override { travelled += speed * deltaSeconds; }
};

// A content folder with the shot's template, removed afterwards.
class ShotContent
{
public:
    ShotContent()
        : m_Root(std::filesystem::temp_directory_path() / ("zentu-pool-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_Root / "Prefabs");
        std::ofstream(m_Root / "Prefabs" / "Shot.json")
            << R"({"assetType": "Template", "root": {"name": "Shot", "components": [{"type": "Shot"}],
                  "children": [{"name": "Trail"}]}})";
    }
    ~ShotContent() { std::filesystem::remove_all(m_Root); }
    ShotContent(const ShotContent&) = delete;
    ShotContent& operator=(const ShotContent&) = delete;

    [[nodiscard]] const std::filesystem::path& Root() const { return m_Root; }

private:
    std::filesystem::path m_Root;
};

// A game scene's pool registry with a pool of shots, injected through a context of its own.
struct ShotPools
{
    ShotContent content;
    engine::ComponentRegistry registry;
    engine::World world;
    std::unique_ptr<engine::Resources> resources;
    std::unique_ptr<engine::Container> context;
    zentu::ZentuPool* pools = nullptr;

    ShotPools()
    {
        registry.Register<Shot>();
        resources = std::make_unique<engine::Resources>(content.Root());
        engine::RegisterTemplateType(*resources, world.Scenes(), registry);
        engine::Scene& scene = world.Scenes().CreateScene("Bench");
        auto& root = scene.CreateObject("Bench").AddComponent<zentu::Scene>();
        context = std::make_unique<engine::Container>("Bench");
        context->Bind<zentu::Scene>().ToInstance(root);
        context->Bind<engine::Resources>().ToInstance(*resources);
        pools = &scene.CreateObject("Pools").AddComponent<zentu::ZentuPool>();
        context->Inject(*pools);
    }
    ~ShotPools()
    {
        world.Shutdown();
        context.reset();
    }
    ShotPools(const ShotPools&) = delete;
    ShotPools& operator=(const ShotPools&) = delete;
};

// One frame of a heavy fight: a thousand shots rented and returned through the registry, once the pool holds
// enough of them. The allocations counter must read 0.
void RentAndReturnAThousandShotsPerFrame(benchmark::State& state)
{
    ShotPools bench;
    if (!bench.pools->RegisterFromResources<Shot>("Prefabs/Shot", 0))
    {
        state.SkipWithError("the shot template did not load");
        return;
    }
    std::vector<Shot*> rented(ShotsPerFrame, nullptr);
    const auto frame = [&] {
        for (Shot*& shot : rented)
            shot = bench.pools->Rent<Shot>("Prefabs/Shot");
        for (Shot* shot : rented)
            bench.pools->Return(shot, "Prefabs/Shot");
    };
    frame();
    frame();

    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench::HeapAllocations();
        frame();
        allocations += bench::HeapAllocations() - before;
        benchmark::DoNotOptimize(rented.data());
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    state.SetItemsProcessed(state.iterations() * ShotsPerFrame);
}
BENCHMARK(RentAndReturnAThousandShotsPerFrame);

} // namespace
