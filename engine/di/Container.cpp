/*
 * Keeps a tree of contexts in which a type is resolved from the nearest binding, going up through
 * the parents, and runs the life of what those bindings make. A context tree is set up in a fixed
 * order: installers bind, components are injected, object contexts below are built, then hooks are
 * initialised. Lookups go up through m_Parent, while ticks and teardown go down through
 * m_Children. Teardown relies on m_MadeOrder, which is walked backwards so that a single goes
 * before those it was made with. Failures of installers, component injection and hooks are logged
 * and contained, while resolving itself throws ResolveError.
 */
#include "engine/di/Container.h"

#include "engine/base/Log.h"
#include "engine/base/TypeNames.h"
#include "engine/di/Injector.h"
#include "engine/di/Installer.h"
#include "engine/di/ObjectContext.h"
#include "engine/di/ResolveError.h"
#include "engine/di/detail/CollectComponents.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/serial/Asset.h"

#include <algorithm>

namespace engine
{

// Parent and child hold plain pointers to each other, so a context must stay at its address while
// it is linked; the destructor undoes the link.
Container::Container(std::string name, Container* parent)
    : m_Name(std::move(name))
    , m_Parent(parent)
{
    if (m_Parent != nullptr)
        m_Parent->m_Children.push_back(this);
}

// The order matters: UnbindAll still needs m_Parent to find the bindings this context placed
// higher up, so the tree is relinked only afterwards.
Container::~Container()
{
    ClearCache();
    UnbindAll();
    // Children keep resolving through what is left of the chain rather than through a dangling parent.
    for (Container* child : m_Children)
    {
        // With A above B above C, destroying B gives C the parent A and adds C to A's children.
        // When B is the root, C gets a null parent and becomes a root itself.
        child->m_Parent = m_Parent;
        if (m_Parent != nullptr)
            m_Parent->m_Children.push_back(child);
    }
    if (m_Parent != nullptr)
        std::erase(m_Parent->m_Children, this);
}

// Refusals are logged, not thrown, and leave the earlier binding as it was. Conditional bindings
// are kept apart from plain ones, so one contract can have a plain binding and, beside it, one for
// each target type.
void Container::AddBinding(TypeId contract, const std::type_info& contractType, Provide provide, BindingOptions options)
{
    if (options.placedBy != nullptr)
    {
        // The walk starts at the parent of the placing context, so a context does not count as
        // being above itself.
        bool below = false;
        for (const Container* context = options.placedBy->m_Parent; context != nullptr; context = context->m_Parent)
            below = below || context == this;
        if (!below)
        {
            ENGINE_LOG_ERROR("Context '", options.placedBy->m_Name, "' cannot bind '", ReadableTypeName(contractType),
                             "' into context '", m_Name, "', which is not above it; nothing is bound");
            return;
        }
    }
    Binding binding;
    binding.provide = std::move(provide);
    binding.guardsItself = options.guardsItself;
    binding.transient = options.transient;
    binding.placedBy = options.placedBy;
    if (options.whenInjectedInto != nullptr)
    {
        auto& conditional = m_Conditional[contract];
        for (const auto& existing : conditional)
        {
            // Compares the type_info objects, not their addresses: the language does not promise a
            // single type_info object per type.
            if (*existing->target == *options.whenInjectedInto)
            {
                ENGINE_LOG_ERROR("'", ReadableTypeName(contractType), "' is already bound in context '", m_Name,
                                 "' for injection into '", ReadableTypeName(*options.whenInjectedInto),
                                 "'; the first binding stays");
                return;
            }
        }
        // Each conditional binding has its own allocation, so a pointer handed out by Lookup stays
        // good when this vector grows.
        conditional.push_back(
            std::make_unique<ConditionalBinding>(ConditionalBinding{options.whenInjectedInto, std::move(binding)}));
        return;
    }
    // try_emplace leaves an existing entry untouched, so the new binding is moved in only once the
    // contract is known to be free.
    const auto [at, added] = m_Bindings.try_emplace(contract);
    if (!added)
    {
        ENGINE_LOG_ERROR("'", ReadableTypeName(contractType), "' is already bound in context '", m_Name,
                         "'; the first binding stays");
        return;
    }
    at->second = std::move(binding);
}

// The nearest context wins before the kind of binding counts: a plain binding here beats a
// conditional one in the parent. Within one context the conditional ones are tried first. home is
// written only on success, so it must not be read after a null result.
Container::Binding* Container::Lookup(TypeId contract, const detail::Requester& requester, Container*& home)
{
    for (Container* context = this; context != nullptr; context = context->m_Parent)
    {
        if (const auto conditional = context->m_Conditional.find(contract); conditional != context->m_Conditional.end())
        {
            for (const auto& candidate : conditional->second)
            {
                // The candidates are tried in the order they were bound, so the first match
                // decides when several fit.
                if (detail::InjectsInto(requester, *candidate->target))
                {
                    home = context;
                    return &candidate->binding;
                }
            }
        }
        if (const auto found = context->m_Bindings.find(contract); found != context->m_Bindings.end())
        {
            home = context;
            return &found->second;
        }
    }
    return nullptr;
}

// Binds under the type the instance has at run time. The binding watches the object through a
// handle, and once that object is destroyed another of the same type may take its place.
void Container::BindByRuntimeType(Object& instance)
{
    const Handle<Object> life(instance);
    const std::string_view typeName = instance.TypeName();
    const auto [at, added] = m_Bindings.try_emplace(instance.GetTypeId());
    if (!added && !at->second.boundObject.IsDestroyed())
    {
        ENGINE_LOG_ERROR("'", typeName, "' is already bound in context '", m_Name, "'; the first binding stays");
        return;
    }
    // Starts from a fresh Binding, so no flag or provider of the replaced entry is carried over.
    if (!added)
        at->second = Binding{};
    at->second.boundObject = life;
    // The handle is asked on every resolve, so a destroyed instance yields null with a reason
    // instead of a stale pointer.
    at->second.provide = [life](const detail::Requester&, const detail::ExtraArguments*) -> detail::Provided {
        if (Object* object = life.Get())
            return {nullptr, object, nullptr};
        return {nullptr, nullptr, "the instance bound to it has been destroyed"};
    };
}

// The provider owns a share of the asset, so the asset lives at least as long as the binding. That
// is why, unlike the overload for objects, an existing entry is never replaced here.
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
    // The pointer is moved from here, so the type name and id have to be read before this point.
    at->second.provide = [asset = std::move(asset)](const detail::Requester&,
                                                    const detail::ExtraArguments*) -> detail::Provided {
        detail::Provided provided;
        provided.asset = asset.get();
        return provided;
    };
}

