#pragma once

namespace zelvik {

// The program's entry point: creates the application, runs the start-up procedure (splash,
// main window load, frame shown) and the event loop. Returns the process exit code.
int runZelvik(int argc, char **argv);

} // namespace zelvik
