#pragma once

#include "engine/base/TypeInfo.h"
#include "engine/base/detail/AlwaysFalse.h"
#include "engine/di/Container.h"
#include "engine/di/Injector.h"
#include "engine/di/detail/Provided.h"
#include "engine/di/detail/Requester.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Handle.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace engine
{

/// Finishes one binding of Contract in a context; made by Container::Bind<Contract>() and used at once:
///     container.Bind<IClock>().To<FrameClock>();
/// A Binder left without a call binds nothing.
template <typename Contract>
class Binder final
{
    static_assert(std::is_class_v<Contract> && !std::is_const_v<Contract>, "bind a class type, without const");

public:
    explicit Binder(Container& container)
        : m_Container(&container)
    {
    }

    // Conditions, given before the To…/From… call that finishes the binding.
    // Only injections into an object of exactly the class Target see this binding (a component, a plain object or
    // an instance the container makes): in its context it goes before the binding without a condition, which the
    // other injections see. One conditional binding per contract and Target in a context.
    template <typename Target>
    Binder& WhenInjectedInto()
    {
        m_Options.whenInjectedInto = &typeid(Target);
        return *this;
    }
    // The binding is made in this context on behalf of descendant, a context below it (a scene's binding into the
    // core scene's context), and is removed when descendant unbinds (its scene unloads). A context that is not
    // below this one is refused (logged) and nothing is bound. A single it makes is this context's, as any other.
    Binder& OnBehalfOf(Container& descendant)
    {
        m_Options.placedBy = &descendant;
        return *this;
    }

    // An existing instance, neither owned nor injected by the container. An engine object gives none once it is
    // destroyed; any other instance must outlive the binding.
    void ToInstance(Contract& instance);
    // A copy of value that the binding keeps while it lasts; every resolution gives that copy. For settings handed
    // to one class (with WhenInjectedInto); an engine object is bound with ToInstance instead.
    void ToValue(Contract value);
    // The one Impl of this context, made at the first resolve with ConstructorParams resolved as an injected
    // method's parameters are (X& required, X* optional, ...), then injected itself when it has an
    // InjectDependencies(Injector&) member; the context owns it until its cache is cleared. Every To<Impl> and
    // AsSingle of one Impl in a context share that instance (the first binding's constructor parameters count).
    template <typename Impl, typename... ConstructorParams>
    void To();
    template <typename... ConstructorParams>
    void AsSingle()
    {
        To<Contract, ConstructorParams...>();
    }
    // A new Impl for every resolution, made with ConstructorParams resolved as for To and then injected. The
    // context that resolves it for an X& or X* parameter owns it until its cache clears; a std::unique_ptr<X>
    // parameter and Container::Create hand it over instead. Impl is Contract, or Contract has a virtual destructor.
    template <typename Impl, typename... ConstructorParams>
    void ToTransient();
    template <typename... ConstructorParams>
    void AsTransient()
    {
        ToTransient<Contract, ConstructorParams...>();
    }
    // A new Impl component on object, added at the first resolve and injected before any of its callbacks run;
    // the object owns it. Bindings of one Impl on one object share the component.
    template <typename Impl = Contract>
    void ToNewComponentOn(GameObject& object);
    // A member of Owner, as this context resolves Owner: a data member, or a member function without arguments
    // (&Core::eventAggregator, &Core::GetHub). FromGetter takes any callable of Owner&. Either gives a reference
    // to Contract (or to a type derived from it), a pointer, or a reference to a smart pointer; null gives none.
    template <typename Owner, typename Member>
    void FromMember(Member Owner::*member);
    template <typename Owner, typename Getter>
    void FromGetter(Getter getter);

private:
    template <typename Impl>
    [[nodiscard]] static detail::Provided Give(Impl* instance);
    template <typename Result>
    [[nodiscard]] static detail::Provided GiveResult(Result&& result);

    Container* m_Container;
    Container::BindingOptions m_Options;
};

/// Finishes Container::BindInterfacesAndSelf<Impl, Interfaces...>():
///     container.BindInterfacesAndSelf<TimeScaler, ITimeScaler>().AsSingle();
template <typename Impl, typename... Interfaces>
class InterfacesBinder final
{
    static_assert((std::is_convertible_v<Impl*, Interfaces*> && ...), "Impl must implement every interface listed");

public:
    explicit InterfacesBinder(Container& container)
        : m_Container(&container)
    {
    }

    // The one Impl of the context, as Binder::To makes it, under Impl and every interface.
    template <typename... ConstructorParams>
    void AsSingle()
    {
        m_Container->Bind<Impl>().template To<Impl, ConstructorParams...>();
        (m_Container->Bind<Interfaces>().template To<Impl, ConstructorParams...>(), ...);
        if constexpr (std::is_base_of_v<ITickable, Impl> || std::is_base_of_v<IFixedTickable, Impl> ||
                      std::is_base_of_v<ILateTickable, Impl> || std::is_base_of_v<IInitializable, Impl> ||
                      std::is_base_of_v<IDisposable, Impl>)
            m_Container->AddHooks<Impl>();
    }

private:
    Container* m_Container;
};

template <typename Contract>
template <typename Impl>
detail::Provided Binder<Contract>::Give(Impl* instance)
{
    Contract* contract = instance;
    return {static_cast<void*>(contract), detail::AsObjectOrNull(contract), nullptr};
}

template <typename Contract>
template <typename Result>
detail::Provided Binder<Contract>::GiveResult(Result&& result)
{
    using Value = std::remove_reference_t<Result>;
    constexpr bool isLvalue = std::is_lvalue_reference_v<Result>;
    if constexpr (isLvalue && std::is_convertible_v<Value*, Contract*>)
    {
        return Give(&result);
    }
    else if constexpr (std::is_pointer_v<std::remove_cv_t<Value>>)
    {
        static_assert(std::is_convertible_v<std::remove_cv_t<Value>, Contract*>,
                      "the getter's pointer must convert to the bound type");
        if (result == nullptr)
            return {nullptr, nullptr, "its getter gave none"};
        return Give(static_cast<Contract*>(result));
    }
    else if constexpr (isLvalue && requires { result.get(); })
    {
        static_assert(std::is_convertible_v<decltype(result.get()), Contract*>,
                      "the getter's smart pointer must hold the bound type");
        if (result.get() == nullptr)
            return {nullptr, nullptr, "its getter gave none"};
        return Give(static_cast<Contract*>(result.get()));
    }
    else
    {
        // A value returned by value would be gone before anyone could use it.
        static_assert(detail::AlwaysFalse<Result>,
                      "a member or getter gives a reference to the bound type, a pointer, or a smart pointer by "
                      "reference");
        return {};
    }
}

template <typename Contract>
void Binder<Contract>::ToInstance(Contract& instance)
{
    Contract* pointer = &instance;
    if (Object* object = detail::AsObjectOrNull(pointer))
    {
        const Handle<Object> life(object);
        m_Container->AddBinding(
            TypeIdOf<Contract>(), typeid(Contract),
            [pointer, life](const detail::Requester&, const detail::ExtraArguments*) -> detail::Provided {
                if (life.Get() == nullptr)
                    return {nullptr, nullptr, "the instance bound to it has been destroyed"};
                return Give(pointer);
            },
            m_Options);
        return;
    }
    m_Container->AddBinding(
        TypeIdOf<Contract>(), typeid(Contract),
        [pointer](const detail::Requester&, const detail::ExtraArguments*) { return Give(pointer); }, m_Options);
}

template <typename Contract>
void Binder<Contract>::ToValue(Contract value)
{
    static_assert(!std::is_base_of_v<Object, Contract>, "an engine object is bound with ToInstance");
    auto kept = std::make_shared<Contract>(std::move(value));
    m_Container->AddBinding(
        TypeIdOf<Contract>(), typeid(Contract),
        [kept](const detail::Requester&, const detail::ExtraArguments*) { return Give(kept.get()); }, m_Options);
}

template <typename Contract>
template <typename Impl, typename... ConstructorParams>
void Binder<Contract>::To()
{
    static_assert(std::is_convertible_v<Impl*, Contract*>, "the implementation must derive from the bound type");
    static_assert(!std::is_base_of_v<Component, Impl>, "a component is made on an object: use ToNewComponentOn");
    static_assert(!std::is_abstract_v<Impl>, "the container cannot make an abstract class");
    auto& slot = m_Container->template OwnedSlot<Impl>(
        [](Injector& injector) { return injector.template Make<Impl, ConstructorParams...>(); },
        TypeIdOf<void(ConstructorParams...)>());
    Container* container = m_Container;
    m_Container->AddBinding(
        TypeIdOf<Contract>(), typeid(Contract),
        [container, &slot](const detail::Requester& requester, const detail::ExtraArguments*) {
            return Give(container->SingleOf(slot, requester));
        },
        m_Options);
}

template <typename Contract>
template <typename Impl, typename... ConstructorParams>
void Binder<Contract>::ToTransient()
{
    static_assert(std::is_convertible_v<Impl*, Contract*>, "the implementation must derive from the bound type");
    static_assert(!std::is_base_of_v<Component, Impl>, "a component is made on an object: use ToNewComponentOn");
    static_assert(!std::is_abstract_v<Impl>, "the container cannot make an abstract class");
    static_assert(std::is_same_v<Impl, Contract> || std::has_virtual_destructor_v<Contract>,
                  "a transient handed over as the bound type is destroyed through it: give it a virtual destructor");
    Container* container = m_Container;
    const std::function<std::unique_ptr<Impl>(Injector&)> recipe = [](Injector& injector) {
        return injector.template Make<Impl, ConstructorParams...>();
    };
    Container::BindingOptions options = m_Options;
    options.transient = true;
    m_Container->AddBinding(
        TypeIdOf<Contract>(), typeid(Contract),
        [container, recipe](const detail::Requester& requester, const detail::ExtraArguments* extras) {
            return container->template MakeTransient<Contract, Impl>(recipe, requester, extras);
        },
        options);
}

template <typename Contract>
template <typename Impl>
void Binder<Contract>::ToNewComponentOn(GameObject& object)
{
    static_assert(std::is_base_of_v<Component, Impl>, "ToNewComponentOn adds a component");
    static_assert(std::is_convertible_v<Impl*, Contract*>, "the component must derive from the bound type");
    auto& slot = m_Container->template ComponentSlot<Impl>(object);
    Container* container = m_Container;
    Container::BindingOptions options = m_Options;
    options.guardsItself = true;
    m_Container->AddBinding(
        TypeIdOf<Contract>(), typeid(Contract),
        [container, &slot](const detail::Requester& requester, const detail::ExtraArguments*) -> detail::Provided {
            if (slot.made)
            {
                if (Impl* component = slot.component.Get())
                    return Give(component);
                return {nullptr, nullptr, "the component added for it has been destroyed"};
            }
            if (slot.object.Get() == nullptr)
                return {nullptr, nullptr, "the object it was to be added to has been destroyed"};
            return Give(&container->AddSingleComponent(slot, requester));
        },
        options);
}

template <typename Contract>
template <typename Owner, typename Member>
void Binder<Contract>::FromMember(Member Owner::*member)
{
    FromGetter<Owner>([member](Owner& owner) -> decltype(auto) { return std::invoke(member, owner); });
}

template <typename Contract>
template <typename Owner, typename Getter>
void Binder<Contract>::FromGetter(Getter getter)
{
    static_assert(std::is_invocable_v<Getter&, Owner&>, "a getter takes the owner by reference");
    Container* container = m_Container;
    m_Container->AddBinding(
        TypeIdOf<Contract>(), typeid(Contract),
        [container, getter](const detail::Requester& requester, const detail::ExtraArguments*) mutable {
            const detail::Requester self{detail::Requester::Kind::Binding, nullptr, &typeid(Contract), container,
                                         &requester};
            Owner& owner = *container->template Find<Owner>(self, true);
            return GiveResult(std::invoke(getter, owner));
        },
        m_Options);
}

} // namespace engine
