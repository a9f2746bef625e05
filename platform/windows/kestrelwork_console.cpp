// kestrelwork-console PIPE SCRIPT: runs a build script as WinExec would, in
// the console it was started with, and sends the compiler's messages and
// the endings to the program over the named pipe PIPE
// (platform/core/BuildMessages.h).
//
// The system's cmd.exe runs the script with this console as its input and
// output, so a program the script runs reads the keyboard and shows its
// prompts at once. Its error output is a pipe that this helper reads: every
// byte goes on unchanged to the console, and the lines become message
// records (platform/core/ScriptWatch.h). The interpreter runs in a job
// object whose completion port tells when each of its processes starts and
// ends, which gives the compiler's and the program's endings. Whatever
// fails here, the script runs on: without the pipe nothing is sent, without
// the job no ending is told, without the error pipe the script writes to
// the console directly.
//
// One thread does it all through one completion port: the job's messages,
// the error pipe's reads and the interpreter's end, in the order they
// happened, so that a process's last lines go out before its ending.

#include "platform/core/ScriptWatch.h"
#include "platform/windows/FileHandle.h"
#include "platform/windows/WideText.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <windows.h>

namespace {

using kw::BuildRecord;
using kw::FileHandle;
using kw::ProcessEnding;

constexpr ULONG_PTR JobKey = 1;
constexpr ULONG_PTR ErrorsKey = 2;
constexpr ULONG_PTR ScriptEndedKey = 3;
constexpr DWORD ErrorBufferBytes = 16 * 1024;

HANDLE Valid(HANDLE handle)
{
    return handle ? handle : INVALID_HANDLE_VALUE;
}

SECURITY_ATTRIBUTES Inheritable()
{
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.bInheritHandle = TRUE;
    return attributes;
}

// The pipe to the program, given up at its first failure.
class Channel {
public:
    explicit Channel(const char* name)
        : pipe_(::CreateFileA(name, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr))
    {
    }

    void Send(const std::vector<BuildRecord>& records)
    {
        for (const BuildRecord& record : records) {
            if (pipe_.IsOpen() && kw::WriteAll(pipe_.Get(), kw::EncodeRecord(record)) != 0)
                pipe_.Close();
        }
    }

private:
    FileHandle pipe_;
};

// The read end of the script's error output, and the write end the script
// gets. A named pipe, as only those can be read overlapped.
struct ErrorPipe {
    FileHandle read{INVALID_HANDLE_VALUE};
    FileHandle write{INVALID_HANDLE_VALUE};
};

ErrorPipe MakeErrorPipe()
{
    ErrorPipe pipe;
    const std::string name = "\\\\.\\pipe\\kestrelwork-errors-" + std::to_string(::GetCurrentProcessId()) + "-" +
                             std::to_string(::GetTickCount64());
    FileHandle read(::CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
                                       PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
                                       ErrorBufferBytes, 0, nullptr));
    if (!read.IsOpen())
        return pipe;
    SECURITY_ATTRIBUTES inheritable = Inheritable();
    FileHandle write(::CreateFileA(name.c_str(), GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING, 0, nullptr));
    if (!write.IsOpen())
        return pipe;
    pipe.read = FileHandle(read.Release());
    pipe.write = FileHandle(write.Release());
    return pipe;
}

