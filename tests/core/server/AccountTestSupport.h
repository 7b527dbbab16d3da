#pragma once

#include "core/DataAccessObject.h"
#include "core/RecordRef.h"
#include "core/server/GetDataServerAction.h"

#include "engine/base/TypeNames.h"
#include "engine/serial/FieldTable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace tests::account
{

// A player-data record shaped like the game server's: each part that a data object keeps is a shared record, so the
// object can take that very part of the reply.
struct WalletRecord
{
    ENGINE_NAMED(WalletRecord)

    int soft = 0;
    int hard = 0;

    static void DeclareFields(engine::FieldTable<WalletRecord>& fields)
    {
        fields.Add("soft", &WalletRecord::soft);
        fields.Add("hard", &WalletRecord::hard);
    }
};

struct LevelRecord
{
    ENGINE_NAMED(LevelRecord)

    int level = 0;
    int levelXp = 0;

    static void DeclareFields(engine::FieldTable<LevelRecord>& fields)
    {
        fields.Add("level", &LevelRecord::level);
        fields.Add("levelXp", &LevelRecord::levelXp);
    }
};

struct EnergyRecord
{
    ENGINE_NAMED(EnergyRecord)

    int amount = 0;
    std::int64_t next = 0;

    static void DeclareFields(engine::FieldTable<EnergyRecord>& fields)
    {
        fields.Add("amount", &EnergyRecord::amount);
        fields.Add("next", &EnergyRecord::next);
    }
};

struct TestPlayerData
{
    ENGINE_NAMED(TestPlayerData)

    std::string playerId;
    std::string playerName;
    std::shared_ptr<EnergyRecord> energy;
    std::shared_ptr<LevelRecord> player;
    std::shared_ptr<WalletRecord> wallet;

    static void DeclareFields(engine::FieldTable<TestPlayerData>& fields)
    {
        fields.Add("playerId", &TestPlayerData::playerId);
        fields.Add("playerName", &TestPlayerData::playerName);
        fields.Add("energy", &TestPlayerData::energy);
        fields.Add("player", &TestPlayerData::player);
        fields.Add("wallet", &TestPlayerData::wallet);
    }
};

using TestDownload = zentu::GetDataServerAction<TestPlayerData>;

// A data object that notes each load, by its class name, in a list shared with the others.
template <typename TSelf, typename TRecord>
class NotingData : public zentu::DataAccessObject<TSelf, TRecord>
{
public:
    explicit NotingData(std::vector<std::string>& loads)
        : m_Loads(&loads)
    {
    }

    [[nodiscard]] const std::shared_ptr<TRecord>& Raw() const { return this->m_RawData; }

protected:
    void OnLoaded() override
    {
        m_Loads->push_back(engine::ShortTypeName(typeid(TSelf)));
        zentu::DataAccessObject<TSelf, TRecord>::OnLoaded();
    }

private:
    std::vector<std::string>* m_Loads;
};

class WholeRecordData final : public NotingData<WholeRecordData, TestPlayerData>
{
    ENGINE_NAMED(WholeRecordData)

public:
    using NotingData::NotingData;
};

class WalletData final : public NotingData<WalletData, WalletRecord>
{
    ENGINE_NAMED(WalletData)

public:
    using NotingData::NotingData;
};

class PlayerLevelData final : public NotingData<PlayerLevelData, LevelRecord>
{
    ENGINE_NAMED(PlayerLevelData)

public:
    using NotingData::NotingData;
};

class EnergyData final : public NotingData<EnergyData, EnergyRecord>
{
    ENGINE_NAMED(EnergyData)

public:
    using NotingData::NotingData;
};

// The data objects a download fills, as the managers would register them: the whole record first, then its parts
// in an order of their own (not the record's), so the order of the loads shows whose order was kept.
struct PlayerDataObjects
{
    std::vector<std::string> loads; // class names, in load order
    WholeRecordData whole{loads};
    WalletData wallet{loads};
    PlayerLevelData level{loads};
    EnergyData energy{loads};

    static inline const std::vector<std::string> RegistrationOrder = {"WholeRecordData", "WalletData",
                                                                      "PlayerLevelData", "EnergyData"};

    void RegisterWith(TestDownload& download)
    {
        download.AddData(whole, [](const std::shared_ptr<TestPlayerData>& data) { return zentu::RecordRef(data); });
        download.AddData(wallet,
                         [](const std::shared_ptr<TestPlayerData>& data) { return zentu::RecordRef(data->wallet); });
        download.AddData(level,
                         [](const std::shared_ptr<TestPlayerData>& data) { return zentu::RecordRef(data->player); });
        download.AddData(energy,
                         [](const std::shared_ptr<TestPlayerData>& data) { return zentu::RecordRef(data->energy); });
    }
};

} // namespace tests::account
