/*
 * Implements the platform calls over one Console object, which tests fill with input and settings
 * before a run and read afterwards. Each read or write on a known stream appends a Call to the
 * shared log, so the order across streams is kept. Exiting records the status and unwinds to the
 * enclosing runCutShort.
 */
#include "support/fake_platform.h"

#include <algorithm>
#include <cstring>

#include "support/cut_short.h"

namespace gauss::fake {

namespace {
Console state;
constexpr platform::Handle InputHandle = 10;
constexpr platform::Handle OutputHandle = 11;
constexpr platform::Handle ErrorHandle = 12;
} // namespace

Console& console() {
    return state;
}
void reset() {
    // Assigns to the same object, so references obtained from console() stay valid and see the
    // defaults.
    state = Console{};
}

std::vector<std::string> Console::writesTo(platform::StdStream stream) const {
    std::vector<std::string> out;
    for (const Call& call : calls)
        if (call.stream == stream) out.push_back(call.bytes);
    return out;
}

} // namespace gauss::fake

namespace gauss::platform {

using fake::state;

void startUp(const char*) {}

ErrorNumbering errorNumbering() {
    return state.numbering;
}

Handle standardHandle(StdStream stream) {
    switch (stream) {
    case StdStream::Input:
        return state.inputMissing ? InvalidHandle : fake::InputHandle;
    case StdStream::Output:
        return state.outputMissing ? InvalidHandle : fake::OutputHandle;
    case StdStream::Error:
        return state.errorMissing ? InvalidHandle : fake::ErrorHandle;
    }
    return InvalidHandle;
}

HandleKind handleKind(Handle handle) {
    if (handle == fake::OutputHandle) return state.outputKind;
    return HandleKind::Other;
}

void releaseHandle(Handle) {
    ++state.releasedHandles;
}

ReadResult readBytes(Handle handle, std::uint8_t* buffer, std::int32_t capacity) {
    fake::Call call{StdStream::Input, {}, capacity, 0};
    ++state.reads;
    if (handle != fake::InputHandle) {
        call.error = 9;
    } else if (state.refuseRead != 0 &&
               (state.reads == state.refuseRead ||
                (state.refuseLaterReads && state.reads > state.refuseRead))) {
        // The fetch was counted before this test, so numbering starts at 1. With refuseRead = 2
        // only the second fetch fails, or the second and all later ones when refuseLaterReads is
        // set. A refused fetch takes no input.
        call.error = state.refuseReadCode;
    }
    if (call.error != 0) {
        state.calls.push_back(call);
        return ReadResult{0, call.error};
    }
    const std::size_t left = state.input.size() - state.inputTaken;
    // Neither limit may be negative, as the smaller is cast to an unsigned size. Ten bytes of
    // input read with capacity 4 arrive as 4, 4 and 2; the next fetch returns 0 bytes with error
    // 0, which is the end of input.
    const std::size_t count =
        std::min<std::size_t>(left, static_cast<std::size_t>(std::min(capacity, state.fetchLimit)));
    std::memcpy(buffer, state.input.data() + state.inputTaken, count);
    call.bytes = state.input.substr(state.inputTaken, count);
    state.inputTaken += count;
    state.calls.push_back(call);
    return ReadResult{static_cast<std::int32_t>(count), 0};
}

std::int32_t writeBytes(Handle handle, const std::uint8_t* bytes, std::int32_t count) {
    const char* text = reinterpret_cast<const char*>(bytes);
    if (handle == fake::ErrorHandle) {
        state.error.append(text, static_cast<std::size_t>(count));
        state.calls.push_back(fake::Call{StdStream::Error, std::string(text, count), count, 0});
        // Writes to standard error are not counted in outputWrites and none of the refusal
        // settings apply to them.
        return 0;
    }
    if (handle != fake::OutputHandle) return 9;
    ++state.outputWrites;
    fake::Call call{StdStream::Output, std::string(text, count), count, 0};
    if (state.refuseWrite != 0 &&
        (state.outputWrites == state.refuseWrite ||
         (state.refuseLaterWrites && state.outputWrites > state.refuseWrite))) {
        call.error = state.refuseWriteCode;
        // A refused write can still deliver a prefix: with 10 bytes offered and refusedWriteKeeps
        // = 3, three reach the output and the code is returned. The logged capacity stays 10.
        call.bytes.resize(static_cast<std::size_t>(std::clamp(state.refusedWriteKeeps, 0, count)));
    }
    state.output += call.bytes;
    state.calls.push_back(call);
    return call.error;
}

std::int32_t convertText(CodePage, const char16_t* text, std::int32_t length, std::uint8_t* out,
                         std::int32_t capacity) {
    return convertToAscii(text, length, out, capacity);
}

std::size_t programFileName(char* out, std::size_t capacity) {
    if (capacity == 0) return 0;
    // One byte is held back for the terminator, so "gauss" with capacity 4 is stored as "gau" and
    // 3 is returned.
    const std::size_t len = std::min(capacity - 1, state.programName.size());
    std::memcpy(out, state.programName.data(), len);
    out[len] = '\0';
    return len;
}

std::uintptr_t imageBase() {
    return state.imageBase;
}

void exitProcess(int status) {
    // The record must be made before cutShort, which does not return. Callers need a runCutShort
    // around them to land in.
    state.exited = true;
    state.exitStatus = status;
    testing::cutShort();
}

} // namespace gauss::platform
