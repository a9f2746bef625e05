#include "platform/qt/MessageBoxes.h"

#include "platform/qt/Application.h"
#include "platform/qt/Text.h"

#include <QMessageBox>

namespace kw {

void ShowMessage(const std::string& text)
{
    QMessageBox box;
    box.setWindowTitle(ToQString(Application ? Application->Title() : std::string()));
    box.setIcon(QMessageBox::Information);
    box.setTextFormat(Qt::PlainText);
    box.setText(ToQString(text));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

} // namespace kw
