/*
 * Keeps the event layer's state in one function-local Layer, built on first use and shared by
 * every call here and by the tk queries. Next hands out the single pending text-change report
 * before the posted reports, which come out first in, first out. Deliver stores the event it is
 * handed, so EventWindow, EventControl, EventSubtype and the drop lists answer for that event
 * until the next Deliver or Reset.
 */
#include "platform/event_queue.h"

#include "platform/toolkit.h"

#include <optional>

namespace tk::events {
namespace {

struct Layer {
    std::deque<Event> posted;
    std::optional<Event> pending;
    Event current;
};

Layer& L() {
    static Layer layer;
    return layer;
}

} // namespace

void Post(const Event& event) {
    L().posted.push_back(event);
}

void TextReplaced(int window, int control) {
    // Overwrites any earlier pending report instead of queuing a second one.
    L().pending = Event{ControlEvent, window, control, SubtypeChange};
}

bool TakePending(Event& out) {
    if (!L().pending) return false;
    out = *L().pending;
    L().pending.reset();
    return true;
}

bool Next(Event& out) {
    if (TakePending(out)) return true;
    if (L().posted.empty()) return false;
    out = L().posted.front();
    L().posted.pop_front();
    return true;
}

int Deliver(const Event& event) {
    L().current = event;
    return event.kind;
}

void Reset() {
    L() = Layer{};
}

} // namespace tk::events

namespace tk {
int EventWindow() {
    return events::L().current.window;
}
int EventControl() {
    return events::L().current.control;
}
int EventSubtype() {
    return events::L().current.subtype;
}
std::vector<std::string> DroppedPaths() {
    // The drop lists are returned as copies, and they are empty unless the event last delivered is
    // a drop.
    return events::L().current.kind == DropEvent ? events::L().current.paths
                                                 : std::vector<std::string>{};
}
std::vector<std::string> DroppedUnnamable() {
    return events::L().current.kind == DropEvent ? events::L().current.unnamable
                                                 : std::vector<std::string>{};
}
} // namespace tk
