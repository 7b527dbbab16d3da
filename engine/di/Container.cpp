#include "engine/di/Container.h"

#include "engine/base/Log.h"
#include "engine/base/TypeNames.h"
#include "engine/di/Injector.h"
#include "engine/di/ResolveError.h"
#include "engine/di/detail/CollectComponents.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/serial/Asset.h"

#include <algorithm>

namespace engine
{

Container::Container(std::string name, Container* parent)
    : m_Name(std::move(name))
    , m_Parent(parent)
{
    if (m_Parent != nullptr)
        m_Parent->m_Children.push_back(this);
}

Container::~Container()
{
    ClearCache();
    UnbindAll();
    // Children keep resolving through what is left of the chain rather than through a dangling parent.
    for (Container* child : m_Children)
    {
        child->m_Parent = m_Parent;
        if (m_Parent != nullptr)
            m_Parent->m_Children.push_back(child);
    }
    if (m_Parent != nullptr)
        std::erase(m_Parent->m_Children, this);
}

void Container::AddBinding(TypeId contract, const std::type_info& contractType, Provide provide, bool guardsItself)
{
    const auto [at, added] = m_Bindings.try_emplace(contract);
    if (!added)
    {
        ENGINE_LOG_ERROR("'", ReadableTypeName(contractType), "' is already bound in context '", m_Name,
                         "'; the first binding stays");
        return;
    }
    at->second.provide = std::move(provide);
    at->second.guardsItself = guardsItself;
}

void Container::BindByRuntimeType(Object& instance)
{
    const Handle<Object> life(instance);
    const std::string_view typeName = instance.TypeName();
    const auto [at, added] = m_Bindings.try_emplace(instance.GetTypeId());
    if (!added)
    {
        ENGINE_LOG_ERROR("'", typeName, "' is already bound in context '", m_Name, "'; the first binding stays");
        return;
    }
    at->second.provide = [life](const detail::Requester&) -> detail::Provided {
        if (Object* object = life.Get())
            return {nullptr, object, nullptr};
        return {nullptr, nullptr, "the instance bound to it has been destroyed"};
    };
}

void Container::BindByRuntimeType(std::shared_ptr<Asset> asset)
{
    if (!ENGINE_ASSERT(asset != nullptr, "an asset to bind"))
        return;
    const std::string_view typeName = asset->TypeName();
    const auto [at, added] = m_Bindings.try_emplace(asset->GetTypeId());
    if (!added)
    {
        ENGINE_LOG_ERROR("'", typeName, "' is already bound in context '", m_Name, "'; the first binding stays");
        return;
    }
    at->second.provide = [asset = std::move(asset)](const detail::Requester&) -> detail::Provided {
        detail::Provided provided;
        provided.asset = asset.get();
        return provided;
    };
}

Object* Container::TryResolveObject(TypeId type)
{
    const detail::Requester requester;
    for (Container* context = this; context != nullptr; context = context->m_Parent)
    {
        const auto found = context->m_Bindings.find(type);
        if (found == context->m_Bindings.end())
            continue;
        Binding& binding = found->second;
        if (binding.resolving)
            throw ResolveError(Concat("Cannot resolve an object by type id in context '", m_Name,
                                      "': circular dependency, it is needed again while it is being made"));
        if (binding.guardsItself)
            return binding.provide(requester).object;
        const detail::BusyFlag busy(binding.resolving);
        return binding.provide(requester).object;
    }
    return nullptr;
}

void Container::RunInjection(const detail::Requester& requester, Object* target, GameObject* targetObject,
                             const std::function<void(Injector&)>& inject)
{
    Injector injector(*this, requester, target, targetObject);
    inject(injector);
}

void Container::InjectComponent(Component& component, const detail::Requester* cause)
{
    const detail::Requester requester{detail::Requester::Kind::Component, &component, nullptr, this, cause};
    RunInjection(requester, &component, &component.Owner(),
                 [&component](Injector& injector) { component.InjectDependencies(injector); });
}

bool Container::AddedHere(Component& component) const
{
    const Handle<Component> wanted(component);
    return std::find(m_AddedComponents.begin(), m_AddedComponents.end(), wanted) != m_AddedComponents.end();
}

void Container::InjectEach(const std::vector<Handle<Component>>& components)
{
    for (const Handle<Component>& handle : components)
    {
        Component* component = handle.Get();
        if (component == nullptr || AddedHere(*component))
            continue;
        try
        {
            InjectComponent(*component, nullptr);
            continue;
        }
        catch (const std::exception& exception)
        {
            ENGINE_LOG_EXCEPTION(exception, "Injection failed, so ", component->TypeName(), " on '",
                                 component->Owner().Name(), "' is disabled");
        }
        catch (...)
        {
            ENGINE_LOG_ERROR("Injection of ", component->TypeName(), " on '", component->Owner().Name(),
                             "' threw something that is not an exception; it is disabled");
        }
        component->m_InjectionFailed = true;
        component->SetEnabled(false);
    }
}

void Container::InjectHierarchy(GameObject& root)
{
    // Taken first: what the injected methods add meanwhile was either injected by this context as it was added,
    // or is not part of the hierarchy as it was handed over.
    std::vector<Handle<Component>> components;
    detail::CollectComponents(root, components);
    InjectEach(components);
}

GameObject& Container::CreateObject(GameObject& parent, std::string name, const ObjectBuild& build)
{
    return BuildInjectAndActivate(parent.CreateChild(std::move(name)), build);
}

GameObject& Container::CreateObject(Scene& scene, std::string name, const ObjectBuild& build)
{
    return BuildInjectAndActivate(scene.CreateObject(std::move(name)), build);
}

GameObject& Container::BuildInjectAndActivate(GameObject& root, const ObjectBuild& build)
{
    root.SetActive(false);
    try
    {
        if (build)
            build(root);
    }
    catch (...)
    {
        root.Destroy();
        throw;
    }
    InjectHierarchy(root);
    root.SetActive(true);
    return root;
}

void Container::ClearCache()
{
    // The contexts below first: their singles may have been made with ours and use them while they go.
    const std::vector<Container*> children = m_Children;
    for (Container* child : children)
        child->DestroyOwnedSingles();
    // Last made first: a single may still use, while it goes, the ones it was made with.
    const std::vector<detail::SingleSlot*> made = std::move(m_MadeOrder);
    m_MadeOrder.clear();
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        (*it)->Clear();
    m_AddedComponents.clear();
}

void Container::DestroyOwnedSingles()
{
    const std::vector<Container*> children = m_Children;
    for (Container* child : children)
        child->DestroyOwnedSingles();
    std::vector<detail::SingleSlot*> made = std::move(m_MadeOrder);
    m_MadeOrder.clear();
    for (auto it = made.rbegin(); it != made.rend(); ++it)
    {
        if ((*it)->OwnsSingle())
            (*it)->Clear();
    }
    std::erase_if(made, [](const detail::SingleSlot* slot) { return slot->OwnsSingle(); });
    // Kept ahead of whatever a destructor made meanwhile, so the order stays the order of making.
    made.insert(made.end(), m_MadeOrder.begin(), m_MadeOrder.end());
    m_MadeOrder = std::move(made);
}

void Container::UnbindAll()
{
    // The slots own the singles: clearing the cache first destroys those in their proper order. The bindings
    // refer to the slots, so they go before them.
    ClearCache();
    m_Bindings.clear();
    m_Families.clear();
    m_MadeOrder.clear();
    m_Slots.clear();
}

std::string Container::SearchedContexts() const
{
    std::vector<const Container*> chain;
    for (const Container* context = this; context != nullptr; context = context->m_Parent)
        chain.push_back(context);
    std::string text;
    for (std::size_t i = 0; i < chain.size(); ++i)
    {
        if (i > 0)
            text += i + 1 == chain.size() ? " or " : ", ";
        text += "'" + chain[i]->m_Name + "'";
    }
    return text;
}

void Container::ThrowUnbound(const std::type_info& type, const detail::Requester& requester) const
{
    throw ResolveError(Concat("Cannot resolve '", ReadableTypeName(type), "' for ", detail::Describe(requester),
                              " in context '", m_Name, "': nothing is bound to it in ", SearchedContexts()));
}

void Container::ThrowGivesNone(const std::type_info& type, const detail::Requester& requester, const Container& home,
                               const char* why) const
{
    throw ResolveError(Concat("Cannot resolve '", ReadableTypeName(type), "' for ", detail::Describe(requester),
                              " in context '", m_Name, "': its binding in '", home.m_Name, "' gives none (", why, ")"));
}

void Container::ThrowCircular(const std::type_info& type, const detail::Requester& requester) const
{
    throw ResolveError(Concat("Cannot resolve '", ReadableTypeName(type), "' for ", detail::Describe(requester),
                              " in context '", m_Name,
                              "': circular dependency, it is needed again while it is being made"));
}

void Container::ThrowNoFamily(const std::type_info& valueType, const detail::Requester& requester) const
{
    throw ResolveError(Concat("Cannot make '", ReadableTypeName(valueType), "' for ", detail::Describe(requester),
                              " in context '", m_Name, "': no factory is bound for its family in ",
                              SearchedContexts()));
}

void Container::ReportRecipeMismatch(const std::type_info& type) const
{
    ENGINE_LOG_ERROR("'", ReadableTypeName(type), "' is bound in context '", m_Name,
                     "' with other constructor parameters already; the first binding's parameters make it");
}

} // namespace engine
