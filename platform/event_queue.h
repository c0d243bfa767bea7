#pragma once
// The event layer both toolkit backends share: the queue of reports made by the toolkit,
// the one pending report of a replaced field text, and the event last handed out.
// Keeping this in one place is what makes both backends order events the same way.
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace tk::events {

struct Event {
    Event() = default;
    Event(int kind, int window, int control, int subtype, std::vector<std::string> paths = {},
          std::vector<std::string> unnamable = {})
        : kind(kind), window(window), control(control), subtype(subtype), paths(std::move(paths)),
          unnamable(std::move(unnamable)) {}
    int kind = 0;
    int window = 0;
    int control = 0;
    int subtype = 0;
    std::vector<std::string> paths;     // DropEvent: what was dropped, program paths
    std::vector<std::string> unnamable; // DropEvent: names without a program form, as shown
};

// A report made by the toolkit (a click, typing, a focus change, a close request).
void Post(const Event& event);

// A text field's text was replaced by the program. The field reports the change like a
// change by the user, as the next event handed out. One such report is held at a time:
// a later replacement (of the same or another field) takes the place of an earlier one.
void TextReplaced(int window, int control);

// The next event to hand out: the pending report of a replaced text first, then the
// posted reports in the order they were made. False when there is none.
bool Next(Event& out);

// Only the pending report of a replaced text, when there is one.
bool TakePending(Event& out);

// Records `event` as the one last handed out (what EventWindow and friends answer) and
// returns its kind.
int Deliver(const Event& event);

// Forgets everything: posted reports, the pending report, the last event.
void Reset();

} // namespace tk::events
