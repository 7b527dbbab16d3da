/*
 * Runs game requests against the account database, one transaction per request. Handle takes
 * m_Lock, reads the clock once and passes the request to Dispatch, which picks the action and, for
 * those that act on an existing account by token, authenticates first; the Outcome that comes back
 * decides between commit and rollback. A Session carries request, reply, account and player record
 * between the methods: actions change the record in memory, and SaveRecord writes it back. Notes
 * gather in the reply and are redacted and capped last. The test controls at the end share the
 * same lock, database and clock.
 */
#include "server/GameServiceImpl.h"

#include "server/Credentials.h"
#include "server/DecimalText.h"
#include "server/JsonFile.h"
#include "server/NoteText.h"
#include "server/RequestFields.h"

#include "engine/serial/Json.h"

#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string_view>

namespace zentu::server
{

namespace
{

using OrderedJson = nlohmann::ordered_json;

// A replayed creategame or endgame returns its stored reply only this long after the first one.
constexpr std::int64_t CreateGameRepeatSeconds = 15;
constexpr std::int64_t EndGameRepeatSeconds = 120;
// More notes than this for one request are summed up in one, so a huge batch cannot flood the log.
constexpr std::size_t MaxNotesPerRequest = 40;
// The ids of an account's newest batches are kept this long, so a batch re-sent after a lost reply is known.
constexpr int AppliedBatchesKept = 1000;
// A batch id is the client's random text; anything longer than this is not one and is not stored.
constexpr std::size_t MaxBatchIdLength = 128;

enum class Action
{
    Unknown,
    Register,
    Login,
    GetPlayerData,
    CreateGame,
    EndGame,
    ProcessBuffer,
    SavePlayerData,
    HealthCheck,
};

// The comparison is exact and case-sensitive, so "Login" gives Unknown, which Dispatch refuses
// with 404. A new action needs an entry here and a case in Dispatch; without that case it is
// authenticated and answered with a plain success.
Action ActionOf(std::string_view id)
{
    static constexpr std::pair<std::string_view, Action> Actions[] = {
        {"register", Action::Register},
        {"login", Action::Login},
        {"getplayerdata", Action::GetPlayerData},
        {"creategame", Action::CreateGame},
        {"endgame", Action::EndGame},
        {"processbuffer", Action::ProcessBuffer},
        {"saveplayerdata", Action::SavePlayerData},
        {"healthcheck", Action::HealthCheck},
    };
    for (const auto& [name, action] : Actions)
    {
        if (name == id)
            return action;
    }
    return Action::Unknown;
}

// Pads to six digits but never cuts: 42 with "p-" gives "p-000042", and 1234567 gives "p-1234567".
// The longest 64-bit value takes 20 characters with its sign, so 24 bytes hold it and the
// terminator.
std::string NumberedId(std::string_view prefix, std::int64_t number)
{
    char digits[24];
    std::snprintf(digits, sizeof digits, "%06lld", static_cast<long long>(number));
    return std::string(prefix) + digits;
}

std::uint64_t SystemSeed()
{
    std::uint64_t seed = 0;
    // RAND_bytes returns 1 only on success. Otherwise the steady clock's count is the seed, so the
    // server still starts; this seed is for m_Random alone, while tokens and salts come from
    // Credentials.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&seed), sizeof seed) != 1)
        seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return seed;
}

// The type goes out as the number of its enum value, so renumbering the reward types changes what
// the client receives. No rewards give an empty list, not null.
OrderedJson RewardsToJson(const std::vector<Reward>& rewards)
{
    OrderedJson list = OrderedJson::array();
    for (const Reward& reward : rewards)
        list.push_back({{"type", static_cast<int>(reward.type)}, {"amount", reward.amount}, {"param", reward.param}});
    return list;
}

// A reply stored by an earlier request, read back in its members' order so that the repeat is the same text as the
// first reply; null when the text cannot be read back.
std::optional<OrderedJson> StoredReply(const std::string& text)
{
    // With exceptions switched off, a text that does not parse comes back as a discarded value
    // instead of throwing, so the caller can fall back to its own answer rather than fail the
    // request.
    OrderedJson reply = OrderedJson::parse(text, nullptr, false);
    if (reply.is_discarded() || !reply.is_object())
        return std::nullopt;
    return reply;
}

// An entry's field values are texts; a bare number or boolean is read as its JSON text. A list or object is no
// field value and is left out, never written back as text: one nested deep enough would exhaust the stack.
RequestFields::Fields FieldsOfEntry(const std::string& id, const OrderedJson& item2, std::vector<std::string>& notes)
{
    RequestFields::Fields fields;
    for (const auto& [name, value] : item2.items())
    {
        if (value.is_structured())
        {
            notes.push_back("rule: processbuffer: the field " + Quoted(name) + " of " + Quoted(id) +
                            " is a list or object, not a text; left out");
            continue;
        }
        // A text is taken with get because dump would add quotes around it. For the others dump
        // gives what a form field would hold: 5 becomes "5" and true becomes "true"; a null
        // becomes the text "null".
        fields.emplace_back(name, value.is_string() ? value.get<std::string>() : value.dump());
    }
    return fields;
}

// The batch id of a processbuffer; none for a batch without one (an older client), which is applied as it comes.
// An id that is no plain short text is logged and the batch treated as one without an id.
std::optional<std::string> BatchIdOf(const RequestFields& fields, std::vector<std::string>& notes)
{
    const std::optional<std::string_view> id = fields.Text("batchId");
    if (!id || id->empty())
        return std::nullopt;
    // Spaces and control characters fail the first test. Bytes from 0x80 up fail as well: as
    // signed char they are negative and not above ' ', as unsigned they are not below 0x7f.
    const bool printable = std::all_of(id->begin(), id->end(), [](char c) { return c > ' ' && c < 0x7f; });
    if (id->size() > MaxBatchIdLength || !printable)
    {
        notes.push_back("rule: processbuffer: the batchId is not a short printable text; the batch is applied "
                        "without one");
        return std::nullopt;
    }
    return std::string(*id);
}

void ReplaceAll(std::string& text, const std::string& pattern, std::string_view replacement)
{
    // The search goes on behind the inserted text. Starting at the same place again would never
    // end for a pattern that the replacement contains, such as "redacted" in "<redacted>". The
    // pattern must not be empty, since an empty one matches at every position.
    for (std::size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + replacement.size()))
        text.replace(at, pattern.size(), replacement);
}

// Notes quote client text (a hero id, a malformed value), and a client could put its own secrets there; whatever
// the request sent as its token, password or hashed id is blanked out of every note.
void RedactSecrets(const GameRequest& request, std::vector<std::string>& notes)
{
    // Values shorter than this are replaced only in their quoted form; blanking a bare "1" would
    // also hit the digits of mission numbers and counts in unrelated notes.
    constexpr std::size_t ShortestBareSecret = 4;
    for (const auto& [name, value] : request.fields)
    {
        if ((name != "token" && name != "password" && name != "hashedId") || value.empty())
            continue;
        std::vector<std::string> patterns{Quoted(value)};
        if (value.size() >= ShortestBareSecret)
        {
            const std::string quoted = Quoted(value);
            // Counts the characters between the quotes that come from the value itself. A
            // shortened form ends in three dots and a quote, so with the opening quote 5
            // characters go; otherwise only the 2 quotes do. Thus "abcd" in quotes has 6 - 2 = 4.
            // This pattern finds the escaped or shortened value where a note shows it without its
            // quotes.
            const std::size_t shown = quoted.size() - (quoted.ends_with("...\"") ? 5 : 2);
            patterns.push_back(quoted.substr(1, shown));
            patterns.push_back(value);
        }
        for (std::string& note : notes)
        {
            for (const std::string& pattern : patterns)
                ReplaceAll(note, pattern, "<redacted>");
        }
    }
}

// With 45 notes the first 40 stay and one more says that 5 were left out, so the list ends with at
// most MaxNotesPerRequest + 1 entries.
void CapNotes(std::vector<std::string>& notes)
{
    if (notes.size() <= MaxNotesPerRequest)
        return;
    const std::size_t leftOut = notes.size() - MaxNotesPerRequest;
    notes.resize(MaxNotesPerRequest);
    notes.push_back("rule: " + std::to_string(leftOut) + " more notes left out");
}

} // namespace

