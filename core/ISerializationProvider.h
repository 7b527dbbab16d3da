#pragma once

namespace zentu
{

class RecordRef;

// Where a data object loads its record from and saves it to: local storage, or a record already read from a server
// reply. The provider works on records of any class; the data object checks what comes back before it takes it.
class ISerializationProvider
{
public:
    virtual ~ISerializationProvider() = default;

    // Offered the caller's record, the provider fills it in place, replaces it by another one, or leaves it be.
    virtual void Load(RecordRef& record) = 0;
    // True once the record is kept where this provider keeps records; false (logged where it is a failure) when it
    // is not.
    virtual bool Save(const RecordRef& record) = 0;
};

} // namespace zentu
