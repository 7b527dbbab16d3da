#pragma once

#include "engine/base/TypeInfo.h"
#include "engine/object/Component.h"
#include "engine/serial/FieldTable.h"

#include <string>

namespace engine
{
class ISocialSdk;
class Injector;
} // namespace engine

namespace zentu
{

// Starts the social network's SDK once it is injected and keeps the app activated: at the start and at every
// resume. Without a bound SDK it does nothing.
class FacebookProvider final : public engine::Component
{
    ENGINE_TYPE(FacebookProvider)

public:
    void InjectDependencies(engine::Injector& injector) override;

    void HandleInit();
    void HandleDeferredAppLinkData(const std::optional<std::string>& error);
    static void OnFocusChanged(bool shown);

protected:
    void OnApplicationPaused(bool paused) override;

private:
    void Construct(engine::ISocialSdk* social);

    engine::ISocialSdk* m_Social = nullptr;
};

// The cloud analytics service's two settings, authored in the scene; nothing sends to that service.
class AWSAnalyticsProvider final : public engine::Component
{
    ENGINE_TYPE(AWSAnalyticsProvider)

public:
    static void DeclareFields(engine::FieldTable<AWSAnalyticsProvider>& fields)
    {
        fields.Add("m_PoolId", &AWSAnalyticsProvider::m_PoolId);
        fields.Add("m_AppId", &AWSAnalyticsProvider::m_AppId);
    }

    std::string m_PoolId;
    std::string m_AppId;
};

} // namespace zentu
