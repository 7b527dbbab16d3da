#include "engine/platform/CredentialMigration.h"

#include "engine/base/Log.h"
#include "engine/platform/ICredentialStore.h"
#include "engine/platform/IPreferences.h"

#include <string>
#include <variant>

namespace engine
{

CredentialMigrationResult MoveCredentialFromPreferences(IPreferences& preferences, ICredentialStore& store,
                                                        std::string_view key)
{
    const auto stored = preferences.Find(key);
    if (!stored || !std::holds_alternative<std::string>(*stored))
        return CredentialMigrationResult::NothingToMove;
    const std::string text = std::get<std::string>(*stored);

    // A copy already in the store was written by this version, so it is newer than the one left in the clear.
    auto result = CredentialMigrationResult::Moved;
    if (const auto existing = store.Get(key); existing && *existing != text)
        result = CredentialMigrationResult::StoreKept;
    else if (!store.Set(key, text) || store.Get(key) != text)
    {
        ENGINE_LOG_ERROR("Credential \"", key,
                         "\" could not be moved from the preferences to the credential store; the preferences copy is "
                         "kept");
        return CredentialMigrationResult::Failed;
    }

    preferences.DeleteKey(key);
    if (!preferences.Save())
    {
        // Put back, so that the preferences do not drop it later in some unrelated Save while this call says the
        // copy is kept.
        preferences.SetString(key, text);
        ENGINE_LOG_ERROR("Credential \"", key,
                         "\" is in the credential store, but its preferences copy could not be deleted yet");
        return CredentialMigrationResult::Failed;
    }
    ENGINE_LOG(result == CredentialMigrationResult::Moved ? "Moved credential \""
                                                          : "Dropped the old copy of credential \"",
               key, "\" from the preferences into the credential store");
    return result;
}

} // namespace engine
