#pragma once

#include "engine/base/Assert.h"
#include "engine/base/Log.h"
#include "engine/base/TypeInfo.h"
#include "engine/base/TypeNames.h"
#include "engine/content/IObjectInjector.h"
#include "engine/di/FactoryFamily.h"
#include "engine/di/Hooks.h"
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
#include <optional>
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
class Installer;
class Object;
class ObjectContext;
class Scene;
template <typename Contract>
class Binder;
template <typename Impl, typename... Interfaces>
class InterfacesBinder;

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
    // Binds Impl and each of Interfaces to the one Impl this context makes (finish with AsSingle<Params...>()), and
    // has the context drive Impl's hooks when it implements any (ITickable, IFixedTickable, ILateTickable,
    // IInitializable, IDisposable; see Hooks.h): the single is made when the context is initialised.
    template <typename Impl, typename... Interfaces>
    [[nodiscard]] InterfacesBinder<Impl, Interfaces...> BindInterfacesAndSelf()
    {
        return InterfacesBinder<Impl, Interfaces...>(*this);
    }
    // Binds an engine object (a module, a window, a scene manager) under its run-time concrete type, the one its
    // GetTypeId gives. Not owned; it gives none once it is destroyed, and a later object bound this way under the
    // same type then takes its place (a window made again after the first one went).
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
    // A new T from T's transient binding (see Binder::ToTransient), found along the parent chain; the caller owns
    // it. extras serve the parameters of exactly their types of T's constructor and injected method before
    // anything bound. Null when nothing binds T; ResolveError when T's binding is not transient or making it
    // fails.
    template <typename T, typename... Extras>
    [[nodiscard]] std::unique_ptr<T> Create(Extras&... extras);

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

    // The context's hooks (see BindInterfacesAndSelf). InitializeHooks makes the hooked singles in binding order
    // and runs their Initialize, once, after the context's components have been injected (SceneContexts and
    // ObjectContext call it; the project's maker calls it for the project). DisposeHooks runs Dispose, the last
    // initialised first, once; clearing the cache or the context's end does it before the singles go.
    void InitializeHooks();
    void DisposeHooks();
    // This context's ticks in binding order, then those of the contexts below it, in the order they were made.
    // The main loop calls them on the project context: Tick before the frame's updates, FixedTick each fixed step,
    // LateTick after the late updates.
    void Tick();
    void FixedTick();
    void LateTick();

    // The nearest context of that name along the parent chain, this one included; null when there is none.
    [[nodiscard]] Container* FindAncestor(std::string_view name);
    [[nodiscard]] const std::string& Name() const { return m_Name; }
    [[nodiscard]] Container* Parent() const { return m_Parent; }

