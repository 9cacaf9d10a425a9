#pragma once

// Ends the test program when one test runs longer than it may, naming the test, so that a wait
// inside a test that never ends (a modal window nobody closes, a server that never answers) fails
// the run at once with a reason instead of hanging it. The bound is the argument
// "--test-seconds=N" (the test helper passes one a little below ctest's own time-out), 60 seconds
// without it.
//
// Each test main calls this after InitGoogleTest, which leaves the argument in place.
void installTestWatchdog(int argc, char **argv);
