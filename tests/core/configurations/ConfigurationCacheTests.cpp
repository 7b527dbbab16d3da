/*
 * Tests the encrypted cache of a configuration header and its sheets, both directly and through
 * whole games started on temporary content. The helpers read the keys from the credential store
 * and decrypt names and contents on their own, so what the cache wrote is checked without its own
 * reading code. The fixture's cache and the games share one data folder and one credential store,
 * so each sees the files of the other. Most tests either prepare cache files and then start a
 * game, or start a game and save through its configuration data; they then check tables, header
 * values, log and remaining files.
 */
#include "core/configurations/ConfigurationCache.h"

#include "core/configurations/ConfigurationsData.h"
#include "core/configurations/ConfigurationsModule.h"
#include "tests/core/configurations/ConfigurationTestSupport.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

#include "engine/platform/Crypto.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/MemoryCredentialStore.h"
#include "engine/serial/Json.h"
#include "engine/serial/Sheets.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace
{

using tests::ReplacementRows;
using tests::ReplacementSheet;
using zentu::ConfigurationCache;

// The header's name lives beside the table ids, so a sheet with this id would land on the header's
// file; one test checks that such a sheet is refused.
constexpr std::string_view HeaderEntry = "ConfigurationsData";

// The three keys as the cache keeps them in the credential store.
struct StoredKeys
{
    // Each value is 16 bytes: an AES-128 key or one CBC vector. Contents have no vector here
    // because every content file begins with its own.
    engine::Bytes content;
    engine::Bytes fileName;
    engine::Bytes fileNameIv;
};

// A missing member, a value that is not text and undecodable Base64 all give empty bytes, which
// KeysIn then turns away by length.
[[nodiscard]] engine::Bytes KeyOf(const engine::Json& document, const char* member)
{
    if (!document.contains(member) || !document[member].is_string())
        return {};
    const engine::CryptoResult decoded = engine::Base64Decode(document[member].get<std::string>());
    return decoded.bytes.value_or(engine::Bytes{});
}

[[nodiscard]] std::optional<StoredKeys> KeysIn(const engine::ICredentialStore& credentials)
{
    const std::optional<std::string> text = credentials.Get(ConfigurationCache::KeysCredential);
    if (!text)
        return std::nullopt;
    // With exceptions switched off, malformed text gives a discarded value, which is not an object
    // and so ends at the check below.
    const engine::Json document = engine::Json::parse(*text, nullptr, false);
    if (!document.is_object())
        return std::nullopt;
    StoredKeys keys{KeyOf(document, "content"), KeyOf(document, "fileName"), KeyOf(document, "fileNameIv")};
    if (keys.content.size() != 16 || keys.fileName.size() != 16 || keys.fileNameIv.size() != 16)
        return std::nullopt;
    return keys;
}

[[nodiscard]] std::string TextOf(const engine::Bytes& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// The padded name an entry's file name encrypts; none when the file name is not of the cache's form.
[[nodiscard]] std::optional<std::string> NameInFileName(const StoredKeys& keys, std::string_view entryName)
{
    constexpr std::string_view prefix = "Configurations/";
    constexpr std::string_view extension = ".cfg";
    if (!entryName.starts_with(prefix) || !entryName.ends_with(extension))
        return std::nullopt;
    // The prefix has 15 characters and the extension 4, so "Configurations/abc.cfg" with its 22
    // leaves a stem of 3. The two cannot overlap, as one ends in a slash and the other begins with
    // a dot, so the subtraction stays non-negative.
    const std::string_view stem = entryName.substr(prefix.size(), entryName.size() - prefix.size() - extension.size());
    // The URL-safe alphabet has neither '+' nor '/', and the cache writes no '=' padding. A slash
    // would also place the file in a subfolder.
    if (stem.find_first_of("=+/") != std::string_view::npos)
        return std::nullopt;
    const engine::CryptoResult encrypted = engine::Base64UrlDecode(stem);
    if (!encrypted.Succeeded())
        return std::nullopt;
    // Decrypted without removing padding, so the zero bytes that fill the last block stay in the
    // result and can be compared. The vector is the stored one, which is what makes a name encrypt
    // the same way each time.
    const engine::CryptoResult name =
        engine::AesCbcDecrypt(keys.fileName, keys.fileNameIv, *encrypted.bytes, engine::AesPadding::None);
    if (!name.Succeeded())
        return std::nullopt;
    return TextOf(*name.bytes);
}

// The JSON text of a cache file; none when it does not decrypt.
[[nodiscard]] std::optional<std::string> TextInFile(const StoredKeys& keys, std::string_view file)
{
    // A file is a 16-byte vector followed by the ciphertext; 48 bytes hold a vector and two
    // blocks. The check also keeps substr(16) from throwing on a shorter file.
    if (file.size() < 16)
        return std::nullopt;
    const engine::CryptoResult text = engine::AesCbcDecrypt(
        keys.content, engine::AsBytes(file.substr(0, 16)), engine::AsBytes(file.substr(16)), engine::AesPadding::Pkcs7);
    if (!text.Succeeded())
        return std::nullopt;
    return TextOf(*text.bytes);
}

// Counts messages rather than looking for one, for the test in which an error must appear exactly
// once however many operations run into it.
[[nodiscard]] std::size_t CountMessages(const tests::CapturedLog& log, engine::LogLevel level, std::string_view text)
{
    const std::vector<std::string> messages = log.Messages(level);
    return static_cast<std::size_t>(std::count_if(messages.begin(), messages.end(), [&](const std::string& message) {
        return message.find(text) != std::string::npos;
    }));
}

// Matches from the start of the message, so a damage case can give just the fixed beginning when
// the rest depends on how decryption or parsing failed.
[[nodiscard]] bool HasMessageStartingWith(const tests::CapturedLog& log, engine::LogLevel level, std::string_view start)
{
    const std::vector<std::string> messages = log.Messages(level);
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& message) { return message.starts_with(start); });
}

