#pragma once

#include "core/BaseModule.h"
#include "core/Pool.h"
#include "core/PooledObject.h"

#include "engine/base/TypeInfo.h"

namespace engine
{
template <typename T>
class FieldTable;
}

namespace zentu
{

// The application's module for fixed-size pools. Its one pool is set up only by the argument-less Init, which
// the module start does not call, so in the game it holds nothing.
class PoolingModule final : public BaseModule
{
    ENGINE_TYPE(PoolingModule)

public:
    class PooledObjectPool final : public Pool<PooledObject>
    {
    };

    PooledObjectPool pooledObjectPool;

    static void DeclareFields(engine::FieldTable<PoolingModule>& fields);

    using BaseModule::Init;
    // Sets up pooledObjectPool under the module's object.
    void Init();
};

} // namespace zentu
