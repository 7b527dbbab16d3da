/*
 * Checks how a field table reads, writes and copies members that are shared pointers to other
 * records. A purse hangs directly off the download, inside its squad and inside a list, so the
 * pointer is met at several depths. Each record describes its members in DeclareFields, and the
 * tests reach that table through FieldsOf, ReadRecord and WriteRecord. Reading an object or
 * copying is expected to put a new record behind the pointer, so that whoever was given the old
 * one sees no change.
 */
#include "engine/serial/FieldTable.h"

#include "engine/serial/Records.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using engine::Json;

// An aggregate, so the tests can write PurseRecord{100, 7} for soft 100 and hard 7. Swapping the
// two members would silently swap those values.
struct PurseRecord
{
    int soft = 0;
    int hard = 0;

    static void DeclareFields(engine::FieldTable<PurseRecord>& fields)
    {
        // A negative amount counts as a bad value and is reported. 0 is both the limit and the
        // member's default.
        fields.Add("soft", &PurseRecord::soft).AtLeast(0);
        fields.Add("hard", &PurseRecord::hard).AtLeast(0);
    }
};

struct SquadRecord
{
    // A second pointer below the squad, which gives the three-part key squad.leader.soft.
    std::shared_ptr<PurseRecord> leader;

    static void DeclareFields(engine::FieldTable<SquadRecord>& fields) { fields.Add("leader", &SquadRecord::leader); }
};

// A download whose parts are handed on whole to the objects that keep them.
struct DownloadRecord
{
    std::string playerName = "Guest";
    std::shared_ptr<PurseRecord> purse;
    std::shared_ptr<SquadRecord> squad;
    // Entries may be null. A null entry is written as null and keeps its place in the list.
    std::vector<std::shared_ptr<PurseRecord>> history;

    static void DeclareFields(engine::FieldTable<DownloadRecord>& fields)
    {
        // The order of these calls is the order of the keys in the written text, which the tests
        // compare character by character.
        fields.Add("playerName", &DownloadRecord::playerName);
        fields.Add("purse", &DownloadRecord::purse);
        fields.Add("squad", &DownloadRecord::squad);
        fields.Add("history", &DownloadRecord::history);
    }
};

struct RequiredPurseRecord
{
    std::shared_ptr<PurseRecord> purse;

    static void DeclareFields(engine::FieldTable<RequiredPurseRecord>& fields)
    {
        fields.Add("purse", &RequiredPurseRecord::purse).Required();
    }
};

// Reads into a record that may already hold values, whereas ReadRecord hands back a new one. The
// caller keeps the context and can ask it for the problem count afterwards.
void Read(DownloadRecord& record, const Json& json, engine::FieldReadContext& context)
{
    engine::FieldsOf<DownloadRecord>().Read(record, json, context);
}

TEST(SharedRecordField, AnObjectIsReadIntoANewRecordAndWhoeverHeldTheOldOneKeepsItAsItWas)
{
    DownloadRecord download;
    // The JSON names only soft, so hard tells the two outcomes apart: filling in place would give
    // 250 and 7, a new record gives 250 and 0.
    download.purse = std::make_shared<PurseRecord>(PurseRecord{100, 7});
    // A second owner keeps the old record alive, so its values can still be checked and its
    // address cannot be reused for the new one.
    const std::shared_ptr<PurseRecord> handedOn = download.purse;

    engine::FieldReadContext context("download", engine::FieldReadMode::Tolerant);
    Read(download, Json::parse(R"({"purse": {"soft": 250}})"), context);

    ASSERT_NE(download.purse, nullptr);
    EXPECT_NE(download.purse, handedOn) << "the old record was filled in place";
    EXPECT_EQ(download.purse->soft, 250);
    EXPECT_EQ(download.purse->hard, 0) << "a member the object lacks keeps the new record's default";
    EXPECT_EQ(handedOn->soft, 100);
    EXPECT_EQ(handedOn->hard, 7);
    EXPECT_EQ(context.ProblemCount(), 0u);
}

TEST(SharedRecordField, NullGivesNoRecordAndAnAbsentMemberKeepsTheOneThereWas)
{
    DownloadRecord download;
    download.purse = std::make_shared<PurseRecord>(PurseRecord{100, 7});
    download.squad = std::make_shared<SquadRecord>();
    const std::shared_ptr<SquadRecord> squad = download.squad;

    engine::FieldReadContext context("download", engine::FieldReadMode::Tolerant);
    // The purse is present as null and is cleared, while the squad is absent and stays. Neither
    // counts as a problem, because neither field is required.
    Read(download, Json::parse(R"({"purse": null, "playerName": "Ada"})"), context);

    EXPECT_EQ(download.purse, nullptr);
    EXPECT_EQ(download.squad, squad);
    EXPECT_EQ(download.playerName, "Ada");
    EXPECT_EQ(context.ProblemCount(), 0u);
}

TEST(SharedRecordField, ARequiredRecordThatIsNullIsReported)
{
    tests::CapturedLog log;
    RequiredPurseRecord record;
    engine::FieldReadContext context("Purses.json", engine::FieldReadMode::Authored);

    // Calls the table directly because the helper above takes only a DownloadRecord.
    engine::FieldsOf<RequiredPurseRecord>().Read(record, Json::parse(R"({"purse": null})"), context);

    EXPECT_EQ(record.purse, nullptr);
    EXPECT_EQ(context.ProblemCount(), 1u);
    EXPECT_TRUE(log.ContainsWarning("purse")) << "the warning names the member";
}

