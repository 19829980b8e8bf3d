#pragma once
// Waiting without freezing the program: the windows keep painting and answering while the time
// passes.

namespace prehledy {

// Waits milliseconds while the event loop runs (timers fire, windows paint). Without an
// application object it only sleeps.
void waitWithMessages(int milliseconds);

} // namespace prehledy