private:
    template <typename>
    friend class Binder;
    template <typename, typename...>
    friend class InterfacesBinder;
    friend class Injector;
    friend class ObjectContext;
    friend class SceneContexts;

    // extras: what Create hands the making of a transient instance; null otherwise.
    using Provide = std::function<detail::Provided(const detail::Requester&, const detail::ExtraArguments* extras)>;

    struct Binding
    {
        Provide provide;
        bool resolving = false;
        // The provider sees a resolution that comes back to it by itself, and is not marked busy while it runs:
        // a new component's first callbacks run inside its provider and may resolve it again.
        bool guardsItself = false;
        bool transient = false;
        // The context below this one that placed the binding here; it is removed when that context unbinds.
        Container* placedBy = nullptr;
        // The object BindByRuntimeType bound; once it is destroyed the binding may be taken by another.
        Handle<Object> boundObject;
    };
    // A binding that applies only when the object injected is of exactly the class target.
    struct ConditionalBinding
    {
        const std::type_info* target;
        Binding binding;
    };
    struct BindingOptions
    {
        bool guardsItself = false;
        bool transient = false;
        Container* placedBy = nullptr;
        const std::type_info* whenInjectedInto = nullptr;
    };
    // The hooks of one single, found at InitializeHooks.
    struct HookSet
    {
        ITickable* tick = nullptr;
        IFixedTickable* fixedTick = nullptr;
        ILateTickable* lateTick = nullptr;
        IInitializable* initialize = nullptr;
        IDisposable* dispose = nullptr;
    };
    struct HookEntry
    {
        const std::type_info* type;
        std::function<HookSet()> resolve; // makes the single and gives its hooks
    };

    // A single is found by the class made and, for a new component, the instance id of the object it goes on
    // (0 for singles the context owns): ids are never reused, unlike addresses.
    using SlotKey = std::pair<TypeId, std::uint64_t>;

    void AddBinding(TypeId contract, const std::type_info& contractType, Provide provide, BindingOptions options);
    // The binding of contract that applies to requester, nearest first (in each context a conditional binding that
    // matches goes before the plain one); home is the context holding it. Null when none applies.
    [[nodiscard]] Binding* Lookup(TypeId contract, const detail::Requester& requester, Container*& home);
    // Lookup for T, throwing ResolveError when nothing binds it and it is required.
    template <typename T>
    Binding* LookupFor(const detail::Requester& requester, bool required, Container*& home)
    {
        Binding* binding = Lookup(TypeIdOf<T>(), requester, home);
        if (binding == nullptr && required)
            ThrowUnbound(typeid(T), requester);
        return binding;
    }
    template <typename T>
    T* Find(const detail::Requester& requester, bool required);
    // A new T from its transient binding, owned by the caller; null (when not required) without a binding.
    template <typename T>
    std::unique_ptr<T> MakeNew(const detail::Requester& requester, bool required, const detail::ExtraArguments* extras);
    template <typename Contract, typename Impl>
    detail::Provided MakeTransient(const std::function<std::unique_ptr<Impl>(Injector&)>& recipe,
                                   const detail::Requester& requester, const detail::ExtraArguments* extras);
    template <typename Impl>
    void AddHooks();
    void RunHook(const char* what, const std::type_info& type, const std::function<void()>& hook);
    // This context's hooks of one kind in binding order, then those of the contexts below it.
    template <typename Hook>
    void RunTicks(Hook* HookSet::*slot, void (Hook::*tick)(), const char* what);
    // A single bound with its hooks after the context was initialised is made and initialised at once.
    void InitializeLastHookEntry();
    // Makes the entry's single; its hooks, or none (logged) when it cannot be made.
    [[nodiscard]] std::optional<HookSet> ResolveHooks(const HookEntry& entry);
    // Removes the bindings this context placed in the contexts above it.
    void RemovePlacedBindings();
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
                      const std::function<void(Injector&)>& inject, const detail::ExtraArguments* extras = nullptr);
    void InjectComponent(Component& component, const detail::Requester* cause);
    // Injects each component that still lives, logging and disabling the ones that fail.
    void InjectEach(const std::vector<Handle<Component>>& components);
    // Runs every installer among components into this context, in order; one that fails is logged (where names
    // the scene or object for the log) and the others still run.
    void RunInstallers(const std::vector<Handle<Component>>& components, std::string_view where);
    // Builds the object contexts found in a hierarchy this context injected, each below this one.
    void BuildObjectContexts(const std::vector<Handle<ObjectContext>>& contexts);
    // For an ObjectContext on root: its subtree's installers into this context, then the subtree injected, its
    // nested object contexts built, and the hooks initialised.
    void InjectContextTree(GameObject& root);
    [[nodiscard]] bool AddedHere(Component& component) const;
    // Destroys the singles this context and the ones below it made, the deepest first; the components they
    // added are their objects' and stay known.
    void DestroyOwnedSingles();
    // Before this context's singles go: disposes its hooks (ticked no more) and destroys its transients.
    void EndHooksAndTransients();
    GameObject& BuildInjectAndActivate(GameObject& root, const ObjectBuild& build);

    [[noreturn]] void ThrowUnbound(const std::type_info& type, const detail::Requester& requester) const;
    [[noreturn]] void ThrowGivesNone(const std::type_info& type, const detail::Requester& requester,
                                     const Container& home, const char* why) const;
    [[noreturn]] void ThrowCircular(const std::type_info& type, const detail::Requester& requester) const;
    [[noreturn]] void ThrowNoFamily(const std::type_info& valueType, const detail::Requester& requester) const;
    [[noreturn]] void ThrowNotTransient(const std::type_info& type, const detail::Requester& requester,
                                        const Container& home) const;
    void ReportRecipeMismatch(const std::type_info& type) const;
    // "'Level', 'zentuCoreScene' or 'Project'": the contexts a resolution from here searches.
    [[nodiscard]] std::string SearchedContexts() const;

    std::string m_Name;
    Container* m_Parent;
    std::vector<Container*> m_Children;
    std::unordered_map<TypeId, Binding> m_Bindings;
    // Held by pointer: a binding being resolved must stay where it is while more are added.
    std::unordered_map<TypeId, std::vector<std::unique_ptr<ConditionalBinding>>> m_Conditional;
    std::unordered_map<TypeId, std::unique_ptr<detail::FamilyFactory>> m_Families;
    std::map<SlotKey, std::unique_ptr<detail::SingleSlot>> m_Slots;
    std::vector<detail::SingleSlot*> m_MadeOrder; // the singles made so far, in order, for ClearCache
    std::vector<Handle<Component>> m_AddedComponents;
    // Transient instances this context resolved for X& and X* parameters; it owns them until its cache clears.
    std::vector<std::unique_ptr<detail::OwnedInstance>> m_Transients;
    std::vector<HookEntry> m_HookEntries; // in binding order
    std::vector<HookSet> m_Hooks; // of the singles made at InitializeHooks, in binding order
    bool m_HooksInitialized = false;
    bool m_HooksDisposed = false;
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
    Container* home = nullptr;
    Binding* binding = LookupFor<T>(requester, required, home);
    if (binding == nullptr)
        return nullptr;
    if (binding->resolving)
        ThrowCircular(typeid(T), requester);
    detail::Provided provided;
    if (binding->guardsItself)
    {
        provided = binding->provide(requester, nullptr);
    }
    else
    {
        const detail::BusyFlag busy(binding->resolving);
        provided = binding->provide(requester, nullptr);
    }
    T* instance = detail::ProvidedAs<T>(provided);
    if (instance == nullptr && required)
        ThrowGivesNone(typeid(T), requester, *home,
                       provided.none != nullptr ? provided.none : "what is bound to it is of another type");
    // A new instance resolved by reference belongs to the context that asked for it, and ends with it.
    if (provided.owned != nullptr)
        m_Transients.push_back(std::move(provided.owned));
    return instance;
}

