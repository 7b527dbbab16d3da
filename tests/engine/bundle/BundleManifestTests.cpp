/*
 * Parses manifests that list bundles with their size, digest and dependencies, and checks lookup,
 * writing and refusal. Entry() and Parse() serve the valid ones, while the refusal cases call the
 * parser directly, since a missing result is what they expect. A refusal must also say what is
 * wrong, so each case names a part of the message.
 */
#include "engine/bundle/BundleManifest.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{

const std::string Digest(64, 'a');

// The dependencies go between the brackets as JSON text, so the caller brings the quotes and
// commas; an empty string gives an empty list.
std::string Entry(const std::string& name, const std::string& dependencies)
{
    return R"({"name": ")" + name + R"(", "size": 10, "sha256": ")" + Digest + R"(", "dependencies": [)" +
           dependencies + "]}";
}

engine::BundleManifest Parse(const std::string& text)
{
    std::string error;
    std::optional<engine::BundleManifest> manifest = engine::BundleManifest::Parse(text, error);
    EXPECT_TRUE(manifest.has_value()) << error;
    // After a failed parse the test is marked as failed and goes on with an empty manifest.
    return manifest.value_or(engine::BundleManifest());
}

TEST(BundleManifest, DependenciesAreEveryBundleReachedOnceInManifestOrder)
{
    // level -> enemies -> shared, level -> shared, enemies -> fx -> enemies (a cycle), and an unrelated one.
    const engine::BundleManifest manifest = Parse(
        R"({"bundles": [)" + Entry("fx", R"("enemies")") + ", " + Entry("unrelated", "") + ", " + Entry("shared", "") +
        ", " + Entry("enemies", R"("shared", "fx")") + ", " + Entry("level", R"("enemies", "shared")") + "]}");
    // From level the links reach enemies, shared and fx. The result follows the order of the
    // manifest, which lists fx first, and not the order of reaching them, and the second way to
    // shared adds nothing.
    EXPECT_EQ(manifest.AllDependencies("level"), (std::vector<std::string>{"fx", "shared", "enemies"}));
    EXPECT_EQ(manifest.AllDependencies("fx"), (std::vector<std::string>{"shared", "enemies"}))
        << "a cycle back to the bundle asked for leaves it out";
    EXPECT_TRUE(manifest.AllDependencies("shared").empty());
    // An unknown name gives the same empty list as a bundle without dependencies, so the result
    // does not tell them apart.
    EXPECT_TRUE(manifest.AllDependencies("missing").empty());
}

TEST(BundleManifest, WrittenTextReadsBackTheSameEntries)
{
    engine::BundleManifest manifest = Parse(R"({"bundles": []})");
    manifest.Set({"shared", 7, Digest, {}});
    manifest.Set({"level", 12, std::string(64, 'b'), {"shared"}});
    manifest.Set({"shared", 8, std::string(64, 'c'), {}}); // replaced in its place
    // Going back through the parser also shows that what ToText() writes passes the parser's own
    // checks.
    const engine::BundleManifest again = Parse(manifest.ToText());
    ASSERT_EQ(again.Entries().size(), 2u);
    EXPECT_EQ(again.Entries()[0].name, "shared");
    EXPECT_EQ(again.Entries()[0].size, 8u);
    EXPECT_EQ(again.Entries()[0].sha256, std::string(64, 'c'));
    EXPECT_EQ(again.Find("level")->dependencies, std::vector<std::string>{"shared"});
}

struct RefusedCase
{
    const char* name;
    std::string text;
    const char* expected;
};

// Named in the test's output by its case.
void PrintTo(const RefusedCase& c, std::ostream* out)
{
    *out << c.name;
}

class BundleManifestRefusalTest : public ::testing::TestWithParam<RefusedCase>
{
};

TEST_P(BundleManifestRefusalTest, ManifestThatCannotBeTrustedIsRefusedSayingWhere)
{
    std::string error;
    EXPECT_FALSE(engine::BundleManifest::Parse(GetParam().text, error).has_value());
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
}

// UpperCaseDigest has the right length of 64, so only the case of its letters can be the reason.
// DeepNesting is well-formed JSON, 100 lists deep, and is refused for its depth. In
// UnlistedDependency the entry is valid by itself and fails only against the whole list. The index
// in bundles[0] counts from zero.
INSTANTIATE_TEST_SUITE_P(
    Refused, BundleManifestRefusalTest,
    ::testing::Values(
        RefusedCase{"NotJson", "{bundles", "unreadable JSON"},
        RefusedCase{"NoList", R"({"bundles": {}})", "a list \"bundles\""},
        RefusedCase{"DeepNesting", std::string(100, '[') + std::string(100, ']'), "deeper than"},
        RefusedCase{"NameThatIsAPath", R"({"bundles": [)" + Entry("../x", "") + "]}", "bundles[0].name"},
        RefusedCase{"ShortDigest", R"({"bundles": [{"name": "a", "size": 1, "sha256": "abc", "dependencies": []}]})",
                    "bundles[0].sha256"},
        RefusedCase{"UpperCaseDigest",
                    R"({"bundles": [{"name": "a", "size": 1, "sha256": ")" + std::string(64, 'A') + R"("}]})",
                    "lower-case"},
        RefusedCase{"NegativeSize", R"({"bundles": [{"name": "a", "size": -1, "sha256": ")" + Digest + R"("}]})",
                    "bundles[0].size"},
        RefusedCase{"TwiceListed", R"({"bundles": [)" + Entry("a", "") + ", " + Entry("a", "") + "]}", "twice"},
        RefusedCase{"UnlistedDependency", R"({"bundles": [)" + Entry("a", R"("b")") + "]}",
                    "depends on 'b', which the manifest does not list"},
        RefusedCase{"UnknownMember",
                    R"({"bundles": [{"name": "a", "size": 1, "sha256": ")" + Digest + R"(", "url": "x"}]})",
                    "unknown member 'url'"}),
    [](const ::testing::TestParamInfo<RefusedCase>& tested) { return std::string(tested.param.name); });

} // namespace
