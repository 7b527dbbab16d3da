/*
 * Exercises FaultInjector directly, without a server. Add turns a JSON request into a stored fault
 * or refuses it with a reason, Take hands out the first stored fault that fits an action and its
 * form fields and uses it up by one, and Clear drops what is left. Because Take changes the stored
 * faults, the order of the calls in each test is part of what it checks.
 */
#include "server/FaultInjector.h"

#include <gtest/gtest.h>

namespace
{

using zentu::server::Fault;
using zentu::server::FaultInjector;
using zentu::server::FaultMode;
using zentu::server::FormFields;

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. value_or(0) then
// keeps a refused request from dereferencing an empty optional.
int AddOrFail(FaultInjector& faults, const nlohmann::json& request)
{
    std::string error;
    const std::optional<int> id = faults.Add(request, error);
    EXPECT_TRUE(id.has_value()) << request.dump() << ": " << error;
    return id.value_or(0);
}

// The mode of the fault the request takes, or "none".
std::string Taken(FaultInjector& faults, const std::string& action, const FormFields& fields = {})
{
    // This is no mere look: a match spends one of the fault's uses, so calling it twice may give
    // two answers.
    const std::optional<Fault> fault = faults.Take(action, fields);
    return fault ? std::string(FaultInjector::ModeName(fault->mode)) : std::string("none");
}

// The form of a buffered request: the sub-actions travel as JSON text within one field.
FormFields Buffer(const std::string& json)
{
    return {{"buffer", json}, {"token", "t"}};
}

TEST(FaultInjectorRequests, AMalformedFaultIsRefusedWithItsReason)
{
    const struct
    {
        const char* name;
        // Braced pairs that start with a string become a JSON object, so the case that needs
        // something else asks for an array by name.
        nlohmann::json request;
        // Must occur somewhere in the error; for most cases it is the name of the member at fault.
        const char* reason;
    } cases[] = {
        {"NotAnObject", nlohmann::json::array(), "object"},
        {"NoAction", {{"mode", "close"}}, "action"},
        {"UnknownMode", {{"action", "*"}, {"mode", "explode"}}, "mode must be one of"},
        {"CountZero", {{"action", "*"}, {"mode", "close"}, {"count", 0}}, "count"},
        {"CountBelowMinusOne", {{"action", "*"}, {"mode", "close"}, {"count", -2}}, "count"},
        {"DelayWithoutDelayMs", {{"action", "*"}, {"mode", "delay"}}, "delayMs"},
        {"NegativeHang", {{"action", "*"}, {"mode", "hang"}, {"hangMs", -5}}, "hangMs"},
        {"StatusWithoutStatus", {{"action", "*"}, {"mode", "status"}, {"body", ""}}, "status"},
        {"StatusOutOfRange", {{"action", "*"}, {"mode", "status"}, {"status", 700}, {"body", ""}}, "status"},
        {"RefuseWithoutError", {{"action", "*"}, {"mode", "refuse"}}, "error"},
        {"BodyWithoutBody", {{"action", "*"}, {"mode", "body"}}, "body"},
        {"CutWithoutBytes", {{"action", "*"}, {"mode", "cut"}}, "bytes"},
        {"CutOfNegativeBytes", {{"action", "*"}, {"mode", "cut"}, {"bytes", -1}}, "bytes"},
        {"MisspeltMember", {{"action", "*"}, {"mode", "hang"}, {"hangms", 5}}, "hangms"},
        {"MemberOfAnotherMode", {{"action", "*"}, {"mode", "delay"}, {"delayMs", 1}, {"hangMs", 5}}, "hangMs"},
        {"ContentTypeWithLineBreak",
         {{"action", "*"}, {"mode", "status"}, {"status", 503}, {"body", ""}, {"contentType", "a\r\nX-Evil: 1"}},
         "contentType"},
    };
    // A count is positive or -1, so 0 and -2 fail. Unknown members are refused because hangMs has
    // a default: a request with "hangms" 5, if let through, would hang for 60000 ms and not 5. A
    // line break in contentType would end that header and start another in the reply.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new injector per case, so a fault wrongly kept by one case cannot affect the next.
        FaultInjector faults;
        std::string error;
        EXPECT_FALSE(faults.Add(c.request, error).has_value());
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // Many of the cases have the action "*", which would match this request if the fault had
        // been stored.
        EXPECT_EQ(Taken(faults, "getplayerdata"), "none") << "a refused fault was kept";
    }
}

