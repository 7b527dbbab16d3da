/*
 * Runs the player's account: it loads the stored login, supplies its token for requests, registers
 * a guest when there is none and downloads the player's record into the registered data objects.
 * Construct wires callbacks into the server module and the request buffer; Init then reuses or
 * makes a login, waits for kept batches and downloads. The shared state is m_LoginData, looked up
 * by the current environment. When the server refuses a login, OnLoginRefused decides whether the
 * request is dropped, sent again or put to the player, and LoseLogin begins a new guest account.
 */
#include "progression/PlayerManager.h"

#include "core/EventAggregator.h"
#include "core/PersistenceModule.h"
#include "core/configurations/ConfigurationsModule.h"
#include "core/server/LoginServerAction.h"
#include "core/server/RegisterServerAction.h"
#include "core/server/RequestBuffer.h"
#include "core/server/ServerActionSendBuffer.h"
#include "core/server/ServerRequest.h"
#include "progression/LoginLostEvent.h"
#include "progression/PlayerData.h"
#include "progression/ServerTime.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/content/AppSettings.h"
#include "engine/di/Injector.h"
#include "engine/object/Scene.h"
#include "engine/object/World.h"
#include "engine/platform/CredentialMigration.h"
#include "engine/platform/Crypto.h"
#include "engine/platform/ICredentialStore.h"
#include "engine/platform/IPreferences.h"
#include "engine/serial/FieldReadContext.h"
#include "engine/serial/Records.h"

#include <span>
#include <stdexcept>

