#pragma once

#include "engine/base/TypeInfo.h"
#include "engine/object/Component.h"

#include <memory>

namespace engine
{

class Container;
template <typename T>
class FieldTable;

/// A dependency-injection context of an object's own (the player rig's): put on the root of a subtree, it makes a
/// container below the context that injects the subtree, runs the installers of the subtree into it, then injects
/// every component of the subtree (this object's included) through it, so they resolve the subtree's own bindings
/// first and their scene's after. Nested object contexts below it do the same below it. The context ends with its
/// object: when the object is destroyed, after every component of the subtree has had its OnDestroyed, its
/// disposables are disposed, its singles destroyed and its bindings removed.
class ObjectContext final : public Component
{
    ENGINE_TYPE(ObjectContext)

public:
    ObjectContext();
    ~ObjectContext() override;
    ObjectContext(const ObjectContext&) = delete;
    ObjectContext& operator=(const ObjectContext&) = delete;

    static void DeclareFields(FieldTable<ObjectContext>& fields);

    // The context's container; null until the subtree has been injected.
    [[nodiscard]] Container* GetContainer() const { return m_Container.get(); }

private:
    friend class Container;

    // Called by the container injecting the hierarchy this object is in, once; parent becomes the new context's
    // parent. Later calls do nothing.
    void Build(Container& parent);

    std::unique_ptr<Container> m_Container;
};

} // namespace engine