std::int64_t Milliseconds(const FILETIME& time)
{
    return static_cast<std::int64_t>((std::uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 10000;
}

ProcessEnding EndingOf(HANDLE process)
{
    ProcessEnding ending;
    DWORD code = 0;
    FILETIME created{}, exited{}, kernel{}, user{};
    if (process == INVALID_HANDLE_VALUE || !::GetExitCodeProcess(process, &code))
        return ending;
    ending.kind = ProcessEnding::Kind::Exited;
    ending.code = static_cast<int>(code);
    if (::GetProcessTimes(process, &created, &exited, &kernel, &user))
        ending.milliseconds = std::max<std::int64_t>(0, Milliseconds(exited) - Milliseconds(created));
    return ending;
}

std::wstring FullPath(const std::wstring& name)
{
    std::wstring full(32768, L'\0');
    const DWORD length = ::GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size())
        return name;
    full.resize(length);
    return full;
}

std::wstring ImageOf(HANDLE process)
{
    std::wstring image(32768, L'\0');
    DWORD size = static_cast<DWORD>(image.size());
    if (process == INVALID_HANDLE_VALUE || !::QueryFullProcessImageNameW(process, 0, image.data(), &size))
        return {};
    image.resize(size);
    return image;
}

// The program's strings are in the ANSI code page.
std::wstring Wide(const std::string& text)
{
    return kw::WideFromCodePage(text, CP_ACP, kw::Conversion::Lenient).value_or(std::wstring());
}

// The program the script runs after its compile, as a full path, or "".
std::wstring ScriptProgram(const char* script)
{
    std::string bytes;
    FileHandle file(::CreateFileA(script, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                  nullptr));
    if (!file.IsOpen() || kw::ReadAll(file.Get(), bytes) != 0)
        return {};
    const std::string program = kw::ProgramOfScript(bytes);
    return program.empty() ? std::wstring() : FullPath(Wide(program));
}

// A process of the script, open from the moment the job tells of it: its
// exit code and times stay readable after it has ended.
struct Watched {
    DWORD id;
    FileHandle handle;
};

// What the job told, kept in its order until the error output written
// before it has been read.
struct JobEvent {
    bool started;
    DWORD id;
    bool isProgram;
};

class Runner {
public:
    Runner(const char* pipe, const char* script) : channel_(pipe), script_(script), program_(ScriptProgram(script)) {}

    int Run();

private:
    bool StartInterpreter(HANDLE errorOutput);
    void ReadErrors();
    void ErrorsRead(bool done, DWORD got);
    void JobMessage(DWORD message, DWORD id);
    void Deliver();
    bool Drained() const { return !errors_.read.IsOpen() || (reading_ && !HasOverlappedIoCompleted(&overlapped_)); }

    Channel channel_;
    const char* script_;
    std::wstring program_;
    kw::ScriptWatch watch_;
    FileHandle console_{INVALID_HANDLE_VALUE};
    FileHandle port_{INVALID_HANDLE_VALUE};
    FileHandle job_{INVALID_HANDLE_VALUE};
    FileHandle interpreter_{INVALID_HANDLE_VALUE};
    DWORD interpreterId_ = 0;
    ErrorPipe errors_;
    OVERLAPPED overlapped_{};
    std::vector<char> buffer_ = std::vector<char>(ErrorBufferBytes);
    bool reading_ = false;
    std::vector<Watched> processes_;
    std::vector<JobEvent> events_;
    bool scriptEnded_ = false;
};

bool Runner::StartInterpreter(HANDLE errorOutput)
{
    SECURITY_ATTRIBUTES inheritable = Inheritable();
    FileHandle input(::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inheritable, OPEN_EXISTING, 0, nullptr));
    FileHandle output(::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inheritable, OPEN_EXISTING, 0, nullptr));
    // The system's own interpreter, never one lying in the current folder.
    wchar_t system[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    const std::wstring interpreter = std::wstring(system, length) + L"\\cmd.exe";
    std::wstring commandLine = std::wstring(L"cmd.exe /c ") + Wide(script_);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.Get();
    startup.hStdOutput = output.Get();
    startup.hStdError = errorOutput == INVALID_HANDLE_VALUE ? output.Get() : errorOutput;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(interpreter.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                          nullptr, &startup, &process))
        return false;
    FileHandle thread(process.hThread);
    interpreter_ = FileHandle(process.hProcess);
    interpreterId_ = process.dwProcessId;
    // In the job before it runs, so that none of its processes escapes it.
    if (job_.IsOpen() && !::AssignProcessToJobObject(job_.Get(), interpreter_.Get()))
        job_.Close();
    ::ResumeThread(thread.Get());
    console_ = FileHandle(output.Release());
    return true;
}

void CALLBACK InterpreterEnded(void* port, BOOLEAN)
{
    ::PostQueuedCompletionStatus(static_cast<HANDLE>(port), 0, ScriptEndedKey, nullptr);
}

