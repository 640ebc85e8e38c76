// A platform layer over memory, linked into tests instead of the native one.
// Standard input is a byte string handed out in fetches of a chosen size;
// standard output and standard error are recorded call by call, in one log
// that keeps reads and writes in the order they happened. Knobs make a
// stream impossible to open, or refuse the n-th write or read with a code.
// exitProcess records the status and cuts the run short (cut_short.h), so a
// whole run can be driven in-process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace gauss::fake {

struct Call {
    platform::StdStream stream; // Input: a fetch; Output or Error: a write
    std::string bytes;          // what went through
    std::int32_t capacity;      // a fetch's capacity; a write's offered count
    std::int32_t error;         // the code the call failed with, else 0
};

struct Console {
    // Standard input.
    std::string input;
    std::size_t inputTaken = 0;
    std::int32_t fetchLimit = 1 << 30; // at most this many bytes per fetch
    bool inputMissing = false;         // standardHandle(Input) fails
    int refuseRead = 0;                // the n-th fetch (from 1) fails...
    std::int32_t refuseReadCode = 5;   // ...with this code
    bool refuseLaterReads = false;     // ...and so does every fetch after it

    // Standard output.
    bool outputMissing = false; // standardHandle(Output) fails
    platform::HandleKind outputKind = platform::HandleKind::Other;
    int refuseWrite = 0;                // the n-th write to standard output (from 1) fails...
    std::int32_t refuseWriteCode = 28;  // ...with this code...
    std::int32_t refusedWriteKeeps = 0; // ...after this many of its bytes got through
    bool refuseLaterWrites = false;     // ...and so does every write after it

    // Standard error.
    bool errorMissing = false;

    // Process facts.
    std::string programName = "gauss"; // what programFileName gives; may be empty
    platform::ErrorNumbering numbering = platform::ErrorNumbering::Errno; // of every code
    std::uintptr_t imageBase = 0x400000;

    // What happened.
    std::string output; // every byte that reached standard output
    std::string error;  // every byte that reached standard error
    std::vector<Call> calls;
    int outputWrites = 0;
    int reads = 0;
    int releasedHandles = 0;
    bool exited = false;
    int exitStatus = -1;

    // The writes to one stream, one string per call.
    std::vector<std::string> writesTo(platform::StdStream stream) const;
};

// The one fake console; reset() puts every knob and record back to default.
Console& console();
void reset();

} // namespace gauss::fake
