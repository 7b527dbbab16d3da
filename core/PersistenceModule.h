#pragma once

#include "core/BaseModule.h"
#include "core/ISerializationProvider.h"
#include "core/RecordRef.h"

#include "engine/base/TypeInfo.h"
#include "engine/serial/Records.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace engine
{
class IPreferences;
class Injector;
} // namespace engine

namespace zentu
{

// Keeps records on the device as JSON text in the preferences store, one entry per record, under a given name or
// the record's short class name ("SettingsRawData"); the store is flushed after every save. A module of the core
// scene without start, per-frame or quit work of its own; data objects use it as their serialization provider.
//
// Stored text that cannot be read as a record never stops the game: the error names the key, the text is moved to
// the key + UnreadableSuffix (flushed) so nothing of it is lost, and the load goes on as if nothing were stored.
class PersistenceModule final : public BaseModule, public ISerializationProvider
{
    ENGINE_TYPE(PersistenceModule)

public:
    static constexpr std::string_view UnreadableSuffix = ".unreadable";
    // Texts kept aside per key: key + UnreadableSuffix, then the same + ".2" up to this number.
    static constexpr int MaxUnreadableCopies = 9;

    void InjectDependencies(engine::Injector& injector) override;

    // Stores data as JSON under GetSaveName(name), then flushes the store. False (logged) when the flush failed:
    // the record then holds for this run and is written by the next flush that succeeds.
    template <SerializableRecord T>
    bool Save(std::string_view name, const T& data);
    // As above, under the short class name of T.
    template <SerializableRecord T>
    bool Save(const T& data);
    // As above, under the short class name of the record's class; false (logged) for no record.
    bool Save(const RecordRef& data) override;

    // The record stored under GetSaveName(name), read as T; a new default T when nothing is stored, the text is
    // empty or it cannot be read.
    template <SerializableRecord T>
    [[nodiscard]] T Load(std::string_view name);
    // As above, under the short class name of T.
    template <SerializableRecord T>
    [[nodiscard]] T Load();
    // Fills the record in place from the text under its short class name: members the text does not name keep
    // their values. Nothing stored, or text that cannot be read, leaves the record as it is.
    void Load(RecordRef& data) override;
    // The stored text; empty when nothing is stored.
    [[nodiscard]] std::string Load(std::string_view name);

    // Deletes every entry of the store and flushes it; false (logged) when the flush failed.
    bool ClearAllData();

    // The key a name is stored under: the name itself. The one place where keys could be decorated.
    [[nodiscard]] static std::string GetSaveName(std::string_view name);

private:
    void Construct(engine::IPreferences& preferences);

    // Null, with an error, when the module was never injected.
    [[nodiscard]] engine::IPreferences* Preferences() const;
    [[nodiscard]] std::string StoredText(const std::string& key) const;
    bool Store(const std::string& key, const std::string& text);
    // Moves text that cannot be read from key to key + UnreadableSuffix; outcome says what the load does instead.
    void SetAside(const std::string& key, const std::string& text, std::string_view outcome);
    static bool Flush(engine::IPreferences& preferences, std::string_view change);
    [[nodiscard]] static std::string ReadLabel(std::string_view key);

    engine::IPreferences* m_Preferences = nullptr; // injected; outlives the module
};

template <SerializableRecord T>
bool PersistenceModule::Save(std::string_view name, const T& data)
{
    return Store(GetSaveName(name), engine::WriteRecord(data));
}

template <SerializableRecord T>
bool PersistenceModule::Save(const T& data)
{
    return Save(engine::DeclaredTypeName<T>(), data);
}

template <SerializableRecord T>
T PersistenceModule::Load(std::string_view name)
{
    const std::string key = GetSaveName(name);
    const std::string text = StoredText(key);
    if (text.empty())
        return T{};
    std::optional<T> record = engine::ReadRecord<T>(text, ReadLabel(key));
    if (!record)
    {
        SetAside(key, text, "a new default record is used");
        return T{};
    }
    return std::move(*record);
}

template <SerializableRecord T>
T PersistenceModule::Load()
{
    return Load<T>(engine::DeclaredTypeName<T>());
}

} // namespace zentu
