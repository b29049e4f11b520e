#pragma once
// The stop button of the command line: Ctrl-C and SIGTERM (Ctrl-C and
// Ctrl-Break on a Windows console). The first one only raises a flag that the
// walk looks at after each entry, so the listing is finished complete in
// structure. Further ones change nothing for two seconds, so a signal that
// reaches the process twice (to it and to its group) cannot cut the listing;
// one that comes after the stop has been pending longer than that (a hung
// network drive) ends the process at once.
void CatchStopSignals();
bool StopSignalled();
// The exit status that tells which signal stopped the run: 130 for SIGINT or
// Ctrl-C, 143 for SIGTERM.
int StopSignalExitCode();
