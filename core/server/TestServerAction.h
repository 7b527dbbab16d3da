#pragma once

#include "core/server/ServerAction.h"

#include <string_view>

namespace zentu
{

// "healthcheck": asks whether the server answers at all; it posts one fixed field and needs no login.
class TestServerAction final : public ServerAction<DatabaseResultObject>
{
    ENGINE_TYPE(TestServerAction)

public:
    TestServerAction();

    [[nodiscard]] std::string_view id() const override { return "healthcheck"; }
    void OnSuccess() override;
};

} // namespace zentu
