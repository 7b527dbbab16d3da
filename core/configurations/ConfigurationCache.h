#pragma once

#include "engine/platform/Crypto.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine
{
class DataFolder;
class ICredentialStore;
} // namespace engine

namespace zentu
{

// The encrypted files of the configuration cache, under the data folder's "Configurations/": what ConfigurationsData
// reads and writes there. An entry named N (a table id, or "ConfigurationsData" for the header) is kept in
// "Configurations/" + E(N) + ".cfg": N padded with zero bytes to whole 16-byte blocks, AES-128-CBC encrypted with
// the file-name key and vector without a padding block, in URL-safe Base64 without "=". A file holds 16 random
// non-zero bytes (the vector, new for every write) and then the entry's JSON text, AES-128-CBC encrypted with the
// content key and that vector, PKCS7-padded.
//
// The three 16-byte keys are made per install on first use and kept only in the credential store, under
// KeysCredential; a key shipped with the game would protect nothing. When they are missing (or unreadable), the files
// are of no use to anyone: every ".cfg" file of the folder is deleted and new keys are made. When new keys cannot be
// kept, the cache is off for the run (logged once): nothing is read and nothing is written, so no file is left that
// the next run could not read. Main thread only; every call is complete when it returns.
class ConfigurationCache final
{
public:
    static constexpr std::string_view Folder = "Configurations";
    static constexpr std::string_view Extension = ".cfg";
    static constexpr std::string_view KeysCredential = "ConfigurationCacheKeys";

    // Both outlive the cache.
    ConfigurationCache(const engine::DataFolder& dataFolder, engine::ICredentialStore& credentials);

    // The entry's file name inside the data folder ("Configurations/<E(N)>.cfg"); none (logged) for an empty name or
    // one holding a zero byte, and when the cache is off.
    [[nodiscard]] std::optional<std::string> EntryName(std::string_view name);
    // The same as a full path: the data folder + "/Configurations/" + E(N) + ".cfg".
    [[nodiscard]] std::optional<std::string> EntryPath(std::string_view name);

    // Whether the entry has a file.
    [[nodiscard]] bool Has(std::string_view name);
    // The entry's JSON text. Throws std::runtime_error saying why when the file is missing, shorter than 16 bytes
    // ("failed to read crypto data from file"), does not decrypt, or when the cache is off.
    [[nodiscard]] std::string Read(std::string_view name);
    // Writes the entry with a new vector: a temporary file renamed over the old one, so the file is either the old
    // one or the new one, never cut short. Creates the folder when it is missing. Throws std::runtime_error saying
    // why when it cannot.
    void Write(std::string_view name, std::string_view json);
    // True when the entry has no file afterwards.
    bool Delete(std::string_view name);

    // Whether the cache has usable keys (made or found on first use).
    [[nodiscard]] bool IsOn();

private:
    struct Keys
    {
        engine::Bytes content;
        engine::Bytes fileName;
        engine::Bytes fileNameIv;
    };

    // Finds or makes the keys on first use; false when the cache is off.
    bool EnsureKeys();
    [[nodiscard]] std::optional<Keys> StoredKeys() const;
    void DeleteEveryFile() const;

    const engine::DataFolder* m_DataFolder;
    engine::ICredentialStore* m_Credentials;
    std::optional<Keys> m_Keys;
    bool m_KeysTried = false;
};

} // namespace zentu
