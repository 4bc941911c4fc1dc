/*
 * Puts static fields shared by the whole process back to fixed starting values, so that one run of
 * the context leaves nothing behind for the next. Core fields are assigned by name, while higher
 * modules add a function pointer, which lets them take part without the core including their
 * headers.
 */
#include "app/core/ClassWideFields.hpp"

#include "app/core/AppDataModel.hpp"
#include "app/core/CoroutineExecutor.hpp"
#include "app/core/GestureRecognizer.hpp"
#include "app/core/Log.hpp"
#include "app/core/MainContextView.hpp"
#include "app/core/StartupCommands.hpp"

#include <algorithm>
#include <vector>

namespace app {
namespace {

std::vector<void (*)()>& ModuleResets() {
    // A local static exists from the first call, even one made during static initialization.
    static std::vector<void (*)()> resets;
    return resets;
}

} // namespace

void AddClassWideReset(void (*reset)()) {
    auto& resets = ModuleResets();
    if (std::find(resets.begin(), resets.end(), reset) == resets.end()) {
        resets.push_back(reset);
    }
}

void ResetClassWideFields() {
    MainContextView::APPLICATION_PERSISTENTDATAPATH.clear();
    MainContextView::isPauseDisable = false;
    MainContextView::instance = nullptr;
    MainContextView::strangeDispatcher = nullptr;
    MainContextView::UseGyro = false;
    MainContextView::injectionBinder = nullptr;

    AppDataModel::isDebug = false;
    AppLoadCommand::isNormalStart = true;
    CoroutineExecutor::instance = nullptr;

    GestureRecognizer::touchClear1 = {};
    GestureRecognizer::touchClear2 = {};
    GestureRecognizer::mouseOldStatus = false;
    GestureRecognizer::mouseOldPosition = {};
    GestureRecognizer::mouseOldzoom = 0;
    GestureRecognizer::tapGlobalCount = 0;
    // NOTE: cleared, not freed: the list is reused so a raycast allocates nothing.
    GestureRecognizer::tempRaycastResults.clear();

    Log::isLogEnadle = true;
    Log::isTrimEnable = true;
    Log::isSaveToFileEnable = false;
    Log::isSaveToLogConsoleEnable = false;
    Log::textFromFile.clear();
    Log::textFromLogConsole.clear();
    Log::consoleLogMessageCount = 10;
    Log::maxConsoleLogMessage = 10;

    // The list itself survives, so modules stay registered for later runs. A reset must not add a
    // new one, since push_back could invalidate this loop.
    for (void (*reset)() : ModuleResets()) {
        reset();
    }
}

} // namespace app
