/*
 * Runs an in-process server over a temporary bundle folder and checks through real HTTP requests
 * what /bundles serves, refuses and cuts short. The fixture builds the folders, the service, the
 * server and the client, and gtest makes a new fixture for each test, so faults and counters do
 * not carry over. Faults are posted to /__test/faults, and /__test/journal is read back to see
 * which request met which fault. The refusal cases run the same fixture over a table of paths,
 * methods and headers.
 */
#include "tests/server/support/FakeGameService.h"
#include "tests/server/support/HttpTestClient.h"
#include "tests/server/support/InProcessServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using tests::HttpResult;
using tests::HttpTestClient;

// Bytes of every value, a zero among them, as a bundle is no text.
std::string BundleBytes()
{
    // 3000 bytes are eleven full runs of 0 to 255 (2816 bytes) and a last one ending at 183. They
    // are appended one by one because a zero byte would end a C string early.
    std::string bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += static_cast<char>(i % 256);
    return bytes;
}

class BundleFilesTest : public ::testing::Test
{
protected:
    // The members are built before this body runs, so the files appear after the server was given
    // the folder's path.
    BundleFilesTest()
    {
        m_Bundles.WriteFile("aliens", BundleBytes());
        // The text differs from the top-level bundle of the same name, so a reply shows which of
        // the two was read.
        m_Bundles.WriteFile("Android/aliens", "for another platform");
        m_Outside.WriteFile("secret", "not a bundle");
        // The link's own name lies inside the bundle folder and only its target is outside, so a
        // check of the requested name alone would not catch it.
        std::filesystem::create_symlink(m_Outside.Path() / "secret", m_Bundles.Path() / "leak");
    }

    // ASSERT_EQ needs a void function and leaves only this helper: the calling test goes on after
    // a failed add, with the failure recorded.
    void AddFault(const nlohmann::json& fault)
    {
        const HttpResult added = m_Client.PostJson("/__test/faults", fault);
        ASSERT_EQ(added.status, 200) << added.body;
    }

    // Order matters: the server takes the service and the folder's path, and the client takes the
    // server's address. Destruction runs backwards, so the service and the folders outlast the
    // server.
    tests::TempDir m_Bundles;
    tests::TempDir m_Outside;
    tests::FakeGameService m_Service;
    tests::InProcessServer m_Server{m_Service, {true, {}, {}, m_Bundles.Path().string()}};
    HttpTestClient m_Client{m_Server.BaseUrl()};
};

TEST_F(BundleFilesTest, BundleIsServedByteForByteUnderItsNameAndPlatformFolder)
{
    const HttpResult bundle = m_Client.Get("/bundles/aliens");
    EXPECT_EQ(bundle.code, CURLE_OK) << bundle.error;
    EXPECT_EQ(bundle.status, 200);
    EXPECT_EQ(bundle.contentType, "application/octet-stream");
    EXPECT_EQ(bundle.body, BundleBytes());

    EXPECT_EQ(m_Client.Get("/bundles/Android/aliens").body, "for another platform");
    // HEAD must answer with the status of a GET and no body.
    const HttpResult head = m_Client.Send("HEAD", "/bundles/aliens", "", "");
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.empty());
    // The counter stays at zero after three bundle requests, as they are answered without the game
    // service.
    EXPECT_EQ(m_Service.Applied("bundles"), 0) << "a bundle is no game request";
}

struct RefusedPathCase
{
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::string method;
    std::string path;
    long status;
    // May hold "<port>", since the port is not known when the table is built.
    std::vector<std::string> headers;
};

// Named in the test's output by its case.
void PrintTo(const RefusedPathCase& c, std::ostream* out)
{
    *out << c.name;
}

// Adds the parameter to the shared fixture here, so the plain TEST_F tests stay without one.
class BundleFilesRefusalTest : public BundleFilesTest, public ::testing::WithParamInterface<RefusedPathCase>
{
};

TEST_P(BundleFilesRefusalTest, NothingButABundleOfTheFolderIsHandedOut)
{
    std::vector<std::string> headers;
    // Taken by value because the parameter is const and the placeholder is replaced in the copy.
    for (std::string header : GetParam().headers)
    {
        // 6 is the length of "<port>": on port 8080 a header ending in ":<port>" ends in ":8080".
        // The port then fits the server and only the host name is foreign.
        if (const std::size_t port = header.find("<port>"); port != std::string::npos)
            header.replace(port, 6, std::to_string(m_Server.Port()));
        headers.push_back(std::move(header));
    }
    const HttpResult reply = m_Client.Send(GetParam().method, GetParam().path, "", "", headers);
    EXPECT_EQ(reply.status, GetParam().status) << reply.body;
    // Checked apart from the status, since a reply with the expected 404 could still carry the
    // file's text.
    EXPECT_EQ(reply.body.find("not a bundle"), std::string::npos) << "a file outside the folder was sent";
    EXPECT_EQ(reply.body.find(BundleBytes()), std::string::npos);
}

