/*
 * Keeps one table of translated texts and answers lookups from it. A load clears the table,
 * fetches the language's text resource, splits it into entries and, if asked, tells the hub and
 * then the module's own listeners. Injection has to come before Init, because the load goes
 * through the injected Resources. The current language and the table are separate state:
 * ChangeLanguage moves both, SetLanguage only the table. Values stay in the table as written and
 * are unescaped at lookup.
 */
#include "core/LocalizationModule.h"

#include "core/EventAggregator.h"
#include "core/LanguageChanged.h"

#include "engine/base/Log.h"
#include "engine/content/Resources.h"
#include "engine/content/TextAsset.h"
#include "engine/di/Injector.h"

#include <cstddef>
#include <utility>

namespace zentu
{

namespace
{

constexpr std::string_view Separator = " = ";
constexpr std::string_view EscapedLineBreak = "\\n";

using Dictionary = std::map<std::string, std::string, std::less<>>;

// Reads the "key = value" lines of one text. resourceName and the line numbers (a CR LF pair counts as one line
// end) only serve the warnings, so that an author finds the line.
Dictionary ReadTranslations(std::string_view text, std::string_view resourceName)
{
    Dictionary dictionary;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    // start may equal the size, for an empty text or after a closing line break. substr accepts
    // that and gives a last empty line, and the break on npos then ends the loop.
    while (start <= text.size())
    {
        const std::size_t end = text.find_first_of("\r\n", start);
        const std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
        ++lineNumber;

        const std::size_t separator = line.empty() ? std::string_view::npos : line.find(Separator);
        if (separator == 0)
        {
            // Localize answers the empty key with the empty text, so such a value could never be read.
            ENGINE_LOG_WARNING("#Localization# ", resourceName, " line ", lineNumber, ": no key before \"", Separator,
                               "\"; the line is ignored");
        }
        else if (separator != std::string_view::npos)
        {
            // try_emplace leaves an existing entry alone, so one lookup both detects the repeated
            // key and gives the slot to write. For "greeting = a = b" the separator is at 8 and
            // the value starts at 11, giving "a = b".
            const auto [at, added] = dictionary.try_emplace(std::string(line.substr(0, separator)));
            if (!added)
                ENGINE_LOG_WARNING("#Localization# ", resourceName, " line ", lineNumber, ": the key '", at->first,
                                   "' is given again; its later value is used");
            at->second = line.substr(separator + Separator.size());
        }

        if (end == std::string_view::npos)
            break;
        start = end + 1;
        // In "a = 1\r\nb = 2" the CR is at 5, so start becomes 6 and then 7. Without the skip the
        // LF would count as an empty line of its own and later warnings would name wrong lines.
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
    return dictionary;
}

std::string ReplaceEscapedLineBreaks(std::string_view value)
{
    std::string text;
    text.reserve(value.size());
    std::size_t start = 0;
    // The mark is two characters, a backslash and an n. In a\nb it is found at 1: "a" and a real
    // line feed are written, start becomes 3, and the tail "b" follows after the loop.
    for (std::size_t at = value.find(EscapedLineBreak); at != std::string_view::npos;
         at = value.find(EscapedLineBreak, start))
    {
        text.append(value.substr(start, at - start));
        text.push_back('\n');
        start = at + EscapedLineBreak.size();
    }
    text.append(value.substr(start));
    return text;
}

} // namespace

void LocalizationModule::InjectDependencies(engine::Injector& injector)
{
    BaseModule::InjectDependencies(injector);
    injector.Call(*this, &LocalizationModule::Construct);
}

void LocalizationModule::Construct(engine::Resources& resources)
{
    m_Resources = &resources;
}

void LocalizationModule::Init(ModuleManager& moduleManager)
{
    m_CurrentLanguage = DefaultLanguage;
    LoadTranslations(m_CurrentLanguage, false);
    BaseModule::Init(moduleManager);
}

void LocalizationModule::ChangeLanguage(std::string_view newLanguage)
{
    if (newLanguage == m_CurrentLanguage)
        return;
    // Set before the load, because the events raised there carry m_CurrentLanguage. It stays set
    // when the resource is missing, so a second call with the same language returns early without
    // another try.
    m_CurrentLanguage = newLanguage;
    LoadTranslations(m_CurrentLanguage, true);
}

void LocalizationModule::SetLanguage(std::string_view language, bool fireEvents)
{
    LoadTranslations(language, fireEvents);
}

std::string LocalizationModule::Localize(std::string_view key) const
{
    if (key.empty())
        return {};
    const auto found = m_Dictionary.find(key);
    if (found == m_Dictionary.end())
        return std::string(key);
    return ReplaceEscapedLineBreaks(found->second);
}

std::string LocalizationModule::LocalizeFormat(std::string_view keyFormat,
                                               std::span<const engine::FormatArg> args) const
{
    // An unknown key comes back as its own pattern, so "Wave {0}" with the argument 3 still gives
    // "Wave 3".
    std::string pattern = Localize(keyFormat);
    engine::CompositeFormatResult result = engine::TryFormatComposite(pattern, args);
    if (!result.Succeeded())
    {
        ENGINE_LOG_ERROR("#Localization# Cannot format the text of '", keyFormat, "' (", args.size(),
                         args.size() == 1 ? " argument" : " arguments", "): ", result.error,
                         "; it is shown unformatted");
        return pattern;
    }
    return std::move(result.text);
}

std::shared_ptr<engine::TextAsset> LocalizationModule::GetTextAssetForLanguage(std::string_view language) const
{
    const std::string path = engine::Concat(TextFolder, language);
    if (m_Resources == nullptr || !m_Resources->Exists(path))
    {
        ENGINE_LOG_ERROR("#Localization# Cannot find text asset for ", language);
        return nullptr;
    }
    std::shared_ptr<engine::TextAsset> asset = m_Resources->Load<engine::TextAsset>(path);
    if (!asset)
        ENGINE_LOG_ERROR("#Localization# Cannot read text asset for ", language, " from ", path);
    return asset;
}

void LocalizationModule::LoadTranslations(std::string_view language, bool fireEvents)
{
    // Cleared first, so that a failed load makes Localize show keys instead of texts left from the
    // previous language.
    m_Dictionary.clear();
    if (const std::shared_ptr<engine::TextAsset> asset = GetTextAssetForLanguage(language))
        m_Dictionary = ReadTranslations(asset->Text(), engine::Concat(TextFolder, language));
    if (fireEvents)
        RaiseLanguageChanged();
}

void LocalizationModule::RaiseLanguageChanged()
{
    // Listeners run after the table was replaced, so they can call Localize at once. The zentu::
    // prefix is needed because the member LanguageChanged hides the event class of that name.
    if (m_EventAggregator != nullptr)
        m_EventAggregator->Publish(zentu::LanguageChanged(m_CurrentLanguage));
    else
        ENGINE_LOG_ERROR("#Localization# LocalizationModule on '", Owner().Name(),
                         "' has no event hub: it was never injected, so only its own callback hears of the change");
    LanguageChanged.Invoke();
}

} // namespace zentu
