/*
 * Reads the game's settings from JSON, all or nothing: the first problem ends the read with a
 * message naming the file and the member. ReadAppSettings fetches the text, ParseAppSettings
 * parses it, and SettingsReader turns the document into an AppSettings. Its Read first takes in
 * the members and then checks the rules that span members or concern their content. Each failure
 * goes through Fail into m_Error, while unknown members only cause a warning.
 */
#include "engine/content/AppSettings.h"

#include "engine/base/Log.h"
#include "engine/content/ContentFiles.h"
#include "engine/serial/Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <system_error>
#include <utility>

namespace engine
{

namespace
{

constexpr std::string_view HttpScheme = "http://";
constexpr std::string_view HttpsScheme = "https://";
constexpr std::string_view CertificateBegin = "-----BEGIN CERTIFICATE-----";
constexpr std::string_view CertificateEnd = "-----END CERTIFICATE-----";

// Words that follow "found " in the messages. The parser's three number types read alike, since
// the difference means nothing to whoever edits the file.
[[nodiscard]] std::string_view KindName(const Json& value)
{
    switch (value.type())
    {
    case Json::value_t::null:
        return "null";
    case Json::value_t::object:
        return "an object";
    case Json::value_t::array:
        return "a list";
    case Json::value_t::string:
        return "text";
    case Json::value_t::boolean:
        return "true or false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "a number";
    default:
        return "something else";
    }
}

[[nodiscard]] bool IsLoopbackHost(std::string_view host)
{
    // Compared as whole text, so only this lower-case name and the bracketed IPv6 form match.
    if (host == "localhost" || host == "[::1]")
        return true;
    // 127.0.0.0/8, written as four decimal parts.
    if (!host.starts_with("127."))
        return false;
    int parts = 0;
    std::size_t start = 0;
    // The test is <= so that a trailing dot still gives one more, empty part, which is then
    // refused. After a normal last part, start is size + 1 and the loop ends.
    while (start <= host.size())
    {
        // Without another dot, find gives npos, and min turns that into the end of the host.
        const std::size_t dot = std::min(host.find('.', start), host.size());
        unsigned value = 0;
        const char* first = host.data() + start;
        const char* last = host.data() + dot;
        const auto [end, error] = std::from_chars(first, last, value);
        // Refuses an empty part, a part that is not all digits, one too large for unsigned, and
        // one above 255. A host name that merely begins with "127." therefore fails here.
        if (first == last || error != std::errc() || end != last || value > 255)
            return false;
        ++parts;
        start = dot + 1;
    }
    // Short forms such as "127.1" have only two parts and do not count.
    return parts == 4;
}

// Why the address is not one the game may use, or empty.
[[nodiscard]] std::string CheckUrl(std::string_view url)
{
    // The scheme is matched in lower case only.
    const bool https = url.starts_with(HttpsScheme);
    if (!https && !url.starts_with(HttpScheme))
        return "is neither an http nor an https address";
    // Without the cast, bytes of 0x80 and above would be negative where char is signed and would
    // pass for control characters.
    if (std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; }))
        return "holds a blank or a control character";
    const std::string_view rest = url.substr(https ? HttpsScheme.size() : HttpScheme.size());
    // The authority ends at the first '/', '?' or '#', or takes all the rest when there is none.
    // From "[::1]:8443/api" it is "[::1]:8443", which splits into host "[::1]" and port "8443".
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    std::string_view host = authority;
    std::string_view port;
    // An IPv6 host has colons of its own, so a port is looked for only after the closing bracket.
    if (authority.starts_with('['))
    {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return "has an unclosed '[' in its host";
        host = authority.substr(0, close + 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty() && !after.starts_with(':'))
            return "has text after its host";
        port = after.empty() ? after : after.substr(1);
    }
    else if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos)
    {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty())
        return "has no host";
    // The sizes differ exactly when a ':' follows the host. A colon with nothing after it is
    // therefore an empty port and refused, while no colon at all skips the check.
    if (authority.size() != host.size())
    {
        unsigned number = 0;
        const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
        // The number must use up the whole port: "80a" stops early and fails, and 65536 fails the
        // range.
        if (port.empty() || error != std::errc() || end != port.data() + port.size() || number == 0 || number > 65535)
            return "has a port that is not a number from 1 to 65535";
    }
    // This comes last because it needs the host without its port.
    if (!https && !IsLoopbackHost(host))
        return "uses plain http for a host that is not a loopback address; use https";
    return {};
}

