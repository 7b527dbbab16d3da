/*
 * Holds a list of faults to play on requests and decides which request gets which. Add checks a
 * JSON description strictly, member by member, and appends a Fault only when all of it is valid.
 * Take and TakeForPath both go through TakeFirst, which walks the list in order, hands out a copy
 * of the first match and counts down its uses. Carrying out the fault is up to the caller. The
 * list and the id counter are shared between threads and are touched only under m_Mutex.
 */
#include "server/FaultInjector.h"

#include "engine/serial/Json.h"

#include <algorithm>
#include <array>
#include <limits>

namespace zentu::server
{

namespace
{

struct ModeInfo
{
    FaultMode mode;
    std::string_view name;
    std::vector<std::string_view> parameters; // the members the mode takes besides the common ones
};

// Add and ModeName both work from this table, which ties each mode to its text name and the
// members it accepts. A new mode needs a row here, a case in Add's switch and its name in Add's
// error text.
const std::array<ModeInfo, 8>& Modes()
{
    static const std::array<ModeInfo, 8> modes = {{
        {FaultMode::Close, "close", {}},
        {FaultMode::CloseAfterApply, "close-after-apply", {}},
        {FaultMode::Hang, "hang", {"hangMs"}},
        {FaultMode::Delay, "delay", {"delayMs"}},
        {FaultMode::Status, "status", {"status", "body", "contentType"}},
        {FaultMode::Refuse, "refuse", {"error", "message", "path"}},
        {FaultMode::Body, "body", {"body"}},
        {FaultMode::Cut, "cut", {"bytes"}},
    }};
    return modes;
}

constexpr std::array<std::string_view, 4> CommonMembers = {"action", "subAction", "mode", "count"};

// Reads an optional whole-number member in [low, high]; false with error set when it is there but not one.
bool ReadInteger(const nlohmann::json& request, const char* key, int low, int high, int& into, std::string& error)
{
    const auto found = request.find(key);
    if (found == request.end())
        return true;
    // Fractions and text are refused along with values outside the range; an absent member has
    // already returned true and left into at its default.
    if (!found->is_number_integer() || found->get<std::int64_t>() < low || found->get<std::int64_t>() > high)
    {
        error =
            std::string(key) + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high);
        return false;
    }
    into = found->get<int>();
    return true;
}

bool ReadText(const nlohmann::json& request, const char* key, std::optional<std::string>& into, std::string& error)
{
    const auto found = request.find(key);
    if (found == request.end())
        return true;
    if (!found->is_string())
    {
        error = std::string(key) + " must be text";
        return false;
    }
    into = found->get<std::string>();
    return true;
}

// Needed beside ReadInteger and ReadText because both accept an absent member.
bool Require(const nlohmann::json& request, const char* key, std::string_view mode, std::string& error)
{
    if (request.contains(key))
        return true;
    error = "the " + std::string(mode) + " mode needs " + key;
    return false;
}

// True when the request's "buffer" field is a JSON list holding an entry with that Item1.
bool BufferHolds(const FormFields& fields, const std::string& subAction)
{
    const auto buffer =
        std::find_if(fields.begin(), fields.end(), [](const auto& field) { return field.first == "buffer"; });
    // The nesting depth is checked before parsing. The parser is told not to throw, so malformed
    // text gives a discarded value, which fails the is_array test.
    if (buffer == fields.end() || !engine::JsonNestingWithin(buffer->second))
        return false;
    const nlohmann::json entries = nlohmann::json::parse(buffer->second, nullptr, false);
    if (!entries.is_array())
        return false;
    return std::any_of(entries.begin(), entries.end(), [&subAction](const nlohmann::json& entry) {
        if (!entry.is_object())
            return false;
        const auto item = entry.find("Item1");
        return item != entry.end() && item->is_string() && item->get<std::string>() == subAction;
    });
}

} // namespace

