#pragma once

// The accessibility interface of the push, tool, radio and check buttons. Qt's own does a Press
// with a click that comes a tenth of a second later and a Toggle without any click, both past
// the windows' event filters, so the user-action flag of the control is never set and the
// window ignores the change it then sees. Ours keeps Qt's role, state, name and actions and
// works a Press or a Toggle as a mouse click at the control, at once.
namespace AccessibleButtons {

// Installs the interface for every button made from now on; once per application object.
void install();
// Qt's own interface again for buttons asked about from now on (tests compare with it).
void uninstall();

} // namespace AccessibleButtons