// Looks only at plain bindings, because without a real requester there is nothing to match a
// condition against. The first context that has the type ends the search, even if its binding
// gives null; null also means that nothing is bound.
Object* Container::TryResolveObject(TypeId type)
{
    const detail::Requester requester;
    for (Container* context = this; context != nullptr; context = context->m_Parent)
    {
        const auto found = context->m_Bindings.find(type);
        if (found == context->m_Bindings.end())
            continue;
        Binding& binding = found->second;
        // If making the object asks for the same type again, the second call finds the flag set
        // and throws here instead of recursing without end.
        if (binding.resolving)
            throw ResolveError(Concat("Cannot resolve an object by type id in context '", m_Name,
                                      "': circular dependency, it is needed again while it is being made"));
        if (binding.guardsItself)
            return binding.provide(requester, nullptr).object;
        // The guard lives until provide has returned or thrown, so the flag covers the whole
        // making of the object.
        const detail::BusyFlag busy(binding.resolving);
        return binding.provide(requester, nullptr).object;
    }
    return nullptr;
}

// The injector exists only during this call, so the callback must not keep a reference to it. An
// empty callback throws std::bad_function_call.
void Container::RunInjection(const detail::Requester& requester, Object* target, GameObject* targetObject,
                             const std::function<void(Injector&)>& inject, const detail::ExtraArguments* extras)
{
    Injector injector(*this, requester, target, targetObject, extras);
    inject(injector);
}

