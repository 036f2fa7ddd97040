#include "bkf/EventManager.h"

#include "bkf/App.h"
#include "bkf/Backoff.h"
#include "bkf/Format.h"
#include "bkf/input/InputDevice.h"

#include <algorithm>
#include <cstring>

namespace bkf {

namespace {

struct BuiltInType {
    int id;
    const char* name;
    int recordSize;
};

// In this order: the order fixes their bit indices 0 to 19.
constexpr BuiltInType kBuiltInTypes[] = {
    {CoreEvent::AET_ORIENTATION, "bkf::AET_ORIENTATION", CoreEvent::kCodeRecordSize},
    {CoreEvent::AET_SYSTEM, "bkf::AET_SYSTEM", CoreEvent::kCodeRecordSize},
    {CoreEvent::AET_DISPLAY, "bkf::AET_DISPLAY", CoreEvent::kDisplayRecordSize},
    {CoreEvent::IET_MOUSE_BTN_DOWN, "bkf::IET_MOUSE_BTN_DOWN", CoreEvent::kInputHeaderSize + 12},
    {CoreEvent::IET_MOUSE_BTN_UP, "bkf::IET_MOUSE_BTN_UP", CoreEvent::kInputHeaderSize + 12},
    {CoreEvent::IET_MOUSE_MOVED, "bkf::IET_MOUSE_MOVED", CoreEvent::kInputHeaderSize + 12},
    {CoreEvent::IET_MOUSE_WHEEL, "bkf::IET_MOUSE_WHEEL", CoreEvent::kInputHeaderSize + 12},
    {CoreEvent::IET_KEY_PRESSED, "bkf::IET_KEY_PRESSED", CoreEvent::kInputHeaderSize + 12},
    {CoreEvent::IET_KEY_RELEASED, "bkf::IET_KEY_RELEASED", CoreEvent::kInputHeaderSize + 12},
    {CoreEvent::IET_GAMEPAD_BUTTON_PRESSED, "bkf::IET_GAMEPAD_BUTTON_PRESSED", CoreEvent::kInputHeaderSize + 4},
    {CoreEvent::IET_GAMEPAD_BUTTON_RELEASED, "bkf::IET_GAMEPAD_BUTTON_RELEASED", CoreEvent::kInputHeaderSize + 4},
    {CoreEvent::IET_GAMEPAD_CURSOR_IN, "bkf::IET_GAMEPAD_CURSOR_IN", CoreEvent::kInputHeaderSize + 8},
    {CoreEvent::IET_GAMEPAD_CURSOR_MOVED, "bkf::IET_GAMEPAD_CURSOR_MOVED", CoreEvent::kInputHeaderSize + 8},
    {CoreEvent::IET_GAMEPAD_CURSOR_OUT, "bkf::IET_GAMEPAD_CURSOR_OUT", CoreEvent::kInputHeaderSize + 8},
    {CoreEvent::IET_GAMEPAD_SENSOR_STICK_CHANGED, "bkf::IET_GAMEPAD_SENSOR_STICK_CHANGED",
     CoreEvent::kInputHeaderSize + 16},
    {CoreEvent::IET_GAMEPAD_SENSOR_ACCELEROMETER_CHANGED, "bkf::IET_GAMEPAD_SENSOR_ACCELEROMETER_CHANGED",
     CoreEvent::kInputHeaderSize + 16},
    {CoreEvent::IET_GAMEPAD_SENSOR_GYROSCOPE_CHANGED, "bkf::IET_GAMEPAD_SENSOR_GYROSCOPE_CHANGED",
     CoreEvent::kInputHeaderSize + 16},
    {CoreEvent::IET_TOUCHPAD_BEGAN, "bkf::IET_TOUCHPAD_BEGAN", CoreEvent::kInputHeaderSize + 12},
    {CoreEvent::IET_TOUCHPAD_MOVED, "bkf::IET_TOUCHPAD_MOVED", CoreEvent::kInputHeaderSize + 12},
    {CoreEvent::IET_TOUCHPAD_ENDED, "bkf::IET_TOUCHPAD_ENDED", CoreEvent::kInputHeaderSize + 12},
};

// Orientation bits of the device orientation codes 0..3.
constexpr int kOrientationBits[] = {1, 2, 4, 8};

// The deliveries under way on this thread, innermost first: a receiver's delivery may send events, and a
// removal made inside must not wait for the deliveries of its own thread.
struct DeliveryFrame {
    const void* state;
    const DeliveryFrame* outer;
};
thread_local const DeliveryFrame* t_innermostDelivery = nullptr;

int DeliveriesOnThisThread(const void* state) {
    int count = 0;
    for (const DeliveryFrame* frame = t_innermostDelivery; frame != nullptr; frame = frame->outer) {
        count += frame->state == state ? 1 : 0;
    }
    return count;
}

} // namespace

EventManager::EventManager() : m_receivers(std::make_shared<const ReceiverList>()) {
    for (const BuiltInType& type : kBuiltInTypes) {
        char name[256];
        Sprintf_s(name, "%s#%d", type.name, type.id);
        ScopedLock<SpinLock> hold(m_lock);
        RegisterLocked(type.id, name, type.recordSize);
    }
}

EventManager::~EventManager() = default;

int EventManager::RegisterLocked(int id, const char* name, int recordSize) {
    TypeInfo& info = m_types[id];
    info.name = name != nullptr ? name : "";
    info.recordSize = std::clamp(recordSize, CoreEvent::kHeaderSize, static_cast<int>(sizeof(CoreEvent::DataType)));
    info.bitIndex = static_cast<int>(m_types.size()) - 1;
    return id;
}

int EventManager::BitIndexLocked(int id) const {
    const auto found = m_types.find(id);
    return found != m_types.end() ? found->second.bitIndex : -1;
}

int EventManager::RegisterEventType(int* idVariable, const char* name, int recordSize) {
    if (idVariable != nullptr && *idVariable >= kFirstRegisteredId) {
        return *idVariable;
    }
    ScopedLock<SpinLock> hold(m_lock);
    const int id = m_nextTypeId++;
    RegisterLocked(id, name, recordSize);
    if (idVariable != nullptr) {
        *idVariable = id;
    }
    return id;
}

const EventManager::TypeInfo* EventManager::GetTypeInfo(int id) const {
    ScopedLock<SpinLock> hold(m_lock);
    const auto found = m_types.find(id);
    return found != m_types.end() ? &found->second : nullptr;
}

void EventManager::PostEvent(const CoreEvent::DataType& event) {
    ScopedLock<SpinLock> hold(m_lock);
    const auto found = m_types.find(event.type);
    if (found == m_types.end()) {
        return;
    }
    CoreEvent::DataType copy;
    std::memcpy(&copy, &event, static_cast<std::size_t>(found->second.recordSize));
    copy.flags = CoreEvent::kQueuedFlag;
    m_queue.push_back(copy);
}

bool EventManager::SendEventNow(CoreEvent::DataType& event) {
    if (!FilterEvent(event)) {
        return false;
    }
    std::shared_ptr<const ReceiverList> receivers;
    int bit = -1;
    {
        ScopedLock<SpinLock> hold(m_lock);
        receivers = m_receivers;
        bit = BitIndexLocked(event.type);
    }
    for (const ReceiverData& data : *receivers) {
        const bool accepts =
            data.mask.empty() || (bit >= 0 && static_cast<std::size_t>(bit) < data.mask.size() && data.mask[bit]);
        if (accepts && Deliver(data, event)) {
            return true;
        }
    }
    return false;
}

bool EventManager::Deliver(const ReceiverData& data, CoreEvent::DataType& event) {
    ReceiverState& state = *data.state;
    // Counted before the look at the listed flag, and a removal clears the flag before it reads the
    // count (both sequentially consistent): either this delivery sees the removal and skips the
    // receiver, or the removal sees this delivery and waits for it.
    state.delivering.fetch_add(1, std::memory_order_seq_cst);
    bool consumed = false;
    if (state.listed.load(std::memory_order_seq_cst) && data.receiver->IsEnabled()) {
        const DeliveryFrame frame{&state, t_innermostDelivery};
        t_innermostDelivery = &frame;
        consumed = data.receiver->OnEvent(event);
        t_innermostDelivery = frame.outer;
    }
    state.delivering.fetch_sub(1, std::memory_order_release);
    return consumed;
}

void EventManager::WaitForDeliveries(const ReceiverState& state) {
    // Two threads that each, from inside a delivery, removed the receiver the other is delivering to would
    // wait here for each other; neither may go on without the other leaving a receiver it might then destroy.
    // That cannot happen in this system: the framework supports removing receivers while another thread
    // delivers only from outside deliveries (a receiver's OnEvent removes no receiver of another thread's
    // delivery), and the system's removals are those of the application's and the engine device's
    // destructors, on the game thread, outside any delivery.
    const int own = DeliveriesOnThisThread(&state);
    SpinUntil([&] { return state.delivering.load(std::memory_order_seq_cst) <= own; });
}

void EventManager::DispatchEvents() {
    for (;;) {
        CoreEvent::DataType event;
        {
            ScopedLock<SpinLock> hold(m_lock);
            if (m_queue.empty()) {
                return;
            }
            event = m_queue.front();
            m_queue.pop_front();
        }
        SendEventNow(event);
    }
}

std::size_t EventManager::GetQueuedCount() const {
    ScopedLock<SpinLock> hold(m_lock);
    return m_queue.size();
}

void EventManager::AddEventReceiver(EventReceiver* receiver, int priority, std::span<const int> types) {
    if (receiver == nullptr) {
        return;
    }
    ScopedLock<SpinLock> hold(m_lock);
    auto list = std::make_shared<ReceiverList>(*m_receivers);
    auto entry = std::find_if(list->begin(), list->end(), [&](const auto& data) { return data.receiver == receiver; });
    if (entry == list->end()) {
        ReceiverData added;
        added.receiver = receiver;
        added.state = std::make_shared<ReceiverState>();
        list->push_back(std::move(added));
        entry = list->end() - 1;
    }
    entry->priority = priority;
    entry->sequence = m_sequence++;
    entry->mask.clear();
    for (const int id : types) {
        const int bit = BitIndexLocked(id);
        if (bit < 0) {
            continue;
        }
        if (entry->mask.size() < static_cast<std::size_t>(bit) + 1) {
            entry->mask.resize(static_cast<std::size_t>(bit) + 1, false);
        }
        entry->mask[static_cast<std::size_t>(bit)] = true;
    }
    std::stable_sort(list->begin(), list->end(), [](const ReceiverData& a, const ReceiverData& b) {
        return a.priority != b.priority ? a.priority > b.priority : a.sequence < b.sequence;
    });
    m_receivers = std::move(list);
}

void EventManager::RemoveEventReceiver(EventReceiver* receiver) {
    std::shared_ptr<ReceiverState> removed;
    {
        ScopedLock<SpinLock> hold(m_lock);
        const auto found = std::find_if(m_receivers->begin(), m_receivers->end(),
                                        [&](const auto& data) { return data.receiver == receiver; });
        if (found == m_receivers->end()) {
            return;
        }
        removed = found->state;
        removed->listed.store(false, std::memory_order_seq_cst);
        auto list = std::make_shared<ReceiverList>(*m_receivers);
        list->erase(list->begin() + (found - m_receivers->begin()));
        m_receivers = std::move(list);
    }
    // Outside the lock: the deliveries waited for may post, send or change receivers themselves.
    WaitForDeliveries(*removed);
}

int EventManager::GetReceiverCount() const {
    ScopedLock<SpinLock> hold(m_lock);
    return static_cast<int>(m_receivers->size());
}

bool EventManager::FilterEvent(CoreEvent::DataType& event) {
    if (event.type >= CoreEvent::IET_MOUSE_BTN_DOWN && event.type <= CoreEvent::IET_TOUCHPAD_ENDED) {
        // The originating device takes the event first and decides whether it goes on.
        InputDevice* device = event.payload.input.device;
        return device == nullptr || device->OnEvent(event);
    }
    if (event.type != CoreEvent::AET_ORIENTATION) {
        return true;
    }
    const int32_t code = event.payload.code;
    if (code < CoreEvent::kPortrait || code > CoreEvent::kLandscapeRight) {
        return true;
    }
    App* app = App::GetInstance();
    return app == nullptr || app->SetOrientation(kOrientationBits[code]);
}

} // namespace bkf
