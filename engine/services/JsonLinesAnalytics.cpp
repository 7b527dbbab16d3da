/*
 * Writes analytics calls to a file in the data folder, one JSON object a line, and decides for
 * each destination whether its calls go there or to the null object. A recording method starts
 * from Line, which holds the time, destination and call, adds its own fields and hands the result
 * to Append. Trouble with the file does not reach the caller: events are dropped and the game goes
 * on. AnalyticsServices shares a single file object between the destinations that are on.
 */
#include "engine/services/JsonLinesAnalytics.h"

#include "engine/base/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/serial/Json.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace engine
{

// The appended file: opened once, each line handed to the system in one write.
class JsonLinesFile final
{
public:
    // A failure at any step leaves m_Descriptor at -1, which turns each later Append into a no-op.
    // The folder is the part of FileName before its first slash.
    explicit JsonLinesFile(const DataFolder& folder)
    {
        const std::string_view name = JsonLinesAnalytics::FileName;
        const std::string_view subFolder = name.substr(0, name.find('/'));
        if (!folder.CreateFolder(subFolder))
        {
            ENGINE_LOG_ERROR("#ANALYTICS# The analytics folder '", subFolder, "' cannot be made; events go nowhere");
            return;
        }
        const auto path = folder.PathFor(name);
        if (!path)
            return;
        m_Path = path->string();
        // O_APPEND keeps the lines of earlier runs and puts each write at the current end. A newly
        // made file is readable and writable by its owner only.
        m_Descriptor = ::open(m_Path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (m_Descriptor < 0)
            ENGINE_LOG_ERROR("#ANALYTICS# The analytics file '", m_Path, "' cannot be opened: ", std::strerror(errno));
    }
    ~JsonLinesFile()
    {
        if (m_Descriptor >= 0)
            ::close(m_Descriptor);
    }
    // A copy would close the same descriptor a second time.
    JsonLinesFile(const JsonLinesFile&) = delete;
    JsonLinesFile& operator=(const JsonLinesFile&) = delete;

    void Append(const Json& line)
    {
        if (m_Descriptor < 0)
            return;
        // Without indentation the dump holds no raw line break, as breaks inside strings are
        // escaped. Invalid UTF-8 is replaced, where the default handler would throw.
        const std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
        const ssize_t written = ::write(m_Descriptor, text.data(), text.size());
        if (written == static_cast<ssize_t>(text.size()))
            return;
        // Logged for the first failure only, since the flag is never reset; otherwise a full disk
        // would log once per event.
        if (!m_FailureLogged)
        {
            ENGINE_LOG_ERROR("#ANALYTICS# Writing the analytics file '", m_Path, "' failed: ",
                             written < 0 ? std::strerror(errno) : "short write");
            m_FailureLogged = true;
        }
        if (written > 0)
        {
            // Cut the half line off, so the file stays one object a line.
            const off_t end = ::lseek(m_Descriptor, 0, SEEK_END);
            // If 40 bytes of a 100-byte line were written and the file now ends at 1040, it is cut
            // back to 1000. A failed lseek gives -1, which fails the first test and skips the cut.
            if (end >= written && ::ftruncate(m_Descriptor, end - written) != 0)
                ENGINE_LOG_ERROR("#ANALYTICS# A half-written line stays in '", m_Path, "'");
        }
    }

private:
    std::string m_Path;
    int m_Descriptor = -1;
    bool m_FailureLogged = false;
};

namespace
{

[[nodiscard]] Json ToJson(const AnalyticsValue& value)
{
    return std::visit([](const auto& v) { return Json(v); }, value);
}

// A null map becomes JSON null and an empty one becomes {}, so the file shows which was sent.
[[nodiscard]] Json ToJson(const AnalyticsParameters* parameters)
{
    if (parameters == nullptr)
        return nullptr;
    Json object = Json::object();
    for (const auto& [key, value] : *parameters)
        object[key] = ToJson(value);
    return object;
}

[[nodiscard]] Json Line(std::string_view destination, std::string_view call)
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    Json line = Json::object();
    // Whole seconds since the system clock's epoch; the fraction is cut off.
    line["time"] = std::chrono::duration_cast<std::chrono::seconds>(now).count();
    line["destination"] = destination;
    line["call"] = call;
    return line;
}

} // namespace

JsonLinesAnalytics::JsonLinesAnalytics(const DataFolder& folder)
    : m_File(std::make_unique<JsonLinesFile>(folder))
{
}

// Defaulted here because JsonLinesFile is complete only in this source, and deleting it through
// the unique_ptr needs the full type.
JsonLinesAnalytics::~JsonLinesAnalytics() = default;

AnalyticsStatus JsonLinesAnalytics::SendCustomEvent(std::string_view name, const AnalyticsParameters* parameters)
{
    Json line = Line("engineAnalytics", "customEvent");
    line["name"] = name;
    line["parameters"] = ToJson(parameters);
    m_File->Append(line);
    // Ok even when the line was not written, as Append reports nothing back.
    return AnalyticsStatus::Ok;
}

void JsonLinesAnalytics::Send(const AttributionEvent& event)
{
    Json line = Line("attribution", "event");
    line["name"] = event.Name();
    Json values = Json::object();
    // The event's list may hold a key twice, but the object keeps one value per key, so the last
    // one set wins.
    for (const auto& [key, value] : event.Values())
        values[key] = std::visit([](const auto& v) { return Json(v); }, value);
    line["parameters"] = std::move(values);
    m_File->Append(line);
}

void JsonLinesAnalytics::SetIdentityLink(const IdentityLink& link)
{
    Json line = Line("attribution", "identityLink");
    Json values = Json::object();
    for (const auto& [key, value] : link)
        values[key] = value;
    line["parameters"] = std::move(values);
    m_File->Append(line);
}

void JsonLinesAnalytics::LogCustomEvent(std::string_view name, const AnalyticsParameters* parameters)
{
    Json line = Line("crashReports", "customEvent");
    line["name"] = name;
    line["parameters"] = ToJson(parameters);
    m_File->Append(line);
}

void JsonLinesAnalytics::Initialize(InitComplete onInitComplete, FocusChanged onFocusChanged)
{
    (void)onFocusChanged; // nothing here ever hides the game
    // Set before the callback, which runs before this method returns and may already ask
    // IsInitialized. No line is written for the start.
    m_SocialInitialized = true;
    if (onInitComplete)
        onInitComplete();
}

void JsonLinesAnalytics::ActivateApp()
{
    m_File->Append(Line("socialNetwork", "activateApp"));
}

void JsonLinesAnalytics::FetchDeferredAppLink(AppLinkFetched onFetched)
{
    // Answers at once with a result that has no error, which counts as fetched. The fetch leaves
    // no line in the file.
    if (onFetched)
        onFetched(AppLinkResult{});
}

void JsonLinesAnalytics::LogAppEvent(std::string_view name, std::optional<float> valueToSum,
                                     const AnalyticsParameters* parameters)
{
    Json line = Line("socialNetwork", "appEvent");
    line["name"] = name;
    // Left out when there is no value, unlike the parameters, which are written as null.
    if (valueToSum)
        line["valueToSum"] = *valueToSum;
    line["parameters"] = ToJson(parameters);
    m_File->Append(line);
}

// The file object is made when at least one destination is on, so a pointer taken from it is never
// null; with all four off, no folder or file is made. With only crashReports on, the other three
// point to m_Null. The pointers read m_File, so it has to be declared before them.
AnalyticsServices::AnalyticsServices(const AppSettings::AnalyticsDestinations& on, const DataFolder& folder)
    : m_File(on.engineAnalytics || on.attribution || on.crashReports || on.socialNetwork
                 ? std::make_unique<JsonLinesAnalytics>(folder)
                 : nullptr)
    , m_EngineAnalytics(on.engineAnalytics ? static_cast<IEngineAnalytics*>(m_File.get()) : &m_Null)
    , m_Attribution(on.attribution ? static_cast<IAttribution*>(m_File.get()) : &m_Null)
    , m_CrashReports(on.crashReports ? static_cast<ICrashReportEvents*>(m_File.get()) : &m_Null)
    , m_Social(on.socialNetwork ? static_cast<ISocialSdk*>(m_File.get()) : &m_Null)
{
}

AnalyticsServices::~AnalyticsServices() = default;

std::string_view ToString(AnalyticsStatus status)
{
    switch (status)
    {
    case AnalyticsStatus::Ok:
        return "Ok";
    case AnalyticsStatus::NotInitialized:
        return "NotInitialized";
    // The one text that differs from its enumerator's name.
    case AnalyticsStatus::Disabled:
        return "AnalyticsDisabled";
    case AnalyticsStatus::TooManyItems:
        return "TooManyItems";
    case AnalyticsStatus::SizeLimitReached:
        return "SizeLimitReached";
    case AnalyticsStatus::TooManyRequests:
        return "TooManyRequests";
    case AnalyticsStatus::InvalidName:
        return "InvalidName";
    }
    // Reached only by a value outside the enumerators. With no default case, a compiler can warn
    // when a new status is not handled.
    return "Unknown";
}

} // namespace engine
