/*
 * Builds the Editor Options dialog in code: the constructor sets up the window, places the page
 * control, then builds the editor page and the other page in that order and shows the first.
 * CheckBox2 starts from the stored preference and writes every later toggle back through
 * SaveShowCompilerMessages, inside GuardedDispatch. CheckBox1 is created but nothing in this file
 * reads it or connects to it.
 */
#include "settings/EditorOptionsDialog.h"

#include "platform/qt/Dispatch.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/Naming.h"
#include "platform/qt/Pictures.h"
#include "settings/EditorPreferences.h"

namespace kw {

TForm3* Form3 = nullptr;

namespace {

// The caption also becomes the accessible name, so a screen reader reads the same text the user
// sees.
TCheckBox* CheckBox(QWidget* page, const char* name, const char* caption, QRect geometry)
{
    const QString text = QString::fromLatin1(caption);
    auto* box = Placed(new TCheckBox(text, page), name, geometry);
    box->setAccessibleName(text);
    return box;
}

// Each page is appended as the next tab, so the order of calls sets the tab order.
TTabSheet* Page(TPageControl* pages, const char* name, const char* caption)
{
    auto* page = Named(new TTabSheet(pages), name);
    pages->addTab(page, QString::fromLatin1(caption));
    return page;
}

} // namespace

// A tool window's small caption with its close button as the only button.
TForm3::TForm3() : TForm({TBorderStyle::bsToolWindow, TBorderIcon::biSystemMenu, TPosition::poScreenCenter})
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Editor Options"));
    setWindowIcon(ProgramIcon());
    setFont(VclFont(MsSansSerif));
    setAutoFillBackground(true);
    SetClientSize(377, 250);

    // The control must exist before the pages are built, because Page adds each tab to
    // PageControl1.
    PageControl1 = Placed(new TPageControl(this), "PageControl1", QRect(0, 0, 377, 249));
    CreateEditorPage();
    CreateOtherPage();
    PageControl1->setCurrentWidget(TabSheet1);
}

void TForm3::CreateEditorPage()
{
    TabSheet1 = Page(PageControl1, "TabSheet1", "Editor Options");
    Bevel1 = Placed(new TBevel(TabSheet1), "Bevel1", QRect(0, 0, 369, 217));
    CheckBox1 = CheckBox(TabSheet1, "CheckBox1", "Add a .gpe extension when compiling to GP2X Release",
                         QRect(8, 8, 289, 17));
    CheckBox2 = CheckBox(TabSheet1, "CheckBox2", "Show compiler and/or compilation informations in memobox",
                         QRect(8, 32, 305, 17));
    setTabOrder(CheckBox1, CheckBox2);
    // The saved value is set before the toggled handler is connected, so loading it does not write
    // it straight back to the registry.
    CheckBox2->setChecked(LoadShowCompilerMessages());
    // Kept as soon as it changes: closing the program saves nothing.
    connect(CheckBox2, &QCheckBox::toggled, this,
            [](bool show) { GuardedDispatch([show] { SaveShowCompilerMessages(show); }); });
}

void TForm3::CreateOtherPage()
{
    TabSheet2 = Page(PageControl1, "TabSheet2", "Other options");
    Bevel2 = Placed(new TBevel(TabSheet2), "Bevel2", QRect(0, 0, 369, 217));
}

} // namespace kw
