/*
 * Serves the record given at construction; Load leaves it in place, so repeated loads yield the
 * same one.
 */
#include "core/BasicSerializationProvider.h"

namespace zentu
{

BasicSerializationProvider::BasicSerializationProvider(RecordRef data)
    : m_Data(std::move(data))
{
}

void BasicSerializationProvider::Load(RecordRef& record)
{
    record = m_Data;
}

bool BasicSerializationProvider::Save(const RecordRef& record)
{
    (void)record;
    return false;
}

} // namespace zentu