[[nodiscard]] zentu::DatabaseSheet Sheet(std::string id, engine::SheetRows data)
{
    zentu::DatabaseSheet sheet;
    sheet.sheetId = std::move(id);
    sheet.data = std::move(data);
    return sheet;
}

// A content tree with its data folder, and a cache of the tests' own over that folder and credential store, as the
// game's would be.
class ConfigurationCacheTest : public ::testing::Test
{
protected:
    // A name that gets no entry is recorded as a failure and becomes empty text, so the calling
    // test can go on and report its other checks.
    [[nodiscard]] std::string EntryOf(std::string_view name)
    {
        const std::optional<std::string> entry = m_Cache.EntryName(name);
        EXPECT_TRUE(entry.has_value()) << "the cache is off";
        return entry.value_or(std::string());
    }
    // A missing file reads as empty text, which TextInFile refuses as too short; comparisons with
    // the expected JSON then fail in the ordinary way.
    [[nodiscard]] std::string FileOf(std::string_view name)
    {
        return m_Content.DataFolder().ReadAll(EntryOf(name)).value_or(std::string());
    }
    [[nodiscard]] StoredKeys Keys() const
    {
        const std::optional<StoredKeys> keys = KeysIn(m_Content.Credentials());
        EXPECT_TRUE(keys.has_value()) << "no readable keys in the credential store";
        return keys.value_or(StoredKeys{});
    }
    // Forgets every asset no one holds, so that the next game reads the index and its tables from the content
    // again, as a new run does.
    void EndRun() { m_Content.Resources().UnloadUnused(); }

    // Declared first so that it is in place before the content and the cache are built, and is
    // still there when they go.
    tests::CapturedLog m_Log;
    tests::ConfigurationContent m_Content;
    // Built from the folder and the store of m_Content, so it has to be declared after it.
    ConfigurationCache m_Cache{m_Content.DataFolder(), m_Content.Credentials()};
};

struct FileNameCase
{
    const char* name;
    std::string entry;
    // How many 16-byte blocks the padded name fills, counted in bytes and not in characters.
    std::size_t blocks;
};

void PrintTo(const FileNameCase& c, std::ostream* out)
{
    *out << c.name;
}

class ConfigurationCacheFileNameTest : public ConfigurationCacheTest, public ::testing::WithParamInterface<FileNameCase>
{
};

TEST_P(ConfigurationCacheFileNameTest, NameIsTheEncryptedNamePaddedWithZeroBytesToWholeBlocks)
{
    const FileNameCase& c = GetParam();
    const std::string entry = EntryOf(c.entry);

    std::string padded = c.entry;
    // A name of 17 bytes grows to 32 with 15 zero bytes, while one of 16 bytes stays at 16. PKCS#7
    // padding would add a whole block to the latter, so this row tells the two schemes apart.
    padded.resize(c.blocks * 16, '\0');
    EXPECT_EQ(NameInFileName(Keys(), entry), padded) << entry;
    EXPECT_EQ(m_Cache.EntryName(c.entry), entry) << "the same name gave another file name";
    // A second cache over the same folder and store takes the part of the next run: the name has
    // to follow from the stored keys and not from anything held in memory.
    ConfigurationCache nextRun(m_Content.DataFolder(), m_Content.Credentials());
    EXPECT_EQ(nextRun.EntryName(c.entry), entry) << "the next run would not find the file";
    EXPECT_EQ(m_Cache.EntryPath(c.entry), (m_Content.DataFolder().Root() / entry).string());
}

