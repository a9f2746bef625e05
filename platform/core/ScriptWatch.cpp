#include "platform/core/ScriptWatch.h"

#include "platform/core/text/Lines.h"

namespace kw {

ScriptWatch::Records ScriptWatch::ErrorOutput(std::string_view bytes)
{
    Records records;
    // The compiler's lines only: what the program writes later stays in the console.
    const bool sending = stage_ == Stage::BeforeCompile || stage_ == Stage::Compiling;
    for (std::string& line : splitter_.Feed(bytes)) {
        if (sending)
            records.push_back({BuildRecord::Kind::Message, std::move(line), {}});
    }
    return records;
}

ScriptWatch::Records ScriptWatch::ProcessStarted(std::uint32_t id, bool isProgram)
{
    Records records;
    if (watched_)
        return records;  // one of the running compiler's or program's own
    if (stage_ == Stage::BeforeCompile && isProgram)
        EndCompile(records, ProcessEnding{});  // the compile line started nothing
    if (stage_ == Stage::BeforeCompile) {
        stage_ = Stage::Compiling;
        watched_ = id;
    } else if (stage_ == Stage::Compiled) {
        stage_ = Stage::Running;
        watched_ = id;
    }
    return records;
}

ScriptWatch::Records ScriptWatch::ProcessEnded(std::uint32_t id, const ProcessEnding& ending)
{
    Records records;
    if (!watched_ || *watched_ != id)
        return records;
    watched_.reset();
    if (stage_ == Stage::Compiling) {
        EndCompile(records, ending);
    } else if (stage_ == Stage::Running) {
        stage_ = Stage::Done;
        records.push_back({BuildRecord::Kind::ProgramEnded, {}, ending});
    }
    return records;
}

ScriptWatch::Records ScriptWatch::ScriptEnded()
{
    Records records;
    // A compiler ended with the script (the console closed under it) has no
    // ending to tell: the program says that the records stopped.
    if (stage_ == Stage::BeforeCompile)
        EndCompile(records, ProcessEnding{});
    return records;
}

void ScriptWatch::EndCompile(Records& records, const ProcessEnding& ending)
{
    if (std::optional<std::string> last = splitter_.Finish())
        records.push_back({BuildRecord::Kind::Message, std::move(*last), {}});
    records.push_back({BuildRecord::Kind::CompileEnded, {}, ending});
    stage_ = Stage::Compiled;
}

std::string ProgramOfScript(std::string_view script)
{
    for (std::string_view line : SplitLines(script)) {
        if (line.size() > 2 && line.front() == '"' && line.back() == '"')
            return std::string(line.substr(1, line.size() - 2));
    }
    return {};
}

} // namespace kw
