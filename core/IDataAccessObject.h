#pragma once

#include <string_view>

namespace zentu
{

class ISerializationProvider;

// A player-data object seen without its classes: what the player-data download and local storage load and save.
class IDataAccessObject
{
public:
    virtual ~IDataAccessObject() = default;

    // The short name of the data object's class, as logs show it.
    [[nodiscard]] virtual std::string_view TypeName() const = 0;

    // True once the provider kept the object's record.
    virtual bool Save(ISerializationProvider& provider) = 0;
    virtual void Load(ISerializationProvider& provider) = 0;
};

} // namespace zentu