namespace zentu
{

namespace
{

constexpr std::string_view Tag = "#PlayerData# ";

// A missing result counts as a failure, so callers need no null check of their own before reading
// a successful one.
bool IsSuccess(const std::shared_ptr<DatabaseResultObject>& result)
{
    return result != nullptr && result->id == DatabaseResult::Success;
}

} // namespace

PlayerManager::PlayerManager() = default;
PlayerManager::~PlayerManager() = default;

void PlayerManager::InjectDependencies(engine::Injector& injector)
{
    // The base goes first because Construct uses the inherited m_EventAggregator.
    GameManager::InjectDependencies(injector);
    injector.Call(*this, &PlayerManager::Construct);
}

void PlayerManager::Construct(ServerModule& serverModule, PersistenceModule& persistenceModule,
                              ConfigurationsModule& configurationsModule, RequestBuffer& requestBuffer,
                              engine::ICredentialStore& credentials, engine::IPreferences& preferences,
                              engine::AppSettings& settings)
{
    m_ServerModule = &serverModule;
    m_PersistenceModule = &persistenceModule;
    // The token is looked up at each call, so a login replaced later is picked up without
    // registering another header.
    m_ServerModule->headers.push_back([this] { return LoginTokenHeader(); });
    m_ServerModule->SetLoginRefusedHandler([this](const ServerRequest& request) {
        // This is the token the refused request itself carried, which may differ from the current
        // one; a missing field becomes an empty text.
        const std::string* token = request.serverAction->GetField("token");
        const bool isBatch = dynamic_cast<const ServerActionSendBuffer*>(request.serverAction.get()) != nullptr;
        return OnLoginRefused(token != nullptr ? *token : std::string(), isBatch);
    });
    m_ConfigurationsModule = &configurationsModule;
    m_RequestBuffer = &requestBuffer;
    m_RequestBuffer->SetAccountProvider([this] { return CurrentAccount(); });
    m_Credentials = &credentials;
    m_Preferences = &preferences;
    guestPassword = settings.guestPassword;

    m_Data = std::make_unique<PlayerData>();
    engine::Scene* scene = GetScene();
    if (scene == nullptr)
        throw std::logic_error("PlayerManager: injected outside a scene, so it has no clock");
    m_ServerTime = std::make_unique<ServerTime>(scene->GetWorld().GetTime());
    ENGINE_LOG(Tag, "DATA CREATED");
    LoadLoginData();
    m_ActionsDone = m_EventAggregator->GetEvent<ServerAction<>>().Subscribe(
        [this](const ServerAction<>& action) { OnActionDone(action); });
}

engine::Task<void> PlayerManager::Init()
{
    AddDataObject(*m_Data, [](const std::shared_ptr<DatabasePlayerData>& playerData) { return RecordRef(playerData); });
    AddDataObject(*m_ServerTime,
                  [](const std::shared_ptr<DatabasePlayerData>& playerData) { return RecordRef(playerData->time); });
    // The other managers of the scene register their data objects in their own Init, started in this frame.
    co_await engine::NextFrame();
    // A stored login is used as it is: its token goes out as a header and no login action is sent.
    if (isAlreadyRegistered())
        ENGINE_LOG(Tag, "Logging in on ", CurrentEnvironment(), " with the stored login");
    else
        co_await RegisterGuest();
    // Batches an earlier run kept go first: the download must show what they did, or the player would see, and
    // could pay for again, what the server has already applied.
    while (m_RequestBuffer->HasBatchToSend())
        co_await engine::NextFrame();
    // Awaited here, not in a task of its own: each task between a reply and the scene hands it on a frame later.
    co_await m_ServerModule->LoadRequest(
        std::make_shared<ServerRequest>(MakeDownload(), m_ServerModule->RealtimeNow()));
}

void PlayerManager::AddDataObject(IDataAccessObject& dataObject, Selector selector)
{
    if (!selector)
        throw std::invalid_argument("PlayerManager::AddDataObject: the selector is empty");
    // Only the address is kept, so the object has to live as long as downloads are made.
    m_DataFunctions.emplace_back(&dataObject, std::move(selector));
}

void PlayerManager::Login(std::string hashedId, std::string password)
{
    m_Login = RunLogin(std::move(hashedId), std::move(password));
}

std::optional<std::pair<std::string, std::string>> PlayerManager::LoginTokenHeader() const
{
    const PlayerLogin* login = CurrentLogin();
    // Without a login the header is still returned, holding an empty token.
    return std::make_pair(std::string("token"), login != nullptr ? login->token : std::string());
}

bool PlayerManager::isAlreadyRegistered() const
{
    const PlayerLogin* login = CurrentLogin();
    return login != nullptr && login->isAlreadyRegistered();
}

std::optional<std::string> PlayerManager::CurrentAccount() const
{
    const PlayerLogin* login = CurrentLogin();
    // The token must be present but does not enter the key, so a new token for the same account
    // yields the same key.
    if (login == nullptr || login->token.empty() || !login->isAlreadyRegistered())
        return std::nullopt;
    // Stored in the clear with the batches: a digest names the account without being its id.
    constexpr std::size_t KeyBytes = 12;
    const engine::CryptoResult digest = engine::Sha256(engine::AsBytes("zentu account " + login->hashedId));
    if (!digest.bytes || digest.bytes->size() < KeyBytes)
    {
        ENGINE_LOG_ERROR(Tag, "no account key: ", digest.error);
        return std::nullopt;
    }
    return engine::Base64UrlEncode(std::span(digest.bytes->data(), KeyBytes));
}

const std::string& PlayerManager::CurrentEnvironment() const
{
    return m_ServerModule->enviroment.name;
}

const PlayerLogin* PlayerManager::CurrentLogin() const
{
    // Null before Construct has set the server module, and for an environment without an entry.
    return m_ServerModule != nullptr ? m_LoginData.FindLogin(CurrentEnvironment()) : nullptr;
}

void PlayerManager::LoadLoginData()
{
    // An older version kept the logins among the preferences, in the clear.
    (void)engine::MoveCredentialFromPreferences(*m_Preferences, *m_Credentials, PlayerLoginData::StorageKey);
    const std::optional<std::string> text = m_Credentials->Get(PlayerLoginData::StorageKey);
    if (!text)
        return;
    // The parse and the reader name keys, never values.
    const std::optional<engine::Json> object = engine::ParseJsonObject(*text, "the stored login");
    if (!object)
    {
        KeepUnreadableLogin(*text);
        return;
    }
    PlayerLoginData read;
    engine::FieldReadContext context("the stored login", engine::FieldReadMode::Tolerant);
    engine::FieldsOf<PlayerLoginData>().Read(read, *object, context);
    // What could be read is kept: a damaged entry of one environment costs only that environment its login.
    if (context.ProblemCount() > 0)
        KeepUnreadableLogin(*text);
    m_LoginData = std::move(read);
}

// Keeps the raw text under the first usable key: UnreadableLoginKey, then the same with ".2", ".3"
// and so on up to MaxUnreadableCopies. A copy with other text is passed over, never overwritten.
void PlayerManager::KeepUnreadableLogin(const std::string& text)
{
    for (int copy = 1; copy <= MaxUnreadableCopies; ++copy)
    {
        const std::string key =
            copy == 1 ? std::string(UnreadableLoginKey) : engine::Concat(UnreadableLoginKey, ".", copy);
        const std::optional<std::string> kept = m_Credentials->Get(key);
        if (kept && *kept != text)
            continue;
        // When the same text is already kept, nothing is written, so repeated starts with the same
        // damage do not use up the keys.
        if (!kept && !m_Credentials->Set(key, text))
            break;
        ENGINE_LOG_ERROR(Tag, "stored login unreadable: it is kept under \"", key,
                         "\", and an environment without a login registers a new guest account");
        return;
    }
    ENGINE_LOG_ERROR(Tag, "stored login unreadable, and it could not be kept aside: an environment without a login "
                          "registers a new guest account");
}

void PlayerManager::StoreLoginData()
{
    if (!m_Credentials->Set(PlayerLoginData::StorageKey, engine::WriteRecord(m_LoginData)))
        ENGINE_LOG_ERROR(Tag, "the login could not be stored: it holds for this run only");
}

engine::Task<void> PlayerManager::RegisterGuest()
{
    // Copied before the await, so the reply is stored for the environment the account was
    // requested on even if the current one changes meanwhile.
    const std::string environment = CurrentEnvironment();
    ENGINE_LOG(Tag, "Registering a guest account on ", environment);
    auto action = std::make_shared<RegisterServerAction>(guestPassword);
    (void)m_LoginData.GetLogin(environment);
    co_await m_ServerModule->LoadRequest(std::make_shared<ServerRequest>(action, m_ServerModule->RealtimeNow()));
    if (!IsSuccess(action->serverResult))
        co_return;
    PlayerLogin& login = m_LoginData.GetLogin(environment);
    login.token = action->serverResult->token;
    login.password = guestPassword;
    login.hashedId = action->serverResult->hashedId;
    // The two flags mark a login just made and not yet accepted by the server; OnLoginRefused
    // reads them to stop a loop of registrations.
    m_LoginMadeThisRun = true;
    m_LoginProven = false;
    StoreLoginData();
    ENGINE_LOG(Tag, "Registered a guest account on ", environment);
}

// Covers the objects registered so far, which is why Init lets a frame pass before it calls this.
std::shared_ptr<PlayerManager::Download> PlayerManager::MakeDownload() const
{
    auto download = std::make_shared<Download>(*m_ConfigurationsModule);
    for (const auto& [dataObject, selector] : m_DataFunctions)
        download->AddData(*dataObject, selector);
    return download;
}

// Both texts are taken by value: they live in the coroutine's frame and are still there to be
// stored after the await.
engine::Task<void> PlayerManager::RunLogin(std::string hashedId, std::string password)
{
    auto action = std::make_shared<LoginServerAction>(hashedId, password);
    co_await m_ServerModule->LoadRequest(std::make_shared<ServerRequest>(action, m_ServerModule->RealtimeNow()));
    ENGINE_LOG("#PLENK Subscribed event");
    PlayerLogin& login = m_LoginData.GetLogin(CurrentEnvironment());
    // A failed attempt stores no credentials, so a login already held stays in use.
    if (!IsSuccess(action->serverResult))
        co_return;
    login.token = action->serverResult->token;
    login.password = std::move(password);
    login.hashedId = std::move(hashedId);
    m_LoginMadeThisRun = true;
    m_LoginProven = false;
    StoreLoginData();
}

// Decides what becomes of a request refused for its login. Say it was sent with token A. If the
// current token is B, a batch is dropped and another request goes again with B. If it is still A,
// the login is given up first, and a request that is no batch waits for the new one. Several
// requests refused with A give it up once, as the later ones no longer find A.
engine::Task<ServerModule::LoginRefusal> PlayerManager::OnLoginRefused(std::string sentToken, bool isBatch)
{
    const PlayerLogin* login = CurrentLogin();
    // A request sent with an older token, or before there was any, only needs the login there is now.
    if (!sentToken.empty() && login != nullptr && login->token == sentToken)
    {
        // Without this stop, a server that refuses each fresh account would cause one registration
        // after another.
        if (m_LoginMadeThisRun && !m_LoginProven)
        {
            ENGINE_LOG_ERROR(Tag, "The server refused the login it has just made on ", CurrentEnvironment(),
                             ": the player is asked to retry");
            co_return ServerModule::LoginRefusal::AskPlayer;
        }
        LoseLogin();
    }
    // What a batch carries was done by the account whose login the server refused.
    if (isBatch)
        co_return ServerModule::LoginRefusal::Drop;
    // The renewal may end without a login, so the wait below still checks for a token, which a
    // later Login can also supply.
    if (m_Renewal.IsValid() && !m_Renewal.IsCompleted())
        co_await m_Renewal;
    // A named awaiter: GCC 12 mishandles closures in a co_await's temporaries.
    auto loggedIn = engine::WaitUntil([this] {
        const PlayerLogin* current = CurrentLogin();
        return current != nullptr && !current->token.empty();
    });
    co_await loggedIn;
    co_return ServerModule::LoginRefusal::SendAgain;
}

void PlayerManager::LoseLogin()
{
    const std::string environment = CurrentEnvironment();
    ENGINE_LOG_WARNING(Tag, "The server no longer knows the login of ", environment,
                       ": that account is gone, and a new guest account is registered");
    // Has to come before the entry is cleared, since the account key is derived from the login's
    // hashedId.
    if (const std::optional<std::string> account = CurrentAccount())
        m_RequestBuffer->ForgetAccount(*account);
    // Kept in memory only: the stored login is replaced once the new one is made.
    m_LoginData.GetLogin(environment) = PlayerLogin();
    m_EventAggregator->Publish(LoginLostEvent(environment));
    // Kept in a member so that several refused requests can wait for the same registration.
    m_Renewal = RegisterGuest();
}

// Counts a login as proven only when the finished action carried the current token; a late reply
// to an older one says nothing about the new login.
void PlayerManager::OnActionDone(const ServerAction<>& action)
{
    const PlayerLogin* login = CurrentLogin();
    const std::string* token = action.GetField("token");
    if (login != nullptr && token != nullptr && !login->token.empty() && *token == login->token)
        m_LoginProven = true;
}

} // namespace zentu
