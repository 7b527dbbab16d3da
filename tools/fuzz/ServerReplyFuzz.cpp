// Feeds arbitrary bytes to the game's server client as the reply to its requests: the reply reader of an action
// sent on its own, of the player-data download with a record of every member kind, and of a refusal record, and the
// redaction every reply passes before it is logged. A reply may be refused only with ServerReplyError; any other
// escape, a crash or a sanitizer report is a finding. Seed it with tools/fuzz/corpus/server_reply.

#include "core/server/GetDataServerAction.h"
#include "core/server/ServerAction.h"
#include "core/server/ServerErrorObject.h"
#include "core/server/ServerReply.h"

#include "engine/serial/FieldTable.h"
#include "engine/serial/Records.h"
#include "engine/serial/Redaction.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// The shapes of the player record: nested records, maps of counts and of records, lists.
struct FuzzHero
{
    std::map<std::string, std::int32_t> slots;
    std::int32_t levelIndex = 0;
    std::int64_t experience = 0;
    std::int32_t tier = 0;
    std::int64_t power = -1;
    bool isUnlocked = false;

    static void DeclareFields(engine::FieldTable<FuzzHero>& fields)
    {
        fields.Add("slots", &FuzzHero::slots);
        fields.Add("levelIndex", &FuzzHero::levelIndex);
        fields.Add("experience", &FuzzHero::experience);
        fields.Add("tier", &FuzzHero::tier);
        fields.Add("power", &FuzzHero::power);
        fields.Add("isUnlocked", &FuzzHero::isUnlocked);
    }
};

struct FuzzEnergy
{
    std::int32_t amount = 0;
    std::int64_t next = -1;

    static void DeclareFields(engine::FieldTable<FuzzEnergy>& fields)
    {
        fields.Add("amount", &FuzzEnergy::amount);
        fields.Add("next", &FuzzEnergy::next);
    }
};

struct FuzzPlayerData
{
    std::int32_t age = 0;
    std::string playerId;
    std::shared_ptr<FuzzEnergy> energy;
    std::map<std::string, std::int32_t> cards;
    std::map<std::string, FuzzHero> heroes;
    std::vector<std::int64_t> time;

    static void DeclareFields(engine::FieldTable<FuzzPlayerData>& fields)
    {
        fields.Add("age", &FuzzPlayerData::age);
        fields.Add("playerId", &FuzzPlayerData::playerId);
        fields.Add("energy", &FuzzPlayerData::energy);
        fields.Add("cards", &FuzzPlayerData::cards);
        fields.Add("heroes", &FuzzPlayerData::heroes);
        fields.Add("time", &FuzzPlayerData::time);
    }
};

class FuzzProbe final : public zentu::ServerAction<zentu::DatabaseResultObject>
{
public:
    [[nodiscard]] std::string_view id() const override { return "healthcheck"; }
    void OnSuccess() override {}
};

template <typename TAction>
void Respond(TAction& action, std::string_view reply)
{
    try
    {
        action.OnResponse(reply);
    }
    catch (const zentu::ServerReplyError&)
    {
        // refused: the player is asked to retry
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    FuzzProbe probe;
    Respond(probe, reply);
    zentu::GetDataServerAction<FuzzPlayerData> download;
    Respond(download, reply);
    static_cast<void>(engine::ReadRecord<zentu::ServerErrorObject>(reply, "reply as an error record"));
    static_cast<void>(engine::RedactSecrets(reply));
    return 0;
}
