/*
 * Fetches one address over HTTP or from disk, then either keeps the raw bytes or verifies and
 * opens them as a bundle. Download starts the coroutine Run, which awaits Fetch and then branches
 * on m_Check: when the three-argument constructor set it, the bytes go through Open, otherwise
 * they land in m_Data. Fail throws, so the code after each check can rely on that check having
 * passed.
 */
#include "core/bundles/AssetBudleDownloadOperation.h"

#include "core/bundles/AssetBundleError.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/bundle/BundleArchive.h"
#include "engine/bundle/BundleCache.h"
#include "engine/bundle/LoadedBundle.h"
#include "engine/content/ContentFiles.h"
#include "engine/platform/Crypto.h"
#include "engine/platform/IHttpClient.h"
#include "engine/serial/CompositeFormat.h"

#include <utility>

namespace zentu
{

namespace
{

constexpr std::string_view FileScheme = "file://";

[[nodiscard]] bool IsSuccessStatus(long status)
{
    // The upper bound is exclusive: 204 passes, while 304 counts as a failure although a reply
    // arrived.
    return status >= 200 && status < 300;
}

} // namespace

AssetBudleDownloadOperation::AssetBudleDownloadOperation(std::string url, engine::IHttpClient& http)
    : m_Url(std::move(url))
    , m_Http(&http)
{
}

AssetBudleDownloadOperation::AssetBudleDownloadOperation(std::string url, engine::IHttpClient& http, BundleCheck check)
    : m_Url(std::move(url))
    , m_Http(&http)
    , m_Check(std::move(check))
{
}

engine::Task<> AssetBudleDownloadOperation::Download(Progress<float> progress)
{
    // shared_from_this needs an operation already owned by a shared_ptr. Run keeps the pointer as
    // its own parameter, so the operation survives the waits even if the caller drops it.
    return Run(shared_from_this(), std::move(progress));
}

engine::Task<> AssetBudleDownloadOperation::Run(std::shared_ptr<AssetBudleDownloadOperation> self,
                                                Progress<float> progress)
{
    // Copied, not moved, because the final report below uses progress again.
    std::vector<std::uint8_t> bytes = co_await self->Fetch(progress);
    if (self->m_Check)
        self->Open(std::move(bytes));
    else
        self->m_Data = std::move(bytes);
    // Reached once the bytes are stored or the bundle is open; a failure has thrown before this.
    if (progress)
        progress(1.0f);
}

engine::Task<std::vector<std::uint8_t>> AssetBudleDownloadOperation::Fetch(Progress<float> progress)
{
    // A local file reports no fractions of its own, so its caller sees just the final 1 from Run.
    if (m_Url.starts_with(FileScheme))
        co_return co_await ReadLocalFile();

    const engine::HttpTransfer transfer = m_Http->Get(m_Url, BundleTimeoutSeconds);
    // Polled once per frame. A transfer that is already done skips the loop and reports no
    // fraction.
    while (!transfer.IsDone())
    {
        const engine::FormatArg arguments[] = {m_Url, transfer.Progress()};
        ENGINE_LOG(engine::TryFormatComposite("{0} progress:{1}", arguments).text);
        if (progress)
            progress(transfer.Progress());
        co_await engine::NextFrame();
    }
    // The transfer has ended by now, so this collects its result. A missing reply and a reply with
    // a bad status are separate failures, and the status may be read only after the first check.
    engine::HttpResult result = co_await transfer;
    if (!result.HasReply())
        Fail(result.error);
    if (!IsSuccessStatus(result.reply->status))
        Fail(engine::Concat("HTTP ", result.reply->status, " from ", m_Url));
    const std::string& body = result.reply->body;
    co_return std::vector<std::uint8_t>(body.begin(), body.end());
}

engine::Task<std::vector<std::uint8_t>> AssetBudleDownloadOperation::ReadLocalFile()
{
    // Read on the next frame, as a transfer would arrive.
    co_await engine::NextFrame();
    const std::string path = m_Url.substr(FileScheme.size());
    std::optional<std::vector<std::uint8_t>> bytes = engine::ReadContentBytes(path, engine::BundleArchive::MaxBytes);
    if (!bytes)
        Fail(engine::Concat("the file '", path, "' cannot be read (it is missing, unreadable or larger than ",
                            engine::BundleArchive::MaxBytes, " bytes)"));
    co_return std::move(*bytes);
}

void AssetBudleDownloadOperation::Open(std::vector<std::uint8_t> bytes)
{
    const engine::BundleManifest::Entry& expected = m_Check->expected;
    const engine::CryptoResult digest = engine::Sha256(bytes);
    if (!digest.Succeeded())
        Fail(engine::Concat("the SHA-256 of the bundle from ", m_Url, " could not be computed: ", digest.error));
    // The digests are compared as text, so the manifest has to spell its own in the same letter
    // case as HexEncode does.
    const std::string sha256 = engine::HexEncode(*digest.bytes);
    // Checked before a byte of it is read as a bundle: only the bundle the game shipped the manifest for is opened.
    if (bytes.size() != expected.size || sha256 != expected.sha256)
        Fail(engine::Concat("the bundle '", expected.name, "' from ", m_Url, " is not the one the manifest names (",
                            bytes.size(), " bytes with SHA-256 ", sha256, "; the manifest names ", expected.size,
                            " bytes with SHA-256 ", expected.sha256, ")"));
    engine::BundleArchiveRead archive = engine::ReadBundleArchive(bytes);
    if (!archive.archive)
        Fail(engine::Concat("the bundle '", expected.name, "' from ", m_Url, " is damaged: ", archive.error));
    // cache and readers are dereferenced without a test and default to null, so whoever builds the
    // BundleCheck must set both.
    assetBundle = m_Check->cache->Open(expected.name, sha256, *archive.archive, *m_Check->readers);
    if (assetBundle == nullptr)
        Fail(engine::Concat("the bundle '", expected.name, "' from ", m_Url, " could not be unpacked"));
}

void AssetBudleDownloadOperation::Fail(const std::string& error) const
{
    ENGINE_LOG("#AssetBundles# Error: ", error);
    ENGINE_LOG_ERROR("Bundle download error: ", error);
    throw AssetBundleError(error);
}

} // namespace zentu