std::unique_ptr<GameService> GameService::Open(const GameServiceOptions& options, std::string& error)
{
    return GameServiceImpl::Create(options, error);
}

// Loads the sheet tables, the reward constants and the new-account template, and opens the
// database last, so a content error returns before the database is touched. Each step that fails
// returns null with error set by the loader; only the template's member errors get their path put
// in front here.
std::unique_ptr<GameServiceImpl> GameServiceImpl::Create(const GameServiceOptions& options, std::string& error)
{
    const std::filesystem::path contentDir = options.contentDir;
    std::optional<Tables> tables = Tables::Load(contentDir, options.sheetsDir, error);
    if (!tables)
        return nullptr;
    const std::optional<RewardConstants> constants =
        RewardConstants::Load(contentDir / "Server" / "Rewards.json", error);
    if (!constants)
        return nullptr;
    const std::filesystem::path newAccountPath = contentDir / "Server" / "NewAccount.json";
    const std::optional<OrderedJson> newAccountJson = ReadJsonFile(newAccountPath, error);
    if (!newAccountJson)
        return nullptr;
    PlayerRecord newAccount;
    if (!newAccount.ReadMembers(*newAccountJson, error))
    {
        error = newAccountPath.string() + ": " + error;
        return nullptr;
    }
    std::unique_ptr<Database> database = Database::Open(options.databasePath, error);
    if (!database)
        return nullptr;
    // The shipped variant is read from the tables here because they are moved into the constructor
    // below and must not be read after that.
    std::string variant = options.variant.empty() ? tables->Variant() : options.variant;
    const std::uint64_t seed = options.seedGiven ? options.seed : SystemSeed();
    return std::unique_ptr<GameServiceImpl>(new GameServiceImpl(std::move(variant), std::move(database),
                                                                std::move(*tables), *constants, std::move(newAccount),
                                                                seed, options.adoptUnknownTokens));
}

// m_Rules is built from the member m_Tables, as the parameter has been moved from by then. Members
// are initialized in the order the class declares them, so m_Tables must stay declared before
// m_Rules.
GameServiceImpl::GameServiceImpl(std::string variant, std::unique_ptr<Database> database, Tables tables,
                                 RewardConstants constants, PlayerRecord newAccount, std::uint64_t seed,
                                 bool adoptUnknownTokens)
    : m_Variant(std::move(variant))
    , m_Database(std::move(database))
    , m_Tables(std::move(tables))
    , m_Rules(m_Tables, constants)
    , m_NewAccount(std::move(newAccount))
    , m_AdoptUnknownTokens(adoptUnknownTokens)
    , m_Random(seed)
{
}

