#pragma once
// The main event loop and its dispatch by control identifier.

namespace ui {

// Waits for the next event (blocking) and records it in Ui().lastEvent; returns its kind.
int WaitLoopEvent();

// Runs the main loop's handler for a ControlEvent of `control`; unknown ids do nothing.
void DispatchMainControl(int control);

// The main loop: wait, dispatch control events, and leave after the pass in which
// MainWindow's close request was read last or QuitButton was pressed.
void RunMainLoop();

// Drains the event queue, dropping every event: the platform repaints, moves windows,
// switches tabs and edits fields, but no handler runs, and nothing dropped is acted upon
// later. Used by the progress callbacks during an archive operation.
void PumpPendingEvents();

} // namespace ui