// The json text is spliced in as the value of a member, so it has to be one complete JSON value.
struct NotAnObjectCase
{
    const char* name;
    const char* json;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failure would show the raw bytes of the case.
void PrintTo(const NotAnObjectCase& notAnObject, std::ostream* out)
{
    *out << notAnObject.name;
}

class SharedRecordNotAnObjectTest : public ::testing::TestWithParam<NotAnObjectCase>
{
};

TEST_P(SharedRecordNotAnObjectTest, IsABadValueAndTheRecordThereStays)
{
    tests::CapturedLog log;
    DownloadRecord download;
    download.purse = std::make_shared<PurseRecord>(PurseRecord{100, 7});
    const std::shared_ptr<PurseRecord> before = download.purse;

    engine::FieldReadContext context("Download.json", engine::FieldReadMode::Authored);
    // For the Number case this builds {"purse": 3}.
    Read(download, Json::parse(std::string(R"({"purse": )") + GetParam().json + "}"), context);

    // Unlike null, a value of the wrong kind must not clear the pointer.
    EXPECT_EQ(download.purse, before);
    EXPECT_EQ(before->soft, 100);
    EXPECT_EQ(context.ProblemCount(), 1u);
    EXPECT_TRUE(log.ContainsWarning("purse")) << "the warning names the member";
}

// The List case wraps an object that would be a valid purse, so a list of one must not be taken
// for its entry.
INSTANTIATE_TEST_SUITE_P(SharedRecordField, SharedRecordNotAnObjectTest,
                         ::testing::Values(NotAnObjectCase{"Number", "3"}, NotAnObjectCase{"Text", R"("purse")"},
                                           NotAnObjectCase{"List", R"([{"soft": 1}])"},
                                           NotAnObjectCase{"Boolean", "true"}),
                         [](const ::testing::TestParamInfo<NotAnObjectCase>& testCase) {
                             // googletest needs these names to be unique and made of letters,
                             // digits and underscores.
                             return std::string(testCase.param.name);
                         });

TEST(SharedRecordField, ABadMemberInsideIsReportedUnderItsFullKeyAndTheOthersAreRead)
{
    tests::CapturedLog log;
    DownloadRecord download;
    engine::FieldReadContext context("Download.json", engine::FieldReadMode::Authored);

    // Both pointers start out null, so the reader makes the squad and then its leader. Of the
    // leader's members, -5 breaks the lower limit of soft and leaves 0, while hard still gets its
    // 3.
    Read(download, Json::parse(R"({"squad": {"leader": {"soft": -5, "hard": 3}}})"), context);

    ASSERT_NE(download.squad, nullptr);
    ASSERT_NE(download.squad->leader, nullptr);
    EXPECT_EQ(download.squad->leader->soft, 0);
    EXPECT_EQ(download.squad->leader->hard, 3);
    EXPECT_EQ(context.ProblemCount(), 1u);
    EXPECT_TRUE(log.ContainsWarning("squad.leader.soft"));
}

TEST(SharedRecordField, IsWrittenAsItsObjectOrNullAndReadsBackTheSame)
{
    DownloadRecord download;
    download.playerName = "Ada";
    download.purse = std::make_shared<PurseRecord>(PurseRecord{250, 3});
    download.history = {std::make_shared<PurseRecord>(PurseRecord{1, 2}), nullptr};

    const std::string text = engine::WriteRecord(download);

    // The missing squad is written as null and not left out.
    EXPECT_EQ(text, R"({"playerName":"Ada","purse":{"soft":250,"hard":3},"squad":null,)"
                    R"("history":[{"soft":1,"hard":2},null]})");
    const auto readBack = engine::ReadRecord<DownloadRecord>(text);
    ASSERT_TRUE(readBack.has_value());
    // Texts are compared because the pointers in the two records differ even when the contents
    // agree.
    EXPECT_EQ(engine::WriteRecord(*readBack), text);
}

TEST(SharedRecordField, ACopyHasRecordsOfItsOwnAllTheWayDown)
{
    DownloadRecord original;
    original.purse = std::make_shared<PurseRecord>(PurseRecord{250, 3});
    original.squad = std::make_shared<SquadRecord>();
    original.squad->leader = std::make_shared<PurseRecord>(PurseRecord{9, 9});
    original.history = {std::make_shared<PurseRecord>(PurseRecord{1, 2})};
    DownloadRecord copy;
    // The target starts with a purse of its own, which shows whether Copy replaces a record or
    // fills it.
    copy.purse = std::make_shared<PurseRecord>();
    const std::shared_ptr<PurseRecord> copysOldPurse = copy.purse;

    const engine::ObjectRemap remap;
    engine::FieldsOf<DownloadRecord>().Copy(original, copy, remap);
    // Writes through the copy's pointers at each depth. Had any of them been shared, a 0 would
    // turn up in the original's text.
    copy.purse->soft = 0;
    copy.squad->leader->soft = 0;
    copy.history[0]->soft = 0;

    EXPECT_EQ(engine::WriteRecord(original),
              R"({"playerName":"Guest","purse":{"soft":250,"hard":3},)"
              R"("squad":{"leader":{"soft":9,"hard":9}},"history":[{"soft":1,"hard":2}]})")
        << "changing the copy changed the original";
    // The hard amounts were not touched after the copy, so they show that the values came across.
    EXPECT_EQ(copy.purse->hard, 3);
    EXPECT_EQ(copy.squad->leader->hard, 9);
    EXPECT_NE(copy.purse, copysOldPurse) << "the copy filled a record someone else may hold";
    EXPECT_EQ(copysOldPurse->hard, 0);

    // Copying a null pointer must clear the target's, which still holds records from the first
    // copy.
    DownloadRecord empty;
    engine::FieldsOf<DownloadRecord>().Copy(empty, copy, remap);
    EXPECT_EQ(copy.purse, nullptr);
    EXPECT_EQ(copy.squad, nullptr);
}

} // namespace