// Reads the members one by one; the first problem ends the read with a message naming where it is.
class SettingsReader final
{
public:
    // The label is kept as a view, so its text must outlive the reader.
    explicit SettingsReader(std::string_view fileLabel)
        : m_File(fileLabel)
    {
    }

    [[nodiscard]] std::optional<AppSettings> Read(const Json& document);
    [[nodiscard]] const std::string& Error() const { return m_Error; }

private:
    // Returns false in every case, so a caller can record the problem and leave in one statement.
    bool Fail(std::string_view where, std::string_view what)
    {
        m_Error = Concat(m_File, ": ", where, ": ", what);
        return false;
    }
    // The member, or null (and the error set) when a required one is missing.
    const Json* Member(const Json& object, const std::string& where, std::string_view key, bool required);
    bool ReadText(const Json& object, const std::string& prefix, std::string_view key, std::string& target,
                  bool required = true);
    bool ReadBool(const Json& object, const std::string& prefix, std::string_view key, bool& target,
                  bool required = true);
    bool ReadAnalytics(const Json& document, AppSettings& settings);
    bool ReadEnvironments(const Json& document, AppSettings& settings);
    bool ReadSafeArea(const Json& document, AppSettings& settings);
    void WarnUnknown(const Json& object, const std::string& prefix, std::initializer_list<std::string_view> known);

    std::string_view m_File;
    std::string m_Error;
};

// Null has two meanings: a required member is absent and the error is set, or an optional one is
// absent and nothing is wrong. Callers tell them apart by the required flag they passed. The
// pointer leads into the document and is valid only as long as that is.
const Json* SettingsReader::Member(const Json& object, const std::string& where, std::string_view key, bool required)
{
    const auto member = object.find(key);
    if (member == object.end())
    {
        if (required)
            Fail(where, "missing member");
        return nullptr;
    }
    return &*member;
}

bool SettingsReader::ReadText(const Json& object, const std::string& prefix, std::string_view key, std::string& target,
                              bool required)
{
    const std::string where = prefix + std::string(key);
    const Json* member = Member(object, where, key, required);
    // An absent optional member counts as success and leaves target as it was, so its default
    // stands.
    if (member == nullptr)
        return !required;
    // The found kind is named but never the value: one of these members is a password.
    if (!member->is_string())
        return Fail(where, Concat("expected text, found ", KindName(*member)));
    target = member->get<std::string>();
    return true;
}

bool SettingsReader::ReadBool(const Json& object, const std::string& prefix, std::string_view key, bool& target,
                              bool required)
{
    const std::string where = prefix + std::string(key);
    const Json* member = Member(object, where, key, required);
    if (member == nullptr)
        return !required;
    // Only JSON true and false pass; 1 or "true" is refused.
    if (!member->is_boolean())
        return Fail(where, Concat("expected true or false, found ", KindName(*member)));
    target = member->get<bool>();
    return true;
}

void SettingsReader::WarnUnknown(const Json& object, const std::string& prefix,
                                 std::initializer_list<std::string_view> known)
{
    for (const auto& [key, value] : object.items())
    {
        // A misspelt optional member shows up only through this warning: with "atribution" in the
        // file, the attribution setting silently keeps its default.
        if (std::find(known.begin(), known.end(), key) == known.end())
            ENGINE_LOG_WARNING(m_File, ": ", prefix, key, ": unknown member, ignored");
    }
}

bool SettingsReader::ReadAnalytics(const Json& document, AppSettings& settings)
{
    // Without this object, every destination keeps the default that AppSettings gives it.
    const Json* analytics = Member(document, "analytics", "analytics", false);
    if (analytics == nullptr)
        return true;
    if (!analytics->is_object())
        return Fail("analytics", Concat("expected an object, found ", KindName(*analytics)));
    AppSettings::AnalyticsDestinations& on = settings.analytics;
    // The || chain stops at the first failure, so the error kept is that of the first bad member.
    if (!ReadBool(*analytics, "analytics.", "engineAnalytics", on.engineAnalytics, false) ||
        !ReadBool(*analytics, "analytics.", "attribution", on.attribution, false) ||
        !ReadBool(*analytics, "analytics.", "crashReports", on.crashReports, false) ||
        !ReadBool(*analytics, "analytics.", "socialNetwork", on.socialNetwork, false))
        return false;
    WarnUnknown(*analytics, "analytics.", {"engineAnalytics", "attribution", "crashReports", "socialNetwork"});
    return true;
}