// Exceptions from the component's own injection pass straight through to the caller; InjectEach is
// the one that turns them into a disabled component.
void Container::InjectComponent(Component& component, const detail::Requester* cause)
{
    const detail::Requester requester{detail::Requester::Kind::Component, &component, nullptr, this, cause};
    // Reset before each run, so that a mark left by an earlier injection cannot hide a broken
    // chain of base class calls in this one.
    component.m_InjectionReachedBase = false;
    RunInjection(requester, &component, &component.Owner(),
                 [&component](Injector& injector) { component.InjectDependencies(injector); });
    // A base class whose Construct never ran would leave the component half made, without a word.
    if (!component.m_InjectionReachedBase)
        throw ResolveError(Concat("Injection of ", detail::Describe(requester),
                                  " did not reach engine::Component::InjectDependencies: a class of its hierarchy "
                                  "leaves out its base class's InjectDependencies call"));
}

// A linear search by handle. ClearCache empties the list, after which earlier components no longer
// count as added here.
bool Container::AddedHere(Component& component) const
{
    const Handle<Component> wanted(component);
    return std::find(m_AddedComponents.begin(), m_AddedComponents.end(), wanted) != m_AddedComponents.end();
}

// Works on handles because injecting one component may destroy another further on; those come back
// null and are skipped. A failure costs only the component concerned, and the rest are still
// injected.
void Container::InjectEach(const std::vector<Handle<Component>>& components)
{
    for (const Handle<Component>& handle : components)
    {
        Component* component = handle.Get();
        // A refused second component of a one-per-object kind is only waiting to go.
        if (component == nullptr || component->m_Refused || AddedHere(*component))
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
        // Reached only after a failure, from either catch block; success has already continued.
        // The mark is set first, so anything that SetEnabled triggers can see it.
        component->m_InjectionFailed = true;
        component->SetEnabled(false);
    }
}

void Container::InjectHierarchy(GameObject& root)
{
    // Taken first: what the injected methods add meanwhile was either injected by this context as it was added,
    // or is not part of the hierarchy as it was handed over. The subtrees of object contexts are theirs.
    std::vector<Handle<Component>> components;
    std::vector<Handle<ObjectContext>> contexts;
    detail::CollectContextComponents(root, components, contexts, false);
    InjectEach(components);
    // Comes after this context's own components, so the object contexts are built when their
    // surroundings are already injected.
    BuildObjectContexts(contexts);
}

void Container::BuildObjectContexts(const std::vector<Handle<ObjectContext>>& contexts)
{
    // Building one object context may destroy another, so each handle is asked again just before
    // use.
    for (const Handle<ObjectContext>& handle : contexts)
    {
        if (ObjectContext* context = handle.Get())
            context->Build(*this);
    }
}

// Installers run first because the injection that follows resolves against the bindings they make.
void Container::InjectContextTree(GameObject& root)
{
    std::vector<Handle<Component>> components;
    std::vector<Handle<ObjectContext>> contexts;
    detail::CollectContextComponents(root, components, contexts, true);
    RunInstallers(components, Concat("object '", root.Name(), "'"));
    // Walked again: installers may have added components, which are injected like the others.
    components.clear();
    contexts.clear();
    detail::CollectContextComponents(root, components, contexts, true);
    InjectEach(components);
    BuildObjectContexts(contexts);
    // Last, so an Initialize finds the components injected and the object contexts below built.
    InitializeHooks();
}

// A failed installer does not stop the next one, and whatever it bound before throwing stays
// bound.
void Container::RunInstallers(const std::vector<Handle<Component>>& components, std::string_view where)
{
    for (const Handle<Component>& handle : components)
    {
        // dynamic_cast of a null pointer gives null, so the test below skips destroyed components
        // as well as those that are no installers.
        auto* installer = dynamic_cast<Installer*>(handle.Get());
        if (installer == nullptr)
            continue;
        try
        {
            installer->Install(*this);
        }
        catch (const std::exception& exception)
        {
            ENGINE_LOG_EXCEPTION(exception, "Installer ", installer->TypeName(), " on '", installer->Owner().Name(),
                                 "' failed in ", where);
        }
        catch (...)
        {
            ENGINE_LOG_ERROR("Installer ", installer->TypeName(), " on '", installer->Owner().Name(),
                             "' threw something that is not an exception in ", where);
        }
    }
}