// Only Outcome::Done is committed. Refused rolls back but keeps the reply the action wrote, and
// Failed rolls back and replaces the body with the general server error. An exception counts as
// Failed, so it reaches neither the transport nor the next request as an open transaction.
GameReply GameServiceImpl::Handle(const GameRequest& request)
{
    GameReply reply;
    {
        // One lock covers the whole transaction, since all requests share one database object and
        // one random source. It ends with this block; redacting and capping work on the local
        // reply alone and need no lock.
        const std::lock_guard lock(m_Lock);
        // Read under the lock, so requests that change one account see their clock in the order they run.
        const std::int64_t now = Now();
        Outcome outcome = Outcome::Failed;
        try
        {
            if (!m_Database->Begin())
                reply.notes.push_back("database: " + m_Database->LastError());
            else
                outcome = Dispatch(request, now, reply);
            // A failed commit turns a finished action into a failure. Without this the client
            // would be told of a charge or a reward that was never stored.
            if (outcome == Outcome::Done && !m_Database->Commit())
            {
                reply.notes.push_back("database: " + m_Database->LastError());
                outcome = Outcome::Failed;
            }
        }
        catch (const std::exception& e)
        {
            reply.notes.push_back(std::string("internal failure: ") + e.what());
            outcome = Outcome::Failed;
        }
        if (outcome != Outcome::Done)
            m_Database->Rollback();
        // The empty reason selects the general message, so the client does not see the cause; that
        // is only in the notes. FailWithServerError overwrites whatever body the action had
        // already written.
        if (outcome == Outcome::Failed)
            FailWithServerError(reply, request, "");
    }
    RedactSecrets(request, reply.notes);
    CapNotes(reply.notes);
    return reply;
}

// Works in two stages: actions that need no token are answered in the first switch, the others
// only after Authenticate has filled session.account and session.record. An action placed in the
// second switch can therefore rely on both.
GameServiceImpl::Outcome GameServiceImpl::Dispatch(const GameRequest& request, std::int64_t now, GameReply& reply)
{
    Session session;
    session.request = &request;
    session.now = now;
    session.reply = &reply;

    const Action action = ActionOf(request.action);
    switch (action)
    {
    case Action::Unknown:
        Refuse(reply, request, "unknown_action", 404, "The server has no action " + Quoted(request.action) + ".");
        return Outcome::Refused;
    case Action::HealthCheck:
        reply.body = {{"id", 1}};
        return Outcome::Done;
    case Action::Register:
        return Register(session);
    case Action::Login:
        return Login(session);
    default:
        break;
    }

    const Outcome authenticated = Authenticate(session);
    if (authenticated != Outcome::Done)
        return authenticated;
    switch (action)
    {
    case Action::GetPlayerData:
        return GetPlayerData(session);
    case Action::CreateGame:
        return CreateGame(session);
    case Action::EndGame:
        return EndGame(session);
    case Action::ProcessBuffer:
        return ProcessBuffer(session);
    // saveplayerdata ends here: it needs a valid token, but it is only acknowledged, and nothing
    // of what it sends is stored.
    default:
        reply.body = {{"id", 1}};
        return Outcome::Done;
    }
}

// A missing password and an empty one are treated alike. The plain token goes out in this reply,
// while CreateAccount gives the database only its hash, so it cannot be looked up again later.
GameServiceImpl::Outcome GameServiceImpl::Register(Session& session)
{
    const RequestFields fields(session.request->fields, "register", session.reply->notes);
    const std::string password(fields.Text("password").value_or(""));
    std::string token;
    std::string error;
    if (!CreateAccount(session.now, password, std::nullopt, nullptr, session.account, token, error))
    {
        session.reply->notes.push_back(error);
        return Outcome::Failed;
    }
    session.reply->playerId = session.account.playerId;
    session.reply->body = {{"id", 1}, {"token", token}, {"hashedId", session.account.hashedId}};
    return Outcome::Done;
}

GameServiceImpl::Outcome GameServiceImpl::Login(Session& session)
{
    const RequestFields fields(session.request->fields, "login", session.reply->notes);
    const std::string_view hashedId = fields.Text("hashedId").value_or("");
    const std::string_view password = fields.Text("password").value_or("");
    std::optional<AccountRow> account;
    if (!m_Database->FindAccountByHashedId(hashedId, account))
    {
        session.reply->notes.push_back("database: " + m_Database->LastError());
        return Outcome::Failed;
    }
    // An unknown id and a wrong password get the same refusal. The given password is hashed with
    // the account's own salt, so the account has to be found before the comparison can be made.
    if (!account ||
        !Credentials::SameHash(account->passwordHash, Credentials::HashPassword(account->passwordSalt, password)))
    {
        Refuse(*session.reply, *session.request, "unknown_token", 401, "No account has that id and password.");
        return Outcome::Refused;
    }
    // The token the account registered with exists only as its hash, so a login hands out a further token; every
    // token stays valid.
    const std::string token = Credentials::NewToken();
    if (token.empty())
    {
        session.reply->notes.push_back("the random generator failed");
        return Outcome::Failed;
    }
    if (!m_Database->AddToken(account->id, Credentials::HashToken(token)))
    {
        session.reply->notes.push_back("database: " + m_Database->LastError());
        return Outcome::Failed;
    }
    session.reply->playerId = account->playerId;
    session.reply->body = {{"id", 1}, {"token", token}};
    return Outcome::Done;
}

