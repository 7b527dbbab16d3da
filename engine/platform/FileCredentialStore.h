#pragma once

#include "engine/platform/DataFolder.h"
#include "engine/platform/ICredentialStore.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine
{

/// The real credential store: one JSON object of texts by key in the data folder, mode 0600 from the moment it is
/// created, replaced atomically on every change (DataFolder::WriteAtomically), so a crash leaves either the old or
/// the new record and never a torn one. Keys and values must be UTF-8 text. Main thread only; made once at start-up
/// and injected as ICredentialStore.
class FileCredentialStore final : public ICredentialStore
{
public:
    static constexpr std::string_view DefaultFileName = "credentials.json";

    // Reads the record when there is one. One that cannot be read, or is not a JSON object of texts, is reported,
    // moved aside with DataFolder::SetAside and the store starts empty. If it cannot be moved aside either, the store
    // starts empty and refuses every change, so that the file is never overwritten.
    explicit FileCredentialStore(const DataFolder& folder, std::string_view fileName = DefaultFileName);

    [[nodiscard]] bool Set(std::string_view key, std::string_view value) override;
    [[nodiscard]] bool Delete(std::string_view key) override;

    [[nodiscard]] std::optional<std::string> Get(std::string_view key) const override;

private:
    using Map = std::map<std::string, std::string, std::less<>>;

    void Load();
    // Writes the whole record; m_Values becomes it only when the file was replaced.
    [[nodiscard]] bool Store(Map values, std::string_view key, std::string_view action);

    DataFolder m_Folder;
    std::string m_FileName;
    Map m_Values;
    bool m_Writable = true;
};

} // namespace engine
