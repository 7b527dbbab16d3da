/*
 * Takes an authored list of modules through binding, start, ticking and quitting, in list order.
 * InstallBindings has to run before the other passes, because it rewrites the list they walk. Init
 * enters each module it has started in a dictionary by type, and GetModule answers from there, so
 * during the first start a module finds those listed before it but not those after it.
 */
#include "core/ModuleManager.h"

#include "core/BaseModule.h"

#include "engine/base/Log.h"
#include "engine/di/Container.h"
#include "engine/object/GameObject.h"
#include "engine/serial/Asset.h"
#include "engine/serial/FieldTable.h"

#include <exception>
#include <unordered_set>

namespace zentu
{

void ModuleManager::DeclareFields(engine::FieldTable<ModuleManager>& fields)
{
    fields.Add("modules", &ModuleManager::modules);
    fields.Add("configs", &ModuleManager::configs);
}

void ModuleManager::InstallBindings(engine::Container& container)
{
    std::unordered_set<engine::TypeId> bound;
    std::vector<engine::Handle<BaseModule>> kept;
    kept.reserve(modules.size());
    for (std::size_t i = 0; i < modules.size(); ++i)
    {
        BaseModule* module = modules[i].Get();
        if (module == nullptr)
        {
            ENGINE_LOG_ERROR("ModuleManager on '", Owner().Name(), "': module ", i, " of the list is missing");
            continue;
        }
        if (!bound.insert(module->GetTypeId()).second)
        {
            // Two modules of one type would each be started and ticked while only the first could be resolved.
            ENGINE_LOG_ERROR("ModuleManager on '", Owner().Name(), "': a second '", module->TypeName(),
                             "' module (on '", module->Owner().Name(), "') is left out: a module type is listed once");
            continue;
        }
        // Kept before its own bindings are installed, so a module that throws there stays bound
        // and in the list.
        kept.push_back(modules[i]);
        container.BindByRuntimeType(*module);
        try
        {
            module->InstallBindings(container);
        }
        catch (const std::exception& failure)
        {
            // The modules after it still bind theirs.
            ENGINE_LOG_EXCEPTION(failure, "The module '", module->TypeName(), "' on '", module->Owner().Name(),
                                 "' failed to install its bindings");
        }
    }
    // Replaced only after the loop, so the index in the error above is the authored position. With
    // A1 and A2 of one type, the list A1, missing, A2, B becomes A1, B.
    modules = std::move(kept);

    for (const std::shared_ptr<engine::Asset>& config : configs)
    {
        // An empty slot here is skipped without a message, unlike a missing module.
        if (config != nullptr)
            container.BindByRuntimeType(config);
    }
}

void ModuleManager::Init()
{
    // By index and checked on each use: a module's call may destroy another module.
    for (std::size_t i = 0; i < modules.size(); ++i)
    {
        BaseModule* module = modules[i].Get();
        if (module == nullptr || module->WasInitialized())
            continue;
        if (module->InjectionFailed())
        {
            ENGINE_LOG_ERROR("The module '", module->TypeName(), "' on '", module->Owner().Name(),
                             "' was not injected: it is neither started nor ticked");
            continue;
        }
        InitModule(*module);
    }
}

void ModuleManager::InitModule(BaseModule& module)
{
    // Entered only once Init has returned: a module cannot find itself through GetModule during
    // its own first Init, and one that throws is not entered.
    module.Init(*this);
    m_ModuleDictionary[module.GetTypeId()] = engine::Handle<BaseModule>(module);
}

void ModuleManager::DoUpdate()
{
    for (std::size_t i = 0; i < modules.size(); ++i)
    {
        BaseModule* module = modules[i].Get();
        // InstallBindings does not drop modules whose injection failed, so this is asked on each
        // tick.
        if (module != nullptr && !module->InjectionFailed())
            module->DoUpdate();
    }
}

void ModuleManager::OnQuit()
{
    for (std::size_t i = 0; i < modules.size(); ++i)
    {
        BaseModule* module = modules[i].Get();
        if (module != nullptr && !module->InjectionFailed())
            module->OnQuit();
    }
}

BaseModule* ModuleManager::FindModule(engine::TypeId type) const
{
    const auto found = m_ModuleDictionary.find(type);
    // The entry can outlive its module, so the handle may still give null for a type that was
    // started.
    return found == m_ModuleDictionary.end() ? nullptr : found->second.Get();
}

} // namespace zentu