bool SettingsReader::ReadEnvironments(const Json& document, AppSettings& settings)
{
    const Json* list = Member(document, "environments", "environments", true);
    if (list == nullptr)
        return false;
    if (!list->is_array())
        return Fail("environments", Concat("expected a list, found ", KindName(*list)));
    // An empty list could never satisfy the later check that currentEnvironment names an entry.
    if (list->empty())
        return Fail("environments", "at least one environment is needed");
    for (std::size_t i = 0; i < list->size(); ++i)
    {
        const Json& item = (*list)[i];
        const std::string prefix = Concat("environments[", i, "].");
        // The prefix ends in a dot for joining member names; here the item itself is at fault, so
        // the dot is cut off, giving "environments[0]".
        if (!item.is_object())
            return Fail(prefix.substr(0, prefix.size() - 1), Concat("expected an object, found ", KindName(item)));
        AppSettings::Environment environment;
        if (!ReadText(item, prefix, "name", environment.name) || !ReadText(item, prefix, "url", environment.url) ||
            !ReadBool(item, prefix, "isProduction", environment.isProduction) ||
            !ReadBool(item, prefix, "isLocalhost", environment.isLocalhost))
            return false;
        if (environment.name.empty())
            return Fail(prefix + "name", "must not be empty");
        // Names must be unique because CurrentEnvironment looks an entry up by name and takes the
        // first match. Comparing with the entries accepted so far is enough, as each later one is
        // compared in its turn.
        const bool taken = std::any_of(settings.environments.begin(), settings.environments.end(),
                                       [&](const AppSettings::Environment& e) { return e.name == environment.name; });
        if (taken)
            return Fail(prefix + "name", Concat("'", environment.name, "' names two environments"));
        if (const std::string problem = CheckUrl(environment.url); !problem.empty())
            return Fail(prefix + "url", Concat("'", environment.url, "' ", problem));
        WarnUnknown(item, prefix, {"name", "url", "isProduction", "isLocalhost"});
        // The move comes last, since the checks and messages above still use the entry's name and
        // address.
        settings.environments.push_back(std::move(environment));
    }
    return true;
}

bool SettingsReader::ReadSafeArea(const Json& document, AppSettings& settings)
{
    const Json* member = Member(document, "safeArea", "safeArea", false);
    if (member == nullptr)
        return true;
    constexpr std::string_view Expected = "expected [x, y, width, height] in pixels, width and height above 0";
    // An explicit null is not the same as leaving the member out: it is no array and fails here.
    if (!member->is_array() || member->size() != 4)
        return Fail("safeArea", Expected);
    float values[4] = {};
    for (std::size_t i = 0; i < 4; ++i)
    {
        // The number test guards the conversion, which would throw for a value of another type.
        const Json& value = (*member)[i];
        // Whole screens are far below a float's exact range; anything not a finite number is refused.
        if (!value.is_number() || !std::isfinite(value.get<double>()))
            return Fail(Concat("safeArea[", i, "]"), Concat("expected a number, found ", KindName(value)));
        values[i] = static_cast<float>(value.get<double>());
    }
    // Tested after narrowing to float, so a tiny width such as 1e-60, which can become 0, is
    // refused too. x and y may be zero or negative.
    if (!(values[2] > 0.0f) || !(values[3] > 0.0f))
        return Fail("safeArea", Expected);
    settings.safeArea = Rect{values[0], values[1], values[2], values[3]};
    return true;
}

