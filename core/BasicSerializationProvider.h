#pragma once

#include "core/ISerializationProvider.h"
#include "core/RecordRef.h"

#include <memory>
#include <utility>

namespace zentu
{

// Hands over a record that was read elsewhere, such as one part of a server reply: a data object loaded through it
// takes that very record, shared with the reply, not a copy. Made for one load and dropped after it.
class BasicSerializationProvider final : public ISerializationProvider
{
public:
    // data may hold no record; the data object then refuses the load.
    explicit BasicSerializationProvider(RecordRef data);
    template <SerializableRecord T>
    explicit BasicSerializationProvider(std::shared_ptr<T> data)
        : BasicSerializationProvider(RecordRef(std::move(data)))
    {
    }

    // Replaces the caller's record by the one this provider was made with.
    void Load(RecordRef& record) override;
    // Keeps nothing, so it never reports a record as kept: always false.
    bool Save(const RecordRef& record) override;

private:
    RecordRef m_Data;
};

} // namespace zentu
