#pragma once
// A document opener that opens nothing: it records each file it is given
// and answers as told, so a test sees what the program would have shown.

#include "platform/core/DocumentOpener.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kw {

class RecordingDocumentOpener : public DocumentOpener {
public:
    // `problem` is the answer to every call: empty for a document handed over.
    explicit RecordingDocumentOpener(std::string problem = {}) : problem_(std::move(problem)) {}

    std::string Open(const std::filesystem::path& file) override
    {
        opened_.push_back(file);
        return problem_;
    }

    const std::vector<std::filesystem::path>& Opened() const { return opened_; }

private:
    std::string problem_;
    std::vector<std::filesystem::path> opened_;
};

} // namespace kw
