#include "app/core/BaseView.hpp"

#include "app/core/MainContextView.hpp"
#include "app/core/MediationBinder.hpp"

namespace app {

void BaseView::Start() {
    if (!registeredWithContext_) {
        if (MediationBinder* binder = MainContextView::GetMediationBinder()) {
            binder->Mediate(*this);
        }
    }
    OnViewStart();
}

} // namespace app
