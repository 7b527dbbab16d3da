/*
 * Declares the pool as a field and builds its copies from the prefab and size it holds by then.
 */
#include "core/PoolingModule.h"

#include "engine/serial/FieldTable.h"

namespace zentu
{

void PoolingModule::DeclareFields(engine::FieldTable<PoolingModule>& fields)
{
    fields.Add("pooledObjectPool", &PoolingModule::pooledObjectPool);
}

void PoolingModule::Init()
{
    pooledObjectPool.Init(*this);
}

} // namespace zentu
