#pragma once

#include "core/GameManager.h"
#include "core/server/GetDataServerAction.h"
#include "core/server/ServerModule.h"
#include "progression/DatabasePlayerData.h"
#include "progression/PlayerLogin.h"

#include "engine/async/Subscription.h"
#include "engine/base/TypeInfo.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine
{
struct AppSettings;
class ICredentialStore;
class Injector;
class IPreferences;
} // namespace engine

namespace zentu
{

class ConfigurationsModule;
class IDataAccessObject;
class PersistenceModule;
class PlayerData;
class RequestBuffer;
class ServerTime;

// The account manager, a scene manager of the core scene for the whole run. It keeps the device's login for each
// server environment in the credential store, adds the login's token to every request, registers a guest account
// when the current environment has no login, and runs the one download of the player's data at start-up, which
// fills every data object the managers registered. The core scene starts ticking only once that data is applied.
//
// The batches of the request buffer are kept per account: they wait while there is no login. When the server
// refuses the login (its account is gone), the player is told (LoginLostEvent), that account's batches are dropped,
// a new guest account is registered and the refused request is sent again with it. The login is never logged.
class PlayerManager final : public GameManager
{
    ENGINE_TYPE(PlayerManager)

public:
    using Download = GetDataServerAction<DatabasePlayerData>;
    using Selector = Download::Selector;

    // Where a stored login that cannot be read is kept (".2" and so on after it when that is taken).
    static constexpr std::string_view UnreadableLoginKey = "PlayerLoginData.unreadable";
    static constexpr int MaxUnreadableCopies = 9;

    PlayerManager();
    ~PlayerManager() override;

    // The password of guest registrations: the application setting, a secret.
    std::string guestPassword;

    void InjectDependencies(engine::Injector& injector) override;
    // Registers its own data objects, waits one frame for the other managers' registrations, registers a guest
    // when there is no login, then downloads the player data; finishes once the data is applied.
    [[nodiscard]] engine::Task<void> Init() override;

    // Adds a data object to fill from its part of the player data, in the order added. The object outlives the
    // manager's downloads. Throws std::invalid_argument for an empty selector.
    void AddDataObject(IDataAccessObject& dataObject, Selector selector);
    // Logs in with an existing account and keeps its token; nothing in the game calls it.
    void Login(std::string hashedId, std::string password);

    // ("token", the current environment's token; empty before the first registration).
    [[nodiscard]] std::optional<std::pair<std::string, std::string>> LoginTokenHeader() const;
    // Whether the current environment has a login with an account id.
    [[nodiscard]] bool isAlreadyRegistered() const;
    // The key naming the account of the current environment's login, which batches are kept under: none while
    // there is no login with a token. Derived from the account id, which it does not give away.
    [[nodiscard]] std::optional<std::string> CurrentAccount() const;

    [[nodiscard]] PlayerData& data() const { return *m_Data; }
    [[nodiscard]] ServerTime& serverTime() const { return *m_ServerTime; }
    [[nodiscard]] const PlayerLoginData& loginData() const { return m_LoginData; }

private:
    void Construct(ServerModule& serverModule, PersistenceModule& persistenceModule,
                   ConfigurationsModule& configurationsModule, RequestBuffer& requestBuffer,
                   engine::ICredentialStore& credentials, engine::IPreferences& preferences,
                   engine::AppSettings& settings);

    [[nodiscard]] const std::string& CurrentEnvironment() const;
    [[nodiscard]] const PlayerLogin* CurrentLogin() const;
    void LoadLoginData();
    void KeepUnreadableLogin(const std::string& text);
    void StoreLoginData();

    engine::Task<void> RegisterGuest();
    // The download with every registered data object.
    [[nodiscard]] std::shared_ptr<Download> MakeDownload() const;
    engine::Task<void> RunLogin(std::string hashedId, std::string password);
    engine::Task<ServerModule::LoginRefusal> OnLoginRefused(std::string sentToken, bool isBatch);
    // The current login is gone: the player is told and a new guest account is registered.
    void LoseLogin();
    void OnActionDone(const ServerAction<>& action);

    ServerModule* m_ServerModule = nullptr; // injected; modules live for the whole run
    PersistenceModule* m_PersistenceModule = nullptr;
    ConfigurationsModule* m_ConfigurationsModule = nullptr;
    RequestBuffer* m_RequestBuffer = nullptr; // the core scene's container owns it
    engine::ICredentialStore* m_Credentials = nullptr;
    engine::IPreferences* m_Preferences = nullptr;

    std::unique_ptr<PlayerData> m_Data;
    std::unique_ptr<ServerTime> m_ServerTime;
    PlayerLoginData m_LoginData;
    std::vector<std::pair<IDataAccessObject*, Selector>> m_DataFunctions; // objects not owned
    // A login registered in this run stays unproven until a request carrying it is accepted; a server that refuses
    // such a login again asks the player instead of making yet another account.
    bool m_LoginMadeThisRun = false;
    bool m_LoginProven = false;
    engine::Task<void> m_Renewal; // the registration after a lost login; invalid when none ran
    engine::Task<void> m_Login;
    engine::Subscription m_ActionsDone;
};

} // namespace zentu
