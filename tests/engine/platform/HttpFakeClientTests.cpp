/*
 * Plays scripted HTTP outcomes through the fake client and checks what its transfers report.
 * Replies and errors are queued on the client, requests return transfer handles, and each Pump
 * brings the outcomes closer until a transfer is done. The client also records its requests in the
 * order they were made, so Requests()[0] is the first one. The coroutine tests await a transfer
 * instead of polling it, and there it matters who resumes them: the client's destructor when no
 * task runtime exists, or the scene's loop while a TestScene is stepped.
 */
#include "engine/platform/FakeHttpClient.h"

#include "engine/async/Task.h"

#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace
{

using engine::FakeHttpClient;
using engine::HttpResult;

// A handler the fake keeps but never asks.
class AcceptingHandler final : public engine::ICertificateHandler
{
public:
    bool ValidateCertificate(std::span<const unsigned char> /*certificateData*/) override { return true; }
};

TEST(HttpFakeClient, ScriptedOutcomesAnswerRequestsInOrderAtTheirPump)
{
    FakeHttpClient http;
    http.QueueReply(200, R"({"id":1})");
    // The 2 is the number of pumps this outcome waits: after the first pump only the Post has its
    // answer, and the second one ends the Get.
    http.QueueError("Unknown Error (curl 7: Couldn't connect to server)", 2);
    const auto handler = std::make_shared<AcceptingHandler>();

    const engine::HttpTransfer first =
        http.Post("https://game.example/0-1-0/register", {{"password", "x"}}, 10.0, handler);
    const engine::HttpTransfer second = http.Get("https://bundles.example/menu", 0.0);
    EXPECT_FALSE(first.IsDone()) << "results come only from Pump";

    http.Pump();
    ASSERT_TRUE(first.IsDone());
    EXPECT_FALSE(second.IsDone()) << "the second outcome waits two pumps";
    EXPECT_EQ(first.Result().Result().reply->body, R"({"id":1})");
    EXPECT_FLOAT_EQ(first.Progress(), 1.0f);

    http.Pump();
    ASSERT_TRUE(second.IsDone());
    EXPECT_EQ(second.Result().Result().error, "Unknown Error (curl 7: Couldn't connect to server)");

    ASSERT_EQ(http.Requests().size(), 2u);
    const FakeHttpClient::Request& posted = http.Requests()[0];
    EXPECT_EQ(posted.method, FakeHttpClient::Method::Post);
    EXPECT_EQ(posted.url, "https://game.example/0-1-0/register");
    ASSERT_EQ(posted.fields.size(), 1u);
    EXPECT_EQ(posted.fields[0].name, "password");
    EXPECT_DOUBLE_EQ(posted.timeoutSeconds, 10.0);
    // Compares pointers, so the record must hold the very handler that was passed in.
    EXPECT_EQ(posted.certificateHandler, handler);
    EXPECT_EQ(http.Requests()[1].method, FakeHttpClient::Method::Get);
    EXPECT_TRUE(http.Requests()[1].done);
}

TEST(HttpFakeClient, UnscriptedRequestWaitsUntilAnOutcomeIsQueuedOrItIsCancelled)
{
    FakeHttpClient http;
    const engine::HttpTransfer held = http.Post("https://game.example/a", {}, 10.0, nullptr);
    const engine::HttpTransfer cancelled = http.Post("https://game.example/b", {}, 10.0, nullptr);
    // Five pumps with an empty script show that a request without an outcome stays open instead of
    // getting a default answer.
    for (int frame = 0; frame < 5; ++frame)
        http.Pump();
    EXPECT_FALSE(held.IsDone());
    http.SetProgress(held.Id(), 0.25f);
    EXPECT_FLOAT_EQ(held.Progress(), 0.25f);

    http.Cancel(cancelled.Id());
    ASSERT_TRUE(cancelled.IsDone());
    EXPECT_TRUE(cancelled.Result().Result().cancelled);
    EXPECT_TRUE(http.Requests()[1].cancelled);

    // The cancelled request has already ended, so this reply has to reach the one still held,
    // which leaves nothing pending.
    http.QueueReply(503, "busy");
    http.Pump();
    ASSERT_TRUE(held.IsDone());
    EXPECT_EQ(held.Result().Result().reply->status, 503);
    EXPECT_EQ(http.PendingCount(), 0u);
}

TEST(HttpFakeClient, DestroyingTheFakeCancelsWhatIsPending)
{
    // Declared outside the block because the handle must stay readable after its client is gone.
    engine::HttpTransfer transfer;
    {
        FakeHttpClient http;
        transfer = http.Get("https://bundles.example/menu", 0.0);
    }
    ASSERT_TRUE(transfer.IsDone());
    EXPECT_TRUE(transfer.Result().Result().cancelled);
}

// A module that answers the cancellation of its request with one last request, and awaits that one too.
engine::Task<std::string> SendFarewellWhenCancelled(engine::IHttpClient& http)
{
    const engine::HttpTransfer first = http.Post("https://game.example/0-1-0/getplayerdata", {}, 10.0);
    const HttpResult firstResult = co_await first;
    if (!firstResult.cancelled)
        co_return "answered";
    // In the test below this line runs inside the client's destructor, so a new request arrives
    // while the old ones are being ended.
    const engine::HttpTransfer farewell = http.Post("https://game.example/0-1-0/logout", {}, 10.0);
    const HttpResult farewellResult = co_await farewell;
    co_return farewellResult.cancelled ? "farewell cancelled" : "farewell answered";
}

TEST(HttpFakeClient, RequestMadeWhileTheFakeIsDestroyedEndsCancelled)
{
    engine::Task<std::string> task;
    {
        FakeHttpClient http;
        // Without a task runtime the cancelled awaiter resumes inside the destructor.
        task = SendFarewellWhenCancelled(http);
    }
    // Two cancellations are needed here: the first ends the original request, and the second ends
    // the farewell made in response. A client that ended only the requests it held at the start
    // would leave this coroutine suspended.
    ASSERT_TRUE(task.IsCompleted()) << "the request made during the fake's destruction never ended";
    EXPECT_EQ(task.Result(), "farewell cancelled");
}

// Both references are kept in the coroutine frame, so the client and the journal must outlive the
// task.
engine::Task<std::string> PostAndRead(engine::IHttpClient& http, std::vector<std::string>& journal)
{
    journal.push_back("posted");
    const engine::HttpTransfer transfer = http.Post("https://game.example/0-1-0/getplayerdata", {{"a", "1"}}, 10.0);
    const HttpResult result = co_await transfer;
    journal.push_back("answered");
    co_return result.HasReply() ? result.reply->body : result.error;
}

TEST(HttpFakeClient, AwaitingCoroutineResumesOnTheMainThreadAfterThePump)
{
    tests::TestScene scene;
    FakeHttpClient http;
    scene.Loop().AddHook(engine::FramePhase::AfterTimeAdvance, [&http] { http.Pump(); });
    http.QueueReply(200, "player", 3);
    std::vector<std::string> journal;

    const engine::Task<std::string> task = PostAndRead(http, journal);
    // The reply waits three pumps and the hook pumps once a frame. Two steps leave it one short;
    // the third delivers it and resumes the coroutine within the same step.
    scene.Step(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"posted"}));

    scene.Step(1);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), "player");
}

} // namespace
