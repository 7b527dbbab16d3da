#pragma once

#include "server/FormCodec.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace zentu::server
{

// The game requests test mode received, in the order received, for a test to read back: the newest MaxEntries,
// and fewer when they hold more than MaxBytes of fields and replies, so that a long run or a flood of large
// requests cannot take the server's memory; the oldest go first. Kept in memory only: it holds tokens and
// passwords, so it exists under --test-mode alone. Thread-safe.
class RequestJournal final
{
public:
    static constexpr std::size_t MaxEntries = 4000;
    static constexpr std::size_t MaxBytes = 64 * 1024 * 1024;

    RequestJournal();

    // Milliseconds on a monotonic clock since the journal (the server) started.
    [[nodiscard]] std::int64_t ElapsedMs() const;

    // Records a received request; returns its sequence number (from 1, never reused, not even after Clear()).
    [[nodiscard]] std::int64_t Begin(const std::string& path, const std::string& action, const FormFields& fields,
                                     std::optional<std::string> faultMode);
    // Adds the reply the server made for it, sent or, for close-after-apply, made and not sent.
    void Finish(std::int64_t seq, int replyStatus, const std::string& replyBody);

    // The entries after seq that are still kept, oldest first: a list of {seq, receivedAtMs, path, action, fields,
    // faultMode, replyStatus, replyBody}.
    [[nodiscard]] nlohmann::json Since(std::int64_t seq) const;
    void Clear();

private:
    struct Entry
    {
        std::int64_t seq = 0;
        std::int64_t receivedAtMs = 0;
        std::string path;
        std::string action;
        FormFields fields;
        std::optional<std::string> faultMode;
        std::optional<int> replyStatus;
        std::optional<std::string> replyBody;
        std::size_t bytes = 0; // the texts it holds
    };

    // Drops the oldest entries beyond the bounds; the newest always stays. Under the mutex.
    void Trim();

    const std::chrono::steady_clock::time_point m_Start;
    mutable std::mutex m_Mutex;
    std::deque<Entry> m_Entries; // by seq
    std::size_t m_Bytes = 0; // of every entry kept
    std::int64_t m_LastSeq = 0;
};

} // namespace zentu::server
