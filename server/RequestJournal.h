#pragma once

#include "server/FormCodec.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace zentu::server
{

// Every game request test mode received, in the order received, for a test to read back. Kept in memory only:
// it holds tokens and passwords, so it exists under --test-mode alone. Thread-safe.
class RequestJournal final
{
public:
    RequestJournal();

    // Milliseconds on a monotonic clock since the journal (the server) started.
    [[nodiscard]] std::int64_t ElapsedMs() const;

    // Records a received request; returns its sequence number (from 1, never reused, not even after Clear()).
    [[nodiscard]] std::int64_t Begin(const std::string& path, const std::string& action, const FormFields& fields,
                                     std::optional<std::string> faultMode);
    // Adds the reply the server made for it, sent or, for close-after-apply, made and not sent.
    void Finish(std::int64_t seq, int replyStatus, const std::string& replyBody);

    // The entries after seq, oldest first: a list of {seq, receivedAtMs, path, action, fields, faultMode,
    // replyStatus, replyBody}.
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
    };

    const std::chrono::steady_clock::time_point m_Start;
    mutable std::mutex m_Mutex;
    std::deque<Entry> m_Entries; // by seq
    std::int64_t m_LastSeq = 0;
};

} // namespace zentu::server
