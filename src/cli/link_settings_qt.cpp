/*
 * Reads the guards through the window's own settings reader and copies its problem lines as
 * std::string, so both programs report the same values.
 */
#include "app/app_settings.h"
#include "cli/link_settings.h"

namespace limer::cli {

LinkSettings ReadLinkSettings()
{
    const LoadedSettings loaded = ReadAppSettings();
    LinkSettings out;
    out.writeOpenGuard = loaded.values.writeOpenGuard;
    out.writeCloseGuard = loaded.values.writeCloseGuard;
    for (const QString& problem : loaded.problems)
        out.problems.push_back(problem.toStdString());
    return out;
}

}  // namespace limer::cli
