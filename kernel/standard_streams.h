#pragma once
// The programs only log to their standard streams, and what is at the other
// end is not theirs to trust: a pipe whose reader has gone, or a stream that
// was closed before they started.

// Call first thing in main. A log write to a pipe without a reader then
// fails with EPIPE instead of ending the program by SIGPIPE, and a standard
// stream that was closed is opened on /dev/null, so that the first file the
// program opens cannot take its number and receive the log lines.
void protect_standard_streams();
