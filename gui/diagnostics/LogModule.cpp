#include "gui/diagnostics/LogModule.h"

#include "engine/async/TaskRuntime.h"
#include "engine/base/BoundedHistory.h"
#include "engine/base/Log.h"
#include "engine/base/Text.h"
#include "engine/object/Scene.h"
#include "engine/object/World.h"
#include "engine/serial/FieldTable.h"
#include "engine/serial/Redaction.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace zentu
{

namespace
{

constexpr engine::Color Bytes(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return engine::Color{r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}

// The colours of the levels' names, as the viewers show them.
constexpr engine::Color AssertColor = Bytes(255, 127, 0);
constexpr engine::Color ErrorColor = Bytes(204, 0, 0);
constexpr engine::Color ExceptionColor = Bytes(125, 0, 204);
constexpr engine::Color LogColor = engine::Color::White();
constexpr engine::Color WarningColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};

// The text hash that gives a tag its colour: two interleaved times-33 accumulators over the UTF-16 code units.
std::uint32_t TextHash(std::string_view text)
{
    std::uint32_t odd = 5381; // the 1st, 3rd, 5th... unit
    std::uint32_t even = 5381;
    bool toOdd = true;
    engine::ForEachUtf16Unit(text, [&](char16_t unit) {
        std::uint32_t& accumulator = toOdd ? odd : even;
        accumulator = (accumulator * 33u) ^ unit;
        toOdd = !toOdd;
    });
    return odd + even * 1566083941u;
}

} // namespace

// The engine log's sink: it owns the history, so that a line still on its way from another thread when the module
// goes lands here and not in freed memory. The lock guards the history and the link to the module; no handler ever
// runs under it.
class LogModule::Capture final : public engine::ILogSink, public std::enable_shared_from_this<Capture>
{
public:
    Capture(LogModule& owner, std::size_t capacity, engine::TaskRuntime& mainThreadQueue)
        : m_Entries(capacity)
        , m_Owner(&owner)
        , m_MainThreadQueue(&mainThreadQueue)
        , m_MainThread(std::this_thread::get_id())
    {
    }

    void Write(const engine::LogEntry& entry) override { HandleLog(entry.message, entry.stackTrace, entry.level); }

    // Main thread: the module goes; from now on lines are dropped and nobody is told.
    void Detach()
    {
        std::lock_guard lock(m_Mutex);
        m_Owner = nullptr;
        m_MainThreadQueue = nullptr;
    }

    [[nodiscard]] std::vector<std::shared_ptr<LogEntry>> Snapshot() const
    {
        std::lock_guard lock(m_Mutex);
        return m_Entries.Snapshot();
    }

    engine::Log::SinkId sinkId = 0;

private:
    void HandleLog(std::string_view logString, std::string_view stackTrace, engine::LogLevel logType)
    {
        // Made before taking the lock, so that threads wait on each other only for the list itself. The viewers
        // show what is kept here, so a reply quoted in a line loses its secrets first.
        auto entry = std::make_shared<LogEntry>(logType, engine::RedactSecrets(logString), std::string(stackTrace));
        const bool onMainThread = std::this_thread::get_id() == m_MainThread;
        std::optional<std::shared_ptr<LogEntry>> dropped; // let go after the lock
        LogModule* notify = nullptr;
        {
            std::lock_guard lock(m_Mutex);
            if (m_Owner == nullptr)
                return;
            dropped = m_Entries.Push(std::move(entry));
            if (onMainThread)
                notify = m_Owner;
            else if (!m_NotifyPending)
            {
                m_NotifyPending = true;
                PostNotification();
            }
        }
        if (notify != nullptr)
            notify->m_LogsUpdated.Invoke();
    }

    // Under the lock, so that the module (and with it the queue) cannot go while the work is posted. Lines from
    // other threads are announced on the main thread, once for all that came before the announcement runs: the
    // viewers' handlers touch interface objects, which only the main thread may.
    void PostNotification()
    {
        m_MainThreadQueue->Post([weak = weak_from_this()] {
            if (const std::shared_ptr<Capture> self = weak.lock())
                self->NotifyOnMainThread();
        });
    }

    void NotifyOnMainThread()
    {
        LogModule* owner = nullptr;
        {
            std::lock_guard lock(m_Mutex);
            // Cleared before the handlers run: a line that comes meanwhile is announced again.
            m_NotifyPending = false;
            owner = m_Owner;
        }
        if (owner != nullptr)
            owner->m_LogsUpdated.Invoke();
    }

    mutable std::mutex m_Mutex;
    engine::BoundedHistory<std::shared_ptr<LogEntry>> m_Entries;
    LogModule* m_Owner; // null once the module has gone
    engine::TaskRuntime* m_MainThreadQueue; // the module's world's; null once the module has gone
    const std::thread::id m_MainThread;
    bool m_NotifyPending = false; // an announcement is posted and has not run yet
};

LogModule::LogEntry::LogEntry(engine::LogLevel logType, std::string logMessage, std::string logStackTrace)
    : m_Type(ConvertType(logType, logMessage))
    , m_Message(std::move(logMessage))
    , m_StackTrace(std::move(logStackTrace))
    , m_Color(GetColor(m_Type))
{
}

std::string LogModule::LogEntry::ConvertType(engine::LogLevel logType, std::string_view logMessage)
{
    if (!logMessage.empty() && logMessage.front() == '#')
    {
        const std::size_t closing = logMessage.find('#', 1);
        if (closing != std::string_view::npos)
            return std::string(logMessage.substr(1, closing - 1));
    }
    return std::string(engine::ToString(logType));
}

engine::Color LogModule::LogEntry::GetColor(std::string_view type)
{
    if (type == "Assert")
        return AssertColor;
    if (type == "Error")
        return ErrorColor;
    if (type == "Exception")
        return ExceptionColor;
    if (type == "Log")
        return LogColor;
    if (type == "Warning")
        return WarningColor;
    return HashColor(type);
}

engine::Color LogModule::LogEntry::HashColor(std::string_view text)
{
    const std::uint32_t hash = TextHash(text);
    return Bytes(static_cast<std::uint8_t>(hash & 0xFFu), static_cast<std::uint8_t>((hash >> 8) & 0xFFu),
                 static_cast<std::uint8_t>((hash >> 16) & 0xFFu));
}

void LogModule::DeclareFields(engine::FieldTable<LogModule>& fields)
{
    fields.Add("m_MaxLogEntryCount", &LogModule::m_MaxLogEntryCount).AtLeast(1);
}

LogModule::LogModule() = default;

LogModule::~LogModule()
{
    if (!m_Capture)
        return;
    engine::Log::RemoveSink(m_Capture->sinkId);
    m_Capture->Detach();
}

void LogModule::Init(ModuleManager& moduleManager)
{
    BaseModule::Init(moduleManager);
    if (m_Capture)
        return;
    // A count below 1 is refused when the module is read; one set in code is held to the same floor.
    const std::size_t capacity = m_MaxLogEntryCount > 0 ? static_cast<std::size_t>(m_MaxLogEntryCount) : 1;
    m_Capture = std::make_shared<Capture>(*this, capacity, GetScene()->GetWorld().Tasks());
    m_Capture->sinkId = engine::Log::AddSink(m_Capture);
}

void LogModule::SendLogs()
{
    if (sendLogsAction)
        sendLogsAction();
}

std::vector<std::shared_ptr<LogModule::LogEntry>> LogModule::logEntries() const
{
    if (!m_Capture)
        return {};
    return m_Capture->Snapshot();
}

std::vector<std::string> LogModule::logTypes() const
{
    std::vector<std::string> types;
    for (const std::shared_ptr<LogEntry>& entry : logEntries())
    {
        if (std::find(types.begin(), types.end(), entry->type()) == types.end())
            types.push_back(entry->type());
    }
    return types;
}

} // namespace zentu
