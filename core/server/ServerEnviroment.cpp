/*
 * Copies the current server environment out of the application settings and brings its url into
 * the form ServerModule::Address builds on.
 */
#include "core/server/ServerEnviroment.h"

#include "engine/content/AppSettings.h"

#include <stdexcept>

namespace zentu
{

ServerEnviroment ServerEnviroment::FromSettings(const engine::AppSettings& settings)
{
    const engine::AppSettings::Environment* current = settings.CurrentEnvironment();
    if (current == nullptr)
        throw std::invalid_argument("the settings name no current server environment");
    ServerEnviroment enviroment;
    enviroment.name = current->name;
    enviroment.url = current->url;
    // Address puts its own slash after the url. A url of slashes alone ends up empty, and the
    // first test then keeps back() from being called.
    while (!enviroment.url.empty() && enviroment.url.back() == '/')
        enviroment.url.pop_back();
    enviroment.isProduction = current->isProduction;
    enviroment.isLocalhost = current->isLocalhost;
    return enviroment;
}

std::string ServerEnviroment::ToString() const
{
    return name + " (ServerEnviroment)";
}

} // namespace zentu
