#pragma once

#include "engine/base/TypeInfo.h"
#include "engine/base/detail/AlwaysFalse.h"
#include "engine/di/Container.h"
#include "engine/di/FactoryFamily.h"
#include "engine/di/InjectContext.h"
#include "engine/di/detail/Requester.h"

#include <memory>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace engine
{

class GameObject;
class Object;

namespace detail
{
template <typename V>
inline constexpr bool IsUniquePointer = false;
template <typename T>
inline constexpr bool IsUniquePointer<std::unique_ptr<T>> = true;
} // namespace detail

/// Hands one object its collaborators. The container makes an Injector for each object it injects and passes it
/// to the object's InjectDependencies, where each class of the hierarchy, base class first, gives it its own
/// injected method:
///     void Weapon::InjectDependencies(engine::Injector& injector)
///     {
///         Item::InjectDependencies(injector);
///         injector.Call(*this, &Weapon::Construct);
///     }
/// Valid only during that call.
class Injector final
{
public:
    Injector(const Injector&) = delete;
    Injector& operator=(const Injector&) = delete;

    // Resolves every parameter of method, left to right, then calls it on self. A parameter X& is required
    // (ResolveError when nothing gives one), X* is optional (null when nothing is bound), std::unique_ptr<X> is a
    // new X from X's transient binding, owned by the object (required), a Family<T> taken by value is made for
    // this injection by its factory family's factory, and Container& (or Container*) is the injecting context
    // itself. Nothing is called when a parameter fails.
    template <typename Self, typename Class, typename Result, typename... Params>
    void Call(Self& self, Result (Class::*method)(Params...));
    template <typename Self, typename Class, typename Result, typename... Params>
    void Call(const Self& self, Result (Class::*method)(Params...) const);

    // The context injecting the object.
    [[nodiscard]] Container& GetContainer() const { return *m_Container; }

private:
    friend class Container;
    template <typename>
    friend class Binder;

    Injector(Container& container, const detail::Requester& requester, Object* target, GameObject* targetObject,
             const detail::ExtraArguments* extras);

    template <typename Param>
    Param Argument();
    // The extra argument of exactly type T handed to Create, if any; a const one only when allowConst.
    template <typename T>
    [[nodiscard]] T* Extra(bool allowConst) const;
    template <typename Value>
    Value MakeFamilyValue();
    template <typename T, typename... Params>
    std::unique_ptr<T> Make();

    Container* m_Container;
    const detail::Requester* m_Requester;
    Object* m_Target;
    GameObject* m_TargetObject;
    const detail::ExtraArguments* m_Extras;
};

template <typename Self, typename Class, typename Result, typename... Params>
void Injector::Call(Self& self, Result (Class::*method)(Params...))
{
    static_assert(std::is_base_of_v<Class, Self>, "the method must belong to the object's class or a base of it");
    // A braced list is evaluated left to right, so the first parameter that fails is the one reported.
    std::tuple<Params...> arguments{Argument<Params>()...};
    std::apply([&self, method](
                   auto&&... values) { static_cast<void>((self.*method)(std::forward<decltype(values)>(values)...)); },
               std::move(arguments));
}

template <typename Self, typename Class, typename Result, typename... Params>
void Injector::Call(const Self& self, Result (Class::*method)(Params...) const)
{
    static_assert(std::is_base_of_v<Class, Self>, "the method must belong to the object's class or a base of it");
    std::tuple<Params...> arguments{Argument<Params>()...};
    std::apply([&self, method](
                   auto&&... values) { static_cast<void>((self.*method)(std::forward<decltype(values)>(values)...)); },
               std::move(arguments));
}

template <typename T>
T* Injector::Extra(bool allowConst) const
{
    if (m_Extras == nullptr)
        return nullptr;
    for (const detail::ExtraArgument& extra : *m_Extras)
    {
        if (extra.type == TypeIdOf<T>() && (allowConst || !extra.isConst))
            return static_cast<T*>(extra.pointer);
    }
    return nullptr;
}

template <typename Param>
Param Injector::Argument()
{
    if constexpr (std::is_lvalue_reference_v<Param>)
    {
        using T = std::remove_cvref_t<Param>;
        if constexpr (std::is_same_v<T, Container>)
        {
            return *m_Container;
        }
        else
        {
            if (T* extra = Extra<T>(std::is_const_v<std::remove_reference_t<Param>>))
                return *extra;
            return *m_Container->Find<T>(*m_Requester, true);
        }
    }
    else if constexpr (std::is_pointer_v<Param>)
    {
        using T = std::remove_cv_t<std::remove_pointer_t<Param>>;
        if constexpr (std::is_same_v<T, Container>)
        {
            return m_Container;
        }
        else
        {
            if (T* extra = Extra<T>(std::is_const_v<std::remove_pointer_t<Param>>))
                return extra;
            return m_Container->Find<T>(*m_Requester, false);
        }
    }
    else if constexpr (detail::IsUniquePointer<Param>)
    {
        using T = typename Param::element_type;
        return m_Container->MakeNew<T>(*m_Requester, true, nullptr);
    }
    else if constexpr (detail::FamilyMember<Param>::Is)
    {
        return MakeFamilyValue<Param>();
    }
    else
    {
        static_assert(detail::AlwaysFalse<Param>,
                      "an injected parameter is X& (required), X* (optional), "
                      "std::unique_ptr<X> (a new one) or a factory family's value by value");
    }
}

template <typename Value>
Value Injector::MakeFamilyValue()
{
    using Member = detail::FamilyMember<Value>;
    static_assert(std::is_constructible_v<Value, typename Member::Seed>,
                  "every member of a factory family is constructible from the family's seed");
    const auto* factory = m_Container->FindFamily<typename Member::Seed>(Member::Id);
    if (factory == nullptr)
        m_Container->ThrowNoFamily(typeid(Value), *m_Requester);
    InjectContext context;
    context.requestedType = TypeIdOf<typename Member::Argument>();
    context.target = m_Target;
    context.targetObject = m_TargetObject;
    context.container = m_Container;
    return Value((*factory)(context));
}

template <typename T, typename... Params>
std::unique_ptr<T> Injector::Make()
{
    std::tuple<Params...> arguments{Argument<Params>()...};
    return std::apply([](auto&&... values) { return std::make_unique<T>(std::forward<decltype(values)>(values)...); },
                      std::move(arguments));
}

} // namespace engine