std::optional<AppSettings> SettingsReader::Read(const Json& document)
{
    if (!document.is_object())
    {
        m_Error = Concat(m_File, ": the settings must be a JSON object, found ", KindName(document));
        return std::nullopt;
    }
    AppSettings settings;
    // Members are read in this order and the first failure ends the chain, so a file with several
    // mistakes reports one at a time. Only the certificate, the safe area and the analytics may be
    // left out.
    if (!ReadEnvironments(document, settings) ||
        !ReadText(document, "", "currentEnvironment", settings.currentEnvironment) ||
        !ReadText(document, "", "clientVersion", settings.clientVersion) ||
        !ReadText(document, "", "guestPassword", settings.guestPassword) ||
        !ReadText(document, "", "pinnedCertificatePem", settings.pinnedCertificatePem, false) ||
        !ReadText(document, "", "assetBundleServerUrl", settings.assetBundleServerUrl) ||
        !ReadSafeArea(document, settings) || !ReadAnalytics(document, settings))
        return std::nullopt;

    // Possible only now that both the list and the chosen name are read. It also means that
    // settings returned from here have a current environment.
    if (settings.CurrentEnvironment() == nullptr)
    {
        std::string names;
        for (const auto& environment : settings.environments)
            names += (names.empty() ? "" : ", ") + environment.name;
        Fail("currentEnvironment",
             Concat("'", settings.currentEnvironment, "' names no environment (there are: ", names, ")"));
        return std::nullopt;
    }
    // The version becomes a path segment of every request ("0.1.0" -> "0-1-0").
    const bool versionIsPlain = !settings.clientVersion.empty() &&
                                std::all_of(settings.clientVersion.begin(), settings.clientVersion.end(), [](char c) {
                                    // The ranges are spelled out because std::isalnum depends on
                                    // the locale. A '/' or '%' is refused, so the version cannot
                                    // split or escape the path segment it becomes.
                                    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                           c == '.' || c == '_' || c == '-';
                                });
    if (!versionIsPlain)
    {
        Fail("clientVersion", "must be non-empty and hold only letters, digits, '.', '_' and '-'");
        return std::nullopt;
    }
    if (settings.guestPassword.empty())
    {
        Fail("guestPassword", "must not be empty");
        return std::nullopt;
    }
    const std::string_view pem = settings.pinnedCertificatePem;
    // Empty means no pinned certificate. Otherwise only the presence of both markers is tested
    // here; what stands between them is not decoded.
    if (!pem.empty() &&
        (pem.find(CertificateBegin) == std::string_view::npos || pem.find(CertificateEnd) == std::string_view::npos))
    {
        Fail("pinnedCertificatePem", "is not a PEM certificate (empty for none)");
        return std::nullopt;
    }
    // The same rules as for an environment's address, so plain http is accepted here for a
    // loopback host only.
    if (const std::string problem = CheckUrl(settings.assetBundleServerUrl); !problem.empty())
    {
        Fail("assetBundleServerUrl", Concat("'", settings.assetBundleServerUrl, "' ", problem));
        return std::nullopt;
    }
    // Bundle addresses are made by appending a file name to it.
    if (!settings.assetBundleServerUrl.ends_with('/'))
    {
        // Without the slash, a base ending in "bundles" and a file "aliens" would join into
        // "bundlesaliens".
        Fail("assetBundleServerUrl", Concat("'", settings.assetBundleServerUrl, "' must end in \"/\""));
        return std::nullopt;
    }
    // Reached only when everything else was accepted, so refused settings give no warnings about
    // top-level members.
    WarnUnknown(document, "",
                {"environments", "currentEnvironment", "clientVersion", "guestPassword", "pinnedCertificatePem",
                 "assetBundleServerUrl", "safeArea", "analytics"});
    return settings;
}

} // namespace

const AppSettings::Environment* AppSettings::CurrentEnvironment() const
{
    // Searched anew on each call, so a later change to currentEnvironment takes effect at once.
    // Null when no entry has that name.
    const auto found = std::find_if(environments.begin(), environments.end(), [&](const Environment& environment) {
        return environment.name == currentEnvironment;
    });
    return found == environments.end() ? nullptr : &*found;
}

AppSettings::Environment* AppSettings::CurrentEnvironment()
{
    // as_const picks the const overload; without it this function would call itself forever.
    // Casting const away is allowed because this object is not const here.
    return const_cast<Environment*>(std::as_const(*this).CurrentEnvironment());
}

AppSettingsReadResult ParseAppSettings(std::string_view text, std::string_view fileLabel)
{
    // The parse error never quotes the text the parser last read, which may be part of the password.
    const ContentJson parsed = ParseContentJson(text);
    if (!parsed.document)
        return {std::nullopt, Concat(fileLabel, ": ", parsed.error)};
    SettingsReader reader(fileLabel);
    std::optional<AppSettings> settings = reader.Read(*parsed.document);
    // The reader sets its error only when it fails, so the result holds either settings and an
    // empty error or no settings and a message.
    return {std::move(settings), reader.Error()};
}

AppSettingsReadResult ReadAppSettings(const std::filesystem::path& file)
{
    // A named local, because the reader keeps only a view of the label while it works.
    const std::string label = file.string();
    std::error_code error;
    // Tested first to give a folder its own message. The error code is not looked at: a path that
    // does not exist gives false and goes on to the read below.
    if (std::filesystem::is_directory(file, error))
        return {std::nullopt, label + ": is a folder, not a settings file"};
    const std::optional<std::string> text = ReadContentFile(file);
    if (!text)
        return {std::nullopt, label + ": the settings file cannot be opened"};
    return ParseAppSettings(*text, label);
}

} // namespace engine
