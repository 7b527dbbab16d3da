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

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace
{

// Every heap allocation of the program, counted by the replaced global operator new below.
std::atomic<std::uint64_t> g_Allocations{0};

void* Allocate(std::size_t size, std::size_t alignment)
{
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (size == 0)
        size = 1;
    if (alignment <= alignof(std::max_align_t))
        return std::malloc(size);
    // aligned_alloc wants a size that is a multiple of the alignment.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment)
{
    if (void* memory = Allocate(size, alignment))
        return memory;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size)
{
    return AllocateOrThrow(size, alignof(std::max_align_t));
}
void* operator new[](std::size_t size)
{
    return AllocateOrThrow(size, alignof(std::max_align_t));
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size, alignof(std::max_align_t));
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size, alignof(std::max_align_t));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return Allocate(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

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
        const std::uint64_t before = g_Allocations.load(std::memory_order_relaxed);
        frame();
        allocations += g_Allocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(rented.data());
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    state.SetItemsProcessed(state.iterations() * ShotsPerFrame);
}
BENCHMARK(RentAndReturnAThousandShotsPerFrame);

} // namespace
