/*
 * Each box is built on the stack, captioned and given its text by Prepare, then run modally with
 * exec. The answer is the button exec returns.
 */
#include "platform/qt/MessageBoxes.h"

#include "platform/qt/Application.h"
#include "platform/qt/Text.h"

#include <QMessageBox>

namespace kw {

namespace {

void Prepare(QMessageBox& box, QMessageBox::Icon icon, const std::string& text)
{
    // Before the application object exists, the caption is left empty.
    box.setWindowTitle(ToQString(Application ? Application->Title() : std::string()));
    box.setIcon(icon);
    box.setTextFormat(Qt::PlainText);
    box.setText(ToQString(text));
}

} // namespace

void ShowMessage(const std::string& text)
{
    QMessageBox box;
    Prepare(box, QMessageBox::Information, text);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

bool AskYesNo(const std::string& text)
{
    QMessageBox box;
    Prepare(box, QMessageBox::Question, text);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace kw
