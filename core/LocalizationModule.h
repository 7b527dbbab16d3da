#pragma once

#include "core/BaseModule.h"

#include "engine/async/Signal.h"
#include "engine/base/TypeInfo.h"
#include "engine/serial/CompositeFormat.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace engine
{
class Injector;
class Resources;
class TextAsset;
} // namespace engine

namespace zentu
{

// Every text the player reads, looked up by key in the table of the current language, which is read from the
// text resource "Localizations/<language>". A module of the core scene; the GUI module listens to the hub's
// LanguageChanged event and the self-translating labels to the module's LanguageChanged callback.
//
// A text holds one "key = value" line per key, cut at every line feed and every carriage return. Only the first
// " = " splits, nothing is trimmed, and lines without it are comments. A value writes a line break as backslash-n.
// A line with an empty key is ignored, and a key given twice keeps its later value; both are logged as warnings.
class LocalizationModule final : public BaseModule
{
    ENGINE_TYPE(LocalizationModule)

public:
    static constexpr std::string_view DefaultLanguage = "en";
    static constexpr std::string_view TextFolder = "Localizations/";

    void InjectDependencies(engine::Injector& injector) override;

    // Makes "en" the current language and loads its texts without raising any event. A missing text is logged and
    // leaves the table empty; the start still finishes.
    void Init(ModuleManager& moduleManager) override;

    // Nothing when the language is already the current one; otherwise it becomes current, its texts are loaded and
    // the change events are raised: the hub's LanguageChanged first, then the module's callback.
    void ChangeLanguage(std::string_view newLanguage);
    // Loads that language's texts while the current language stays as it is; with fireEvents, raises the change
    // events, which carry the current language.
    void SetLanguage(std::string_view language, bool fireEvents);

    // The value of the key in the current table with each backslash-n turned into a line break; the key itself
    // when the table does not have it; the empty text for the empty key.
    [[nodiscard]] std::string Localize(std::string_view key) const;
    // Localize(keyFormat) as a composite format ("{0}", "{1:D2}") over args. A text the formatter refuses (a
    // malformed placeholder, an argument that is not there) is logged and comes back unformatted.
    [[nodiscard]] std::string LocalizeFormat(std::string_view keyFormat, std::span<const engine::FormatArg> args) const;
    [[nodiscard]] std::string LocalizeFormat(std::string_view keyFormat,
                                             std::initializer_list<engine::FormatArg> args) const
    {
        return LocalizeFormat(keyFormat, std::span<const engine::FormatArg>(args.begin(), args.size()));
    }
    // Empty until Init.
    [[nodiscard]] const std::string& CurrentLanguage() const { return m_CurrentLanguage; }
    // The text resource of a language; none, with an error, when there is none or it cannot be read.
    [[nodiscard]] std::shared_ptr<engine::TextAsset> GetTextAssetForLanguage(std::string_view language) const;

    // Raised after every load with events, after the hub's event.
    engine::Signal<> LanguageChanged{"#Localization# A LanguageChanged handler failed"};

private:
    void Construct(engine::Resources& resources);

    void LoadTranslations(std::string_view language, bool fireEvents);
    void RaiseLanguageChanged();

    engine::Resources* m_Resources = nullptr; // injected; outlives the module
    std::map<std::string, std::string, std::less<>> m_Dictionary; // of the language loaded last
    std::string m_CurrentLanguage;
};

} // namespace zentu
