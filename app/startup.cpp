#include "app/startup.h"

#include "app/catalog_load.h"
#include "app/globals.h"
#include "app/main_window.h"
#include "app/keyword_search.h"
#include "app/player_slot.h"
#include "app/single_instance.h"
#include "app/version_check.h"
#include "ui/form.h"
#include "ui/runtime.h"
#include "ui/trace.h"

namespace app {

namespace {
int exitCleanupRuns = 0;
}

int RunProgram()
{
    // The version document is on its way while the UI layer, the player and the window are made.
    StartVersionFetch();
    ui::Initialize();
    CreatePlayer();
    ui::Trace("player");
    ui::RegisterExitRoutine(&ExitCleanup);
    // Loading shows the window centred after its creation handler, if it still exists then.
    if (ui::Form* main = LoadMainWindow())
        PublishMainWindow(main->Window());
    ui::QuitWhenLastFormCloses(true);
    if (!ui::OpenForms().empty())
        ui::RunMessageLoop();
    return 0;
}

int ProgramEntry()
{
    int code = RunProgram();
    ui::RunExitRoutines();
    ui::Shutdown();
    return code;
}

void ExitCleanup()
{
    ++exitCleanupRuns;
    StopCatalogLoads();
    StopLateVersionCheck();
    CurrentCategory = std::string();
    CatalogText = std::string();
    ReleaseKeywordSearch();
    DestroyPlayer();
}

int ExitCleanupRuns()
{
    return exitCleanupRuns;
}

}  // namespace app
