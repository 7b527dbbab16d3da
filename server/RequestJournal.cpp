/*
 * Keeps a bounded, ordered history of requests and their replies. Begin() stores the request and
 * hands out a number, Finish() uses that number to attach the reply, and Since() reads the result
 * back as JSON. One mutex guards the entries, the byte total and the counter, and both writing
 * steps trim the oldest entries.
 */
#include "server/RequestJournal.h"

#include <algorithm>

namespace zentu::server
{

RequestJournal::RequestJournal()
    : m_Start(std::chrono::steady_clock::now())
{
}

std::int64_t RequestJournal::ElapsedMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_Start).count();
}

std::int64_t RequestJournal::Begin(const std::string& path, const std::string& action, const FormFields& fields,
                                   std::optional<std::string> faultMode)
{
    Entry entry;
    entry.path = path;
    entry.action = action;
    entry.fields = fields;
    entry.faultMode = std::move(faultMode);
    entry.bytes = path.size() + action.size();
    for (const auto& [name, value] : fields)
        entry.bytes += name.size() + value.size();
    const std::lock_guard lock(m_Mutex);
    // The number is taken and the entry appended under one lock, so the deque stays sorted by seq,
    // which the binary search in Finish() relies on.
    entry.seq = ++m_LastSeq;
    entry.receivedAtMs = ElapsedMs();
    m_Bytes += entry.bytes;
    m_Entries.push_back(std::move(entry));
    Trim();
    return m_LastSeq;
}

// Call it at most once for a number: the reply's size is added to the totals, not exchanged for an
// earlier one.
void RequestJournal::Finish(std::int64_t seq, int replyStatus, const std::string& replyBody)
{
    const std::lock_guard lock(m_Mutex);
    const auto entry = std::lower_bound(m_Entries.begin(), m_Entries.end(), seq,
                                        [](const Entry& e, std::int64_t wanted) { return e.seq < wanted; });
    if (entry == m_Entries.end() || entry->seq != seq)
        return; // cleared or dropped while the request was being handled
    entry->replyStatus = replyStatus;
    entry->replyBody = replyBody;
    entry->bytes += replyBody.size();
    m_Bytes += replyBody.size();
    Trim();
}

void RequestJournal::Trim()
{
    // An entry larger than MaxBytes by itself is kept while it is the newest, and goes when the
    // next one arrives.
    while (m_Entries.size() > 1 && (m_Entries.size() > MaxEntries || m_Bytes > MaxBytes))
    {
        m_Bytes -= m_Entries.front().bytes;
        m_Entries.pop_front();
    }
}

nlohmann::json RequestJournal::Since(std::int64_t seq) const
{
    nlohmann::json list = nlohmann::json::array();
    const std::lock_guard lock(m_Mutex);
    for (const Entry& entry : m_Entries)
    {
        if (entry.seq <= seq)
            continue;
        nlohmann::json fields = nlohmann::json::object();
        for (const auto& [name, value] : entry.fields)
        {
            // For a repeated field name the first value wins, as in RequestFields::Text().
            if (!fields.contains(name))
                fields[name] = value;
        }
        list.push_back({{"seq", entry.seq},
                        {"receivedAtMs", entry.receivedAtMs},
                        {"path", entry.path},
                        {"action", entry.action},
                        {"fields", std::move(fields)},
                        {"faultMode", entry.faultMode ? nlohmann::json(*entry.faultMode) : nlohmann::json()},
                        {"replyStatus", entry.replyStatus ? nlohmann::json(*entry.replyStatus) : nlohmann::json()},
                        {"replyBody", entry.replyBody ? nlohmann::json(*entry.replyBody) : nlohmann::json()}});
    }
    return list;
}

void RequestJournal::Clear()
{
    const std::lock_guard lock(m_Mutex);
    // m_LastSeq is left alone, so a late Finish() for a cleared request cannot hit a newer entry.
    m_Entries.clear();
    m_Bytes = 0;
}

} // namespace zentu::server
