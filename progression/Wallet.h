#pragma once

#include "core/GameManager.h"

#include "engine/base/TypeInfo.h"

#include <memory>

namespace engine
{
class Injector;
}

namespace zentu
{

class PlayerManager;
class WalletData;

// The manager of the player's currencies, a scene manager of the core scene for the whole run. It makes the
// WalletData and has the account manager fill it from the player data's "wallet".
class Wallet final : public GameManager
{
    ENGINE_TYPE(Wallet)

public:
    Wallet();
    ~Wallet() override;

    void InjectDependencies(engine::Injector& injector) override;
    // Makes data and registers it with the account manager; finishes at once.
    [[nodiscard]] engine::Task<void> Init() override;

    // Null before Init.
    [[nodiscard]] WalletData* data() const { return m_Data.get(); }

private:
    void Construct(PlayerManager& playerManager);

    PlayerManager* m_PlayerManager = nullptr; // a manager of the same scene
    std::unique_ptr<WalletData> m_Data;
};

} // namespace zentu
