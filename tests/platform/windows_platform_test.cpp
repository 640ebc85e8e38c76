// The Windows platform layer against the system itself (run under Wine in
// the cross build): pipes, files and devices made here stand in for the
// standard streams.
#include <windows.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace gauss::platform {
namespace {

// Holds the platform layer's reads, writes, handle kinds, text conversion, program name and image
// base against results taken straight from Win32. Native handles go through wrap to become the
// layer's Handle type, and the tests make the pipes and files they need instead of sharing them.
// The one piece of process-wide state changed here is the standard input slot, which is put back
// before its test ends. Order matters inside a test: a write end is closed before end of input is
// expected, and a file is rewound before it is read back.
Handle wrap(HANDLE h) {
    return reinterpret_cast<Handle>(h);
}

// Owns both ends. A null member marks an end already closed, so a test can close one end early and
// the destructor will not close it twice. The constructor uses EXPECT because gtest's ASSERT
// macros return from the function and cannot be used in a constructor.
struct Pipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    Pipe() { EXPECT_TRUE(CreatePipe(&read, &write, nullptr, 0)); }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    void closeRead() {
        if (read != nullptr) CloseHandle(read);
        read = nullptr;
    }
    void closeWrite() {
        if (write != nullptr) CloseHandle(write);
        write = nullptr;
    }
};

// Passing 0 as the unique number makes GetTempFileNameW create an empty file under the name it
// picks. Callers therefore open the path with CREATE_ALWAYS, as CREATE_NEW would fail on the
// existing file, and rely on FILE_FLAG_DELETE_ON_CLOSE to remove it.
std::wstring tempFilePath() {
    wchar_t dir[MAX_PATH + 1];
    wchar_t path[MAX_PATH + 1];
    EXPECT_NE(GetTempPathW(MAX_PATH + 1, dir), 0u);
    EXPECT_NE(GetTempFileNameW(dir, L"gau", 0, path), 0u);
    return path;
}

TEST(WindowsPlatform, PipeDeliversBytesThenEndOfInputWhenTheWriterCloses) {
    Pipe pipe;
    // A text-mode stream could fold the \r\n pair or stop at byte 26 (Ctrl-Z). All five bytes must
    // arrive unchanged, 0xE9 included.
    const std::uint8_t text[] = {'3', '\r', '\n', 26, 0xE9};
    ASSERT_EQ(writeBytes(wrap(pipe.write), text, sizeof text), 0);
    // Bytes already in the pipe stay readable after the write end closes, so the first read still
    // gets five and only the second meets the broken pipe.
    pipe.closeWrite();

    std::uint8_t block[128] = {};
    ReadResult first = readBytes(wrap(pipe.read), block, sizeof block);
    EXPECT_EQ(first.error, 0);
    ASSERT_EQ(first.count, static_cast<std::int32_t>(sizeof text));
    EXPECT_EQ(std::memcmp(block, text, sizeof text), 0);

    // The writer has gone: ERROR_BROKEN_PIPE is reported as end of input.
    ReadResult second = readBytes(wrap(pipe.read), block, sizeof block);
    EXPECT_EQ(second.count, 0);
    EXPECT_EQ(second.error, 0);
}

TEST(WindowsPlatform, RefusedReadsAndWritesGiveTheSystemsCode) {
    Pipe pipe;
    pipe.closeRead();
    const std::uint8_t byte = 'x';
    // Nobody reads the pipe any more: the write is refused, it does not
    // end the process.
    EXPECT_EQ(writeBytes(wrap(pipe.write), &byte, 1), static_cast<std::int32_t>(ERROR_NO_DATA));

    HANDLE file = CreateFileW(tempFilePath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    std::uint8_t block[16];
    ReadResult r = readBytes(wrap(file), block, sizeof block); // opened for writing only
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.error, static_cast<std::int32_t>(ERROR_ACCESS_DENIED));
    CloseHandle(file);
    // These are Windows's numbers, so the report may give them the texts
    // written for Windows codes (5: "File access denied").
    EXPECT_EQ(errorNumbering(), ErrorNumbering::Windows);
}

TEST(WindowsPlatform, LargeWriteToAFileArrivesWhole) {
    std::wstring path = tempFilePath();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    std::string bytes(300000, '\0');
    // The i / 256 term keeps neighbouring 256-byte runs apart: position 0 holds 0, while position
    // 256 holds 1 (1792 + 1, modulo 256). Without it, a lost or repeated run of 256 bytes could
    // pass unnoticed inside the data.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 256);
    ASSERT_EQ(writeBytes(wrap(file), reinterpret_cast<const std::uint8_t*>(bytes.data()),
                         static_cast<std::int32_t>(bytes.size())),
              0);

    // Writing left the file pointer at the end; without the rewind the first read would report end
    // of file and back would stay empty.
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    std::string back;
    std::uint8_t block[128];
    for (;;) {
        ReadResult r = readBytes(wrap(file), block, sizeof block);
        ASSERT_EQ(r.error, 0);
        // Checked before the append, which would otherwise read past the end of block. With full
        // blocks, 300000 bytes come as 2343 reads of 128 and one of 96, then a count of 0 ends the
        // loop.
        ASSERT_LE(r.count, 128);
        if (r.count == 0) break;
        back.append(reinterpret_cast<const char*>(block), static_cast<std::size_t>(r.count));
    }
    // Compared inside EXPECT_TRUE so that a mismatch does not print both 300000-byte strings.
    EXPECT_TRUE(back == bytes);
    CloseHandle(file);
}