// Finds the account by the hash of the token and loads its record, so the action that follows
// works on a decoded record in the session. Any outcome but Done ends the request, with the
// refusal already written or the reason in the notes.
GameServiceImpl::Outcome GameServiceImpl::Authenticate(Session& session)
{
    const RequestFields fields(session.request->fields, session.request->action, session.reply->notes);
    const std::string_view token = fields.Text("token").value_or("");
    if (token.empty())
    {
        Refuse(*session.reply, *session.request, "missing_token", 401, "This request needs a login token.");
        return Outcome::Refused;
    }
    std::optional<AccountRow> account;
    if (!m_Database->FindAccountByToken(Credentials::HashToken(token), account))
    {
        session.reply->notes.push_back("database: " + m_Database->LastError());
        return Outcome::Failed;
    }
    if (!account)
    {
        if (!m_AdoptUnknownTokens)
        {
            Refuse(*session.reply, *session.request, "unknown_token", 401, "The login token is not known here.");
            return Outcome::Refused;
        }
        std::string unusedToken;
        std::string error;
        account.emplace();
        // The client's own token is registered for the new account, so its next request finds that
        // account in the normal way. It gets no password. The insert belongs to the request's
        // transaction, so if the action fails later, the adoption is undone too.
        if (!CreateAccount(session.now, std::nullopt, std::string(token), nullptr, *account, unusedToken, error))
        {
            session.reply->notes.push_back(error);
            return Outcome::Failed;
        }
        session.reply->notes.push_back("rule: an unknown token was adopted as the new account " + account->playerId);
    }
    session.account = std::move(*account);
    session.reply->playerId = session.account.playerId;
    std::string error;
    // An adopted account takes this way as well: CreateAccount has put the record's text into the
    // row, so new and old accounts are read by the same code.
    if (!LoadRecord(session.account, session.record, error))
    {
        session.reply->notes.push_back(error);
        return Outcome::Failed;
    }
    return Outcome::Done;
}

GameServiceImpl::Outcome GameServiceImpl::GetPlayerData(Session& session)
{
    const RequestFields fields(session.request->fields, "getplayerdata", session.reply->notes);
    // The fold only reads the clock; storing it would change nothing a later fold would not give again.
    m_Rules.FoldEnergy(session.record.energy, session.now);
    OrderedJson playerData = session.record.ToJson();
    // The time goes into this JSON copy only and is never part of the stored record.
    playerData["time"] = {{"time", session.now}};

    // Every member goes out in the order it is stored and written here, as the client's reader and the contract
    // show it: a plain JSON object would sort them.
    OrderedJson sheets = OrderedJson::array();
    if (m_Tables.HasOverrides())
    {
        const std::optional<std::string_view> clientTimestampText = fields.Text("timestamp");
        std::int64_t clientTimestamp = 0;
        // Only a timestamp that parses and equals the tables' own counts as up to date. If it is
        // missing, malformed, older or newer, the override sheets are sent in full.
        const bool clientHasThem = clientTimestampText && ParseInteger(*clientTimestampText, clientTimestamp) &&
                                   clientTimestamp == m_Tables.ConfigurationTimestamp();
        if (!clientHasThem)
        {
            for (const SheetOverride& sheet : m_Tables.Overrides())
                sheets.push_back({{"sheetId", sheet.sheetId},
                                  {"data", sheet.data},
                                  {"version", "1"},
                                  {"timestamp", m_Tables.ConfigurationTimestamp()},
                                  {"hash", 0}});
        }
    }
    // The client's version text is passed through ValidUtf8 before it is echoed, because the JSON
    // library throws on writing a string that is not valid UTF-8.
    session.reply->body = {{"id", 1},
                           {"playerData", std::move(playerData)},
                           {"sheets", std::move(sheets)},
                           {"configuration",
                            {{"variant", m_Variant},
                             {"sheetVersions", OrderedJson::object()},
                             {"userId", session.record.playerId},
                             {"timestamp", m_Tables.ConfigurationTimestamp()},
                             {"message", ""},
                             {"clientVersion", ValidUtf8(fields.Text("clientVersion").value_or(""))}}}};
    return Outcome::Done;
}

