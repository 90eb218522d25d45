#pragma once

class QEvent;
class QObject;

namespace UserActionFlags {

// True for an event that would change a control without setting its user-action flag, which
// the window's event filter swallows: the wheel over a pop-up menu (no press came first), and
// an arrow key on a radio button (it moves the check to a neighbour whose flag was never
// set). Either would leave the control showing a choice the data does not hold.
bool changesWithoutFlag(QObject *watched, QEvent *event);

} // namespace UserActionFlags