int Runner::Run()
{
    port_ = FileHandle(Valid(::CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1)));
    if (!port_.IsOpen())
        return 1;
    job_ = FileHandle(Valid(::CreateJobObjectW(nullptr, nullptr)));
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT association{};
    association.CompletionKey = reinterpret_cast<void*>(JobKey);
    association.CompletionPort = port_.Get();
    if (job_.IsOpen() && !::SetInformationJobObject(job_.Get(), JobObjectAssociateCompletionPortInformation,
                                                     &association, sizeof association))
        job_.Close();
    errors_ = MakeErrorPipe();
    if (errors_.read.IsOpen() && !::CreateIoCompletionPort(errors_.read.Get(), port_.Get(), ErrorsKey, 0))
        errors_ = ErrorPipe();
    if (!StartInterpreter(errors_.write.Get())) {
        // Nothing is sent: the program says that the records stopped.
        std::fputs("kestrelwork-console: cannot start cmd.exe. Press Enter to close this window.\n", stderr);
        std::getchar();
        return 1;
    }
    errors_.write.Close();  // the script's processes hold the only ones
    HANDLE wait = nullptr;
    if (!::RegisterWaitForSingleObject(&wait, interpreter_.Get(), InterpreterEnded, port_.Get(), INFINITE,
                                       WT_EXECUTEONLYONCE)) {
        ::WaitForSingleObject(interpreter_.Get(), INFINITE);
        scriptEnded_ = true;
    }
    ReadErrors();
    while (!scriptEnded_ || !Drained()) {
        DWORD count = 0;
        ULONG_PTR key = 0;
        OVERLAPPED* overlapped = nullptr;
        const bool done = ::GetQueuedCompletionStatus(port_.Get(), &count, &key, &overlapped, INFINITE);
        if (!done && !overlapped)
            break;  // the port itself failed
        if (key == JobKey)
            JobMessage(count, static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(overlapped)));
        else if (key == ErrorsKey)
            ErrorsRead(done, count);
        else if (key == ScriptEndedKey)
            scriptEnded_ = true;
        Deliver();
    }
    if (wait)
        ::UnregisterWaitEx(wait, INVALID_HANDLE_VALUE);
    if (reading_) {
        ::CancelIoEx(errors_.read.Get(), &overlapped_);
        DWORD ignored = 0;
        ::GetOverlappedResult(errors_.read.Get(), &overlapped_, &ignored, TRUE);
    }
    // Without the job no process was seen: that tells nothing of the compiler.
    if (job_.IsOpen())
        channel_.Send(watch_.ScriptEnded());
    DWORD code = 1;
    ::GetExitCodeProcess(interpreter_.Get(), &code);
    return static_cast<int>(code);
}

// Reads completing at once still come through the port.
void Runner::ReadErrors()
{
    if (!errors_.read.IsOpen())
        return;
    overlapped_ = OVERLAPPED{};
    if (::ReadFile(errors_.read.Get(), buffer_.data(), ErrorBufferBytes, nullptr, &overlapped_) ||
        ::GetLastError() == ERROR_IO_PENDING) {
        reading_ = true;
        return;
    }
    errors_.read.Close();
}

void Runner::ErrorsRead(bool done, DWORD got)
{
    reading_ = false;
    if (!done) {
        errors_.read.Close();  // every writer has gone
        return;
    }
    const std::string_view bytes(buffer_.data(), got);
    kw::WriteAll(console_.Get(), bytes);
    channel_.Send(watch_.ErrorOutput(bytes));
    ReadErrors();
}

void Runner::JobMessage(DWORD message, DWORD id)
{
    if (id == interpreterId_)
        return;
    if (message == JOB_OBJECT_MSG_NEW_PROCESS) {
        FileHandle process(Valid(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id)));
        const bool isProgram = !program_.empty() && ::lstrcmpiW(ImageOf(process.Get()).c_str(), program_.c_str()) == 0;
        processes_.push_back({id, FileHandle(process.Release())});
        events_.push_back({true, id, isProgram});
    } else if (message == JOB_OBJECT_MSG_EXIT_PROCESS || message == JOB_OBJECT_MSG_ABNORMAL_EXIT_PROCESS) {
        events_.push_back({false, id, false});
    }
}

// Endings wait until the error output written before them has been read
// and sent; the starts keep their place among them.
void Runner::Deliver()
{
    if (!Drained())
        return;
    for (const JobEvent& event : events_) {
        if (event.started) {
            channel_.Send(watch_.ProcessStarted(event.id, event.isProgram));
            continue;
        }
        for (auto at = processes_.begin(); at != processes_.end(); ++at) {
            if (at->id == event.id) {
                channel_.Send(watch_.ProcessEnded(event.id, EndingOf(at->handle.Get())));
                processes_.erase(at);
                break;
            }
        }
    }
    events_.clear();
}

BOOL WINAPI KeepRunning(DWORD)
{
    // Ctrl+C is for the script; this helper reports to its end.
    return TRUE;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: kestrelwork-console PIPE SCRIPT\n", stderr);
        return 2;
    }
    ::SetConsoleCtrlHandler(KeepRunning, TRUE);
    Runner runner(argv[1], argv[2]);
    return runner.Run();
}