// The empty first argument leaves the suite without a prefix. The last two cases ask for a bundle
// that exists, so their 405 and 421 come from the method and the Host header and not from the
// path.
INSTANTIATE_TEST_SUITE_P(
    , BundleFilesRefusalTest,
    ::testing::Values(RefusedPathCase{"Missing", "GET", "/bundles/humans", 404, {}},
                      RefusedPathCase{"ParentFolder", "GET", "/bundles/../secret", 404, {}},
                      RefusedPathCase{"EncodedParentFolder", "GET", "/bundles/%2e%2e/secret", 404, {}},
                      RefusedPathCase{"LinkLeadingOut", "GET", "/bundles/leak", 404, {}},
                      RefusedPathCase{"TooDeep", "GET", "/bundles/a/b/aliens", 404, {}},
                      RefusedPathCase{"FolderItself", "GET", "/bundles/Android", 404, {}},
                      RefusedPathCase{"HiddenName", "GET", "/bundles/.aliens", 404, {}},
                      RefusedPathCase{"Post", "POST", "/bundles/aliens", 405, {}},
                      RefusedPathCase{"AnotherHost", "GET", "/bundles/aliens", 421, {"Host: attacker.example:<port>"}}),
    [](const ::testing::TestParamInfo<RefusedPathCase>& tested) { return std::string(tested.param.name); });

TEST_F(BundleFilesTest, ServerWithoutABundleFolderServesNone)
{
    // A second server on the same service, with default settings and so no bundle folder. The 404
    // must name the option that was left out, which tells it from a missing bundle.
    tests::InProcessServer bare(m_Service, {});
    HttpTestClient client(bare.BaseUrl());
    const HttpResult reply = client.Get("/bundles/aliens");
    EXPECT_EQ(reply.status, 404);
    EXPECT_NE(reply.body.find("without --bundles"), std::string::npos) << reply.body;
}

TEST_F(BundleFilesTest, CutFaultSendsTheWholeLengthButOnlyTheStartOfTheBundle)
{
    // No count is given, so the fault serves one request.
    AddFault({{"action", "/bundles/aliens"}, {"mode", "cut"}, {"bytes", 1000}});
    // A wildcard fault is the game requests': it leaves the bundles alone.
    AddFault({{"action", "*"}, {"mode", "close"}, {"count", -1}});

    // The reply announces 3000 bytes and ends after 1000, which curl reports as
    // CURLE_PARTIAL_FILE.
    const HttpResult cut = m_Client.Get("/bundles/aliens");
    EXPECT_EQ(cut.code, CURLE_PARTIAL_FILE) << cut.error;
    EXPECT_EQ(cut.body, BundleBytes().substr(0, 1000));

    // A new client keeps this download apart from the one that was cut.
    HttpTestClient again(m_Server.BaseUrl());
    const HttpResult whole = again.Get("/bundles/aliens");
    EXPECT_EQ(whole.code, CURLE_OK) << whole.error;
    EXPECT_EQ(whole.body, BundleBytes()) << "the fault was used up";

    const HttpResult journal = again.Get("/__test/journal");
    std::vector<std::string> modes;
    for (const nlohmann::json& entry : journal.Json())
    {
        // The journal is filtered by path to leave out other requests. A null faultMode becomes
        // "-", so the expected list reads: first download cut, second one untouched although the
        // endless wildcard fault still stands.
        if (entry.value("path", "") == "/bundles/aliens")
            modes.push_back(entry["faultMode"].is_null() ? "-" : entry["faultMode"].get<std::string>());
    }
    EXPECT_EQ(modes, (std::vector<std::string>{"cut", "-"}));
}

// The action is carried out once before its reply is cut to 3 bytes, so a broken reply does not
// mean that nothing was applied.
TEST_F(BundleFilesTest, CutFaultOnAGameRequestAppliesItAndCutsItsReply)
{
    AddFault({{"action", "healthcheck"}, {"mode", "cut"}, {"bytes", 3}});
    const HttpResult cut = m_Client.PostForm("/0-1-0/healthcheck", {{"clientVersion", "0.1.0"}});
    EXPECT_EQ(cut.code, CURLE_PARTIAL_FILE) << cut.error;
    EXPECT_EQ(cut.body.size(), 3u);
    EXPECT_EQ(m_Service.Applied("healthcheck"), 1);
}

} // namespace