template <typename T>
std::unique_ptr<T> Container::MakeNew(const detail::Requester& requester, bool required,
                                      const detail::ExtraArguments* extras)
{
    static_assert(std::is_class_v<T> && !std::is_const_v<T>, "make a class type, without const");
    Container* home = nullptr;
    Binding* binding = LookupFor<T>(requester, required, home);
    if (binding == nullptr)
        return nullptr;
    if (!binding->transient)
        ThrowNotTransient(typeid(T), requester, *home);
    if (binding->resolving)
        ThrowCircular(typeid(T), requester);
    detail::Provided provided;
    {
        const detail::BusyFlag busy(binding->resolving);
        provided = binding->provide(requester, extras);
    }
    if (!ENGINE_ASSERT(provided.owned != nullptr && provided.exact != nullptr,
                       "a transient binding hands over what it made"))
        ThrowGivesNone(typeid(T), requester, *home, "its maker gave none");
    // The exact pointer is the instance as a T; ownership moves to it whole.
    provided.owned->Release();
    return std::unique_ptr<T>(static_cast<T*>(provided.exact));
}

template <typename T, typename... Extras>
std::unique_ptr<T> Container::Create(Extras&... extras)
{
    const detail::ExtraArguments arguments{detail::ExtraArgument{TypeIdOf<std::remove_const_t<Extras>>(),
                                                                 const_cast<void*>(static_cast<const void*>(&extras)),
                                                                 std::is_const_v<Extras>}...};
    const detail::Requester requester;
    return MakeNew<T>(requester, false, &arguments);
}

template <typename Contract, typename Impl>
detail::Provided Container::MakeTransient(const std::function<std::unique_ptr<Impl>(Injector&)>& recipe,
                                          const detail::Requester& requester, const detail::ExtraArguments* extras)
{
    const detail::Requester self{detail::Requester::Kind::Transient, nullptr, &typeid(Impl), this, &requester};
    std::unique_ptr<Impl> made;
    RunInjection(
        self, nullptr, nullptr,
        [&made, &recipe](Injector& injector) {
            made = recipe(injector);
            if constexpr (requires { made->InjectDependencies(injector); })
                made->InjectDependencies(injector);
        },
        extras);
    Contract* contract = made.get();
    detail::Provided provided{static_cast<void*>(contract), detail::AsObjectOrNull(contract), nullptr, nullptr,
                              nullptr};
    provided.owned = std::make_unique<detail::OwnedOf<Impl>>(std::move(made));
    return provided;
}

template <typename Impl>
void Container::AddHooks()
{
    HookEntry entry{&typeid(Impl), [this]() {
                        const detail::Requester requester;
                        Impl* single = Find<Impl>(requester, true);
                        HookSet hooks;
                        if constexpr (std::is_base_of_v<ITickable, Impl>)
                            hooks.tick = single;
                        if constexpr (std::is_base_of_v<IFixedTickable, Impl>)
                            hooks.fixedTick = single;
                        if constexpr (std::is_base_of_v<ILateTickable, Impl>)
                            hooks.lateTick = single;
                        if constexpr (std::is_base_of_v<IInitializable, Impl>)
                            hooks.initialize = single;
                        if constexpr (std::is_base_of_v<IDisposable, Impl>)
                            hooks.dispose = single;
                        return hooks;
                    }};
    m_HookEntries.push_back(std::move(entry));
    if (m_HooksInitialized && !m_HooksDisposed)
        InitializeLastHookEntry();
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
