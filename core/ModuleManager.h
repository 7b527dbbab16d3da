#pragma once

#include "engine/base/TypeInfo.h"
#include "engine/object/Component.h"
#include "engine/object/Handle.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace engine
{
class Asset;
class Container;
template <typename T>
class FieldTable;
} // namespace engine

namespace zentu
{

class BaseModule;

// Holds the authored, ordered list of application modules: binds them into the core scene's context, starts each
// once and ticks them every frame, in list order, and tells them when the application quits. Sits beside the
// CoreManager, which drives it. Also binds the authored configuration assets by their concrete types.
class ModuleManager final : public engine::Component
{
    ENGINE_TYPE(ModuleManager)

public:
    // The order of binding, starting, ticking and quitting. At most one module of each concrete type: a second
    // one is refused when the bindings are installed (an error logged) and takes part in nothing.
    std::vector<engine::Handle<BaseModule>> modules;
    // Configuration data assets, each bound into the core scene's context under its concrete type.
    std::vector<std::shared_ptr<engine::Asset>> configs;

    static void DeclareFields(engine::FieldTable<ModuleManager>& fields);

    // Binds every module under its concrete type and lets it add its own bindings, one after the other; then
    // binds every configuration asset.
    void InstallBindings(engine::Container& container);
    // Starts every listed module that has not been started yet, in list order. An exception from a module's Init
    // ends the call there: the modules after it stay unstarted.
    void Init();
    void InitModule(BaseModule& module);
    // Every listed module, started or not, in list order. A module whose injection failed takes part in nothing.
    void DoUpdate();
    void OnQuit();

    // The started module of type T; null when there is none or it has not been started.
    template <typename T>
    [[nodiscard]] T* GetModule() const
    {
        return static_cast<T*>(FindModule(engine::TypeIdOf<T>()));
    }

private:
    [[nodiscard]] BaseModule* FindModule(engine::TypeId type) const;

    std::unordered_map<engine::TypeId, engine::Handle<BaseModule>> m_ModuleDictionary; // filled as modules start
};

} // namespace zentu
