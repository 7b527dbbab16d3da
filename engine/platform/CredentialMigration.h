#pragma once

#include <string_view>

namespace engine
{

class ICredentialStore;
class IPreferences;

enum class CredentialMigrationResult
{
    NothingToMove, // the preferences hold no text under the key
    Moved, // the store holds the text and the preferences copy is deleted and saved
    StoreKept, // the store already held another text, which stays; the preferences copy is deleted and saved
    Failed, // logged; the preferences copy is kept, so a later call can try again
};

// Moves a text that an older version kept in the clear among the preferences into the credential store: write,
// read back and compare, then delete the preferences copy and save the preferences. The game decides when to call
// it (once at start-up is enough; later calls find nothing to move). The text is never logged.
[[nodiscard]] CredentialMigrationResult MoveCredentialFromPreferences(IPreferences& preferences,
                                                                      ICredentialStore& store, std::string_view key);

} // namespace engine
