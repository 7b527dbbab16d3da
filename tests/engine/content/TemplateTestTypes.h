#pragma once

#include "engine/content/ComponentRegistry.h"
#include "engine/di/Injector.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Handle.h"
#include "engine/serial/Asset.h"
#include "engine/serial/FieldTable.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tests
{

// Where the template, scene and data-asset fixtures of these suites live.
inline std::filesystem::path TemplateFixtures()
{
    return std::filesystem::path(ZENTU_SOURCE_DIR) / "tests" / "engine" / "content" / "fixtures" / "templates";
}

// The order in which components of several objects were constructed and called back, "<object>.<what>".
struct Journal
{
    std::vector<std::string> lines;
};

// A weapon's tuning, shared by every copy that refers to it.
class WeaponConfig final : public engine::Asset
{
    ENGINE_TYPE(WeaponConfig)

public:
    int damage = 10;
    float rangeMeters = 50.0f;
    std::string displayName = "Rifle";

    static void DeclareFields(engine::FieldTable<WeaponConfig>& fields)
    {
        fields.Add("damage", &WeaponConfig::damage).AtLeast(1);
        fields.Add("rangeMeters", &WeaponConfig::rangeMeters).AtLeast(0.0f);
        fields.Add("displayName", &WeaponConfig::displayName).NotEmpty();
    }
};

// Writes its injection and callbacks into the journal it is given by the container; without one it only counts
// them, so a test can see that callbacks ran before any injection.
class Noted : public engine::Component
{
public:
    void InjectDependencies(engine::Injector& injector) override
    {
        engine::Component::InjectDependencies(injector);
        injector.Call(*this, &Noted::Construct);
    }
    void Construct(Journal& journal)
    {
        m_Journal = &journal;
        Write("Construct");
    }

    void OnCreated() override
    {
        ++created;
        Write(m_Journal != nullptr ? "Created" : "Created before injection");
    }
    void OnEnabled() override
    {
        ++enabled;
        Write("Enabled");
    }
    void OnStart() override { Write("Start"); }

    [[nodiscard]] bool Injected() const { return m_Journal != nullptr; }

    int created = 0;
    int enabled = 0;

protected:
    void Write(const std::string& what)
    {
        if (m_Journal != nullptr)
            m_Journal->lines.push_back(Owner().Name() + "." + std::string(TypeName()) + "." + what);
    }

private:
    Journal* m_Journal = nullptr;
};

class Sight final : public Noted
{
    ENGINE_TYPE(Sight)

public:
    float zoom = 1.0f;

    static void DeclareFields(engine::FieldTable<Sight>& fields) { fields.Add("zoom", &Sight::zoom).AtLeast(1.0f); }
};

// A rifle's magazine: authored values, a required reference to its muzzle, an optional one to its sight, one to
// an object that may lie outside the tree, and its tuning asset.
class Magazine final : public Noted
{
    ENGINE_TYPE(Magazine)

public:
    int clipSize = 30; // rounds, at least 1
    engine::Handle<engine::GameObject> muzzle;
    engine::Handle<Sight> sight;
    engine::Handle<engine::GameObject> target;
    std::shared_ptr<WeaponConfig> config;

    static void DeclareFields(engine::FieldTable<Magazine>& fields)
    {
        fields.Add("clipSize", &Magazine::clipSize).AtLeast(1);
        fields.Add("muzzle", &Magazine::muzzle).Required();
        fields.Add("sight", &Magazine::sight);
        fields.Add("target", &Magazine::target);
        fields.Add("config", &Magazine::config);
    }
};

class Flash final : public Noted
{
    ENGINE_TYPE(Flash)

public:
    float seconds = 0.1f;

    static void DeclareFields(engine::FieldTable<Flash>& fields) { fields.Add("seconds", &Flash::seconds); }
};

inline engine::ComponentRegistry WeaponComponents()
{
    engine::ComponentRegistry registry;
    registry.Register<Magazine>();
    registry.Register<Sight>();
    registry.Register<Flash>();
    return registry;
}

} // namespace tests
