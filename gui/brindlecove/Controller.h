#pragma once

#include "engine/async/Signal.h"
#include "engine/base/TypeInfo.h"
#include "engine/di/Container.h"
#include "engine/di/Hooks.h"
#include "engine/di/Injector.h"
#include "engine/object/GameObject.h"
#include "engine/object/Handle.h"

#include <memory>
#include <type_traits>

namespace zentu::Brindlecove
{

// What every controller is to the code that holds it.
class IController
{
public:
    virtual ~IController() = default;
};

template <typename TView = void>
class Controller;

// A controller: logic with no object of its own, made by the container. Bound with its interfaces
// (BindInterfacesAndSelf), its context runs Initialize when the context starts and Dispose when it ends; one made
// by a TransientFactory belongs to its caller, who runs them.
template <>
class Controller<void> : public IController, public engine::IInitializable, public engine::IDisposable
{
public:
    // Makes controllers from the transient bindings of its context.
    class TransientFactory
    {
    public:
        void InjectDependencies(engine::Injector& injector) { injector.Call(*this, &TransientFactory::Construct); }

        // A new T from its context's binding of T (made with extras for its parameters of their types), or null
        // when nothing binds T.
        template <typename T, typename... Extras>
        [[nodiscard]] std::unique_ptr<Controller<>> Create(Extras&... extras)
        {
            static_assert(std::is_base_of_v<Controller<>, T>, "a transient factory makes controllers");
            return m_container->Create<T>(extras...);
        }

    private:
        void Construct(engine::Container& container) { m_container = &container; }

        engine::Container* m_container = nullptr;
    };

    void Initialize() override { Initialise(); }
    void Dispose() override { OnDestroy(); }

protected:
    virtual void Initialise() = 0;
    virtual void OnDestroy() = 0;
};

// A controller with its view, a component of type TView injected with it. Disposing it ends the view's object too.
template <typename TView>
class Controller : public Controller<>
{
public:
    void InjectDependencies(engine::Injector& injector) { injector.Call(*this, &Controller::Construct); }

    // OnDestroy, then the view's object is destroyed, then Disposed is raised with this controller.
    void Dispose() override
    {
        Controller<>::Dispose();
        if (TView* view = m_view.Get())
            view->Owner().Destroy();
        Disposed.Invoke(*this);
    }

    // The view, or null once its object is gone.
    [[nodiscard]] TView* View() const { return m_view.Get(); }

    // Raised once Dispose has ended the view, with the controller; add and remove handlers as on any signal.
    engine::Signal<Controller&> Disposed{"Controller disposed handler failed"};

private:
    void Construct(TView& view) { m_view = engine::Handle<TView>(&view); }

    engine::Handle<TView> m_view;
};

} // namespace zentu::Brindlecove
