/*
 * Keeps the whole record in memory and reads the file only during construction. Get answers from
 * m_Values, while Set and Delete change a copy and pass it to Store, which writes it out before
 * letting it replace m_Values; a failed write therefore leaves the memory as it was. Load also
 * settles whether this object may write at all.
 */
#include "engine/platform/FileCredentialStore.h"

#include "engine/base/Log.h"
#include "engine/base/Text.h"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace engine
{

FileCredentialStore::FileCredentialStore(const DataFolder& folder, std::string_view fileName)
    : m_Folder(folder)
    , m_FileName(fileName)
{
    // A run that died while replacing the record may have left a copy of it beside the file.
    (void)m_Folder.RemoveLeftoverTemporaries(m_FileName);
    Load();
}

void FileCredentialStore::Load()
{
    // A missing file is no error: the store starts empty and writable, and the first change
    // creates the file.
    if (!m_Folder.Exists(m_FileName))
        return;
    const std::string path = (m_Folder.Root() / m_FileName).string();

    // The parser's own messages quote the text around a fault, which may be a secret; only our wording is logged.
    std::string problem;
    if (const auto content = m_Folder.ReadAll(m_FileName); !content)
        problem = "it cannot be read";
    else
    {
        // With exceptions switched off by the last argument, malformed text, an empty file
        // included, comes back as a discarded value.
        const auto record = nlohmann::json::parse(*content, nullptr, false);
        if (record.is_discarded())
            problem = "it is not JSON";
        else if (!record.is_object())
            problem = "it is not a JSON object";
        else
        {
            for (const auto& [key, value] : record.items())
            {
                // One entry of another type condemns the whole record: for {"a":"x","b":5}, "a" is
                // taken in, "b" ends the loop, and the clear below drops "a" again.
                if (!value.is_string())
                {
                    problem = "the entry \"" + key + "\" is not a text";
                    break;
                }
                m_Values.insert_or_assign(key, value.get<std::string>());
            }
        }
    }
    if (problem.empty())
        return;

    m_Values.clear();
    // Once the file is moved its name is free, so m_Writable stays true and the next change starts
    // a new record.
    if (const auto aside = m_Folder.SetAside(m_FileName))
    {
        ENGINE_LOG_ERROR("Credential store \"", path, "\" is unreadable (", problem, "); moved aside to \"",
                         (m_Folder.Root() / *aside).string(), "\" and starting empty");
        return;
    }
    // The unreadable file still has the store's name, so any write would replace it; nothing sets
    // this flag back.
    m_Writable = false;
    ENGINE_LOG_ERROR("Credential store \"", path, "\" is unreadable (", problem,
                     ") and could not be moved aside; starting empty and storing nothing this run");
}

bool FileCredentialStore::Store(Map values, std::string_view key, std::string_view action)
{
    if (!m_Writable)
    {
        ENGINE_LOG_ERROR("Credential store: \"", key, "\" not ", action,
                         ": the unreadable record file is kept as it is");
        return false;
    }
    // Made an object explicitly, so deleting the last key writes {} and not null, which Load would
    // reject at the next start.
    nlohmann::json record = nlohmann::json::object();
    for (const auto& [name, value] : values)
        record[name] = value;
    if (!m_Folder.WriteAtomically(m_FileName, record.dump(2) + "\n",
                                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write))
    {
        ENGINE_LOG_ERROR("Credential store: \"", key, "\" not ", action, "; the store keeps what it held");
        return false;
    }
    m_Values = std::move(values);
    return true;
}

bool FileCredentialStore::Set(std::string_view key, std::string_view value)
{
    // Checked up front because dump() in Store throws on text that is not valid UTF-8.
    if (!IsValidUtf8(key))
    {
        ENGINE_LOG_ERROR("Credential store: a key that is not UTF-8 text was refused");
        return false;
    }
    if (!IsValidUtf8(value))
    {
        ENGINE_LOG_ERROR("Credential store: \"", key, "\" not saved: its value is not UTF-8 text");
        return false;
    }
    // An unchanged value costs no rewrite of the file.
    if (const auto at = m_Values.find(key); at != m_Values.end() && at->second == value)
        return true;
    Map values = m_Values;
    values.insert_or_assign(std::string(key), std::string(value));
    return Store(std::move(values), key, "saved");
}

bool FileCredentialStore::Delete(std::string_view key)
{
    const auto at = m_Values.find(key);
    if (at == m_Values.end())
        return true;
    Map values = m_Values;
    values.erase(std::string(key));
    return Store(std::move(values), key, "deleted");
}

std::optional<std::string> FileCredentialStore::Get(std::string_view key) const
{
    const auto at = m_Values.find(key);
    if (at == m_Values.end())
        return std::nullopt;
    // Hands out a copy, so later changes to the store do not reach it; a stored empty text differs
    // from none.
    return at->second;
}

} // namespace engine
