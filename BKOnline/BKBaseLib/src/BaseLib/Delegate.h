#pragma once

#include "BKOnline/BKBaseLib/src/BaseLib/BKXEvent.h"

#include <memory>

namespace BKBaseLib {

class EventDispatcher;

// A listener's call: the sending dispatcher and the event.
class FuncWraper {
public:
    virtual ~FuncWraper() = default;
    virtual void handle(EventDispatcher& sender, BKXEvent& event) = 0;
};

// Calls a member function on an object it does not own (virtual functions dispatch as usual).
template <class Object> class MemberFuncWraper : public FuncWraper {
public:
    using Function = void (Object::*)(EventDispatcher&, BKXEvent&);

    MemberFuncWraper(Object* object, Function function) : m_object(object), m_function(function) {}
    void handle(EventDispatcher& sender, BKXEvent& event) override { (m_object->*m_function)(sender, event); }

private:
    Object* m_object;
    Function m_function;
};

// Calls a free function.
class GlobalFuncWraper : public FuncWraper {
public:
    using Function = void (*)(EventDispatcher&, BKXEvent&);

    explicit GlobalFuncWraper(Function function) : m_function(function) {}
    void handle(EventDispatcher& sender, BKXEvent& event) override { m_function(sender, event); }

private:
    Function m_function;
};

// Owns one wraper; a dispatcher owns its delegates.
class Delegate {
public:
    Delegate() = default;
    explicit Delegate(std::unique_ptr<FuncWraper> wraper) : m_wraper(std::move(wraper)) {}
    virtual ~Delegate() = default;
    Delegate(const Delegate&) = delete;
    Delegate& operator=(const Delegate&) = delete;

    void SetWraper(std::unique_ptr<FuncWraper> wraper) { m_wraper = std::move(wraper); }
    FuncWraper* GetWraper() const { return m_wraper.get(); }

    template <class Object>
    static std::unique_ptr<Delegate> ForMember(Object* object, typename MemberFuncWraper<Object>::Function function) {
        return std::make_unique<Delegate>(std::make_unique<MemberFuncWraper<Object>>(object, function));
    }
    static std::unique_ptr<Delegate> ForFunction(GlobalFuncWraper::Function function) {
        return std::make_unique<Delegate>(std::make_unique<GlobalFuncWraper>(function));
    }

private:
    std::unique_ptr<FuncWraper> m_wraper;
};

} // namespace BKBaseLib
