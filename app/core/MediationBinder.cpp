/*
 * Looks up the attach function bound to a view's runtime class and runs it; that function calls
 * back into the inject methods here, for the view before the mediator.
 */
#include "app/core/MediationBinder.hpp"

#include "app/core/EventDispatcher.hpp"
#include "app/core/IEventTracking.hpp"
#include "app/core/IExecutor.hpp"
#include "app/core/ILocalization.hpp"
#include "app/core/InjectionBinder.hpp"

namespace app {

bool MediationBinder::Mediate(BaseView& view) {
    if (view.registeredWithContext_) {
        return false;
    }
    // Set before the lookup, so a view of an unbound class is marked too: a binding added later
    // does not help it, as the next call returns false above.
    view.registeredWithContext_ = true;
    auto it = bindings_.find(std::type_index(typeid(view)));
    if (it == bindings_.end()) {
        return false;
    }
    it->second(*this, view);
    return true;
}

void MediationBinder::InjectView(BaseView& view) {
    view.dispatcher = injector_.Get<EventDispatcher>();
    view.texts = injector_.Get<ILocalization>();
    view.Executer = injector_.Get<IExecutor>();
    view.eventTracking = injector_.Get<IEventTracking>();
    // Comes last, so the view's own Inject can already use the four fields filled above.
    view.Inject(injector_);
}

void MediationBinder::InjectMediator(BaseMediator& mediator) {
    mediator.dispatcher = injector_.Get<EventDispatcher>();
    mediator.texts = injector_.Get<ILocalization>();
    mediator.Inject(injector_);
}

const MediationRegistry::Entry* MediationRegistry::Find(std::string_view viewName) {
    auto& entries = Entries();
    auto it = entries.find(viewName);
    return it == entries.end() ? nullptr : &it->second;
}

std::map<std::string, MediationRegistry::Entry, std::less<>>& MediationRegistry::Entries() {
    // Built on first use, so a pair can be registered at any point of start-up.
    static std::map<std::string, Entry, std::less<>> entries;
    return entries;
}

} // namespace app
