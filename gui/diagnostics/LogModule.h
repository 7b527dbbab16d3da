#pragma once

#include "core/BaseModule.h"

#include "engine/async/Signal.h"
#include "engine/base/TypeInfo.h"
#include "engine/math/Color.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{
enum class LogLevel;
template <typename T>
class FieldTable;
} // namespace engine

namespace zentu
{

// Keeps the most recent lines of the engine log, from every thread, for the in-game log viewers: each typed by its
// "#Tag#" (or else its level) and given a display colour, with secrets blanked. A module of the core scene, listed
// first so that the start-up lines are kept; it captures from its Init until it is destroyed. The viewers read the
// entries and hear of new ones through logsUpdated, which is raised on the main thread only. Nothing is written to
// disk or sent anywhere by the module itself.
class LogModule final : public BaseModule
{
    ENGINE_TYPE(LogModule)

public:
    // One captured line. Shared by the module's list and the viewers' lists, which may keep an entry the module has
    // dropped; nothing but a viewer's height changes after it is made.
    class LogEntry final
    {
    public:
        // The type and colour follow from the level and the message.
        LogEntry(engine::LogLevel logType, std::string logMessage, std::string logStackTrace);

        // The text between the message's opening "#" and the next "#" ("##..." gives ""), or else the level's name
        // ("Error", "Assert", "Warning", "Log", "Exception").
        [[nodiscard]] const std::string& type() const { return m_Type; }
        // The message as logged, tag included; secrets blanked.
        [[nodiscard]] const std::string& message() const { return m_Message; }
        [[nodiscard]] const std::string& stackTrace() const { return m_StackTrace; }
        // The level's colour when the type is a level's name, else a colour made from the type's hash, so that one
        // tag always has one colour.
        [[nodiscard]] const engine::Color& color() const { return m_Color; }

        float height = -1.0f; // the canvas viewer's measured row height; -1 until measured; main thread only

    private:
        [[nodiscard]] static std::string ConvertType(engine::LogLevel logType, std::string_view logMessage);
        [[nodiscard]] static engine::Color GetColor(std::string_view type);
        [[nodiscard]] static engine::Color HashColor(std::string_view text);

        std::string m_Type;
        std::string m_Message;
        std::string m_StackTrace;
        engine::Color m_Color;
    };

    int m_MaxLogEntryCount = 500; // the most entries kept, at least 1; read at Init

    static void DeclareFields(engine::FieldTable<LogModule>& fields);

    LogModule();
    ~LogModule() override;
    LogModule(const LogModule&) = delete;
    LogModule& operator=(const LogModule&) = delete;

    // Takes the room for the whole history at once, then captures every line the engine log receives, on whatever
    // thread, until the module is destroyed.
    void Init(ModuleManager& moduleManager) override;

    // Runs sendLogsAction when one is set; otherwise does nothing.
    void SendLogs();

    // A snapshot of the entries, oldest first; empty before Init.
    [[nodiscard]] std::vector<std::shared_ptr<LogEntry>> logEntries() const;
    // The distinct entry types, in the order they first appear among the entries (exact comparison).
    [[nodiscard]] std::vector<std::string> logTypes() const;

    // Raised on the main thread when entries have come: at once after a line logged on the main thread, and at the
    // main-thread queue's next pass, once, for all the lines that came from other threads meanwhile. No lock is held
    // while it runs, so a handler may log and read the entries.
    [[nodiscard]] engine::Signal<>& logsUpdated() { return m_LogsUpdated; }

    std::function<void()> sendLogsAction; // the send hook; nothing in the game sets one
    std::string logId; // the identifier under which the last logs were sent; nothing in the game sets it

private:
    class Capture;

    std::shared_ptr<Capture> m_Capture; // the engine log's sink; null before Init
    engine::Signal<> m_LogsUpdated{"Log module update handler failed"};
};

} // namespace zentu
