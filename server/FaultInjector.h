#pragma once

#include "server/FormCodec.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentu::server
{

enum class FaultMode
{
    Close, // read the request, apply nothing, close without a byte
    CloseAfterApply, // apply, then close without a reply
    Hang, // apply nothing, send nothing, keep the connection open
    Delay, // wait, then handle normally
    Status, // reply with a given HTTP status and body
    Refuse, // reply 200 with a given refusal record
    Body, // reply 200 with a given raw body
    Cut, // reply as usual, but send only the head and the first bytes of the body, then close
};

// One fault a test asked for, with the parameters of its mode.
struct Fault
{
    int id = 0;
    std::string action; // an action id, "*" for any, or a bundle's path ("/bundles/aliens")
    std::optional<std::string> subAction; // an Item1 the request's "buffer" must hold
    FaultMode mode = FaultMode::Close;
    int remaining = 1; // requests it still applies to; -1 until cleared
    int hangMs = 60000;
    int delayMs = 0;
    int status = 200;
    std::size_t cutBytes = 0; // of the body, for the cut mode
    std::string body;
    std::string contentType = "application/json";
    nlohmann::ordered_json refusal; // the refuse mode's whole reply object, "id" and "error" first
};

// The faults of test mode, matched against game requests in the order they were added; the first match is
// consumed. Thread-safe: connection threads take faults while a test adds or clears them.
class FaultInjector final
{
public:
    // Reads a fault from its control request ({action, subAction?, mode, count?, and the mode's parameters});
    // returns its id, or null with error set to what is wrong with the request.
    [[nodiscard]] std::optional<int> Add(const nlohmann::json& request, std::string& error);
    void Clear();

    // The first fault that matches the request, with one use consumed; null when none does.
    [[nodiscard]] std::optional<Fault> Take(std::string_view action, const FormFields& fields);
    // The same for a file the server hands out: only a fault that names exactly its path matches.
    [[nodiscard]] std::optional<Fault> TakeForPath(std::string_view path);

    [[nodiscard]] static std::string_view ModeName(FaultMode mode);

private:
    [[nodiscard]] std::optional<Fault> TakeFirst(std::string_view action, const FormFields* fields);

    std::mutex m_Mutex;
    std::vector<Fault> m_Faults; // in the order added
    int m_NextId = 1;
};

} // namespace zentu::server
