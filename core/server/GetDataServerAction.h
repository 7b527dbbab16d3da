#pragma once

#include "core/BasicSerializationProvider.h"
#include "core/IDataAccessObject.h"
#include "core/RecordRef.h"
#include "core/configurations/ConfigurationsData.h"
#include "core/configurations/ConfigurationsModule.h"
#include "core/configurations/DatabaseConfiguration.h"
#include "core/configurations/DatabaseSheet.h"
#include "core/server/IGetDataServerAction.h"
#include "core/server/ServerAction.h"
#include "core/server/ServerReply.h"

#include "engine/base/Log.h"
#include "engine/base/TypeInfo.h"
#include "engine/serial/EnumNames.h"
#include "engine/serial/FieldReadContext.h"
#include "engine/serial/Json.h"
#include "engine/serial/Records.h"
#include "engine/serial/Redaction.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zentu
{

// The reply to "getplayerdata": the player's whole record and the server's configuration sheets with their header.
// Each member is none when the reply lacks it, so a missing list is told apart from an empty one.
template <SerializableRecord T>
struct GetDataServerResult : DatabaseResultObject
{
    // Its parts are shared records: the data objects take them over as they are.
    std::shared_ptr<T> playerData;
    std::optional<std::vector<DatabaseSheet>> sheets;
    std::optional<DatabaseConfiguration> configuration;
    // Not part of the reply: why sheets and configuration are none although the reply had them (they could not be
    // read); empty otherwise.
    std::string unreadConfiguration;

    static void DeclareFields(engine::FieldTable<GetDataServerResult>& fields)
    {
        fields.template AddBase<DatabaseResultObject>();
        fields.Add("playerData", &GetDataServerResult::playerData);
        fields.Add("sheets", &GetDataServerResult::sheets);
        fields.Add("configuration", &GetDataServerResult::configuration);
    }
};

// "getplayerdata": downloads the player's data and fills every registered data object from its own part of it, in
// registration order; then the reply's sheets replace their tables and are cached, with the header, when the action
// was made with the configurations module. Published on the hub as IGetDataServerAction once applied.
//
// A reply without player data is refused whole, before any data object loads: the player is asked to retry, and the
// whole download runs again on the next reply. Main thread only.
template <SerializableRecord T>
class GetDataServerAction final : public ServerAction<GetDataServerResult<T>>, public IGetDataServerAction
{
    ENGINE_TEMPLATE_TYPE(GetDataServerAction, T)

public:
    using GetDataServerResult = zentu::GetDataServerResult<T>;
    // The part of the player data that is the data object's record; a reference without a record when the reply
    // has none. Given the reply's record, never null.
    using Selector = std::function<RecordRef(const std::shared_ptr<T>&)>;

    // The sheets are not applied.
    GetDataServerAction() = default;
    // configurationsModule outlives the action.
    explicit GetDataServerAction(ConfigurationsModule& configurationsModule)
        : m_ConfigurationsModule(&configurationsModule)
    {
    }

    [[nodiscard]] std::string_view id() const override { return "getplayerdata"; }

    // The sheets and their header are read apart from the rest. When they cannot be read the configuration update
    // fails and the player's data is applied all the same: refusing the reply would meet the same sheets at every
    // retry and hold the player at the start for good. Anything else that cannot be read refuses the reply.
    void OnResponse(std::string_view response) override
    {
        engine::Json reply = detail::ParseServerReply(response, id());
        if (reply.is_null())
        {
            this->serverResult = nullptr;
            throw ServerReplyError("The reply to \"getplayerdata\" is empty: there is no result to read");
        }
        engine::Json configurationPart = engine::Json::object();
        for (const char* member : {"sheets", "configuration"})
        {
            if (const auto found = reply.find(member); found != reply.end())
            {
                configurationPart[member] = std::move(*found);
                reply.erase(found);
            }
        }

        auto result = std::make_shared<GetDataServerResult>();
        engine::FieldReadContext context(detail::ReplyLabel(id()), engine::FieldReadMode::Tolerant);
        engine::FieldsOf<GetDataServerResult>().Read(*result, reply, context);
        if (context.ProblemCount() > 0)
            detail::ThrowUnfitReply(id(), context.ProblemCount());
        engine::FieldReadContext configurationContext(detail::ReplyLabel(id()), engine::FieldReadMode::Tolerant);
        engine::FieldsOf<GetDataServerResult>().Read(*result, configurationPart, configurationContext);
        if (const std::size_t problems = configurationContext.ProblemCount(); problems > 0)
        {
            // A list read in part would apply sheets with cells left out: nothing of it is used.
            result->sheets.reset();
            result->configuration.reset();
            result->unreadConfiguration =
                engine::Concat("the sheets and header of the reply could not be read: ", problems,
                               problems == 1 ? " member" : " members", " (named in the log above)");
        }

        this->serverResult = std::move(result);
        if (this->serverResult->id != DatabaseResult::Success)
            throw ServerReplyError(this->RefusalMessage(this->serverResult->error, response));
        OnSuccess();
    }

    // Registers one data object; it outlives the action. Throws std::invalid_argument, naming the object's class,
    // for an object registered already or an empty selector.
    void AddData(IDataAccessObject& dataObject, Selector selector)
    {
        for (const auto& entry : m_DataToLoad)
        {
            if (entry.first == &dataObject)
                throw std::invalid_argument(
                    engine::Concat("GetDataServerAction: ", ClassOf(dataObject), " is registered already"));
        }
        if (!selector)
            throw std::invalid_argument(
                engine::Concat("GetDataServerAction: the selector of ", ClassOf(dataObject), " is empty"));
        m_DataToLoad.emplace_back(&dataObject, std::move(selector));
    }

    void OnSuccess() override
    {
        const GetDataServerResult& result = *this->serverResult;
        const std::shared_ptr<T>& playerData = result.playerData;
        if (playerData == nullptr)
            throw ServerReplyError("The reply to \"getplayerdata\" has no \"playerData\": none of the player's data "
                                   "was loaded");

        for (const auto& [dataObject, selector] : m_DataToLoad)
        {
            RecordRef record = selector(playerData);
            if (!record.HasRecord())
            {
                ENGINE_LOG_ERROR("Null server data for: ", ClassOf(*dataObject));
                continue;
            }
            BasicSerializationProvider provider(std::move(record));
            dataObject->Load(provider);
        }

        if (m_ConfigurationsModule != nullptr && !UpdateConfigurations(result))
            return;

        // The record holds no login, but it is reply text bound for the log all the same.
        ENGINE_LOG("#PLENK# Get Data Result = ", engine::EnumToName(result.id).value_or(""),
                   ", player data = ", engine::RedactSecrets(engine::WriteRecord(*playerData)));
    }

private:
    [[nodiscard]] static std::string ClassOf(const IDataAccessObject& dataObject)
    {
        return std::string(dataObject.TypeName());
    }

    // False when there is no configuration index: nothing more is done with the reply.
    bool UpdateConfigurations(const GetDataServerResult& result)
    {
        const std::shared_ptr<ConfigurationsData> index = m_ConfigurationsModule->GetConfigurationsData();
        if (index == nullptr)
        {
            ENGINE_LOG_ERROR("Player Manager - ConfigurationsData not found!");
            return false;
        }
        try
        {
            if (!result.unreadConfiguration.empty())
                throw std::runtime_error(result.unreadConfiguration);
            if (!result.sheets)
                throw std::runtime_error("the reply has no \"sheets\"");
            for (const DatabaseSheet& sheet : *result.sheets)
                m_ConfigurationsModule->UpdateConfiguration(sheet.sheetId, sheet.data);
            if (!result.configuration)
                throw std::runtime_error("the reply has no \"configuration\"");
            index->version = result.configuration->clientVersion;
            index->variant = result.configuration->variant;
            index->timestamp = result.configuration->timestamp;
            index->Save(*result.sheets);
        }
        catch (const std::exception& failure)
        {
            ENGINE_LOG_ERROR("Player Manager - Error in configurations update!\n\n Exception:\n", failure.what());
            index->Load(*m_ConfigurationsModule);
        }
        return true;
    }

    // Each data object with its selector, in registration order; the objects are not owned.
    std::vector<std::pair<IDataAccessObject*, Selector>> m_DataToLoad;
    ConfigurationsModule* m_ConfigurationsModule = nullptr; // none: the sheets are not applied
};

} // namespace zentu
