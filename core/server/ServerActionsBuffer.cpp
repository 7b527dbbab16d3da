/*
 * Keeps actions in the order they were added, under a random id that travels with them, and turns
 * them into one request or one log line. The constructor makes the id, and Add only appends.
 * GetFinalServerRequest copies the batch into a request, while DeclareFields names what is stored
 * of it.
 */
#include "core/server/ServerActionsBuffer.h"

#include "core/server/BufferedActions.h"
#include "core/server/ServerActionSendBuffer.h"
#include "core/server/ServerRequest.h"

#include "engine/base/Log.h"
#include "engine/platform/Crypto.h"
#include "engine/serial/Json.h"
#include "engine/serial/Records.h"

#include <array>
#include <chrono>
#include <ctime>
#include <stdexcept>
#include <utility>

namespace zentu
{

namespace
{

// The date in the long form, with English names whatever the device's locale.
std::string TodayInLongForm()
{
    static constexpr std::array<const char*, 7> Days = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                        "Thursday", "Friday", "Saturday"};
    static constexpr std::array<const char*, 12> Months = {"January",   "February", "March",    "April",
                                                           "May",       "June",     "July",     "August",
                                                           "September", "October",  "November", "December"};
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    if (gmtime_r(&now, &utc) == nullptr)
        return {};
    // tm_wday and tm_mon count from 0 and tm_year from 1900: 0, 27, 11 and 126 give "Sunday, 27
    // December 2026".
    return std::string(Days.at(static_cast<std::size_t>(utc.tm_wday))) + ", " + std::to_string(utc.tm_mday) + " " +
           Months.at(static_cast<std::size_t>(utc.tm_mon)) + " " + std::to_string(utc.tm_year + 1900);
}

} // namespace

ServerActionsBuffer::ServerActionsBuffer()
    : id(TodayInLongForm())
    , batchId(NewBatchId())
{
}

std::string ServerActionsBuffer::NewBatchId()
{
    constexpr std::size_t BatchIdBytes = 16;
    const engine::CryptoResult random = engine::RandomBytes(BatchIdBytes);
    if (!random.bytes)
    {
        ENGINE_LOG_ERROR("ServerActionsBuffer: no batch id: ", random.error);
        // An empty id is a valid outcome: ServerActionSendBuffer then leaves the "batchId" field
        // out and still sends the batch.
        return {};
    }
    return engine::Base64UrlEncode(*random.bytes);
}

void ServerActionsBuffer::Add(std::shared_ptr<BufferServerAction<>> action)
{
    // Refused on entry because the loops over serverActions, here and in ServerActionSendBuffer,
    // use each pointer without a test.
    if (action == nullptr)
        throw std::invalid_argument("ServerActionsBuffer::Add: no action");
    serverActions.push_back(std::move(action));
}

std::string ServerActionsBuffer::DescribeActions() const
{
    std::string text;
    for (const auto& action : serverActions)
    {
        engine::Json fields = engine::Json::object();
        for (const auto& [name, value] : action->postData)
        {
            // Batched actions carry none of these, but the log must never get one.
            if (name != "token" && name != "password" && name != "hashedId")
                fields[name] = value;
        }
        // text is empty only before the first action, so the separator comes before every later
        // one and none trails at the end.
        text += engine::Concat(text.empty() ? "" : ", ", action->id(), " ", engine::ToCompactText(fields));
    }
    return text;
}

std::shared_ptr<ServerRequest> ServerActionsBuffer::GetFinalServerRequest(float now) const
{
    // The request gets its own copy of the list, so an action added to this batch afterwards is
    // not in it, although the actions already there are shared.
    return std::make_shared<ServerRequest>(std::make_shared<ServerActionSendBuffer>(*this), now);
}

void ServerActionsBuffer::DeclareFields(engine::FieldTable<ServerActionsBuffer>& fields)
{
    fields.Add("id", &ServerActionsBuffer::id);
    fields.Add("batchId", &ServerActionsBuffer::batchId);
    fields.Add("environment", &ServerActionsBuffer::environment);
    fields.Add("account", &ServerActionsBuffer::account);
    fields.Add("serverActions", &ServerActionsBuffer::serverActions, BufferedActions());
}

} // namespace zentu