// The rows sit around the block boundary: 14 and 16 bytes fit into one block, 17 and 18 need two,
// and 64 fill four exactly. The nine two-byte characters make 18 bytes, so counting characters
// would wrongly give one block.
INSTANTIATE_TEST_SUITE_P(Names, ConfigurationCacheFileNameTest,
                         ::testing::Values(FileNameCase{"FourteenCharacters", "FourteenChars_", 1},
                                           FileNameCase{"SixteenCharacters", "SixteenCharacter", 1},
                                           FileNameCase{"SeventeenCharacters", "SeventeenCharacte", 2},
                                           FileNameCase{"EighteenCharacters", "EighteenCharacters", 2},
                                           FileNameCase{"LongestTableId", std::string(64, 'L'), 4},
                                           FileNameCase{"NineTwoByteCharacters",
                                                        "\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84"
                                                        "\xC3\x84\xC3\x84",
                                                        2}),
                         [](const ::testing::TestParamInfo<FileNameCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

TEST_F(ConfigurationCacheTest, EmptyNamesAndNamesWithAZeroByteGetNoFile)
{
    // This file is the one that would be overwritten or deleted if a name below were taken for
    // "TestTable".
    m_Cache.Write("TestTable", "[[\"kept\"]]");
    const std::string kept = FileOf("TestTable");
    using namespace std::string_literals;
    // Names are filled up with zero bytes, so "TestTable" followed by a zero byte would encrypt to
    // the same file name as "TestTable" itself; the third name spells out all 16 bytes of that
    // block. The s suffix keeps the zero bytes, which a plain C string would lose.
    for (const std::string& name : {""s, "TestTable\0"s, "TestTable\0\0\0\0\0\0\0"s, "Test\0Table"s})
    {
        SCOPED_TRACE(testing::PrintToString(name));
        EXPECT_EQ(m_Cache.EntryName(name), std::nullopt);
        EXPECT_EQ(m_Cache.EntryPath(name), std::nullopt);
        EXPECT_FALSE(m_Cache.Has(name));
        EXPECT_THROW(m_Cache.Write(name, "[[\"other\"]]"), std::runtime_error);
        EXPECT_FALSE(m_Cache.Delete(name));
    }
    // Neither the refused writes nor the refused deletes may have reached the existing file.
    EXPECT_EQ(FileOf("TestTable"), kept);
    EXPECT_EQ(m_Content.CacheFiles(), std::vector<std::string>{EntryOf("TestTable")});
}

TEST_F(ConfigurationCacheTest, EveryWriteTakesAFreshVectorWithoutZeroBytes)
{
    // One uniformly random vector has a zero byte in about 6% of draws, so a hundred writes would
    // almost surely show one if such vectors were not avoided.
    constexpr int writes = 100;
    const std::string json = engine::WriteSheetJson(ReplacementSheet());
    std::set<std::string> vectors;
    std::set<std::string> files;
    for (int i = 0; i < writes; ++i)
    {
        m_Cache.Write("TestTable", json);
        const std::string file = FileOf("TestTable");
        ASSERT_GE(file.size(), 16u);
        // The vector stands unencrypted at the front of the file, so it can be compared without
        // the keys.
        const std::string vector = file.substr(0, 16);
        EXPECT_EQ(vector.find('\0'), std::string::npos) << "write " << i << " drew a vector with a zero byte";
        vectors.insert(vector);
        files.insert(file);
        EXPECT_EQ(TextInFile(Keys(), file), json) << "write " << i;
    }
    // A set drops duplicates, so its size equals the number of writes just when each vector was
    // new. The JSON is the same every time; different files therefore come from the vectors.
    EXPECT_EQ(vectors.size(), static_cast<std::size_t>(writes)) << "a vector was used twice";
    EXPECT_EQ(files.size(), static_cast<std::size_t>(writes)) << "two writes of one sheet gave the same bytes";
    EXPECT_EQ(m_Content.CacheFiles(), std::vector<std::string>{EntryOf("TestTable")});
}

TEST_F(ConfigurationCacheTest, SavedHeaderAndSheetsDecryptToTheirExactJson)
{
    tests::ConfigurationGame game(m_Content);
    game.Start();
    const std::shared_ptr<zentu::ConfigurationsData> data = game.Module().GetConfigurationsData();
    ASSERT_NE(data, nullptr);
    data->version = "2.0.0";
    // A quote and a three-byte character: the quote has to be escaped in the JSON, the character
    // kept as raw UTF-8.
    data->variant = "gr\"een \xE2\x98\x83";
    data->timestamp = 1800000000;

    // Includes a row without cells and a row of empty cells, which must stay distinct as [] and
    // ["",""] in the saved text.
    data->Save({Sheet("TestTable", {{"name", "count"}, {"string", "int"}, {"zeta \"q\"", "9"}, {"", ""}}),
                Sheet("OtherTable", {{"name"}, {}, {"\xCF\x89"}})});

    // Compared as exact text, so the order of the members and the absence of spaces count too.
    EXPECT_EQ(TextInFile(Keys(), FileOf(HeaderEntry)),
              "{\"version\":\"2.0.0\",\"variant\":\"gr\\\"een \xE2\x98\x83\",\"timestamp\":1800000000}");
    EXPECT_EQ(TextInFile(Keys(), FileOf("TestTable")),
              R"([["name","count"],["string","int"],["zeta \"q\"","9"],["",""]])");
    EXPECT_EQ(TextInFile(Keys(), FileOf("OtherTable")), "[[\"name\"],[],[\"\xCF\x89\"]]");
    // One file for the header and one for each of the two sheets.
    EXPECT_EQ(m_Content.CacheFiles().size(), 3u);
    EXPECT_FALSE(m_Log.HasProblems());
}

TEST_F(ConfigurationCacheTest, StartWithTheServerDownAppliesTheCacheOfTheListedTables)
{
    // The list names two ids that are not found as tables and leaves out OtherTable. Below,
    // OtherTable nevertheless gets a cached sheet, to show that the list decides what is applied.
    m_Content.WriteIndex(tests::TestIndex{"1.0.0", "blue", 1700000000, {"Missing", "TestTable", "Notes"}});
    m_Cache.Write(HeaderEntry, R"({"version":"1.4.0","variant":"cached","timestamp":1750000000})");
    m_Cache.Write("TestTable", engine::WriteSheetJson(ReplacementSheet()));
    m_Cache.Write("OtherTable", engine::WriteSheetJson(ReplacementSheet()));

    tests::ConfigurationGame game(m_Content);
    game.Start();

    const auto table = game.Module().GetConfig<tests::TestTable>("TestTable");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows, ReplacementRows());
    // Equal rows alone would not show that the lookup by name follows the new rows; finding
    // "omega" does.
    EXPECT_NE(table->FindRow("omega"), nullptr) << "the table's lookup was not rebuilt";
    const auto other = game.Module().GetConfig<tests::TestTable>("OtherTable");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->rows, tests::ShippedOtherRows()) << "a table missing from the list took its cached sheet";
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error),
              (std::vector<std::string>{"Configuration Missing not found!", "Configuration Notes not found!"}))
        << "the listed ids are applied in list order";

    const std::shared_ptr<zentu::ConfigurationsData> data = game.Module().GetConfigurationsData();
    EXPECT_EQ(data->version, "1.4.0");
    // The posted form shows which header the game really uses: the cached variant and timestamp,
    // not "blue" and 1700000000 from the index.
    const std::optional<engine::HttpForm> post = game.PostProbe();
    ASSERT_TRUE(post.has_value()) << "nothing was posted";
    EXPECT_EQ(tests::FieldValue(*post, "variant"), "cached");
    EXPECT_EQ(tests::FieldValue(*post, "timestamp"), "1750000000");
}

TEST_F(ConfigurationCacheTest, FirstStartWithoutCacheSendsTheAuthoredHeader)
{
    tests::ConfigurationGame game(m_Content);
    game.Start();

    const auto table = game.Module().GetConfig<tests::TestTable>("TestTable");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows, tests::ShippedTestRows());
    const std::optional<engine::HttpForm> post = game.PostProbe();
    ASSERT_TRUE(post.has_value());
    EXPECT_EQ(tests::FieldValue(*post, "variant"), "blue");
    EXPECT_EQ(tests::FieldValue(*post, "timestamp"), "1700000000");
    EXPECT_FALSE(m_Log.HasProblems());
    // Starting without a cache reads the shipped values and writes no file of its own.
    EXPECT_TRUE(m_Content.CacheFiles().empty());
}

