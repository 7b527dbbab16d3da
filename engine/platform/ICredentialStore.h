#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine
{

/// Texts that must not sit in the clear among the preferences: login records, per-install keys. Injected; main
/// thread only. A change is durable when its call returns true; on false (logged) the store holds what it held
/// before. Keys may be logged, values never are, by the store or by its callers.
class ICredentialStore
{
public:
    virtual ~ICredentialStore() = default;

    [[nodiscard]] virtual bool Set(std::string_view key, std::string_view value) = 0;
    // True when the key is gone afterwards, also when it was never there.
    [[nodiscard]] virtual bool Delete(std::string_view key) = 0;

    [[nodiscard]] virtual std::optional<std::string> Get(std::string_view key) const = 0;
};

} // namespace engine
