/*
 * Keeps named JSON texts as encrypted files whose names are encrypted as well. The public calls
 * pass through EnsureKeys, directly or by way of EntryName, and it settles once per object whether
 * there are keys. Names are encrypted with a stored key and vector, so one name leads to the same
 * file on each call, while Write draws a new vector and puts it in front of the content for Read
 * to split off. With the cache off, Has and Delete answer false, and Read and Write throw.
 */
#include "core/configurations/ConfigurationCache.h"

#include "engine/base/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/ICredentialStore.h"
#include "engine/serial/Json.h"

#include <stdexcept>
#include <utility>

namespace zentu
{

namespace
{

// Members of the credential holding the keys, each a standard Base64 text of 16 bytes.
constexpr std::string_view ContentKeyMember = "content";
constexpr std::string_view FileNameKeyMember = "fileName";
// Renaming one of these three members makes keys stored earlier unreadable, and EnsureKeys then
// deletes the cache files.
constexpr std::string_view FileNameIvMember = "fileNameIv";

[[nodiscard]] std::optional<engine::Bytes> KeyMember(const engine::Json& document, std::string_view member)
{
    const auto found = document.find(member);
    if (found == document.end() || !found->is_string())
        return std::nullopt;
    engine::CryptoResult decoded = engine::Base64Decode(found->get_ref<const std::string&>());
    // One length test serves the two keys and the vector, as an AES-128 key and an AES block are
    // both 16 bytes.
    if (!decoded.Succeeded() || decoded.bytes->size() != engine::Aes128KeyBytes)
        return std::nullopt;
    return std::move(decoded.bytes);
}

} // namespace

ConfigurationCache::ConfigurationCache(const engine::DataFolder& dataFolder, engine::ICredentialStore& credentials)
    : m_DataFolder(&dataFolder)
    , m_Credentials(&credentials)
{
}

std::optional<std::string> ConfigurationCache::EntryName(std::string_view name)
{
    // Comes before everything else because m_Keys is dereferenced below and is only filled when
    // this returns true.
    if (!EnsureKeys())
        return std::nullopt;
    if (name.empty())
    {
        // No block to encrypt: the file would be the hidden ".cfg", which no listing of the folder shows.
        ENGINE_LOG_ERROR("Configuration cache: an entry needs a name");
        return std::nullopt;
    }
    // The name is padded with zero bytes, so "A" followed by a zero byte would get the file of "A".
    if (name.find('\0') != std::string_view::npos)
    {
        ENGINE_LOG_ERROR("Configuration cache: an entry name cannot hold a zero byte");
        return std::nullopt;
    }
    std::string padded(name);
    // Rounds the length up to whole 16-byte blocks: 5 bytes become 16, 16 stay 16 and 17 become
    // 32. The encryption below adds no padding of its own and needs whole blocks.
    padded.resize((padded.size() + engine::AesBlockBytes - 1) / engine::AesBlockBytes * engine::AesBlockBytes, '\0');
    const engine::CryptoResult encrypted =
        engine::AesCbcEncrypt(m_Keys->fileName, m_Keys->fileNameIv, engine::AsBytes(padded), engine::AesPadding::None);
    if (!encrypted.Succeeded())
    {
        ENGINE_LOG_ERROR("Configuration cache: the file name of an entry could not be made: ", encrypted.error);
        return std::nullopt;
    }
    // The URL-safe alphabet has no "/", so the encrypted name stays a single file name inside the
    // folder.
    return engine::Concat(Folder, "/", engine::Base64UrlEncode(*encrypted.bytes), Extension);
}

std::optional<std::string> ConfigurationCache::EntryPath(std::string_view name)
{
    const std::optional<std::string> entry = EntryName(name);
    if (!entry)
        return std::nullopt;
    return (m_DataFolder->Root() / *entry).string();
}

bool ConfigurationCache::Has(std::string_view name)
{
    const std::optional<std::string> entry = EntryName(name);
    return entry && m_DataFolder->Exists(*entry);
}

std::string ConfigurationCache::Read(std::string_view name)
{
    const std::optional<std::string> entry = EntryName(name);
    if (!entry)
        throw std::runtime_error("the configuration cache is off");
    const std::optional<std::string> content = m_DataFolder->ReadAll(*entry);
    if (!content)
        throw std::runtime_error(engine::Concat("the cache file ", *entry, " is missing or cannot be read"));
    // Without 16 bytes there is no whole vector to split off. Files from Write have at least 32,
    // since PKCS7 turns even an empty text into one full block.
    if (content->size() < engine::AesBlockBytes)
        throw std::runtime_error("failed to read crypto data from file");
    const std::string_view bytes = *content;
    // The first 16 bytes are the vector and the rest is the encrypted text, the layout Write
    // produces; the two methods have to change together.
    const engine::CryptoResult decrypted =
        engine::AesCbcDecrypt(m_Keys->content, engine::AsBytes(bytes.substr(0, engine::AesBlockBytes)),
                              engine::AsBytes(bytes.substr(engine::AesBlockBytes)), engine::AesPadding::Pkcs7);
    if (!decrypted.Succeeded())
        throw std::runtime_error(engine::Concat("the cache file ", *entry, " does not decrypt: ", decrypted.error));
    return {decrypted.bytes->begin(), decrypted.bytes->end()};
}

void ConfigurationCache::Write(std::string_view name, std::string_view json)
{
    const std::optional<std::string> entry = EntryName(name);
    if (!entry)
        throw std::runtime_error("the configuration cache is off");
    if (!m_DataFolder->CreateFolder(Folder))
        throw std::runtime_error(engine::Concat("the cache folder ", Folder, " cannot be created"));
    const engine::CryptoResult iv = engine::RandomNonZeroBytes(engine::AesBlockBytes);
    if (!iv.Succeeded())
        throw std::runtime_error(engine::Concat("no vector for the cache file ", *entry, ": ", iv.error));
    const engine::CryptoResult encrypted =
        engine::AesCbcEncrypt(m_Keys->content, *iv.bytes, engine::AsBytes(json), engine::AesPadding::Pkcs7);
    if (!encrypted.Succeeded())
        throw std::runtime_error(
            engine::Concat("the cache file ", *entry, " could not be encrypted: ", encrypted.error));
    // The vector is stored unencrypted, as Read needs it before it can decrypt anything. A JSON
    // text of 20 bytes is padded to 32, which makes a file of 48.
    std::string content(iv.bytes->begin(), iv.bytes->end());
    content.append(encrypted.bytes->begin(), encrypted.bytes->end());
    // What a run that died in the middle of a write left beside this file is of no use to anyone.
    m_DataFolder->RemoveLeftoverTemporaries(*entry);
    // Vector and text go out in one write, so a file cannot end up with the vector of one version
    // and the text of another.
    if (!m_DataFolder->WriteAtomically(*entry, content))
        throw std::runtime_error(engine::Concat("the cache file ", *entry, " could not be written"));
}

bool ConfigurationCache::Delete(std::string_view name)
{
    // False also stands for a refused name or a cache that is off, so it does not prove that a
    // file is still there.
    const std::optional<std::string> entry = EntryName(name);
    return entry && m_DataFolder->DeleteFile(*entry);
}

bool ConfigurationCache::IsOn()
{
    // More than a query: the first call may delete the cache files and store new keys.
    return EnsureKeys();
}

bool ConfigurationCache::EnsureKeys()
{
    if (m_KeysTried)
        return m_Keys.has_value();
    // Set before the attempt, so a failure is final for this object: later calls return false at
    // once, without another try or another log line.
    m_KeysTried = true;

    // StoredKeys gives none both for a first start and for damaged keys. This flag tells the two
    // apart, so that only damaged keys are warned about.
    const bool stored = m_Credentials->Get(KeysCredential).has_value();
    if (std::optional<Keys> keys = StoredKeys())
    {
        m_Keys = std::move(keys);
        return true;
    }
    // Files written with keys that are gone can never be read again; they would only be reported at every start.
    if (stored)
        ENGINE_LOG_WARNING("Configuration cache: the stored keys are unreadable; the cache files are deleted");
    // Runs before new keys are made, so the old files go even when making or storing the new keys
    // then fails.
    DeleteEveryFile();

    const engine::CryptoResult content = engine::RandomBytes(engine::Aes128KeyBytes);
    const engine::CryptoResult fileName = engine::RandomBytes(engine::Aes128KeyBytes);
    const engine::CryptoResult fileNameIv = engine::RandomBytes(engine::AesBlockBytes);
    // The three values are used as a set; if one could not be drawn, the others are dropped with
    // it.
    if (!content.Succeeded() || !fileName.Succeeded() || !fileNameIv.Succeeded())
    {
        ENGINE_LOG_ERROR("Configuration cache: no keys could be made; the cache is off for this run");
        return false;
    }
    engine::Json document = engine::Json::object();
    document[ContentKeyMember] = engine::Base64Encode(*content.bytes);
    document[FileNameKeyMember] = engine::Base64Encode(*fileName.bytes);
    document[FileNameIvMember] = engine::Base64Encode(*fileNameIv.bytes);
    // Keys that cannot be kept would leave files behind that the next run could not read.
    if (!m_Credentials->Set(KeysCredential, document.dump()))
    {
        ENGINE_LOG_ERROR("Configuration cache: the new keys could not be stored; the cache is off for this run");
        return false;
    }
    // Filled last, after the store has accepted the keys. On the failure paths above it stays
    // empty, and that is what later calls test.
    m_Keys = Keys{*content.bytes, *fileName.bytes, *fileNameIv.bytes};
    ENGINE_LOG("Configuration cache: new keys made for this install");
    return true;
}

std::optional<ConfigurationCache::Keys> ConfigurationCache::StoredKeys() const
{
    const std::optional<std::string> text = m_Credentials->Get(KeysCredential);
    if (!text)
        return std::nullopt;
    // The last argument turns parse exceptions off: malformed text gives a discarded value, which
    // is not an object and so ends as no keys.
    const engine::Json document = engine::Json::parse(*text, nullptr, false);
    if (!document.is_object())
        return std::nullopt;
    std::optional<engine::Bytes> content = KeyMember(document, ContentKeyMember);
    std::optional<engine::Bytes> fileName = KeyMember(document, FileNameKeyMember);
    std::optional<engine::Bytes> fileNameIv = KeyMember(document, FileNameIvMember);
    // One bad member rejects the whole credential, since content and file names each depend on
    // their own part of it.
    if (!content || !fileName || !fileNameIv)
        return std::nullopt;
    return Keys{std::move(*content), std::move(*fileName), std::move(*fileNameIv)};
}

void ConfigurationCache::DeleteEveryFile() const
{
    std::size_t deleted = 0;
    for (const std::string& file : m_DataFolder->ListFiles(Folder))
    {
        // The extension test spares other files in the folder. A file that could not be deleted is
        // left out of the count and does not stop the loop.
        if (file.ends_with(Extension) && m_DataFolder->DeleteFile(file))
            ++deleted;
    }
    if (deleted > 0)
        ENGINE_LOG("Configuration cache: deleted ", deleted, " cache files written with lost keys");
}

} // namespace zentu
