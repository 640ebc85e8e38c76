// The whole of one run, from the order prompt to the closing pause.
#pragma once

namespace gauss {

// Runs the dialogue on the console streams; returns the exit status of a run
// that reaches its end (a fault never returns here).
int runDialogue();

} // namespace gauss
