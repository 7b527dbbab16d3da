#include "core/PersistenceModule.h"

#include "engine/base/Log.h"
#include "engine/di/Injector.h"
#include "engine/object/GameObject.h"
#include "engine/platform/IPreferences.h"

namespace zentu
{

void PersistenceModule::InjectDependencies(engine::Injector& injector)
{
    BaseModule::InjectDependencies(injector);
    injector.Call(*this, &PersistenceModule::Construct);
}

void PersistenceModule::Construct(engine::IPreferences& preferences)
{
    m_Preferences = &preferences;
}

bool PersistenceModule::Save(const RecordRef& data)
{
    if (!data.HasRecord())
    {
        ENGINE_LOG_ERROR("PersistenceModule: no record to save",
                         data.ClassName().empty() ? "" : engine::Concat(" under \"", data.ClassName(), "\""));
        return false;
    }
    return Store(GetSaveName(data.ClassName()), data.Write());
}

void PersistenceModule::Load(RecordRef& data)
{
    // A reference without a record has nothing to fill; the data object that offered it refuses it.
    if (!data.HasRecord())
        return;
    const std::string key = GetSaveName(data.ClassName());
    const std::string text = StoredText(key);
    if (text.empty())
        return;
    if (!data.ReadInto(text, ReadLabel(key)))
        SetAside(key, text, "the record keeps its values");
}

std::string PersistenceModule::Load(std::string_view name)
{
    return StoredText(GetSaveName(name));
}

bool PersistenceModule::ClearAllData()
{
    engine::IPreferences* preferences = Preferences();
    if (preferences == nullptr)
        return false;
    preferences->DeleteAll();
    return Flush(*preferences, "clearing every entry");
}

std::string PersistenceModule::GetSaveName(std::string_view name)
{
    return std::string(name);
}

engine::IPreferences* PersistenceModule::Preferences() const
{
    if (m_Preferences == nullptr)
        ENGINE_LOG_ERROR("PersistenceModule on '", Owner().Name(),
                         "' has no preferences store: it was never injected, so nothing is stored or read");
    return m_Preferences;
}

std::string PersistenceModule::StoredText(const std::string& key) const
{
    const engine::IPreferences* preferences = Preferences();
    return preferences != nullptr ? preferences->GetString(key) : std::string();
}

bool PersistenceModule::Store(const std::string& key, const std::string& text)
{
    engine::IPreferences* preferences = Preferences();
    if (preferences == nullptr)
        return false;
    preferences->SetString(key, text);
    return Flush(*preferences, engine::Concat("saving \"", key, "\""));
}

void PersistenceModule::SetAside(const std::string& key, const std::string& text, std::string_view outcome)
{
    engine::IPreferences* preferences = Preferences();
    if (preferences == nullptr)
        return;
    // Every damaged text gets a slot of its own, so one kept aside before is not lost to a later one; past the
    // last slot the newest replaces the one there.
    std::string asideKey = key + std::string(UnreadableSuffix);
    for (int slot = 2; slot <= MaxUnreadableCopies && preferences->HasKey(asideKey); ++slot)
        asideKey = engine::Concat(key, UnreadableSuffix, ".", slot);
    // The text itself is never logged: records carry tokens and ids.
    ENGINE_LOG_ERROR("PersistenceModule: the stored record \"", key, "\" cannot be read; its text is moved to \"",
                     asideKey, "\" and ", outcome);
    // Moved, not copied: the next start finds nothing under the key rather than reporting the same text again.
    preferences->SetString(asideKey, text);
    preferences->DeleteKey(key);
    (void)Flush(*preferences, engine::Concat("moving \"", key, "\" aside"));
}

bool PersistenceModule::Flush(engine::IPreferences& preferences, std::string_view change)
{
    if (preferences.Save())
        return true;
    ENGINE_LOG_ERROR("PersistenceModule: the preferences store could not be flushed after ", change,
                     "; the change holds for this run and is written by the next flush that succeeds");
    return false;
}

std::string PersistenceModule::ReadLabel(std::string_view key)
{
    return engine::Concat("preferences ", key);
}

} // namespace zentu
