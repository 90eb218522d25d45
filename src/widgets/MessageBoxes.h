#pragma once

// Shows the program's messages (Msg) in modal message boxes and sounds its beeps.
namespace MessageBoxes {
void install();
}
