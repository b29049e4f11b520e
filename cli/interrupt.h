#pragma once
// Ctrl-C as the stop button. The first interrupt only raises a flag that the
// walk looks at after each entry; a second one ends the process as usual.
void CatchInterrupt();
bool InterruptRequested();