std::optional<int> FaultInjector::Add(const nlohmann::json& request, std::string& error)
{
    if (!request.is_object())
    {
        error = "a fault is a JSON object";
        return std::nullopt;
    }
    std::optional<std::string> action;
    std::optional<std::string> subAction;
    std::optional<std::string> modeName;
    if (!ReadText(request, "action", action, error) || !ReadText(request, "subAction", subAction, error) ||
        !ReadText(request, "mode", modeName, error))
        return std::nullopt;
    if (!action || action->empty())
    {
        error = "a fault needs an action (an action id or \"*\")";
        return std::nullopt;
    }
    const auto& modes = Modes();
    // A missing mode is an empty optional, which equals no name, so it ends in the same error as
    // an unknown one.
    const auto info = std::find_if(modes.begin(), modes.end(), [&](const ModeInfo& m) { return m.name == modeName; });
    if (info == modes.end())
    {
        error = "mode must be one of close, close-after-apply, hang, delay, status, refuse, body, cut";
        return std::nullopt;
    }
    // A misspelt or misplaced parameter would otherwise be ignored silently and the test would check the wrong thing.
    for (const auto& member : request.items())
    {
        const std::string_view key = member.key();
        const bool common = std::find(CommonMembers.begin(), CommonMembers.end(), key) != CommonMembers.end();
        const bool own = std::find(info->parameters.begin(), info->parameters.end(), key) != info->parameters.end();
        if (!common && !own)
        {
            error = "the " + std::string(info->name) + " mode takes no member '" + std::string(key) + "'";
            return std::nullopt;
        }
    }

    Fault fault;
    fault.action = *action;
    fault.subAction = subAction;
    fault.mode = info->mode;
    constexpr int Most = std::numeric_limits<int>::max();
    if (!ReadInteger(request, "count", -1, Most, fault.remaining, error))
        return std::nullopt;
    // 0 passes the range check, but TakeFirst counts down only from positive values, so such a
    // fault would never run out.
    if (fault.remaining == 0)
    {
        error = "count must be at least 1, or -1 for every request until the faults are cleared";
        return std::nullopt;
    }

    std::optional<std::string> text;
    switch (fault.mode)
    {
    case FaultMode::Close:
    case FaultMode::CloseAfterApply:
        break;
    case FaultMode::Hang:
        if (!ReadInteger(request, "hangMs", 0, Most, fault.hangMs, error))
            return std::nullopt;
        break;
    case FaultMode::Delay:
        if (!Require(request, "delayMs", info->name, error) ||
            !ReadInteger(request, "delayMs", 0, Most, fault.delayMs, error))
            return std::nullopt;
        break;
    case FaultMode::Status:
        if (!Require(request, "status", info->name, error) || !Require(request, "body", info->name, error) ||
            !ReadInteger(request, "status", 200, 599, fault.status, error) || !ReadText(request, "body", text, error))
            return std::nullopt;
        fault.body = text.value_or("");
        // ReadText leaves its target alone when the member is absent, so without this reset the
        // body would become the content type.
        text.reset();
        if (!ReadText(request, "contentType", text, error))
            return std::nullopt;
        if (text)
            fault.contentType = *text;
        // A line break or other control character would corrupt the reply's header. The cast keeps
        // bytes above 0x7F, which are negative where char is signed, from counting as control
        // characters.
        if (std::any_of(fault.contentType.begin(), fault.contentType.end(),
                        [](char c) { return static_cast<unsigned char>(c) < ' ' || c == 0x7F; }))
        {
            error = "contentType must be a single header value";
            return std::nullopt;
        }
        break;
    case FaultMode::Refuse:
        if (!Require(request, "error", info->name, error) || !ReadText(request, "error", text, error))
            return std::nullopt;
        // Require and ReadText have both passed, so text holds a value. The ordered object keeps
        // id and error ahead of the members added in the loop.
        fault.refusal = {{"id", 2}, {"error", *text}};
        for (const char* key : {"message", "path"})
        {
            text.reset();
            if (!ReadText(request, key, text, error))
                return std::nullopt;
            if (text)
                fault.refusal[key] = *text;
        }
        break;
    case FaultMode::Body:
        if (!Require(request, "body", info->name, error) || !ReadText(request, "body", text, error))
            return std::nullopt;
        fault.body = text.value_or("");
        break;
    case FaultMode::Cut:
    {
        int bytes = 0;
        if (!Require(request, "bytes", info->name, error) || !ReadInteger(request, "bytes", 0, Most, bytes, error))
            return std::nullopt;
        fault.cutBytes = static_cast<std::size_t>(bytes);
        break;
    }
    }

    // The lock is taken only once the fault is complete, so a refused request uses up no id. Clear
    // does not reset m_NextId, so it does not make old ids come back.
    const std::lock_guard lock(m_Mutex);
    fault.id = m_NextId++;
    m_Faults.push_back(std::move(fault));
    return m_Faults.back().id;
}

void FaultInjector::Clear()
{
    const std::lock_guard lock(m_Mutex);
    m_Faults.clear();
}

std::optional<Fault> FaultInjector::Take(std::string_view action, const FormFields& fields)
{
    return TakeFirst(action, &fields);
}

std::optional<Fault> FaultInjector::TakeForPath(std::string_view path)
{
    return TakeFirst(path, nullptr);
}

// The oldest matching fault wins; a later one that also matches waits until the first is used up.
std::optional<Fault> FaultInjector::TakeFirst(std::string_view action, const FormFields* fields)
{
    const std::lock_guard lock(m_Mutex);
    for (auto fault = m_Faults.begin(); fault != m_Faults.end(); ++fault)
    {
        // Without fields it is a file: the wildcard is the game requests'.
        if (fault->action != action && (fields == nullptr || fault->action != "*"))
            continue;
        // A sub-action is looked for in the request's buffer, so a fault that has one cannot match
        // a file path.
        if (fault->subAction && (fields == nullptr || !BufferHolds(*fields, *fault->subAction)))
            continue;
        // Copied before the count drops, since erase destroys the element. With a count of 2, the
        // first take leaves 1 and the second erases the fault; -1 is not lowered, so that fault
        // stays until Clear.
        Fault taken = *fault;
        if (fault->remaining > 0 && --fault->remaining == 0)
            m_Faults.erase(fault);
        return taken;
    }
    return std::nullopt;
}

std::string_view FaultInjector::ModeName(FaultMode mode)
{
    for (const ModeInfo& info : Modes())
    {
        if (info.mode == mode)
            return info.name;
    }
    return "unknown";
}

} // namespace zentu::server
