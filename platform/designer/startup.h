// The start-up step of the design-time framework: it connects the editors that need the platform (the
// colour, font and file dialogs; the list of screen fonts) to the real dialogs and to Screen. Runs once,
// after the class library's start-up (Application and Screen exist) and before the units that register
// editors.
#pragma once

#pragma GCC visibility push(default)

namespace tavrin {

void DsgnIntfInitialization();
void DsgnIntfFinalization();

} // namespace tavrin

#pragma GCC visibility pop
