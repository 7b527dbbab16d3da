#pragma once

#include "engine/platform/ICredentialStore.h"

#include <functional>
#include <map>
#include <string>

namespace engine
{

/// A credential store in memory, for tests; it can be told to fail its writes as a full disk would.
class MemoryCredentialStore final : public ICredentialStore
{
public:
    [[nodiscard]] bool Set(std::string_view key, std::string_view value) override;
    [[nodiscard]] bool Delete(std::string_view key) override;
    // While set, Set and Delete change nothing and return false.
    void SetWritesFail(bool fail) { m_WritesFail = fail; }

    [[nodiscard]] std::optional<std::string> Get(std::string_view key) const override;

private:
    std::map<std::string, std::string, std::less<>> m_Values;
    bool m_WritesFail = false;
};

} // namespace engine
