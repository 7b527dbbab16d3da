#pragma once

#include "engine/base/Assert.h"
#include "engine/base/Log.h"
#include "engine/base/TypeInfo.h"
#include "engine/base/TypeNames.h"
#include "engine/content/IObjectInjector.h"
#include "engine/di/FactoryFamily.h"
#include "engine/di/InjectContext.h"
#include "engine/di/detail/BusyFlag.h"
#include "engine/di/detail/ComponentSingle.h"
#include "engine/di/detail/FamilyFactory.h"
#include "engine/di/detail/OwnedSingle.h"
#include "engine/di/detail/Provided.h"
#include "engine/di/detail/Requester.h"
#include "engine/object/GameObject.h"
#include "engine/object/Handle.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine
{

class Asset;
class Component;
class Injector;
class Object;
class Scene;
template <typename Contract>
class Binder;

/// One dependency-injection context: the bindings of the project, of a scene or of an object tree, and the
/// singles it has made. Resolution looks here first, then in the parent context and so on up, so the nearest
/// binding of a type wins. Owned by whoever made it (SceneContexts for the scenes' contexts); when a context goes, its
/// children resolve through its parent instead. Main thread only.
class Container final : public IObjectInjector
{
public:
    explicit Container(std::string name, Container* parent = nullptr);
    ~Container() override;
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    // Starts a binding of Contract in this context; Binder's To…/From… call finishes it (include
    // "engine/di/Binder.h"). A type is bound at most once per context: a second binding is refused with an error
    // logged, and the first stays.
    template <typename Contract>
    [[nodiscard]] Binder<Contract> Bind()
    {
        return Binder<Contract>(*this);
    }
    // Binds an engine object (a module, a window, a scene manager) under its run-time concrete type, the one its
    // GetTypeId gives. Not owned; it gives none once it is destroyed.
    void BindByRuntimeType(Object& instance);
    // Binds a loaded asset (a configuration table) under its run-time concrete type; the context holds it while
    // the binding lasts.
    void BindByRuntimeType(std::shared_ptr<Asset> asset);
    // The factory of a factory family (see FactoryFamily): each injection of a Family<T> by value calls it.
    template <template <typename> class Family>
    void BindFamily(std::function<typename FactoryFamily<Family>::Seed(const InjectContext&)> factory);

    // Along the parent chain. Resolve throws ResolveError when nothing is bound, when the binding gives none (an
    // instance that has been destroyed, a getter giving null) and when making the instance fails. TryResolve
    // gives null in the first two cases and throws in the last: a collaborator that is bound but cannot be made
    // is an error, not an absence.
    template <typename T>
    [[nodiscard]] T& Resolve();
    template <typename T>
    [[nodiscard]] T* TryResolve();
    // By run-time type id, for engine objects (bound under their run-time type, or under a type that is or
    // derives from Object); null when nothing is bound to the id or what is bound is not an engine object.
    [[nodiscard]] Object* TryResolveObject(TypeId type);

    // Injects a component, or a plain object with an InjectDependencies(Injector&) member (one without has
    // nothing to inject). A failure throws ResolveError and leaves the object as far as it got.
    template <typename T>
    void Inject(T& object);
    // Injects every component of the subtree, inactive ones included, in walk order. A component whose injection
    // fails is logged and disabled, and the rest go on. Components this context added itself (ToNewComponentOn)
    // were injected when they were added and are skipped.
    void InjectHierarchy(GameObject& root) override;
    // Creates an inactive object under parent (or as a root of scene), hands it to build, which adds its
    // components and children (and leaves it inactive), injects the whole new subtree through this context, then
    // activates it: every component has its collaborators before its first callback. A build that throws leaves
    // nothing behind that ever runs: the new object is destroyed and the exception goes on to the caller.
    GameObject& CreateObject(GameObject& parent, std::string name, const ObjectBuild& build) override;
    GameObject& CreateObject(Scene& scene, std::string name, const ObjectBuild& build) override;

    // Destroys the singles this context made, the last made first, and forgets the components it added (their
    // objects own them). The bindings stay, so a later resolve makes them again. The singles made by the contexts
    // below it go first, as they may have been made with its own; they too are made again when next resolved.
    void ClearCache();
    // Removes every binding and family factory of this context; the singles it made go with them (as ClearCache).
    void UnbindAll();

    [[nodiscard]] const std::string& Name() const { return m_Name; }
    [[nodiscard]] Container* Parent() const { return m_Parent; }

private:
    template <typename>
    friend class Binder;
    friend class Injector;
    friend class SceneContexts;

    using Provide = std::function<detail::Provided(const detail::Requester&)>;

    struct Binding
    {
        Provide provide;
        bool resolving = false;
        // The provider sees a resolution that comes back to it by itself, and is not marked busy while it runs:
        // a new component's first callbacks run inside its provider and may resolve it again.
        bool guardsItself = false;
    };

    // A single is found by the class made and, for a new component, the instance id of the object it goes on
    // (0 for singles the context owns): ids are never reused, unlike addresses.
    using SlotKey = std::pair<TypeId, std::uint64_t>;

    void AddBinding(TypeId contract, const std::type_info& contractType, Provide provide, bool guardsItself = false);
    template <typename T>
    T* Find(const detail::Requester& requester, bool required);
    template <typename Seed>
    const std::function<Seed(const InjectContext&)>* FindFamily(TypeId family) const;

    template <typename Impl>
    detail::OwnedSingle<Impl>& OwnedSlot(typename detail::OwnedSingle<Impl>::Recipe recipe, TypeId signature);
    template <typename Impl>
    detail::ComponentSingle<Impl>& ComponentSlot(GameObject& object);
    template <typename Impl>
    Impl* SingleOf(detail::OwnedSingle<Impl>& slot, const detail::Requester& requester);
    template <typename Impl>
    Impl& AddSingleComponent(detail::ComponentSingle<Impl>& slot, const detail::Requester& requester);

    // The Injector is complete only in the .cpp, so every injection goes through here.
    void RunInjection(const detail::Requester& requester, Object* target, GameObject* targetObject,
                      const std::function<void(Injector&)>& inject);
    void InjectComponent(Component& component, const detail::Requester* cause);
    // Injects each component that still lives, logging and disabling the ones that fail.
    void InjectEach(const std::vector<Handle<Component>>& components);
    [[nodiscard]] bool AddedHere(Component& component) const;
    // Destroys the singles this context and the ones below it made, the deepest first; the components they
    // added are their objects' and stay known.
    void DestroyOwnedSingles();
    GameObject& BuildInjectAndActivate(GameObject& root, const ObjectBuild& build);

    [[noreturn]] void ThrowUnbound(const std::type_info& type, const detail::Requester& requester) const;
    [[noreturn]] void ThrowGivesNone(const std::type_info& type, const detail::Requester& requester,
                                     const Container& home, const char* why) const;
    [[noreturn]] void ThrowCircular(const std::type_info& type, const detail::Requester& requester) const;
    [[noreturn]] void ThrowNoFamily(const std::type_info& valueType, const detail::Requester& requester) const;
    void ReportRecipeMismatch(const std::type_info& type) const;
    // "'Level', 'zentuCoreScene' or 'Project'": the contexts a resolution from here searches.
    [[nodiscard]] std::string SearchedContexts() const;

    std::string m_Name;
    Container* m_Parent;
    std::vector<Container*> m_Children;
    std::unordered_map<TypeId, Binding> m_Bindings;
    std::unordered_map<TypeId, std::unique_ptr<detail::FamilyFactory>> m_Families;
    std::map<SlotKey, std::unique_ptr<detail::SingleSlot>> m_Slots;
    std::vector<detail::SingleSlot*> m_MadeOrder; // the singles made so far, in order, for ClearCache
    std::vector<Handle<Component>> m_AddedComponents;
};

template <template <typename> class Family>
void Container::BindFamily(std::function<typename FactoryFamily<Family>::Seed(const InjectContext&)> factory)
{
    using Seed = typename FactoryFamily<Family>::Seed;
    auto& entry = m_Families[FamilyIdOf<Family>()];
    if (entry)
    {
        ENGINE_LOG_ERROR("Context '", m_Name, "' already has a factory for the family made from '",
                         ReadableTypeName(typeid(Seed)), "'; the first one stays");
        return;
    }
    entry = std::make_unique<detail::TypedFamilyFactory<Seed>>(std::move(factory));
}

template <typename T>
T& Container::Resolve()
{
    const detail::Requester requester;
    return *Find<T>(requester, true);
}

template <typename T>
T* Container::TryResolve()
{
    const detail::Requester requester;
    return Find<T>(requester, false);
}

template <typename T>
void Container::Inject(T& object)
{
    if constexpr (std::is_base_of_v<Component, T>)
    {
        InjectComponent(object, nullptr);
    }
    else if constexpr (requires(Injector & injector) { object.InjectDependencies(injector); })
    {
        const detail::Requester requester{detail::Requester::Kind::Plain, nullptr, &typeid(object), this, nullptr};
        RunInjection(requester, detail::AsObjectOrNull(&object), nullptr,
                     [&object](Injector& injector) { object.InjectDependencies(injector); });
    }
}

template <typename T>
T* Container::Find(const detail::Requester& requester, bool required)
{
    static_assert(std::is_class_v<T> && !std::is_const_v<T>, "resolve a class type, without const");
    for (Container* context = this; context != nullptr; context = context->m_Parent)
    {
        const auto found = context->m_Bindings.find(TypeIdOf<T>());
        if (found == context->m_Bindings.end())
            continue;
        Binding& binding = found->second;
        if (binding.resolving)
            ThrowCircular(typeid(T), requester);
        detail::Provided provided;
        if (binding.guardsItself)
        {
            provided = binding.provide(requester);
        }
        else
        {
            const detail::BusyFlag busy(binding.resolving);
            provided = binding.provide(requester);
        }
        T* instance = detail::ProvidedAs<T>(provided);
        if (instance == nullptr && required)
            ThrowGivesNone(typeid(T), requester, *context,
                           provided.none != nullptr ? provided.none : "what is bound to it is of another type");
        return instance;
    }
    if (required)
        ThrowUnbound(typeid(T), requester);
    return nullptr;
}

template <typename Seed>
const std::function<Seed(const InjectContext&)>* Container::FindFamily(TypeId family) const
{
    for (const Container* context = this; context != nullptr; context = context->m_Parent)
    {
        const auto found = context->m_Families.find(family);
        if (found == context->m_Families.end())
            continue;
        const auto* factory = dynamic_cast<const detail::TypedFamilyFactory<Seed>*>(found->second.get());
        if (!ENGINE_ASSERT(factory != nullptr, "a family's factory is kept under the family's own id"))
            return nullptr;
        return &factory->make;
    }
    return nullptr;
}

template <typename Impl>
detail::OwnedSingle<Impl>& Container::OwnedSlot(typename detail::OwnedSingle<Impl>::Recipe recipe, TypeId signature)
{
    auto& entry = m_Slots[SlotKey{TypeIdOf<Impl>(), 0}];
    if (!entry)
        entry = std::make_unique<detail::OwnedSingle<Impl>>(std::move(recipe), signature);
    auto* slot = dynamic_cast<detail::OwnedSingle<Impl>*>(entry.get());
    ENGINE_ASSERT(slot != nullptr, "the slot key names the class made");
    if (slot->signature != signature)
        ReportRecipeMismatch(typeid(Impl));
    return *slot;
}

template <typename Impl>
detail::ComponentSingle<Impl>& Container::ComponentSlot(GameObject& object)
{
    auto& entry = m_Slots[SlotKey{TypeIdOf<Impl>(), object.InstanceId()}];
    if (!entry)
        entry = std::make_unique<detail::ComponentSingle<Impl>>(object);
    auto* slot = dynamic_cast<detail::ComponentSingle<Impl>*>(entry.get());
    ENGINE_ASSERT(slot != nullptr, "the slot key names the class made");
    return *slot;
}

template <typename Impl>
Impl* Container::SingleOf(detail::OwnedSingle<Impl>& slot, const detail::Requester& requester)
{
    if (slot.instance)
        return slot.instance.get();
    if (slot.making)
        ThrowCircular(typeid(Impl), requester);
    const detail::BusyFlag busy(slot.making);
    const detail::Requester self{detail::Requester::Kind::Single, nullptr, &typeid(Impl), this, &requester};
    std::unique_ptr<Impl> made;
    RunInjection(self, nullptr, nullptr, [&made, &slot](Injector& injector) {
        made = slot.recipe(injector);
        if constexpr (requires { made->InjectDependencies(injector); })
            made->InjectDependencies(injector);
    });
    slot.instance = std::move(made);
    m_MadeOrder.push_back(&slot);
    return slot.instance.get();
}

template <typename Impl>
Impl& Container::AddSingleComponent(detail::ComponentSingle<Impl>& slot, const detail::Requester& requester)
{
    if (slot.making)
        ThrowCircular(typeid(Impl), requester);
    const detail::BusyFlag busy(slot.making);
    GameObject& object = *slot.object.Get();
    std::exception_ptr failure;
    Impl& added = object.AddComponentPrepared<Impl>([&](Impl& component) {
        m_AddedComponents.emplace_back(component);
        try
        {
            InjectComponent(component, &requester);
        }
        catch (...)
        {
            // It must not run as if it had its collaborators, nor be found as the single later.
            failure = std::current_exception();
            component.SetEnabled(false);
            component.Destroy();
            return;
        }
        // Its first callbacks run next and may reach it through this context, directly or through objects they
        // create: from here on it is the single.
        slot.component = Handle<Impl>(component);
        slot.made = true;
        slot.making = false;
        m_MadeOrder.push_back(&slot);
    });
    if (failure)
        std::rethrow_exception(failure);
    return added;
}

} // namespace engine
