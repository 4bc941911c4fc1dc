/*
 * Drives the start menu from load to removal. LoadView stops image tracking, wires the buttons,
 * spreads the star animations over different phases and binds each navigation button to a page
 * index. SelectPage then shows one page and hides the others. RemoveView drops the back key
 * listener and, unless the world is shutting down, raises the events that restart tracking and
 * bring the screenshot view back.
 */
#include "app/ui/UIStartMenuView.hpp"

#include "app/core/EventDispatcher.hpp"
#include "app/ui/OutsideLinks.hpp"
#include "app/ui/RegisterTypes.hpp"
#include "app/ui/ScreenSupport.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

namespace app {
namespace {

constexpr const char* StarState = "StarAnimation";
// The header repeats the configuration key as a literal. This compares the text of the two, so
// changing one without the other stops the build.
static_assert(std::string_view(UIStartMenuView::SiteSetting) == OutsideLinks::ExternalSite.setting);

} // namespace

void ui::RegisterUIStartMenuView() {
    DeclareOutsideLinks();
    engine::TypeRegistry::Register<UIStartMenuView>("UIStartMenuView")
        .Field("startButton", &UIStartMenuView::startButton)
        .Field("siteButton", &UIStartMenuView::siteButton)
        .Field("lastSiteButton", &UIStartMenuView::lastSiteButton)
        .Field("animatorsPosition", &UIStartMenuView::animatorsPosition)
        .Field("animatorsRotation", &UIStartMenuView::animatorsRotation)
        .Field("animatorsScale", &UIStartMenuView::animatorsScale)
        .Field("pages", &UIStartMenuView::pages)
        .Field("firstPageButtons", &UIStartMenuView::firstPageButtons)
        .Field("seconsPageButtons", &UIStartMenuView::seconsPageButtons)
        .Field("thirtPageButtons", &UIStartMenuView::thirtPageButtons)
        .Field("aboutButton", &UIStartMenuView::aboutButton)
        .Method("OnStart", &UIStartMenuView::OnStart)
        .Method("OnSite", &UIStartMenuView::OnSite)
        .Method("SelectPage", &UIStartMenuView::SelectPage);
}

void UIStartMenuView::LoadView() {
    // NOTE: no page scene plays behind the menu; the camera view comes back with RemoveView.
    dispatcher->Dispatch(EventGlobal::E_StopImageTracker);
    dispatcher->AddListener(EventGlobal::E_AppBackButton, this, &UIStartMenuView::onAppBackButton);
    AddListenerToButton(startButton.Get(), [this] { OnStart(); });
    AddListenerToButton(siteButton.Get(), [this] { OnSite(); });
    AddListenerToButton(lastSiteButton.Get(), [this] { OnSite(); });
    SetAnimationStartFrame(animatorsPosition);
    SetAnimationStartFrame(animatorsRotation);
    SetAnimationStartFrame(animatorsScale);
    AddPagesListeners();
}

void UIStartMenuView::RemoveView() {
    dispatcher->RemoveListener(EventGlobal::E_AppBackButton, this,
                               &UIStartMenuView::onAppBackButton);
    // NOTE: the camera view's HUD went with E_UICanvasHUDHide, whose sequence also takes the
    // screenshot view away; both it and tracking come back with the camera view.
    if (!GetWorld().ShuttingDown()) {
        // Skipped during shutdown, when there is no camera view to return to and the events would
        // only start things that are about to be torn down.
        dispatcher->Dispatch(EventGlobal::E_StartImageTracker);
        dispatcher->Dispatch(EventGlobal::E_AddScreenshotView);
    }
}

void UIStartMenuView::onAppBackButton() {
    // With another screen on top the key press belongs to that screen, so the menu must not ask
    // about quitting as well.
    if (!ScreenAbove(*this)) {
        dispatcher->Dispatch(EventGlobal::E_UICanvasAndroidExitPopUpShow);
    }
}

void UIStartMenuView::OnStart() {
    dispatcher->Dispatch(EventGlobal::E_UICanvasHUDShow);
    dispatcher->Dispatch(EventGlobal::E_UICanvasStartMenuHide);
}

void UIStartMenuView::OnSite() {
    OpenOutsideLink(GetWorld(), OutsideLinks::ExternalSite);
}

void UIStartMenuView::SelectPage(int pageIndex) {
    // Page numbers arrive from templates as well as from the buttons below, so one outside the
    // list is ignored and the current page stays.
    if (pageIndex < 0 || pageIndex >= static_cast<int>(pages.size())) {
        return;
    }
    // Everything is hidden first, so no record of the open page is needed. Choosing the page
    // already shown switches it off and on again.
    for (const auto& page : pages) {
        SetActiveIfPresent(page.Get(), false);
    }
    SetActiveIfPresent(pages[static_cast<size_t>(pageIndex)].Get(), true);
}

void UIStartMenuView::SetAnimationStartFrame(
    const std::vector<engine::Ref<engine::Animator>>& animators) {
    const int n = static_cast<int>(animators.size());
    // With an empty list the loop body never runs, so the division by n below cannot meet zero.
    for (int i = 0; i < n; ++i) {
        engine::Animator* animator = animators[static_cast<size_t>(i)].Get();
        if (!animator || !animator->controller) {
            continue;
        }
        const int state = animator->controller->StateIndex(StarState);
        // An animator whose controller lacks the star state is left as it is, but it still uses up
        // its index, so the phases of the others do not shift.
        if (state < 0) {
            continue;
        }
        // NOTE: the machine takes a normalised time; the phase is given in seconds.
        const float seconds = static_cast<float>(i * (100 / n));
        // The division 100 / n is on integers: three animators start at 0, 33 and 66 s, which for
        // a 4 s state is 0, 8.25 and 16.5 in normalised time. With more than 100 animators the
        // step becomes 0 and all start together. A state of length 0 starts at 0 instead of
        // dividing by it.
        const float length = animator->controller->states[static_cast<size_t>(state)].length;
        animator->Play(StarState, length > 0 ? seconds / length : 0);
    }
}

void UIStartMenuView::AddPagesListeners() {
    // The position in this array is the page that the buttons lead to: a click on any of
    // firstPageButtons opens page 0, wherever the button lies.
    const std::vector<engine::Ref<engine::Button>>* lists[] = {
        &firstPageButtons, &seconsPageButtons, &thirtPageButtons};
    for (int page = 0; page < 3; ++page) {
        for (const auto& button : *lists[page]) {
            // The page is captured by value; a reference to the loop variable would be dead by the
            // time of the click.
            AddListenerToButton(button.Get(), [this, page] { SelectPage(page); });
        }
    }
    // The about page is the fourth entry of pages. If a template supplies fewer than four,
    // SelectPage ignores the click.
    AddListenerToButton(aboutButton.Get(), [this] { SelectPage(3); });
}

} // namespace app
