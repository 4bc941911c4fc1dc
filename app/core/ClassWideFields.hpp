#pragma once
// The application's class-wide fields: the caches of MainContextView, AppDataModel::isDebug,
// AppLoadCommand::isNormalStart, CoroutineExecutor::instance, the touch histories and mouse
// fields of GestureRecognizer, the switches and texts of Log and, from the modules above, what
// they add (intro::isGame, ScreenshotModel's photo, RateUsModel's flags). The cached canvases of
// the show commands and EasyARLoadARContentCommand::lastTarget are handles that read as none once
// their world is gone; SFXManager starts afresh in each new world.
//
// The context host of a world (MainContextView.cpp) puts them back to their initial values when
// it is made and when it goes, so every run of the context, each test world's included, starts
// from them. Anything else that lasts belongs to a world or a context, not to a class.
namespace app {

void ResetClassWideFields();
// A module above the core with class-wide fields of its own (intro::isGame, ScreenshotModel,
// RateUsModel) adds their reset here when it registers its types; ResetClassWideFields runs it
// too. Adding one twice changes nothing.
void AddClassWideReset(void (*reset)());

} // namespace app