// Opens a game for a mission and charges its energy. A still open game is either the same request
// sent again, which gets the stored reply, or is abandoned before the new one is inserted. Charge,
// game row and record share the request's transaction, so a failure in one of them undoes the
// others.
GameServiceImpl::Outcome GameServiceImpl::CreateGame(Session& session)
{
    std::vector<std::string>& notes = session.reply->notes;
    const RequestFields fields(session.request->fields, "creategame", notes);
    const int missionId = fields.IntOr("missionId", 0);
    const bool isHard = fields.BoolOr("isHard", false);

    std::optional<GameRow> open;
    if (!m_Database->FindOpenGame(session.account.id, open))
    {
        notes.push_back("database: " + m_Database->LastError());
        return Outcome::Failed;
    }
    if (open)
    {
        const std::int64_t age = session.now - open->opened;
        // A game opened at second 100 is repeated up to second 114; at 115 its age is 15 and a new
        // game is opened and charged. A negative age, possible after the clock was set back, is no
        // repeat.
        if (open->missionId == missionId && open->isHard == isHard && age >= 0 && age < CreateGameRepeatSeconds)
        {
            if (std::optional<OrderedJson> stored = StoredReply(open->createReply))
            {
                notes.push_back("rule: creategame repeated within " + std::to_string(CreateGameRepeatSeconds) +
                                " s; the first reply is sent again and nothing is charged");
                session.reply->body = std::move(*stored);
                return Outcome::Done;
            }
        }
        if (!m_Database->AbandonGame(open->id, session.now))
        {
            notes.push_back("database: " + m_Database->LastError());
            return Outcome::Failed;
        }
        notes.push_back("rule: creategame: the open game of mission " + std::to_string(open->missionId) +
                        " is abandoned without rewards");
    }

    int cost = 0;
    // An unknown mission costs 0 but still opens a game, so the client gets a normal reply, and
    // the later endgame finds the game and closes it without rewards.
    if (const MissionRow* mission = m_Tables.Mission(missionId))
        cost = m_Rules.MissionEnergyCost(*mission, isHard);
    else
        notes.push_back("rule: creategame: no mission " + std::to_string(missionId) +
                        " in MissionsConfig; nothing is charged");
    // The amount reported and stored is what ChargeEnergy returns, not the cost asked for. It also
    // updates the record's energy, so the reply below must be built after it.
    const int charged = m_Rules.ChargeEnergy(session.record.energy, cost, session.now, notes);
    session.recordChanged = true;

    session.reply->body = {{"id", 1},
                           {"energyCost", charged},
                           {"energy", {{"amount", session.record.energy.amount}, {"next", session.record.energy.next}}},
                           {"time", {{"time", session.now}}}};
    GameRow game;
    game.account = session.account.id;
    game.missionId = missionId;
    game.isHard = isHard;
    game.opened = session.now;
    // The stars are noted at the start because EndGame changes them through ApplyResult; EndGame
    // takes 0 here as the sign that the mission had none before this game.
    game.starsBefore = Rules::StarsOf(session.record, missionId, isHard);
    // Must follow the assignment of the body: this text is what a repeated creategame gets back.
    game.createReply = session.reply->body.dump();
    if (!m_Database->InsertGame(game))
    {
        notes.push_back("database: " + m_Database->LastError());
        return Outcome::Failed;
    }
    return SaveRecord(session) ? Outcome::Done : Outcome::Failed;
}

// Closes the open game, rolls and grants its rewards and stores the reply. Without an open game of
// this mission it answers from the last closed game if this looks like a repeat, and otherwise
// with an empty reward list, which is a success and not an error. An open game of another mission
// stays open.
GameServiceImpl::Outcome GameServiceImpl::EndGame(Session& session)
{
    std::vector<std::string>& notes = session.reply->notes;
    const RequestFields fields(session.request->fields, "endgame", notes);
    const int missionId = fields.IntOr("missionId", 0);
    const bool isWin = fields.BoolOr("isWin", false);
    const bool isHard = fields.BoolOr("isHard", false);

    std::optional<GameRow> open;
    if (!m_Database->FindOpenGame(session.account.id, open))
    {
        notes.push_back("database: " + m_Database->LastError());
        return Outcome::Failed;
    }
    if (!open || open->missionId != missionId)
    {
        std::optional<GameRow> last;
        if (!m_Database->FindLastClosedGame(session.account.id, last))
        {
            notes.push_back("database: " + m_Database->LastError());
            return Outcome::Failed;
        }
        // The result must match too, so a win is not answered with the reply of a loss. For a game
        // closed at second 1000 the repeat holds up to 1119; at 1120 the difference is 120 and the
        // reply has no rewards.
        const bool isRepeat = last && last->missionId == missionId && last->isWin == isWin && last->isHard == isHard &&
                              session.now - last->closed >= 0 && session.now - last->closed < EndGameRepeatSeconds;
        if (isRepeat)
        {
            if (std::optional<OrderedJson> stored = StoredReply(last->endReply))
            {
                notes.push_back("rule: endgame repeated within " + std::to_string(EndGameRepeatSeconds) +
                                " s; the first reply is sent again and nothing is granted");
                session.reply->body = std::move(*stored);
                return Outcome::Done;
            }
        }
        notes.push_back("rule: endgame: no open game of mission " + std::to_string(missionId) + "; no rewards");
        session.reply->body = {{"id", 1}, {"rewards", nlohmann::json::array()}};
        return Outcome::Done;
    }

    // The difficulty the game was opened and charged with decides, so a cheap normal start cannot end as hard.
    if (open->isHard != isHard)
        notes.push_back(std::string("rule: endgame: isHard differs from the open game's; the game's ") +
                        (open->isHard ? "hard" : "normal") + " mode counts");
    std::vector<Reward> rewards;
    if (const MissionRow* mission = m_Tables.Mission(missionId))
    {
        // The rewards depend on the stars from before the game, so they use the value saved at
        // creategame. The same list is granted to the record and sent to the client, so the two
        // cannot differ.
        rewards = m_Rules.RollRewards(*mission, open->isHard, isWin, open->starsBefore == 0, m_Random, notes);
        m_Rules.GrantRewards(session.record, rewards);
        m_Rules.ApplyResult(session.record, missionId, open->isHard, isWin);
        session.recordChanged = true;
    }
    else
        notes.push_back("rule: endgame: no mission " + std::to_string(missionId) + " in MissionsConfig; no rewards");

    session.reply->body = {{"id", 1}, {"rewards", RewardsToJson(rewards)}};
    // The reply is stored with the closed game so that a repeat is answered from it. An unknown
    // mission also gets here, so its game does not stay open.
    if (!m_Database->CloseGame(open->id, session.now, isWin, session.reply->body.dump()))
    {
        notes.push_back("database: " + m_Database->LastError());
        return Outcome::Failed;
    }
    return SaveRecord(session) ? Outcome::Done : Outcome::Failed;
}

