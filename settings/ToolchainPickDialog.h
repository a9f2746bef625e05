#pragma once
// The small list in which the user picks one of the toolchains that
// "AutoConfig Module" found: name, version, target machine and folder of
// each, the best one first and selected.

#include "settings/ToolchainSearch.h"

#include <QDialog>

#include <optional>
#include <vector>

class QDialogButtonBox;
class QTreeWidget;

namespace kw {

class ToolchainPickDialog : public QDialog {
    Q_OBJECT

public:
    ToolchainPickDialog(QWidget* parent, const std::vector<ToolchainCandidate>& candidates);

    // The row selected now; none when the list is empty.
    std::optional<std::size_t> Selected() const;

    QTreeWidget* List;
    QDialogButtonBox* Buttons;
};

// Shows the list modally; the candidate picked, or none when cancelled.
std::optional<std::size_t> PickToolchain(QWidget* parent, const std::vector<ToolchainCandidate>& candidates);

} // namespace kw