TEST_F(ConfigurationCacheTest, HeaderWrittenInOneRunIsReadAtTheNext)
{
    // A weak pointer tells whether the index was released without keeping it alive, which a shared
    // pointer would do.
    std::weak_ptr<zentu::ConfigurationsData> first;
    {
        tests::ConfigurationGame game(m_Content);
        game.Start();
        const std::shared_ptr<zentu::ConfigurationsData> data = game.Module().GetConfigurationsData();
        ASSERT_NE(data, nullptr);
        data->version = "3.1.0";
        data->variant = "green";
        data->timestamp = 1800000123;
        // Saving without sheets still writes the header, and the header is what the next run is
        // checked for.
        data->Save({});
        first = data;
    }
    // Runs after the block has ended the game and dropped its pointer, because an asset that is
    // still held would not be unloaded. Without this the second game could see the values set in
    // memory and pass without reading the file.
    EndRun();
    ASSERT_TRUE(first.expired()) << "the next run would not read the index anew";

    tests::ConfigurationGame game(m_Content);
    game.Start();
    const std::shared_ptr<zentu::ConfigurationsData> data = game.Module().GetConfigurationsData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->version, "3.1.0");
    EXPECT_EQ(data->variant, "green");
    EXPECT_EQ(data->timestamp, 1800000123);
    const std::optional<engine::HttpForm> post = game.PostProbe();
    ASSERT_TRUE(post.has_value());
    EXPECT_EQ(tests::FieldValue(*post, "variant"), "green");
    EXPECT_EQ(tests::FieldValue(*post, "timestamp"), "1800000123");
    EXPECT_FALSE(m_Log.HasProblems());
}

TEST_F(ConfigurationCacheTest, NullTextsOfTheHeaderReadAsEmpty)
{
    // A null text must become an empty one, while the timestamp 5 shows that the header was
    // applied and not dropped as unreadable.
    m_Cache.Write(HeaderEntry, R"({"version":null,"variant":null,"timestamp":5})");

    tests::ConfigurationGame game(m_Content);
    game.Start();

    const std::shared_ptr<zentu::ConfigurationsData> data = game.Module().GetConfigurationsData();
    EXPECT_EQ(data->version, "");
    EXPECT_EQ(data->variant, "");
    EXPECT_EQ(data->timestamp, 5);
    EXPECT_FALSE(m_Log.HasProblems());
}

