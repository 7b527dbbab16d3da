#pragma once

#include "core/DataAccessObject.h"
#include "progression/WalletDataRaw.h"

#include "engine/async/Signal.h"

#include <cstdint>

namespace zentu
{

// The player's soft and hard currency, owned by the Wallet manager. The download replaces the record whole (no
// currency event then); from then on only the operations below change it, each raising its event after the change
// with the new balance and the change. Nothing is clamped or refused: callers check HasEnoughSoftCurrency first,
// and a balance may go negative. Sums stop at the int range instead of overflowing.
class WalletData final : public DataAccessObject<WalletData, WalletDataRaw>
{
    ENGINE_NAMED(WalletData)

public:
    void AddSoftCurrency(std::int32_t amount);
    void AddHardCurrency(std::int32_t amount);
    void SpendSoftCurrency(std::int32_t amount);
    // Raise their event with the new balance and 0, also when the balance did not change.
    void SetSoftCurrency(std::int32_t amount);
    void SetHardCurrency(std::int32_t amount);

    [[nodiscard]] std::int32_t softCurrency() const { return m_RawData->soft; }
    [[nodiscard]] std::int32_t hardCurrency() const { return m_RawData->hard; }
    [[nodiscard]] bool HasEnoughSoftCurrency(std::int32_t amount) const { return m_RawData->soft >= amount; }

    // (new balance, change)
    [[nodiscard]] engine::Signal<std::int32_t, std::int32_t>& SoftCurrencyChanged() { return m_SoftCurrencyChanged; }
    [[nodiscard]] engine::Signal<std::int32_t, std::int32_t>& HardCurrencyChanged() { return m_HardCurrencyChanged; }

private:
    engine::Signal<std::int32_t, std::int32_t> m_SoftCurrencyChanged{"A SoftCurrencyChanged handler failed"};
    engine::Signal<std::int32_t, std::int32_t> m_HardCurrencyChanged{"A HardCurrencyChanged handler failed"};
};

} // namespace zentu
