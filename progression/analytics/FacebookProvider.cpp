/*
 * Brings up the social SDK once the injector hands it over, then activates the app and asks for
 * the deferred app link. Activation has three entry points: an SDK that is already initialised,
 * the end of initialisation, and a resume. Each of them checks IsInitialized() first.
 */
#include "progression/analytics/FacebookProvider.h"

#include "engine/base/Log.h"
#include "engine/di/Injector.h"
#include "engine/services/AnalyticsDestinations.h"

namespace zentu
{

void FacebookProvider::InjectDependencies(engine::Injector& injector)
{
    engine::Component::InjectDependencies(injector);
    injector.Call(*this, &FacebookProvider::Construct);
}

void FacebookProvider::Construct(engine::ISocialSdk* social)
{
    m_Social = social;
    if (m_Social == nullptr)
        return;
    // An SDK that is already up is only activated; HandleInit does not run on this path, so no
    // deferred link is fetched.
    if (m_Social->IsInitialized())
    {
        m_Social->ActivateApp();
        return;
    }
    m_Social->Initialize([this] { HandleInit(); }, [](bool shown) { OnFocusChanged(shown); });
}

void FacebookProvider::HandleInit()
{
    // The callback's arrival is not taken as success, so the SDK's state is asked again.
    if (m_Social == nullptr || !m_Social->IsInitialized())
    {
        ENGINE_LOG_ERROR("#Facebook# The social network's SDK failed to initialise");
        return;
    }
    ENGINE_LOG("#Facebook# init finished");
    m_Social->ActivateApp();
    m_Social->FetchDeferredAppLink(
        [this](const engine::ISocialSdk::AppLinkResult& result) { HandleDeferredAppLinkData(result.error); });
}

void FacebookProvider::HandleDeferredAppLinkData(const std::optional<std::string>& error)
{
    if (!error || error->empty())
        ENGINE_LOG("#Facebook# The deferred app link was fetched");
    else
        ENGINE_LOG_ERROR("#Facebook# Fetching the deferred app link failed: ", *error);
}

void FacebookProvider::OnFocusChanged(bool shown)
{
    ENGINE_LOG("#Facebook# Facebook change focus to ", shown ? "True" : "False");
}

void FacebookProvider::OnApplicationPaused(bool paused)
{
    // A resume while initialisation is still running is skipped here; HandleInit activates the app
    // when it succeeds.
    if (!paused && m_Social != nullptr && m_Social->IsInitialized())
        m_Social->ActivateApp();
}

} // namespace zentu
