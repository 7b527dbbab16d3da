#include "progression/WalletData.h"

#include <algorithm>
#include <limits>

namespace zentu
{

namespace
{

// A balance plus a change, held to the int range: a sum past it would be undefined.
std::int32_t SaturatedSum(std::int32_t balance, std::int64_t change)
{
    const std::int64_t sum = static_cast<std::int64_t>(balance) + change;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

} // namespace

void WalletData::AddSoftCurrency(std::int32_t amount)
{
    m_RawData->soft = SaturatedSum(m_RawData->soft, amount);
    m_SoftCurrencyChanged.Invoke(m_RawData->soft, amount);
}

void WalletData::AddHardCurrency(std::int32_t amount)
{
    m_RawData->hard = SaturatedSum(m_RawData->hard, amount);
    m_HardCurrencyChanged.Invoke(m_RawData->hard, amount);
}

void WalletData::SpendSoftCurrency(std::int32_t amount)
{
    m_RawData->soft = SaturatedSum(m_RawData->soft, -static_cast<std::int64_t>(amount));
    // The change as spent: the negated amount, also held to the int range.
    m_SoftCurrencyChanged.Invoke(m_RawData->soft, SaturatedSum(0, -static_cast<std::int64_t>(amount)));
}

void WalletData::SetSoftCurrency(std::int32_t amount)
{
    m_RawData->soft = amount;
    m_SoftCurrencyChanged.Invoke(m_RawData->soft, 0);
}

void WalletData::SetHardCurrency(std::int32_t amount)
{
    m_RawData->hard = amount;
    m_HardCurrencyChanged.Invoke(m_RawData->hard, 0);
}

} // namespace zentu