// Applies a batch of client actions at most once while its id is kept. The id is looked up first
// and recorded only after the batch was applied, in the same transaction, so a batch that fails
// leaves no id behind and can be sent again.
GameServiceImpl::Outcome GameServiceImpl::ProcessBuffer(Session& session)
{
    std::vector<std::string>& notes = session.reply->notes;
    const RequestFields fields(session.request->fields, "processbuffer", notes);
    const std::optional<std::string> batchId = BatchIdOf(fields, notes);
    if (batchId)
    {
        std::optional<std::string> storedText;
        if (!m_Database->FindBatchReply(session.account.id, *batchId, storedText))
        {
            notes.push_back("database: " + m_Database->LastError());
            return Outcome::Failed;
        }
        if (storedText)
        {
            notes.push_back("rule: processbuffer: batch " + Quoted(*batchId) +
                            " was applied before; its reply is sent again and nothing is applied");
            // Applied is applied: a stored reply that no longer reads is replaced by the plain success it was.
            session.reply->body = StoredReply(*storedText).value_or(OrderedJson{{"id", 1}});
            return Outcome::Done;
        }
    }
    // The body is set before the batch is applied because the same text is stored with the batch
    // id below. ApplyBuffer adds notes but leaves the body alone.
    session.reply->body = {{"id", 1}};
    const Outcome applied = ApplyBuffer(session, fields);
    if (applied != Outcome::Done || !batchId)
        return applied;
    // A batch whose buffer was skipped as unreadable is recorded as well, since ApplyBuffer
    // reports it as Done; sending it again gives the same success.
    if (!m_Database->RecordBatch(session.account.id, *batchId, session.reply->body.dump(), AppliedBatchesKept))
    {
        notes.push_back("database: " + m_Database->LastError());
        return Outcome::Failed;
    }
    return Outcome::Done;
}

// Reads the buffer as a list of entries and applies them in order to the one record in the
// session, so a later entry sees what an earlier one changed. Bad input is noted and skipped and
// never fails the request; only a failed save does.
GameServiceImpl::Outcome GameServiceImpl::ApplyBuffer(Session& session, const RequestFields& fields)
{
    std::vector<std::string>& notes = session.reply->notes;
    const std::optional<std::string_view> text = fields.Text("buffer");
    if (text && !engine::JsonNestingWithin(*text))
    {
        notes.push_back("rule: processbuffer: the buffer is not a JSON list (it nests deeper than " +
                        std::to_string(engine::MaxJsonNesting) + " levels); skipped");
        return Outcome::Done;
    }
    // A missing field gives a null value and a malformed text a discarded one. Neither is an
    // array, so the one check below catches both.
    const OrderedJson buffer = text ? OrderedJson::parse(*text, nullptr, false) : OrderedJson();
    if (!buffer.is_array())
    {
        notes.push_back(text ? "rule: processbuffer: the buffer is not a JSON list; skipped"
                             : "rule: processbuffer: no buffer field; nothing to do");
        return Outcome::Done;
    }
    for (std::size_t i = 0; i < buffer.size(); ++i)
    {
        const OrderedJson& entry = buffer[i];
        // The contains tests must come first: reading a missing member of a const JSON object with
        // [] is undefined behaviour.
        const bool readable = entry.is_object() && entry.contains("Item1") && entry["Item1"].is_string() &&
                              entry.contains("Item2") && entry["Item2"].is_object();
        if (!readable)
        {
            notes.push_back("rule: processbuffer: entry " + std::to_string(i) +
                            " is not {\"Item1\": id, \"Item2\": {fields}}; skipped");
            continue;
        }
        const std::string id = entry["Item1"].get<std::string>();
        const RequestFields::Fields entryFields = FieldsOfEntry(id, entry["Item2"], notes);
        const RequestFields subFields(entryFields, id, notes);
        ApplySubAction(session, id, subFields);
    }
    // The record is written once, after all entries. The || is evaluated before the ?:, so an
    // unchanged record gives Done without a save.
    return !session.recordChanged || SaveRecord(session) ? Outcome::Done : Outcome::Failed;
}