TEST(FaultInjectorMatching, FaultsApplyInTheOrderAddedAndEachUseIsConsumed)
{
    FaultInjector faults;
    AddOrFail(faults, {{"action", "getplayerdata"}, {"mode", "close"}});
    // Both faults fit getplayerdata, but the one added first wins. This one then has two uses,
    // spent by the second getplayerdata and the first register, so the requests after that find
    // nothing.
    AddOrFail(faults, {{"action", "*"}, {"mode", "body"}, {"body", "x"}, {"count", 2}});

    EXPECT_EQ(Taken(faults, "getplayerdata"), "close");
    EXPECT_EQ(Taken(faults, "getplayerdata"), "body");
    EXPECT_EQ(Taken(faults, "register"), "body");
    EXPECT_EQ(Taken(faults, "register"), "none");
    EXPECT_EQ(Taken(faults, "getplayerdata"), "none");
}

// Five requests do not wear the fault out, another action does not meet it, and only Clear ends
// it.
TEST(FaultInjectorMatching, ACountOfMinusOneLastsUntilCleared)
{
    FaultInjector faults;
    AddOrFail(faults, {{"action", "creategame"}, {"mode", "hang"}, {"count", -1}});
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Taken(faults, "creategame"), "hang") << "request " << i;
    EXPECT_EQ(Taken(faults, "endgame"), "none");
    faults.Clear();
    EXPECT_EQ(Taken(faults, "creategame"), "none");
}

TEST(FaultInjectorMatching, ASubActionMatchesOnlyABufferHoldingIt)
{
    FaultInjector faults;
    // The endless count matters: each "none" below must come from the matching, not from a fault
    // that was used up.
    AddOrFail(faults, {{"action", "processbuffer"}, {"subAction", "evolvehero"}, {"mode", "close"}, {"count", -1}});

    // The sub-action is the second entry of the list, so matching must look past the first.
    EXPECT_EQ(Taken(faults, "processbuffer",
                    Buffer(R"([{"Item1":"cacheheropower","Item2":{}},{"Item1":"evolvehero","Item2":{}}])")),
              "close");
    EXPECT_EQ(Taken(faults, "processbuffer", Buffer(R"([{"Item1":"upgradeslot","Item2":{}}])")), "none");
    // Text that cannot be parsed is simply no match and must not throw, as it comes from the
    // request.
    EXPECT_EQ(Taken(faults, "processbuffer", Buffer("not json")), "none");
    EXPECT_EQ(Taken(faults, "processbuffer", Buffer(R"({"Item1":"evolvehero"})")), "none") << "not a list";
    EXPECT_EQ(Taken(faults, "processbuffer", {{"token", "t"}}), "none") << "no buffer at all";
    // The sub-action fits but the action does not; both are needed.
    EXPECT_EQ(Taken(faults, "getplayerdata", Buffer(R"([{"Item1":"evolvehero"}])")), "none") << "other action";
}

// Three wildcard faults with one use each are taken in the order they were added, so the action
// name "a" does not matter but the order of the Take calls does.
TEST(FaultInjectorMatching, TheTakenFaultCarriesItsModeParameters)
{
    FaultInjector faults;
    AddOrFail(faults, {{"action", "*"}, {"mode", "hang"}});
    AddOrFail(faults, {{"action", "*"}, {"mode", "status"}, {"status", 503}, {"body", "{}"}});
    AddOrFail(faults, {{"action", "*"}, {"mode", "refuse"}, {"error", "server_error"}, {"path", "/x"}});

    EXPECT_EQ(faults.Take("a", {})->hangMs, 60000) << "the default hang";
    // Copied out, as the optional that Take returns is gone at the end of the statement.
    const Fault status = *faults.Take("a", {});
    EXPECT_EQ(status.status, 503);
    // The request named no contentType, so this is the default.
    EXPECT_EQ(status.contentType, "application/json");
    const nlohmann::json refusal = faults.Take("a", {})->refusal;
    // The refusal holds the given error and path and an id that the request did not name, while
    // action and mode stay out of it. JSON objects compare equal whatever the order of their
    // members.
    EXPECT_EQ(refusal, nlohmann::json({{"id", 2}, {"error", "server_error"}, {"path", "/x"}}))
        << "only the members given";
}

} // namespace