TEST(WindowsPlatform, HandleKinds) {
    HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(nul, INVALID_HANDLE_VALUE);
    EXPECT_EQ(handleKind(wrap(nul)), HandleKind::CharacterDevice);
    CloseHandle(nul);

    Pipe pipe;
    EXPECT_EQ(handleKind(wrap(pipe.read)), HandleKind::Other);
    EXPECT_EQ(handleKind(wrap(pipe.write)), HandleKind::Other);

    HANDLE file = CreateFileW(tempFilePath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(handleKind(wrap(file)), HandleKind::Other);
    CloseHandle(file);

    // A handle that was never opened: the system cannot tell its kind.
    EXPECT_EQ(handleKind(wrap(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(0x7FF0)))),
              HandleKind::Unknown);
}

TEST(WindowsPlatform, StandardHandlesAreTheProcesssOwn) {
    EXPECT_EQ(standardHandle(StdStream::Output), wrap(GetStdHandle(STD_OUTPUT_HANDLE)));
    EXPECT_EQ(standardHandle(StdStream::Error), wrap(GetStdHandle(STD_ERROR_HANDLE)));

    // A process without a standard input has none to offer.
    HANDLE saved = GetStdHandle(STD_INPUT_HANDLE);
    ASSERT_TRUE(SetStdHandle(STD_INPUT_HANDLE, nullptr));
    // The slot now holds null, which is a different value from INVALID_HANDLE_VALUE, yet the layer
    // must report InvalidHandle. This is an EXPECT, not an ASSERT, so that a failure still reaches
    // the line that restores the saved handle for later tests.
    EXPECT_EQ(standardHandle(StdStream::Input), InvalidHandle);
    SetStdHandle(STD_INPUT_HANDLE, saved);
}

TEST(WindowsPlatform, AsciiConvertsByteForByteAndIsCutToTheBuffer) {
    const std::u16string prompt = u"Entre com A11: ";
    for (CodePage page : {CodePage::Text, CodePage::Console}) {
        std::uint8_t out[64] = {};
        std::int32_t n = convertText(page, prompt.data(), static_cast<std::int32_t>(prompt.size()),
                                     out, sizeof out);
        ASSERT_EQ(n, static_cast<std::int32_t>(prompt.size()));
        for (std::size_t i = 0; i < prompt.size(); ++i)
            EXPECT_EQ(out[i], static_cast<std::uint8_t>(prompt[i]));

        // The 15 characters of the prompt do not fit: the first five are kept and the count
        // returned is 5, the bytes written. No terminator is added, hence the memcmp over exactly
        // five bytes.
        std::uint8_t small[5] = {};
        EXPECT_EQ(convertText(page, prompt.data(), static_cast<std::int32_t>(prompt.size()), small,
                              sizeof small),
                  5);
        EXPECT_EQ(std::memcmp(small, "Entre", 5), 0);
        EXPECT_EQ(convertText(page, prompt.data(), 0, out, sizeof out), 0);
    }
}

TEST(WindowsPlatform, ProgramFileNameIsTheLastPathPartCutToTheBuffer) {
    wchar_t path[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    ASSERT_GT(n, 0u);
    std::wstring full(path, n);
    // If the path held no backslash, rfind would give npos, and npos + 1 wraps to 0, which keeps
    // the whole string.
    std::wstring last = full.substr(full.rfind(L'\\') + 1);

    char name[261];
    std::size_t len = programFileName(name, sizeof name);
    ASSERT_EQ(len, last.size());
    EXPECT_EQ(std::strlen(name), len);
    for (std::size_t i = 0; i < len; ++i)
        EXPECT_EQ(static_cast<wchar_t>(name[i]), last[i]);

    char cut[5];
    // Five chars hold four of the name plus the terminator; the length returned leaves the
    // terminator out.
    EXPECT_EQ(programFileName(cut, sizeof cut), 4u);
    EXPECT_EQ(std::string(cut), std::string(name, 4));
}

TEST(WindowsPlatform, ImageBaseIsTheModulesLoadAddress) {
    EXPECT_EQ(imageBase(), reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr)));
    // A code address of the program lies inside the image.
    MEMORY_BASIC_INFORMATION info{};
    // For a mapped image, AllocationBase is the start of the whole mapping, not of the page
    // queried, so any address inside the module leads back to its load address.
    ASSERT_NE(VirtualQuery(reinterpret_cast<const void*>(&imageBase), &info, sizeof info), 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(info.AllocationBase), imageBase());
}

} // namespace
} // namespace gauss::platform
