#pragma once

// What the process sets up before anything else, as long-running tools do:
// on POSIX the soft limit on open files raised to the hard one (each file of
// a batch holds a descriptor until it is committed); SIGXFSZ ignored, so that
// a file beyond the size limit (ulimit -f) fails with "File too large" and
// the run goes on; a stop signal removes the run's temporary files first;
// the table of descriptors grown at once to what a folder run holds open.
void PrepareProcess();