// Passes one entry to the rule for its id. The braces fill the client's claimed values by
// position, with {} for those that this kind of entry does not send, so reordering the members of
// that type would silently hand a value to the wrong one.
void GameServiceImpl::ApplySubAction(Session& session, const std::string& id, const RequestFields& fields)
{
    std::vector<std::string>& notes = session.reply->notes;
    const std::string heroId(fields.Text("heroId").value_or(""));
    if (id == "evolvehero")
        m_Rules.EvolveHero(session.record, heroId,
                           {fields.Integer("cardsUsed"), fields.Integer("currencySpent"), {}, {}}, notes);
    else if (id == "upgradeslot")
        m_Rules.UpgradeSlot(session.record, heroId, fields.Text("slotId").value_or(""),
                            {{}, fields.Integer("paidSoft"), fields.Integer("boughtIndex"), {}}, notes);
    else if (id == "usenanobot")
        m_Rules.UseNanobot(session.record, fields.Text("nanoBotId").value_or(""), heroId,
                           {{}, {}, {}, fields.Boolean("clientLeveledUp")}, notes);
    else if (id == "cacheheropower")
        m_Rules.CacheHeroPower(session.record, heroId, fields.Integer("power"), notes);
    else if (id == "unlockhero")
        notes.push_back("rule: unlockhero " + Quoted(heroId) +
                        ": heroes are unlocked by the heroes table only; "
                        "nothing changed");
    else
        notes.push_back("rule: processbuffer: unknown entry " + Quoted(id) + "; skipped");
    // Saved even after a no-op: a hero record made with the defaults on the way is a change too.
    session.recordChanged = true;
}

// Builds and inserts one account. The caller must have begun a transaction and must roll back on
// false. Without a password neither salt nor hash is set; without a known token a new one is made
// and returned in plain text, while the row is inserted with its hash.
bool GameServiceImpl::CreateAccount(std::int64_t now, const std::optional<std::string>& password,
                                    const std::optional<std::string>& knownToken, const OrderedJson* playerData,
                                    AccountRow& account, std::string& token, std::string& error)
{
    std::int64_t number = 0;
    if (!m_Database->NextAccountNumber(number))
    {
        error = "database: " + m_Database->LastError();
        return false;
    }
    PlayerRecord record = NewAccountRecord(number, now);
    if (playerData)
    {
        if (!record.ReadMembers(*playerData, error))
            return false;
        // The given data may carry a player id of its own, so the one made from the account number
        // is put back; otherwise the record and the row could name different players.
        record.playerId = NumberedId("p-", number);
    }
    token = knownToken ? *knownToken : Credentials::NewToken();
    account.id = number;
    account.playerId = record.playerId;
    account.hashedId = Credentials::NewHashedId();
    if (password)
    {
        account.passwordSalt = Credentials::NewSalt();
        account.passwordHash = Credentials::HashPassword(account.passwordSalt, *password);
    }
    // An empty result from Credentials counts as a failure of the random generator. The check
    // stands before the insert, so no account is stored with an empty token, id or salt.
    if (token.empty() || account.hashedId.empty() || (password && account.passwordSalt.empty()))
    {
        error = "the random generator failed";
        return false;
    }
    account.record = record.ToJson().dump();
    if (!m_Database->InsertAccount(account, Credentials::HashToken(token), now))
    {
        error = "database: " + m_Database->LastError();
        return false;
    }
    return true;
}

// Starts from a copy of the template, so m_NewAccount itself stays unchanged for the next account.
// Account 7 becomes "p-000007" with the name "Guest-000007".
PlayerRecord GameServiceImpl::NewAccountRecord(std::int64_t number, std::int64_t now) const
{
    PlayerRecord record = m_NewAccount;
    record.playerId = NumberedId("p-", number);
    record.playerName = NumberedId("Guest-", number);
    m_Rules.FoldEnergy(record.energy, now);
    // Every hero of the table starts with a record, even one the template leaves out.
    for (const HeroRow& row : m_Tables.Heroes())
    {
        // A hero that the template already has keeps the template's values; only the missing ones
        // get three slots at 0 and the table's start tier.
        if (record.FindHero(row.heroId))
            continue;
        HeroRecord hero;
        hero.slots = {{"0", 0}, {"1", 0}, {"2", 0}};
        hero.tier = row.startTier;
        record.heroes.emplace_back(row.heroId, std::move(hero));
    }
    return record;
}

// Clears the record first, so nothing from an earlier use of the object is left in it. On false
// the record may be partly filled and must not be used or saved.
bool GameServiceImpl::LoadRecord(const AccountRow& account, PlayerRecord& record, std::string& error) const
{
    const OrderedJson json = OrderedJson::parse(account.record, nullptr, false);
    record = PlayerRecord{};
    if (json.is_discarded() || !record.ReadMembers(json, error))
    {
        error = "the stored record of " + account.playerId + " is unreadable" + (error.empty() ? "" : ": " + error);
        return false;
    }
    return true;
}

// Writes the whole record, not just the changed parts. It takes effect only when Handle commits,
// so a caller has to turn false into Outcome::Failed.
bool GameServiceImpl::SaveRecord(Session& session)
{
    if (!m_Database->SaveRecord(session.account.id, session.record.ToJson().dump()))
    {
        session.reply->notes.push_back("database: " + m_Database->LastError());
        return false;
    }
    return true;
}

// A refusal is told from a success by id 2 instead of 1. The path comes from the client and goes
// through ValidUtf8, as writing the body would otherwise throw on broken bytes.
void GameServiceImpl::Refuse(GameReply& reply, const GameRequest& request, const std::string& code, int status,
                             const std::string& message)
{
    reply.httpStatus = status;
    reply.body = {
        {"id", 2}, {"error", code}, {"status", status}, {"message", message}, {"path", ValidUtf8(request.path)}};
}

