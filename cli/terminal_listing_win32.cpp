// Win32 twin: a console is written in UTF-16, by a thread that reads the
// listing's UTF-8 from a pipe as the walk writes it, so a listing of any
// size goes out as it is made.
#include "terminal_listing.h"

#include "platform/text/wide_text.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <thread>

namespace {

HANDLE ConsoleOutput() {
    const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

// The bytes at the end of text that begin a UTF-8 sequence the next read
// completes.
std::size_t IncompleteTail(const std::string& text) {
    const std::size_t size = text.size();
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(text[size - back]);
        if (byte < 0x80) return 0;
        if (byte >= 0xC0) {
            const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
            return length > back ? back : 0;
        }
    }
    return 0;
}

}  // namespace

bool StdoutIsTerminal() { return ConsoleOutput() != nullptr; }

// The console takes UTF-16, which holds every name: the UTF-8 listing
// becomes it whole.
NameEncoding TerminalEncoding() { return NameEncoding::kUtf8; }

// Ownership: everything is the making thread's, except readEnd and failed,
// which are the writer thread's from its start until it is joined.
struct TerminalListing::Twin {
    HANDLE console = nullptr;
    std::FILE* stream = nullptr;
    int readEnd = -1;
    std::thread writer;
    bool failed = false;
    bool finished = false;

    bool WriteAll(const std::wstring& wide) {
        constexpr std::size_t kChunk = 8192;
        for (std::size_t done = 0; done < wide.size();) {
            std::size_t chunk = std::min(wide.size() - done, kChunk);
            // A surrogate pair is never cut in two.
            if (chunk > 1 && chunk < wide.size() - done && wide[done + chunk - 1] >= 0xD800 &&
                wide[done + chunk - 1] <= 0xDBFF)
                --chunk;
            DWORD written = 0;
            if (!WriteConsoleW(console, wide.data() + done, static_cast<DWORD>(chunk), &written, nullptr) ||
                written == 0)
                return false;
            done += written;
        }
        return true;
    }

    void Write() {
        std::string pending;
        char buffer[16384];
        for (;;) {
            const int got = _read(readEnd, buffer, sizeof buffer);
            if (got <= 0) break;
            pending.append(buffer, static_cast<std::size_t>(got));
            const std::size_t whole = pending.size() - IncompleteTail(pending);
            // Read on after a failure, so the walk is never held on a full pipe.
            if (!failed && !WriteAll(WideFromUtf8(pending.substr(0, whole)))) failed = true;
            pending.erase(0, whole);
        }
        if (!pending.empty() && !failed && !WriteAll(WideFromUtf8(pending))) failed = true;
        _close(readEnd);
    }
};

TerminalListing::TerminalListing() : twin_(std::make_unique<Twin>()) {
    Twin& twin = *twin_;
    twin.console = ConsoleOutput();
    if (!twin.console) {
        twin.stream = stdout;
        return;
    }
    int ends[2];
    if (_pipe(ends, 64 * 1024, _O_BINARY | _O_NOINHERIT) != 0) return;
    twin.stream = _fdopen(ends[1], "wb");
    if (!twin.stream) {
        _close(ends[0]);
        _close(ends[1]);
        return;
    }
    twin.readEnd = ends[0];
    try {
        twin.writer = std::thread([&twin] { twin.Write(); });
    } catch (const std::system_error&) {
        std::fclose(twin.stream);
        twin.stream = nullptr;
        _close(twin.readEnd);
        errno = EAGAIN;
    }
}

TerminalListing::~TerminalListing() { Finish(); }

std::FILE* TerminalListing::stream() const { return twin_->stream; }

bool TerminalListing::Finish() {
    Twin& twin = *twin_;
    if (twin.finished || !twin.writer.joinable()) {
        twin.finished = true;
        return !twin.failed;
    }
    twin.finished = true;
    // Its end of file ends the writer's reading.
    const bool closed = std::fclose(twin.stream) == 0;
    twin.stream = nullptr;
    twin.writer.join();
    return closed && !twin.failed;
}
