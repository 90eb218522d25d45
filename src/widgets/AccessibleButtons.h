#pragma once

// The accessibility interface of the push, tool, radio and check buttons, of the pop-up menus
// and of the hand-painted up/down arrows and pop-up arrows. Qt's own does a button's Press with
// a click that comes a tenth of a second later, its Toggle without any click, opens a menu
// without a press on it, and offers no action at all on a painted control, all past the
// windows' event filters: the user-action flag of the control is never set and the window
// ignores the change it then sees. Ours keeps Qt's role, state, name and actions and works a
// Press or a Toggle as a mouse click at the control, at once, opens a menu as a click on it
// does, and works Increase and Decrease as a click on the upper and the lower arrow.
namespace AccessibleButtons {

// Installs the interface for every control asked about from now on; once per application
// object.
void install();
// Qt's own interface again for controls asked about from now on (tests compare with it).
void uninstall();

} // namespace AccessibleButtons
