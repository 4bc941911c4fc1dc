#pragma once
// Binds view classes to mediator classes and mediates views: attaches one mediator component to
// the view's object, runs PreRegister, injects view and mediator, then runs OnRegister.
//
//   mediationBinder.Bind<UIHUDView, UIHUDMediator>();
//
// A mediator declares its view member with its own view class (`UIHUDView* view = nullptr;`);
// binding checks at compile time that the view fits it.
#include "app/core/BaseMediator.hpp"
#include "app/core/BaseView.hpp"

#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

namespace app {

class InjectionBinder;

class MediationBinder {
  public:
    explicit MediationBinder(InjectionBinder& injector) : injector_(injector) {}
    MediationBinder(const MediationBinder&) = delete;
    MediationBinder& operator=(const MediationBinder&) = delete;

    using AttachFn = void (*)(MediationBinder&, BaseView&);

    template <typename V, typename M> void Bind() {
        static_assert(std::is_base_of_v<BaseView, V>, "views derive from BaseView");
        static_assert(std::is_base_of_v<BaseMediator, M>, "mediators derive from BaseMediator");
        static_assert(
            requires(M & m, V * v) { m.view = v; },
            "the mediator's view member must take this view class");
        bindings_[std::type_index(typeid(V))] = &AttachAs<V, M>;
    }
    void Bind(std::type_index view, AttachFn attach) { bindings_[view] = attach; }
    bool HasBinding(std::type_index view) const { return bindings_.contains(view); }

    // Mediates the view now unless it already is; false when it was, or its class is unbound.
    bool Mediate(BaseView& view);

    InjectionBinder& Injector() const { return injector_; }

    // Attaches, injects and registers a mediator of class M for a view of class V.
    template <typename V, typename M> static void AttachAs(MediationBinder& binder, BaseView& v) {
        V& view = static_cast<V&>(v);
        M* mediator = view.Object().template AddComponent<M>();
        mediator->PreRegister();
        binder.InjectView(view);
        mediator->view = &view;
        binder.InjectMediator(*mediator);
        mediator->OnRegister();
    }

  private:
    void InjectView(BaseView& view);
    void InjectMediator(BaseMediator& mediator);

    InjectionBinder& injector_;
    std::unordered_map<std::type_index, AttachFn> bindings_;
};

// View-to-mediator pairs by view class name, for the binding table. A view's .cpp registers its
// pair from the registration function its module's RegisterTypes calls:
//   app::MediationRegistry::Register<UIHUDView, UIHUDMediator>("UIHUDView", "UIHUDMediator");
class MediationRegistry {
  public:
    struct Entry {
        std::type_index view;
        std::string mediator;
        MediationBinder::AttachFn attach;
    };
    template <typename V, typename M>
    static bool Register(std::string_view viewName, std::string_view mediatorName) {
        static_assert(
            requires(M & m, V * v) { m.view = v; },
            "the mediator's view member must take this view class");
        Entries().insert_or_assign(
            std::string(viewName),
            Entry{typeid(V), std::string(mediatorName), &MediationBinder::AttachAs<V, M>});
        return true;
    }
    static const Entry* Find(std::string_view viewName);

  private:
    static std::map<std::string, Entry, std::less<>>& Entries();
};

} // namespace app