GameObject& Container::CreateObject(GameObject& parent, std::string name, const ObjectBuild& build)
{
    return BuildInjectAndActivate(parent.CreateChild(std::move(name)), build);
}

GameObject& Container::CreateObject(Scene& scene, std::string name, const ObjectBuild& build)
{
    return BuildInjectAndActivate(scene.CreateObject(std::move(name)), build);
}

// A build that throws destroys the new object and passes the exception on. A component whose
// injection fails does not: the object is still returned, with that component disabled.
GameObject& Container::BuildInjectAndActivate(GameObject& root, const ObjectBuild& build)
{
    // Inactive while it is built, so that its components do not come into play before they are
    // injected.
    root.SetActive(false);
    try
    {
        // An empty build is allowed and leaves the object as it was created.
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

// Destroys what the bindings made but keeps the bindings, so singles can be made anew later. Here
// every recorded slot is cleared, whereas the contexts below lose only the singles their slots
// own.
void Container::ClearCache()
{
    // The contexts below first: their singles may have been made with ours and use them while they go.
    const std::vector<Container*> children = m_Children;
    for (Container* child : children)
        child->DestroyOwnedSingles();
    EndHooksAndTransients();
    // Last made first: a single may still use, while it goes, the ones it was made with.
    const std::vector<detail::SingleSlot*> made = std::move(m_MadeOrder);
    // The list is taken out of the member before the loop, so a single made by a destructor
    // meanwhile is recorded separately and does not disturb the walk.
    m_MadeOrder.clear();
    // Singles made as A, B, C are cleared as C, B, A.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        (*it)->Clear();
    m_AddedComponents.clear();
}

// Resets both hook flags, so InitializeHooks can run again from the entries, which are kept. The
// transients are popped one at a time because that fixes their order and also takes any added
// meanwhile.
void Container::EndHooksAndTransients()
{
    // The hooked singles are disposed while everything they may use still exists; they stop ticking.
    DisposeHooks();
    // The hook sets hold plain pointers into the singles, so they are dropped before the singles
    // are destroyed.
    m_Hooks.clear();
    m_HooksInitialized = false;
    m_HooksDisposed = false;
    // Transients are made on demand, after the singles they use: they go first, the last made first.
    while (!m_Transients.empty())
        m_Transients.pop_back();
}

// The part of an ancestor's teardown that reaches this context. It goes to the deepest contexts
// first, then ends the hooks and transients here, and leaves slots that do not own their single
// both filled and recorded.
void Container::DestroyOwnedSingles()
{
    const std::vector<Container*> children = m_Children;
    for (Container* child : children)
        child->DestroyOwnedSingles();
    EndHooksAndTransients();
    std::vector<detail::SingleSlot*> made = std::move(m_MadeOrder);
    m_MadeOrder.clear();
    for (auto it = made.rbegin(); it != made.rend(); ++it)
    {
        if ((*it)->OwnsSingle())
            (*it)->Clear();
    }
    // With A and C owned and B not, C and A have been cleared and only B remains; a D made
    // meanwhile then follows it, giving B, D. This relies on OwnsSingle answering the same after
    // Clear as before.
    std::erase_if(made, [](const detail::SingleSlot* slot) { return slot->OwnsSingle(); });
    // Kept ahead of whatever a destructor made meanwhile, so the order stays the order of making.
    made.insert(made.end(), m_MadeOrder.begin(), m_MadeOrder.end());
    m_MadeOrder = std::move(made);
}

// Goes further than ClearCache: the context is left with no bindings, hook entries or slots, and
// the contexts above lose what it placed in them.
void Container::UnbindAll()
{
    // The slots own the singles: clearing the cache first destroys those in their proper order. The bindings
    // refer to the slots, so they go before them.
    ClearCache();
    RemovePlacedBindings();
    m_Bindings.clear();
    m_Conditional.clear();
    m_Families.clear();
    m_HookEntries.clear();
    // Holds plain pointers to the slots, so it is emptied before they are.
    m_MadeOrder.clear();
    m_Slots.clear();
}

void Container::RemovePlacedBindings()
{
    // The contexts above are the ones it could place bindings in; a context that has gone is no longer among them.
    for (Container* ancestor = m_Parent; ancestor != nullptr; ancestor = ancestor->m_Parent)
    {
        // placedBy is a plain pointer used as an identity, so an entry left behind would name a
        // context that may no longer exist. A conditional list emptied this way keeps its key, and
        // Lookup then simply falls through to the plain binding.
        std::erase_if(ancestor->m_Bindings, [this](const auto& entry) { return entry.second.placedBy == this; });
        for (auto& [contract, conditional] : ancestor->m_Conditional)
            std::erase_if(conditional, [this](const auto& entry) { return entry->binding.placedBy == this; });
    }
}

// Does nothing on a second call until EndHooksAndTransients resets the flag.
void Container::InitializeHooks()
{
    if (m_HooksInitialized)
        return;
    // Set before anything is resolved, so a nested call during the work below returns at once.
    m_HooksInitialized = true;
    m_HooksDisposed = false;
    // Every single is made before the first Initialize, so an Initialize finds the others made.
    const std::size_t count = m_HookEntries.size();
    // The count is fixed beforehand, so entries added while these are resolved are not taken up by
    // this loop.
    for (std::size_t i = 0; i < count; ++i)
    {
        if (std::optional<HookSet> hooks = ResolveHooks(m_HookEntries[i]))
            m_Hooks.push_back(*hooks);
    }
    // By index: an Initialize may bind and initialise more (a late BindInterfacesAndSelf), never remove any.
    const std::size_t made = m_Hooks.size();
    // If there are three hooks and the first Initialize adds a fourth, the loop still ends at
    // three; InitializeLastHookEntry initialises such a latecomer itself, and it would otherwise
    // run twice.
    for (std::size_t i = 0; i < made; ++i)
    {
        // typeid of the dereferenced hook gives its dynamic type, so the log names the concrete
        // class and not the interface.
        if (IInitializable* hook = m_Hooks[i].initialize)
            RunHook("Initialize", typeid(*hook), [hook] { hook->Initialize(); });
    }
}

// An entry that fails gives nullopt and never enters m_Hooks, so neither its Initialize nor its
// ticks nor its Dispose run.
std::optional<Container::HookSet> Container::ResolveHooks(const HookEntry& entry)
{
    try
    {
        return entry.resolve();
    }
    catch (const std::exception& exception)
    {
        ENGINE_LOG_EXCEPTION(exception, "The hooks of '", ReadableTypeName(*entry.type), "' in context '", m_Name,
                             "' will not run");
    }
    return std::nullopt;
}

// Must follow directly on the adding of an entry: it takes the last one, and back() on an empty
// list is undefined.
void Container::InitializeLastHookEntry()
{
    std::optional<HookSet> hooks = ResolveHooks(m_HookEntries.back());
    if (!hooks)
        return;
    // Stored before Initialize runs, so the hook is ticked and disposed later even if its
    // Initialize throws.
    m_Hooks.push_back(*hooks);
    if (IInitializable* hook = hooks->initialize)
        RunHook("Initialize", typeid(*hook), [hook] { hook->Initialize(); });
}

// Runs at most once per initialisation, and not at all if the hooks were never initialised. Going
// backwards, a hook is disposed before those resolved ahead of it.
void Container::DisposeHooks()
{
    if (!m_HooksInitialized || m_HooksDisposed)
        return;
    // Set before the loop: it stops this context's ticks and turns a nested call made by a Dispose
    // into a no-op.
    m_HooksDisposed = true;
    for (auto it = m_Hooks.rbegin(); it != m_Hooks.rend(); ++it)
    {
        if (IDisposable* hook = it->dispose)
            RunHook("Dispose", typeid(*hook), [hook] { hook->Dispose(); });
    }
}

// Swallows whatever the hook throws, so one failing hook does not keep the others from running.
// The type is passed in by the caller, so naming it afterwards does not touch the hook object.
void Container::RunHook(const char* what, const std::type_info& type, const std::function<void()>& hook)
{
    try
    {
        hook();
    }
    catch (const std::exception& exception)
    {
        ENGINE_LOG_EXCEPTION(exception, what, " of '", ReadableTypeName(type), "' in context '", m_Name, "' failed");
    }
    catch (...)
    {
        ENGINE_LOG_ERROR(what, " of '", ReadableTypeName(type), "' in context '", m_Name,
                         "' threw something that is not an exception");
    }
}

// One body for the three kinds of tick: slot picks the pointer within each HookSet and tick the
// method to call on it. A context ticks before those below it, and one whose hooks are disposed
// still passes the tick down.
template <typename Hook>
void Container::RunTicks(Hook* HookSet::*slot, void (Hook::*tick)(), const char* what)
{
    if (!m_HooksDisposed)
    {
        // The size is read anew each round and entries are reached by index, because a tick may
        // append to m_Hooks and move its storage; an appended hook is reached in the same pass.
        for (std::size_t i = 0; i < m_Hooks.size(); ++i)
        {
            // A null pointer means that this entry has no hook of this kind.
            if (Hook* hook = m_Hooks[i].*slot)
                RunHook(what, typeid(*hook), [hook, tick] { (hook->*tick)(); });
        }
    }
    // By index: a tick may make a context below this one, which ticks from the next frame on.
    for (std::size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->RunTicks(slot, tick, what);
}

// Covers the whole subtree, so it belongs on the topmost context; calling it on a child as well
// would tick that child twice.
void Container::Tick()
{
    RunTicks(&HookSet::tick, &ITickable::Tick, "Tick");
}

void Container::FixedTick()
{
    RunTicks(&HookSet::fixedTick, &IFixedTickable::FixedTick, "FixedTick");
}

void Container::LateTick()
{
    RunTicks(&HookSet::lateTick, &ILateTickable::LateTick, "LateTick");
}

// Begins with this context itself. If a name occurs more than once, the nearest one is returned.
Container* Container::FindAncestor(std::string_view name)
{
    for (Container* context = this; context != nullptr; context = context->m_Parent)
    {
        if (context->m_Name == name)
            return context;
    }
    return nullptr;
}

// Lists the same chain that Lookup walks, nearest first, so an error names the contexts that were
// tried.
std::string Container::SearchedContexts() const
{
    std::vector<const Container*> chain;
    for (const Container* context = this; context != nullptr; context = context->m_Parent)
        chain.push_back(context);
    std::string text;
    for (std::size_t i = 0; i < chain.size(); ++i)
    {
        // For three contexts, i = 1 adds a comma and i = 2, the last, adds the word: 'A', 'B' or
        // 'C'. A single context stands alone without a separator.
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

// Names two contexts: the one that was asked and home, the one holding the binding, which may be
// further up.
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

void Container::ThrowNotTransient(const std::type_info& type, const detail::Requester& requester,
                                  const Container& home) const
{
    throw ResolveError(Concat("Cannot make a new '", ReadableTypeName(type), "' for ", detail::Describe(requester),
                              " in context '", m_Name, "': its binding in '", home.m_Name,
                              "' is not transient, so it gives no new instances"));
}

// Logs and returns where the methods above throw, so the caller can carry on with the first
// binding.
void Container::ReportRecipeMismatch(const std::type_info& type) const
{
    ENGINE_LOG_ERROR("'", ReadableTypeName(type), "' is bound in context '", m_Name,
                     "' with other constructor parameters already; the first binding's parameters make it");
}

} // namespace engine
