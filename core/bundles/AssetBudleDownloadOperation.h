#pragma once

#include "core/bundles/DownloadProgress.h"

#include "engine/async/Task.h"
#include "engine/bundle/BundleManifest.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine
{
class BundleCache;
class IHttpClient;
class LoadedBundle;
class Resources;
} // namespace engine

namespace zentu
{

// One download of one address: an asset bundle, checked against the shipped manifest and opened, or a file as it is
// (the manifest itself). http and https go through the game's HTTP client, under its rules (plain http to a loopback
// host only, https to the pinned certificate only); file:// addresses are the game's own streaming assets, read from
// the disk. Made for one download and shared by whoever awaits it.
class AssetBudleDownloadOperation final : public std::enable_shared_from_this<AssetBudleDownloadOperation>
{
public:
    // A time-out for a whole bundle: a server that stops sending fails the attempt instead of holding it for good.
    static constexpr double BundleTimeoutSeconds = 120.0;

    // What a bundle must be before it is opened, and where it is opened.
    struct BundleCheck
    {
        engine::BundleManifest::Entry expected; // the manifest's size and SHA-256 of the bundle
        engine::BundleCache* cache = nullptr; // unpacks it; outlives the download
        const engine::Resources* readers = nullptr; // the asset types its files are read as; outlives the download
    };

    // A file as it is.
    AssetBudleDownloadOperation(std::string url, engine::IHttpClient& http);
    // A bundle: opened only when its bytes are exactly the ones the manifest names and make a sound bundle.
    AssetBudleDownloadOperation(std::string url, engine::IHttpClient& http, BundleCheck check);

    // Fetches the address, reporting the fraction received every frame until it is done and 1 at the end. Fails,
    // with the reason as the message (logged), on a transfer or HTTP error, and for a bundle that does not match
    // the manifest or is no sound bundle, which is never opened. The operation stays alive until it ends.
    [[nodiscard]] engine::Task<> Download(Progress<float> progress = {});

    [[nodiscard]] const std::string& url() const { return m_Url; }
    // The bundle, once a bundle download succeeded.
    std::shared_ptr<engine::LoadedBundle> assetBundle;
    // The bytes received, once a download of a file succeeded (a bundle's are handed to the cache instead).
    [[nodiscard]] const std::vector<std::uint8_t>& data() const { return m_Data; }

private:
    static engine::Task<> Run(std::shared_ptr<AssetBudleDownloadOperation> self, Progress<float> progress);
    [[nodiscard]] engine::Task<std::vector<std::uint8_t>> Fetch(Progress<float> progress);
    [[nodiscard]] engine::Task<std::vector<std::uint8_t>> ReadLocalFile();
    void Open(std::vector<std::uint8_t> bytes);
    [[noreturn]] void Fail(const std::string& error) const;

    std::string m_Url;
    engine::IHttpClient* m_Http;
    std::optional<BundleCheck> m_Check;
    std::vector<std::uint8_t> m_Data;
};

} // namespace zentu