TEST_F(ConfigurationCacheTest, OnlySheetsNamingAConfigurationTableAreWritten)
{
    tests::ConfigurationGame game(m_Content);
    game.Start();
    const engine::SheetRows rows = ReplacementSheet();

    // Eight sheets go in, and just "TestTable" names a configuration table. The others cover an
    // unknown id, paths, an asset that is no table, an empty id and the header's own name.
    game.Module().GetConfigurationsData()->Save({Sheet("NoSuchTable", rows), Sheet("../../x", rows),
                                                 Sheet("Notes", rows), Sheet("TestTable", rows),
                                                 Sheet("Configurations/TestTable", rows), Sheet("Sub/TestTable", rows),
                                                 Sheet("", rows), Sheet(std::string(HeaderEntry), rows)});

    // Encrypted names do not sort like the plain ones, so the expected list is sorted after
    // encryption.
    std::vector<std::string> expected = {EntryOf(HeaderEntry), EntryOf("TestTable")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(m_Content.CacheFiles(), expected);
    EXPECT_EQ(TextInFile(Keys(), FileOf(HeaderEntry)), R"({"version":"1.0.0","variant":"blue","timestamp":1700000000})")
        << "a sheet took the header's file";
    // The quotes belong to the searched text; they make the empty id visible as '' and mark where
    // each id begins.
    for (const char* refused : {"'NoSuchTable'", "'../../x'", "'Notes'", "'Configurations/TestTable'",
                                "'Sub/TestTable'", "''", "'ConfigurationsData'"})
    {
        SCOPED_TRACE(refused);
        EXPECT_TRUE(m_Log.ContainsWarning(std::string(refused) + " names no configuration table"));
    }
}

struct DamageCase
{
    const char* name;
    std::string_view entry; // HeaderEntry or "TestTable"
    // Puts the damaged file in place before a game starts. It takes the base fixture because the
    // derived one, whose Replace and Read the cases use, is declared further down.
    std::function<void(ConfigurationCacheTest& test, ConfigurationCache& cache, const std::string& entryName)> damage;
    std::string expectedError; // the whole error line, or its start
};

void PrintTo(const DamageCase& c, std::ostream* out)
{
    *out << c.name;
}

class ConfigurationCacheDamageTest : public ConfigurationCacheTest, public ::testing::WithParamInterface<DamageCase>
{
public:
    // Public, like Read, because the damage functions call it from outside the class. It creates
    // the folder first, since some cases place a file without the cache having written one before.
    void Replace(const std::string& entryName, std::string_view bytes)
    {
        ASSERT_TRUE(m_Content.DataFolder().CreateFolder("Configurations"));
        ASSERT_TRUE(m_Content.DataFolder().WriteAtomically(entryName, bytes));
    }
    [[nodiscard]] std::string Read(const std::string& entryName)
    {
        return m_Content.DataFolder().ReadAll(entryName).value_or(std::string());
    }
};

// Valid values that differ from the shipped ones, so a damaged file that was applied after all
// would show in the rows or the header.
[[nodiscard]] std::string ValidJsonOf(std::string_view entry)
{
    return entry == HeaderEntry ? R"({"version":"9.9.9","variant":"damaged","timestamp":1999999999})"
                                : engine::WriteSheetJson(ReplacementSheet());
}

TEST_P(ConfigurationCacheDamageTest, DamagedFileIsReportedAtEveryStartAndTheShippedValuesStay)
{
    const DamageCase& c = GetParam();
    const std::string entryName = EntryOf(c.entry);
    c.damage(*this, m_Cache, entryName);
    // Taken after the damage, to compare with the file after each start: a damaged file is
    // reported but neither repaired nor deleted.
    const std::string damaged = Read(entryName);
    ASSERT_FALSE(damaged.empty());

    for (int start = 1; start <= 2; ++start)
    {
        SCOPED_TRACE("start " + std::to_string(start));
        // Clears the first start's messages, so the second start has to report the damage by
        // itself.
        m_Log.Clear();
        {
            tests::ConfigurationGame game(m_Content);
            game.Start();

            EXPECT_TRUE(HasMessageStartingWith(m_Log, engine::LogLevel::Error, c.expectedError))
                << "expected an error starting with: " << c.expectedError;
            const auto table = game.Module().GetConfig<tests::TestTable>("TestTable");
            ASSERT_NE(table, nullptr);
            EXPECT_EQ(table->rows, tests::ShippedTestRows());
            const std::shared_ptr<zentu::ConfigurationsData> data = game.Module().GetConfigurationsData();
            EXPECT_EQ(data->version, "1.0.0");
            EXPECT_EQ(data->variant, "blue");
            EXPECT_EQ(data->timestamp, 1700000000);
        }
        EXPECT_EQ(Read(entryName), damaged) << "the damaged file was changed or removed";
        // Comes after the block that releases the game, the table and the header, so that the
        // second start loads them from the content again.
        EndRun();
    }
}

[[nodiscard]] std::vector<DamageCase> DamageCases()
{
    // Ten bytes, fewer than the 16 of a vector, so there is nothing to begin decrypting with.
    const auto shorterThanAVector = [](ConfigurationCacheTest& test, ConfigurationCache&, const std::string& name) {
        static_cast<ConfigurationCacheDamageTest&>(test).Replace(name, "0123456789");
    };
    // Exactly 16 bytes: a complete vector with no ciphertext after it.
    const auto vectorOnly = [](ConfigurationCacheTest& test, ConfigurationCache&, const std::string& name) {
        static_cast<ConfigurationCacheDamageTest&>(test).Replace(name, "0123456789abcdef");
    };
    // Takes the entry and returns the damage function for it, so header and sheet share one
    // recipe. The captured view stays valid because the callers pass constants.
    const auto cutInsideTheCiphertext = [](std::string_view entry) {
        return [entry](ConfigurationCacheTest& test, ConfigurationCache& cache, const std::string& name) {
            auto& self = static_cast<ConfigurationCacheDamageTest&>(test);
            cache.Write(entry, ValidJsonOf(entry));
            const std::string whole = self.Read(name);
            // The file is a vector plus whole 16-byte blocks, so removing 5 bytes leaves a broken
            // last block: 64 bytes become 59.
            self.Replace(name, std::string_view(whole).substr(0, whole.size() - 5));
        };
    };
    const auto garbageJson = [](std::string_view entry) {
        return [entry](ConfigurationCacheTest&, ConfigurationCache& cache, const std::string&) {
            // Encrypted properly by the cache itself, so decryption succeeds and the failure comes
            // from the JSON that breaks off.
            cache.Write(entry, "{\"rows\": [1, 2");
        };
    };
    // Writes a valid file with the keys of a second store and puts it under the name the first
    // cache looks for. Decrypting with the wrong key usually fails at the padding, but by chance
    // it can pass and leave unreadable text for the parser; the cases therefore expect just the
    // start of the error.
    const auto otherKeys = [](std::string_view entry) {
        return [entry](ConfigurationCacheTest& test, ConfigurationCache&, const std::string& name) {
            tests::TempDir otherFolder;
            const engine::DataFolder otherData(otherFolder.Path());
            engine::MemoryCredentialStore otherCredentials;
            ConfigurationCache other(otherData, otherCredentials);
            other.Write(entry, ValidJsonOf(entry));
            const std::optional<std::string> otherName = other.EntryName(entry);
            ASSERT_TRUE(otherName.has_value());
            static_cast<ConfigurationCacheDamageTest&>(test).Replace(name, otherData.ReadAll(*otherName).value_or(""));
        };
    };
    const std::string header = "Configuration data were not decrypted deserialized: ";
    const std::string table = "failed to load configuration TestTable: ";
    return {
        {"HeaderShorterThanAVector", HeaderEntry, shorterThanAVector, header + "failed to read crypto data from file"},
        {"HeaderVectorOnly", HeaderEntry, vectorOnly, header},
        {"HeaderCutInsideTheCiphertext", HeaderEntry, cutInsideTheCiphertext(HeaderEntry), header},
        {"HeaderGarbageJson", HeaderEntry, garbageJson(HeaderEntry), header},
        {"HeaderOfTheWrongKind", HeaderEntry,
         [](ConfigurationCacheTest&, ConfigurationCache& cache, const std::string&) {
             // An object of the right shape with text where the number belongs. The valid version
             // and variant beside it must not be applied either.
             cache.Write(HeaderEntry, R"({"version":"9.9.9","variant":"damaged","timestamp":"soon"})");
         },
         header},
        {"HeaderNotAnObject", HeaderEntry,
         [](ConfigurationCacheTest&, ConfigurationCache& cache, const std::string&) {
             cache.Write(HeaderEntry, R"(["9.9.9","damaged",1999999999])");
         },
         header + "the cached header is not a JSON object"},
        {"HeaderWrittenWithOtherKeys", HeaderEntry, otherKeys(HeaderEntry), header},
        {"SheetShorterThanAVector", "TestTable", shorterThanAVector, table + "failed to read crypto data from file"},
        {"SheetCutInsideTheCiphertext", "TestTable", cutInsideTheCiphertext("TestTable"), table},
        {"SheetGarbageJson", "TestTable", garbageJson("TestTable"), table},
        {"SheetWithoutColumnNames", "TestTable",
         [](ConfigurationCacheTest&, ConfigurationCache& cache, const std::string&) { cache.Write("TestTable", "[]"); },
         table},
        {"SheetNotAList", "TestTable",
         [](ConfigurationCacheTest&, ConfigurationCache& cache, const std::string&) {
             // Valid JSON, but an object of columns where a list of rows is expected.
             cache.Write("TestTable", R"({"name":["cached"],"count":["7"]})");
         },
         table},
        {"SheetWithANumberCell", "TestTable",
         [](ConfigurationCacheTest&, ConfigurationCache& cache, const std::string&) {
             // The cell holds the number 7 and not the text "7"; sheet cells have to be texts.
             cache.Write("TestTable", R"([["name","count"],[],["cached",7]])");
         },
         table},
        {"SheetWrittenWithOtherKeys", "TestTable", otherKeys("TestTable"), table},
    };
}

INSTANTIATE_TEST_SUITE_P(Files, ConfigurationCacheDamageTest, ::testing::ValuesIn(DamageCases()),
                         [](const ::testing::TestParamInfo<DamageCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

// Each way of losing the keys runs on its own content and log. With the keys gone the old files
// cannot be read, so the next start has to remove them, make new keys and fall back to the shipped
// values, while leaving foreign files alone.
TEST(ConfigurationCacheKeys, LostKeysDeleteTheCacheFilesAndNewKeysAreMade)
{
    struct Case
    {
        const char* name;
        std::function<void(engine::MemoryCredentialStore&)> loseKeys;
    };
    const std::vector<Case> cases = {
        {"Missing",
         [](engine::MemoryCredentialStore& store) { ASSERT_TRUE(store.Delete(ConfigurationCache::KeysCredential)); }},
        {"NotJson",
         [](engine::MemoryCredentialStore& store) {
             ASSERT_TRUE(store.Set(ConfigurationCache::KeysCredential, "keys?"));
         }},
        {"ShortKey",
         [](engine::MemoryCredentialStore& store) {
             // Four Base64 characters hold three bytes, so the content key is too short while the
             // other two have their full 16. One bad key is enough to give up the whole set.
             ASSERT_TRUE(store.Set(
                 ConfigurationCache::KeysCredential,
                 R"({"content":"AAAA","fileName":"AAAAAAAAAAAAAAAAAAAAAA==","fileNameIv":"AAAAAAAAAAAAAAAAAAAAAA=="})"));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tests::CapturedLog log;
        tests::ConfigurationContent content;
        std::vector<std::string> oldFiles;
        {
            ConfigurationCache before(content.DataFolder(), content.Credentials());
            before.Write(HeaderEntry, R"({"version":"1.4.0","variant":"cached","timestamp":1750000000})");
            before.Write("TestTable", engine::WriteSheetJson(ReplacementSheet()));
            // The names are noted while the old keys still exist; they could not be worked out
            // from the new ones.
            oldFiles = {before.EntryName(HeaderEntry).value_or(""), before.EntryName("TestTable").value_or("")};
        }
        // Beside the cache's files, things that are not its files, even those named like them.
        const engine::DataFolder& folder = content.DataFolder();
        // Each name misses the form of a cache file in one respect: another extension, a leading
        // dot, a deeper folder, a folder that itself ends in ".cfg", and a file outside the
        // cache's folder.
        const std::vector<std::string> notOurs = {"Configurations/readme.txt", "Configurations/.hidden.cfg",
                                                  "Configurations/older/sheet.cfg", "Configurations/folder.cfg/inside",
                                                  "elsewhere.cfg"};
        for (const std::string& name : notOurs)
        {
            if (const std::size_t slash = name.rfind('/'); slash != std::string::npos)
            {
                ASSERT_TRUE(folder.CreateFolder(name.substr(0, slash)));
            }
            ASSERT_TRUE(folder.WriteAtomically(name, "not ours"));
        }
        // A link named like a cache file, pointing to a file that notOurs checks; a clean-up that
        // followed the link would be noticed there.
        std::filesystem::create_symlink(folder.Root() / "elsewhere.cfg", folder.Root() / "Configurations/link.cfg");
        // Read before the keys are lost, both to show that the new content key differs and to
        // search the log for the old ones.
        const std::optional<StoredKeys> oldKeys = KeysIn(content.Credentials());
        ASSERT_TRUE(oldKeys.has_value());
        c.loseKeys(content.Credentials());

        tests::ConfigurationGame game(content);
        game.Start();

        for (const std::string& name : oldFiles)
            EXPECT_FALSE(folder.Exists(name)) << "a file written with the lost keys is still there: " << name;
        for (const std::string& name : notOurs)
            EXPECT_EQ(folder.ReadAll(name), "not ours") << "a file not of the cache went: " << name;
        const std::optional<StoredKeys> newKeys = KeysIn(content.Credentials());
        ASSERT_TRUE(newKeys.has_value()) << "no readable new keys";
        EXPECT_NE(newKeys->content, oldKeys->content);
        const auto table = game.Module().GetConfig<tests::TestTable>("TestTable");
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->rows, tests::ShippedTestRows());
        EXPECT_EQ(game.Module().GetConfigurationsData()->variant, "blue");
        for (const StoredKeys& keys : {*oldKeys, *newKeys})
        {
            for (const engine::Bytes* key : {&keys.content, &keys.fileName, &keys.fileNameIv})
            {
                // Searches for the Base64 form, the one in which the store holds the keys, and
                // covers the lost keys as well as the new ones.
                const std::string text = engine::Base64Encode(*key);
                for (const engine::LogEntry& entry : log.Entries())
                    EXPECT_EQ(entry.message.find(text), std::string::npos) << "a key was logged: " << entry.message;
            }
        }
    }
}

TEST_F(ConfigurationCacheTest, IndexKeptAfterItsGameEndedLeavesTheCacheAlone)
{
    // Held outside the block so that the index outlives the game whose cache it was attached to.
    std::shared_ptr<zentu::ConfigurationsData> data;
    {
        tests::ConfigurationGame game(m_Content);
        game.Start();
        data = game.Module().GetConfigurationsData();
        ASSERT_NE(data, nullptr);
    }
    // Drops the messages of the game's own run, leaving what Save and the path query log without a
    // cache.
    m_Log.Clear();

    data->Save({Sheet("TestTable", ReplacementSheet())});
    EXPECT_EQ(data->GetConfigurationCryptoPath("TestTable"), "");

    EXPECT_TRUE(m_Log.ContainsError("no configuration cache is attached; Save does nothing"));
    EXPECT_TRUE(m_Content.CacheFiles().empty());
}

TEST_F(ConfigurationCacheTest, GameOverTheSameContentKeepsItsCacheWhenAnEarlierGameEnds)
{
    // Held by pointer so that the first game can be ended while the second is still running.
    auto first = std::make_unique<tests::ConfigurationGame>(m_Content);
    first->Start();
    tests::ConfigurationGame second(m_Content);
    second.Start();
    const std::shared_ptr<zentu::ConfigurationsData> data = second.Module().GetConfigurationsData();
    ASSERT_EQ(data, first->Module().GetConfigurationsData()) << "the index is one asset of the content";
    // Both games share one index, to which the second attached its cache last. The end of the
    // first must not detach that cache, or the Save below would do nothing.
    first.reset();

    data->variant = "second";
    data->Save({Sheet("TestTable", ReplacementSheet())});

    EXPECT_EQ(TextInFile(Keys(), FileOf("TestTable")), engine::WriteSheetJson(ReplacementSheet()));
    EXPECT_EQ(TextInFile(Keys(), FileOf(HeaderEntry)),
              R"({"version":"1.0.0","variant":"second","timestamp":1700000000})");
    EXPECT_FALSE(m_Log.HasProblems());
}

TEST_F(ConfigurationCacheTest, KeysThatCannotBeStoredTurnTheCacheOffForTheRun)
{
    // Set before the game starts, so that its attempt to store new keys fails.
    m_Content.Credentials().SetWritesFail(true);
    tests::ConfigurationGame game(m_Content);
    game.Start();
    const std::shared_ptr<zentu::ConfigurationsData> data = game.Module().GetConfigurationsData();
    ASSERT_NE(data, nullptr);

    data->Save({Sheet("TestTable", ReplacementSheet())});
    data->SaveData();

    // Two saving calls ran with the cache off, yet the error must appear once; the sheet that was
    // not written is noted at the plain log level.
    EXPECT_EQ(CountMessages(m_Log, engine::LogLevel::Error, "the cache is off for this run"), 1u);
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "'TestTable' is not written"));
    EXPECT_TRUE(m_Content.CacheFiles().empty());
    EXPECT_EQ(data->GetConfigurationCryptoPath("TestTable"), "");
    EXPECT_FALSE(m_Content.Credentials().Get(ConfigurationCache::KeysCredential).has_value());
    // The game itself goes on with the authored header although it has no cache.
    const std::optional<engine::HttpForm> post = game.PostProbe();
    ASSERT_TRUE(post.has_value());
    EXPECT_EQ(tests::FieldValue(*post, "variant"), "blue");
}

TEST_F(ConfigurationCacheTest, WritesReplaceTheFileWholeAndLeaveNoTemporary)
{
    m_Cache.Write("TestTable", "[[\"first\"]]");
    m_Cache.Write("TestTable", "[[\"second\"]]");

    EXPECT_EQ(TextInFile(Keys(), FileOf("TestTable")), "[[\"second\"]]");
    // Compares DataFiles because its listing includes temporaries, so a leftover one would make
    // the lists differ.
    EXPECT_EQ(m_Content.DataFiles(), std::vector<std::string>{EntryOf("TestTable")});
}

TEST_F(ConfigurationCacheTest, WriteRemovesTheTemporariesAnInterruptedWriteOfItsFileLeft)
{
    const std::string entry = EntryOf("TestTable");
    const std::string folder = entry.substr(0, entry.rfind('/') + 1);
    // Temporaries lie beside their target as a dot, the file name, ".tmp-" and a suffix: for X.cfg
    // that is ".X.cfg.tmp-Ab12Cd". The names are built by hand to imitate writes that broke off.
    const std::string temporaryPrefix = folder + "." + entry.substr(folder.size()) + ".tmp-";
    const std::string old = temporaryPrefix + "Ab12Cd";
    const std::string young = temporaryPrefix + "Ef34Gh";
    const std::string otherEntrys = folder + "." + EntryOf("OtherTable").substr(folder.size()) + ".tmp-Ij56Kl";
    ASSERT_TRUE(m_Content.DataFolder().CreateFolder(ConfigurationCache::Folder));
    const auto twoMinutesAgo = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2);
    for (const std::string& name : {old, young, otherEntrys})
    {
        ASSERT_TRUE(m_Content.DataFolder().WriteAtomically(name, "a record cut short"));
        // The young file keeps its current time, since it could belong to a write still under way.
        // The temporary of the other entry is made old too, so its age alone cannot be what spares
        // it.
        if (name != young)
            std::filesystem::last_write_time(m_Content.DataFolder().Root() / name, twoMinutesAgo);
    }

    m_Cache.Write("TestTable", "[[\"whole\"]]");

    std::vector<std::string> expected = {entry, young, otherEntrys};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(m_Content.DataFiles(), expected) << "only an old temporary of the written file goes";
}

TEST_F(ConfigurationCacheTest, FailedWriteIsLoggedAndLeavesNoTemporary)
{
    tests::ConfigurationGame game(m_Content);
    game.Start();
    // A folder where the file should be: no rename can replace it, whoever runs the test.
    const std::string blocked = EntryOf("OtherTable");
    // Nothing has to be written with missing rights here, so the failure occurs under any account.
    std::filesystem::create_directories(m_Content.DataFolder().Root() / blocked);

    game.Module().GetConfigurationsData()->SaveConfiguration(Sheet("OtherTable", ReplacementSheet()));

    EXPECT_TRUE(m_Log.ContainsError("Configuration data were not encrypted serialized: "));
    for (const std::string& name : m_Content.DataFiles())
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

// While it lives no file of this process can grow past a few bytes: a write that fails for any user, root included.
class FileSizeLimit final
{
public:
    // Going past the limit raises SIGXFSZ, whose default action ends the process. The signal is
    // ignored first, so an oversized write returns an error that the code under test can handle.
    explicit FileSizeLimit(::rlim_t bytes)
        : m_OldHandler(std::signal(SIGXFSZ, SIG_IGN))
    {
        m_Set = ::getrlimit(RLIMIT_FSIZE, &m_Old) == 0;
        ::rlimit limit = m_Old;
        // Lowers just the soft limit; the hard one stays, so the destructor may raise the soft
        // limit again without special rights.
        limit.rlim_cur = bytes;
        m_Set = m_Set && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Restores the limit before the handler, so there is no moment with the low limit and the
    // default action. The limit is put back only if it was really changed.
    ~FileSizeLimit()
    {
        if (m_Set)
            ::setrlimit(RLIMIT_FSIZE, &m_Old);
        std::signal(SIGXFSZ, m_OldHandler);
    }
    // A copy would restore the limit and the handler a second time, so copying is ruled out.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    [[nodiscard]] bool IsSet() const { return m_Set; }

private:
    void (*m_OldHandler)(int);
    ::rlimit m_Old{};
    bool m_Set = false;
};

TEST_F(ConfigurationCacheTest, FailedWriteKeepsTheOldFileWhole)
{
    tests::ConfigurationGame game(m_Content);
    game.Start();
    const std::shared_ptr<zentu::ConfigurationsData> data = game.Module().GetConfigurationsData();
    data->SaveConfiguration(Sheet("TestTable", ReplacementSheet()));
    const std::string old = FileOf("TestTable");
    {
        // A cache file takes at least 32 bytes, a vector and one block, so a limit of 20 stops the
        // write partway. The block ends the limit before the checks below.
        const FileSizeLimit limit(20);
        ASSERT_TRUE(limit.IsSet());
        data->SaveConfiguration(Sheet("TestTable", tests::ShippedTestSheet()));
    }

    EXPECT_TRUE(m_Log.ContainsError("Configuration data were not encrypted serialized: "));
    // The old bytes must be unchanged, which holds when the new content goes to a temporary first
    // and replaces the file only once it is complete.
    EXPECT_EQ(FileOf("TestTable"), old);
    EXPECT_EQ(TextInFile(Keys(), old), engine::WriteSheetJson(ReplacementSheet()));
    EXPECT_EQ(m_Content.DataFiles(), std::vector<std::string>{EntryOf("TestTable")}) << "a temporary was left";
}

TEST_F(ConfigurationCacheTest, EveryOperationBeforeAttachLogsOneErrorAndDoesNothing)
{
    tests::ConfigurationGame game(m_Content);
    game.Start();
    zentu::ConfigurationsModule& module = game.Module();
    // Made by hand rather than loaded by the game, so no cache was ever attached to it.
    zentu::ConfigurationsData data;
    data.variant = "unattached";
    const zentu::DatabaseSheet sheet = Sheet("TestTable", ReplacementSheet());
    // The name serves twice: as the trace for a failure and as text that the logged error must
    // contain, so each operation has to report itself.
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"Load", [&] { data.Load(module); }},
        {"LoadData", [&] { data.LoadData(); }},
        {"LoadConfiguration", [&] { data.LoadConfiguration("TestTable", module); }},
        {"Save", [&] { data.Save({sheet}); }},
        {"SaveData", [&] { data.SaveData(); }},
        {"SaveConfiguration", [&] { data.SaveConfiguration(sheet); }},
        {"GetConfigurationCryptoPath", [&] { EXPECT_EQ(data.GetConfigurationCryptoPath("TestTable"), ""); }},
        {"Get", [&] { EXPECT_EQ(data.Get("TestTable"), nullptr); }},
        {"LoadResource", [&] { EXPECT_EQ(data.LoadResource("TestTable"), nullptr); }},
        {"DeleteConfigurationData", [&] { data.DeleteConfigurationData(); }},
        {"DeleteConfiguration", [&] { data.DeleteConfiguration("TestTable"); }},
    };
    const std::vector<std::string> files = m_Content.DataFiles();
    for (const auto& [name, operation] : operations)
    {
        SCOPED_TRACE(name);
        m_Log.Clear();
        operation();
        const std::vector<std::string> errors = m_Log.Messages(engine::LogLevel::Error);
        // Exactly one error: an operation that calls another of the list must not let both report.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors.front().find("no configuration cache is attached"), std::string::npos) << errors.front();
        EXPECT_NE(errors.front().find(name), std::string::npos) << errors.front();
    }
    EXPECT_EQ(m_Content.DataFiles(), files);
    EXPECT_EQ(data.variant, "unattached");
}

TEST_F(ConfigurationCacheTest, DeletingEntriesRemovesTheirFilesOnly)
{
    tests::ConfigurationGame game(m_Content);
    game.Start();
    const std::shared_ptr<zentu::ConfigurationsData> data = game.Module().GetConfigurationsData();
    data->Save({Sheet("TestTable", ReplacementSheet()), Sheet("OtherTable", ReplacementSheet())});

    data->DeleteConfiguration("TestTable");
    // Three files were saved, the header and two sheets; deleting one sheet leaves two.
    EXPECT_EQ(m_Content.CacheFiles().size(), 2u);
    EXPECT_FALSE(m_Cache.Has("TestTable"));
    data->DeleteConfigurationData();
    EXPECT_EQ(m_Content.CacheFiles(), std::vector<std::string>{EntryOf("OtherTable")});
    // The entry is already gone, and deleting it again must not log a problem.
    data->DeleteConfiguration("TestTable");
    EXPECT_FALSE(m_Log.HasProblems());
}

} // namespace