void GameServiceImpl::FailWithServerError(GameReply& reply, const GameRequest& request, const std::string& reason)
{
    Refuse(reply, request, "server_error", 500,
           reason.empty() ? "The server could not complete the request; trying again may help." : reason);
}

// Does not take m_Lock; Now reads the offset through load(). A request that is already running
// keeps the second it read at its start.
void GameServiceImpl::SetClockOffset(std::int64_t offsetSeconds)
{
    m_ClockOffsetNanoseconds = std::chrono::nanoseconds(std::chrono::seconds(offsetSeconds)).count();
}

void GameServiceImpl::SetNow(std::int64_t unixSeconds)
{
    // The clock lands in the middle of that second, so requests made right after this see exactly that second.
    const std::chrono::nanoseconds target = std::chrono::seconds(unixSeconds) + std::chrono::milliseconds(500);
    m_ClockOffsetNanoseconds = (target - std::chrono::system_clock::now().time_since_epoch()).count();
}

std::int64_t GameServiceImpl::Now() const
{
    const std::chrono::nanoseconds now =
        std::chrono::system_clock::now().time_since_epoch() + std::chrono::nanoseconds(m_ClockOffsetNanoseconds.load());
    // Rounds down for times before 0 as well: -0.5 s becomes -1, where a plain cast would cut it
    // to 0 and make that second twice as long.
    return std::chrono::floor<std::chrono::seconds>(now).count();
}

void GameServiceImpl::SetSeed(std::uint64_t seed)
{
    // Requests draw from m_Random while holding this lock, so a new seed takes effect between two
    // requests and never within one.
    const std::lock_guard lock(m_Lock);
    m_Random.Seed(seed);
}

bool GameServiceImpl::Reset(std::string& error)
{
    const std::lock_guard lock(m_Lock);
    // The chain stops at the first step that fails, and the rollback below undoes a deletion that
    // could not be committed. The clock offset and the random source are not reset.
    if (m_Database->Begin() && m_Database->DeleteEverything() && m_Database->Commit())
        return true;
    error = "database: " + m_Database->LastError();
    m_Database->Rollback();
    return false;
}

nlohmann::json GameServiceImpl::SeedAccount(const nlohmann::json& playerData,
                                            const std::optional<std::string>& password, std::string& error)
{
    const std::lock_guard lock(m_Lock);
    const OrderedJson given(playerData);
    AccountRow account;
    std::string token;
    if (!m_Database->Begin())
    {
        error = "database: " + m_Database->LastError();
        return nullptr;
    }
    // Uses the same CreateAccount as a registration, but with a given record, and has to begin and
    // commit by itself because it does not run through Handle.
    if (!CreateAccount(Now(), password, std::nullopt, &given, account, token, error) || !m_Database->Commit())
    {
        // CreateAccount sets error when it fails, so an empty text here means that the commit
        // failed. The message is fetched before Rollback makes a further database call.
        if (error.empty())
            error = "database: " + m_Database->LastError();
        m_Database->Rollback();
        return nullptr;
    }
    return {{"playerId", account.playerId}, {"hashedId", account.hashedId}, {"token", token}};
}

std::optional<nlohmann::json> GameServiceImpl::GetAccountRecord(const std::string& playerId)
{
    const std::lock_guard lock(m_Lock);
    std::optional<AccountRow> account;
    // A database failure, an unknown player and, below, an unreadable record all give null, so the
    // caller cannot tell them apart.
    if (!m_Database->FindAccountByPlayerId(playerId, account) || !account)
        return std::nullopt;
    PlayerRecord record;
    std::string error;
    if (!LoadRecord(*account, record, error))
        return std::nullopt;
    // The change to the plain JSON type sorts the members by name, so their order differs from
    // that of the stored text.
    return nlohmann::json(record.ToJson());
}

bool GameServiceImpl::PutAccountRecord(const std::string& playerId, const nlohmann::json& record, std::string& error)
{
    const std::lock_guard lock(m_Lock);
    std::optional<AccountRow> account;
    if (!m_Database->Begin())
    {
        error = "database: " + m_Database->LastError();
        return false;
    }
    bool ok = m_Database->FindAccountByPlayerId(playerId, account);
    if (!ok)
        error = "database: " + m_Database->LastError();
    else if (!account)
    {
        error = "no account " + playerId;
        ok = false;
    }
    PlayerRecord stored;
    // The new data is read on top of the stored record, so that one must be readable too. The
    // chain stops at the first failure, which keeps account from being used when it is null and
    // leaves the first error in place.
    ok = ok && LoadRecord(*account, stored, error) && stored.ReadMembers(OrderedJson(record), error);
    if (ok)
    {
        // The id in the new data does not count: the record keeps the player id of the account it
        // is stored under.
        stored.playerId = account->playerId;
        ok = m_Database->SaveRecord(account->id, stored.ToJson().dump()) && m_Database->Commit();
        if (!ok)
            error = "database: " + m_Database->LastError();
    }
    // One rollback serves all the failures after Begin, including a failed commit, so the
    // transaction is closed before the lock is released.
    if (!ok)
        m_Database->Rollback();
    return ok;
}

} // namespace zentu::server
