// The main window as the user meets it: its layout against the designed
// sizes and places, its selectors and menu, the log panel, the status bar,
// the tutorial pages, resizing, the failure report, and the way out.

#include "app/AboutWindow.h"
#include "app/MainWindow.h"
#include "app/SplashWindow.h"
#include "platform/core/Exceptions.h"
#include "tests/support/MemoryRegistry.h"
#include "platform/qt/Application.h"
#include "platform/qt/Fonts.h"
#include "settings/CompilerOptionsDialog.h"
#include "settings/EditorOptionsDialog.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/RecordingDocumentOpener.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowTest.h"

#include <QFontInfo>
#include <QScopeGuard>
#include <QStyleOptionComboBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

#include <filesystem>

using namespace kw;
using kw::test::TempFolder;

namespace {

// Returns the three status panels' Text() in the bar's left-to-right order (caret, modified, build
// source), so a case can check all three with one QCOMPARE against a three-item list.
QStringList PanelTexts()
{
    return {Form1->CaretPanel->Text(), Form1->ModifiedPanel->Text(), Form1->BuildSourcePanel->Text()};
}

// What a tool tip shows: Qt reads it as markup when it looks like markup.
QString ShownToolTip(const QString& toolTip)
{
    // Plain text comes back unchanged. Anything that might be markup is laid out as HTML and read
    // back as plain text, so "a &amp; b" comes back as "a & b".
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    QTextDocument shown;
    shown.setHtml(toolTip);
    return shown.toPlainText();
}

// The build-source panel's text while no file has been opened. init restores it before each case,
// and statusBarFollowsTheEditor shows that saving alone leaves it in place.
const QString NoFileOpened = QStringLiteral("No file opened: Compile builds the file opened with Open");

} // namespace

// Qt Test runs the private slots in declaration order: initTestCase once, init before each case,
// and each _data slot feeding rows to its namesake. Form1 is shared by every case, which is why
// init resets it and why cases that resize it put back 664x460 at their end.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void clientAreaFromTopToBottom();
    void toolBarItems_data();
    void toolBarItems();
    void selectorsStartAtTheirFirstItem();
    void selectorsShowTheirItemsWholeInASansFace();
    void tabOrderAndFocus();
    void mainMenuEntries();
    void rightClickOnConsolePictureOpensTheMenu();
    void logPanelAppendsAndScrolls();
    void statusBarFollowsTheEditor();
    void aLongOrOddFileNameShowsAsTyped();
    void tutorialEntriesOpenTheirPages();
    void aTutorialThatCannotBeShownIsReported();
#ifndef _WIN32
    // Declared only off Windows, because it replaces xdg-open by changing PATH.
    void tutorialsOpenThroughTheDesktopsOpener();
#endif
    void resizingChangesOnlyTheEditor();
    void failureReportText_data();
    void failureReportText();
    void handlerFailureEndsOnlyTheHandler();
    // This case closes the main window. init shows it again for any case that follows.
    void exitClosesWithoutAQuestion();

private:
    // Every setting read or written during the run goes here, in memory. It is declared before
    // useRegistry_, so it is destroyed after the override that points at it.
    MemoryRegistry registry_;
    // A pointer, so the override can begin in initTestCase, before the program starts, rather than
    // when the test object is built.
    std::unique_ptr<ScopedOverride<RegistryBackend>> useRegistry_;
};

void MainWindowTest::initTestCase()
{
    // The override is installed before StartAsTheProgramDoes, so whatever the start-up reads or
    // writes already goes to the in-memory registry.
    useRegistry_ = std::make_unique<ScopedOverride<RegistryBackend>>(registry_);
    test::StartAsTheProgramDoes();
    Form1->Show();
    // qWaitForWindowExposed returns false if the window never appears within its timeout. The
    // geometry checks in later cases need a shown, laid-out window.
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
}

void MainWindowTest::init()
{
    // The way out closes the main window; the other cases want it shown.
    if (!Form1->isVisible()) {
        Form1->Show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }
    // As in a fresh run: nothing opened yet.
    Form1->OpenDialog1->FileName.clear();
    Form1->ShowBuildSource();
}

// The designed rows are stacked with no gaps: 33 + 319 + 8 + 81 + 19 = 460, the window height.
// Each row's top is the previous row's bottom, for example 33 + 319 = 352 for the bevel.
void MainWindowTest::clientAreaFromTopToBottom()
{
    QCOMPARE(Form1->windowTitle(), QStringLiteral("Kestrelwork for GP2X"));
    QCOMPARE(Form1->size(), QSize(664, 460));
    QCOMPARE(Form1->ToolBar1->geometry(), QRect(0, 0, 664, 33));
    QCOMPARE(Form1->RichEdit1->geometry(), QRect(0, 33, 664, 319));
    QCOMPARE(Form1->Bevel1->geometry(), QRect(0, 352, 664, 8));
    QCOMPARE(Form1->Memo1->geometry(), QRect(0, 360, 664, 81));
    QCOMPARE(Form1->StatusBar1->geometry(), QRect(0, 441, 664, 19));
    QVERIFY(Form1->StatusBar1->isSizeGripEnabled());
    QVERIFY(Form1->StatusBar1->currentMessage().isEmpty());
    QVERIFY(Form1->Memo1->isReadOnly());
    QCOMPARE(Form1->RichEdit1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(Form1->Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // pixelSize() is -1 for a font sized in points, so this also requires the editor's font to be
    // sized in pixels.
    QCOMPARE(Form1->RichEdit1->font().pixelSize(), 11);
    QCOMPARE(Form1->RichEdit1->accessibleName(), QStringLiteral("Editor"));
    QCOMPARE(Form1->Memo1->accessibleName(), QStringLiteral("Log"));
}

// The rows run left to right, and each x is the previous x plus its width. For example, ComboBox1
// at 279, 145 wide, ends at 424, where ToolButton3 begins. The separator buttons have no
// accessible name.
void MainWindowTest::toolBarItems_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("accessibleName");
    const struct {
        const char* name;
        int x, width;
        const char* accessible;
    } items[] = {
        {"ToolButton5", 0, 8, ""},       {"Image1", 8, 33, "Main menu"},
        {"ToolButton4", 41, 8, ""},      {"SpeedButton1", 49, 23, "New"},
        {"SpeedButton2", 72, 23, "Open"}, {"SpeedButton3", 95, 23, "Save"},
        {"ToolButton1", 118, 8, ""},     {"SpeedButton4", 126, 23, "Cut"},
        {"SpeedButton5", 149, 23, "Copy"}, {"SpeedButton6", 172, 23, "Paste"},
        {"SpeedButton7", 195, 23, "Delete"}, {"ToolButton2", 218, 7, ""},
        {"SpeedButton8", 225, 23, "Compile"}, {"SpeedButton9", 248, 23, "Compile and Run"},
        {"ToolButton6", 271, 8, ""},     {"ComboBox1", 279, 145, "Target"},
        {"ToolButton3", 424, 10, ""},    {"ComboBox2", 434, 106, "Language"},
        {"ToolButton7", 540, 8, ""},
    };
    for (const auto& item : items)
        QTest::newRow(item.name) << item.name << item.x << item.width << item.accessible;
}

void MainWindowTest::toolBarItems()
{
    QFETCH(QString, name);
    QFETCH(int, x);
    QFETCH(int, width);
    QFETCH(QString, accessibleName);
    // FindDirectChildrenOnly limits the search to items placed straight on the toolbar, so a
    // widget of the same name nested deeper cannot satisfy the row.
    auto* item = Form1->ToolBar1->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
    QVERIFY2(item, qPrintable(name));
    // Every item sits at y 2 with height 21, whatever its x and width.
    QCOMPARE(item->geometry(), QRect(x, 2, width, 21));
    QCOMPARE(item->accessibleName(), accessibleName);
    QVERIFY(item->toolTip().isEmpty());
    // dynamic_cast yields null for the separators, the picture and the combo boxes, so only the
    // speed buttons get the focus, check and caption checks.
    if (auto* button = dynamic_cast<TSpeedButton*>(item)) {
        // With NoFocus the buttons stay out of the tab order that tabOrderAndFocus walks.
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QVERIFY(!button->isCheckable());
        QVERIFY(button->text().isEmpty());
    }
}

void MainWindowTest::selectorsStartAtTheirFirstItem()
{
    const struct {
        TComboBox* box;
        QStringList items;
    } selectors[] = {
        {Form1->ComboBox1, {"PC Release [ Testing ]", "GP2X Release [ Final ]"}},
        {Form1->ComboBox2, {"Compilation CPP", "Compilation C"}},
    };
    for (const auto& selector : selectors) {
        QStringList items;
        for (int i = 0; i < selector.box->count(); ++i)
            items << selector.box->itemText(i);
        QCOMPARE(items, selector.items);
        // The box's ItemIndex and the window's BuildTarget and BuildLanguage must all agree on the
        // first item at start-up.
        QCOMPARE(selector.box->ItemIndex(), 0);
        // The boxes are not editable, so the user can only pick a listed item. The next case
        // measures the field of a non-editable box.
        QVERIFY(!selector.box->isEditable());
    }
    QCOMPARE(Form1->BuildTarget(), 0);
    QCOMPARE(Form1->BuildLanguage(), 0);
}

// Wherever the system lacks the fonts the windows are designed in, a sans
// face of the program's choice stands in, never the system's default face;
// and every item fits the selector's text field.
void MainWindowTest::selectorsShowTheirItemsWholeInASansFace()
{
    // Accepted families are the two designed faces plus every face Qt lists as a substitute for
    // MsSansSerif.
    QStringList designed{QString::fromLatin1(MsSansSerif), QString::fromLatin1(Tahoma)};
    designed += QFont::substitutes(QString::fromLatin1(MsSansSerif));
    for (TComboBox* box : {Form1->ComboBox1, Form1->ComboBox2}) {
        // QFontInfo reports the family actually matched, not the one requested, so a missing font
        // shows up here as whatever face was used instead.
        const QFontInfo shown(box->font());
        QVERIFY2(designed.contains(shown.family(), Qt::CaseInsensitive),
                 qPrintable(box->objectName() + ": " + shown.family() + " is none of " + designed.join(", ")));
        QStyleOptionComboBox option;
        option.initFrom(box);
        // editable is forced off, so the rectangle is the text area of a drop-down list, where the
        // chosen item is drawn.
        option.editable = false;
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        for (int i = 0; i < box->count(); ++i) {
            // Each item is measured in the box's own font metrics and must not be wider than that
            // area.
            const int width = box->fontMetrics().horizontalAdvance(box->itemText(i));
            QVERIFY2(width <= field.width(), qPrintable(QStringLiteral("\"%1\" is %2 pixels wide in %3, the field %4")
                                                            .arg(box->itemText(i)).arg(width).arg(shown.family())
                                                            .arg(field.width())));
        }
    }
}

void MainWindowTest::tabOrderAndFocus()
{
    Form1->ComboBox1->setFocus();
    QStringList order;
    // The walk starts at ComboBox1 and records four stops of the focus chain.
    QWidget* widget = Form1->ComboBox1;
    for (int i = 0; i < 4; ++i) {
        order << widget->objectName();
        widget = widget->nextInFocusChain();
        // This skips stops Tab would never land on: widgets that refuse focus, hidden ones,
        // widgets outside the main window, and scroll-area viewports, whose parent scroll area
        // takes the focus itself.
        while (widget->focusPolicy() == Qt::NoFocus || !widget->isVisible() || !Form1->isAncestorOf(widget)
               || (widget->parentWidget() && qobject_cast<QAbstractScrollArea*>(widget->parentWidget())))
            widget = widget->nextInFocusChain();
    }
    QCOMPARE(order, QStringList({"ComboBox1", "ComboBox2", "Memo1", "RichEdit1"}));

    // Tab in the editor moves the focus on and types nothing.
    Form1->RichEdit1->clear();
    Form1->RichEdit1->setFocus();
    // A text edit inserts a tab character on Tab unless it is set to move the focus instead. The
    // empty text and the lost focus show the latter.
    QTest::keyClick(Form1->RichEdit1, Qt::Key_Tab);
    QVERIFY(Form1->RichEdit1->toPlainText().isEmpty());
    QVERIFY(!Form1->RichEdit1->hasFocus());
}

void MainWindowTest::mainMenuEntries()
{
    QStringList captions;
    QList<bool> separators;
    // Every entry must be a plain enabled command, with no shortcut, check mark, icon or submenu.
    for (QAction* entry : Form1->PopupMenu2->actions()) {
        captions << entry->text();
        separators << entry->isSeparator();
        QVERIFY(entry->shortcut().isEmpty());
        QVERIFY(!entry->isCheckable());
        QVERIFY(entry->icon().isNull());
        QVERIFY(!entry->menu());
        QVERIFY(entry->isEnabled());
    }
    // Separators have empty text, so they appear as "" in the captions and as true in the list
    // below.
    QCOMPARE(captions, QStringList({"Enviroment Options", "Editor Options", "Configure Tools", "",
                                    "Online C++ Basics", "Online C++/GP2X Tutorial", "Online SDL/GP2X Tutorial",
                                    "About", "", "Exit Kestrelwork"}));
    QCOMPARE(separators, QList<bool>({false, false, false, true, false, false, false, false, true, false}));

    // "Configure Tools" changes nothing, the log panel least of all.
    const QString log = Form1->Memo1->toPlainText();
    // The answers object is in place while the entry runs. Unexpected must stay empty, so no
    // window may come up in response.
    test::DialogAnswers answers;
    Form1->ConfigureTools1->trigger();
    QCOMPARE(Form1->Memo1->toPlainText(), log);
    QVERIFY(Form1->isVisible());
    QVERIFY(answers.Unexpected().isEmpty());
}

void MainWindowTest::rightClickOnConsolePictureOpensTheMenu()
{
    const QPoint inside(10, 8);
    // A left click on the picture must not open the menu.
    QTest::mouseClick(Form1->Image1, Qt::LeftButton, {}, inside);
    QVERIFY(!Form1->PopupMenu2->isVisible());

    // The right click is sent as a context-menu event rather than as a mouse press, so the case
    // does not depend on whether the platform raises context menus on press or on release.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, inside, Form1->Image1->mapToGlobal(inside));
    QApplication::sendEvent(Form1->Image1, &rightClick);
    // QTRY_VERIFY keeps polling the event loop until the menu shows or its timeout ends.
    QTRY_VERIFY(Form1->PopupMenu2->isVisible());
    // The menu opens with its corner at the clicked point, in global coordinates.
    QCOMPARE(Form1->PopupMenu2->pos(), Form1->Image1->mapToGlobal(inside));
    // Closed here so the popup does not keep grabbing input in later cases.
    Form1->PopupMenu2->close();
}

void MainWindowTest::logPanelAppendsAndScrolls()
{
    // 40 lines are more than the 81-pixel panel can show, which gives the scroll bar a range. The
    // value equal to the maximum shows that appending leaves the last line in view.
    for (int i = 0; i < 40; ++i)
        Form1->Memo1->AppendLine("line " + std::to_string(i));
    const QStringList lines = Form1->Memo1->Lines();
    QCOMPARE(lines.size(), 40);
    QCOMPARE(lines.first(), QStringLiteral("line 0"));
    QCOMPARE(lines.last(), QStringLiteral("line 39"));
    QScrollBar* bar = Form1->Memo1->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());

    // Nothing can be typed into it.
    Form1->Memo1->setFocus();
    QTest::keyClicks(Form1->Memo1, "typed");
    // Lines before and after the typing must match exactly, because the panel is read-only.
    QCOMPARE(Form1->Memo1->Lines(), lines);
}

void MainWindowTest::statusBarFollowsTheEditor()
{
    // Three panels side by side inside the bar, each tall enough for a line
    // of the window's font.
    const QRect bar = Form1->StatusBar1->rect();
    // right holds the previous panel's right edge. Each panel, the first included, must start
    // strictly to its right, which fixes the order and forbids overlap.
    int right = 0;
    for (TStatusPanel* panel : {Form1->CaretPanel, Form1->ModifiedPanel, Form1->BuildSourcePanel}) {
        const QRect place = panel->geometry();
        QVERIFY2(bar.contains(place), qPrintable(panel->objectName()));
        QVERIFY2(place.left() > right, qPrintable(panel->objectName()));
        // contentsRect leaves out the panel's frame and margins, so a whole text line must fit
        // inside them.
        QVERIFY(panel->contentsRect().height() >= panel->fontMetrics().height());
        // PlainText keeps markup characters in file names from being rendered, which
        // aLongOrOddFileNameShowsAsTyped relies on.
        QCOMPARE(panel->textFormat(), Qt::PlainText);
        right = place.right();
    }

    // Nothing opened yet: the file panel says what Compile builds.
    TRichEdit* editor = Form1->RichEdit1;
    editor->StartEmpty();
    QCOMPARE(PanelTexts(), QStringList({"Line 1, Col 1", "", NoFileOpened}));

    // Lines as the file has them, however the editor wraps them.
    editor->setFocus();
    QTest::keyClicks(editor, QString(300, QLatin1Char('x')));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, "int a;");
    QCOMPARE(PanelTexts(), QStringList({"Line 2, Col 7", "Modified", NoFileOpened}));
    QTest::keyClick(editor, Qt::Key_Left);
    QCOMPARE(Form1->CaretPanel->Text(), QStringLiteral("Line 2, Col 6"));
    // Up goes to the wrapped first line's last row, which is still line 1.
    QTest::keyClick(editor, Qt::Key_Up);
    // The column depends on where the wrap falls in the font in use, so only the line is checked.
    QVERIFY(Form1->CaretPanel->Text().startsWith(QStringLiteral("Line 1, Col ")));
    // Ctrl+Home goes to the very start and Ctrl+End back to the end of "int a;".
    QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(Form1->CaretPanel->Text(), QStringLiteral("Line 1, Col 1"));
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(Form1->CaretPanel->Text(), QStringLiteral("Line 2, Col 7"));

    // Saved, the text has no unsaved changes until it is typed into again.
    TempFolder folder;
    const auto saved = folder / "saved.c";
    {
        test::DialogAnswers answers;
        // The path is typed into the save dialog that the Save button opens. AllAnswered is
        // checked right after click() returns.
        answers.TypeFileName(test::ToQString(saved));
        Form1->SpeedButton3->click();
        QVERIFY(answers.AllAnswered());
    }
    QCOMPARE(Form1->ModifiedPanel->Text(), QString());
    QCOMPARE(Form1->BuildSourcePanel->Text(), NoFileOpened);  // saving chooses no file to build
    QTest::keyClicks(editor, "b");
    QCOMPARE(Form1->ModifiedPanel->Text(), QStringLiteral("Modified"));
    // Undoing every change since the save leaves none.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Form1->ModifiedPanel->Text(), QString());

    // Opened, the file is what Compile builds and nothing is changed yet.
    QTest::keyClicks(editor, "c");
    test::OpenInEditor(saved);
    QCOMPARE(PanelTexts(), QStringList({"Line 1, Col 1", "", test::ToQString(saved)}));
}

void MainWindowTest::aLongOrOddFileNameShowsAsTyped()
{
    // Markup characters stay characters; Windows allows none of them in a name.
#ifdef _WIN32
    const std::string odd = "b&amp; x";
#else
    // Tags and an ampersand that a rich-text label would render. The Windows branch uses an entity
    // instead, since < and > cannot appear in names there.
    const std::string odd = "<b>bold<i> & x";
#endif
    TempFolder folder;
    // 120 'd's make the path longer than the panel at the designed window width.
    const auto deep = folder / (std::string(120, 'd') + odd);
    std::filesystem::create_directory(deep);
    const auto file = deep / "source.c";
    test::WriteFileBytes(file, "int main() { return 0; }\n");
    test::OpenInEditor(file);

    TStatusPanel* panel = Form1->BuildSourcePanel;
    const QString path = test::ToQString(file);
    // Text() holds the full path, while text() is what the label actually draws.
    QCOMPARE(panel->Text(), path);
    // Too long for the panel: cut in the middle, the whole path in the tool tip.
    QVERIFY(panel->text() != path);
    QVERIFY(panel->fontMetrics().horizontalAdvance(panel->text()) <= panel->contentsRect().width());
    // U+2026 is the ellipsis. The drawn part before it must be a prefix of the path, the part
    // after it a suffix, and the whole must fit inside contentsRect.
    QVERIFY(panel->text().contains(QChar(0x2026)));
    QVERIFY(path.startsWith(panel->text().section(QChar(0x2026), 0, 0)));
    QVERIFY(path.endsWith(panel->text().section(QChar(0x2026), 1)));
    // ShownToolTip reads the tool tip as the user sees it, so escaped markup still has to come out
    // as the exact path.
    QCOMPARE(ShownToolTip(panel->toolTip()), path);

    // Wide enough, it shows whole, with no tool tip.
    Form1->resize(1600, Form1->height());
    // QTRY_COMPARE waits for the panel to lay out again after the resize to 1600 pixels.
    QTRY_COMPARE(panel->text(), path);
    QVERIFY(panel->toolTip().isEmpty());
    // Back to the designed size for the cases that follow.
    Form1->resize(664, 460);
}

void MainWindowTest::tutorialEntriesOpenTheirPages()
{
    RecordingDocumentOpener opener;
    // Until the case ends, opening a document goes to opener, which records each path it is given.
    const ScopedOverride<DocumentOpener> useOpener(opener);
    test::DialogAnswers answers;
    const struct {
        QAction* entry;
        const char* page;
        const char* title;
    } entries[] = {
        {Form1->OnlineCPPTutorial1, "cpp-basics.html", "C++"},
        {Form1->OnlineSDLGP2XTutorial1, "gp2x-tutorial.html", "GP2X"},
        {Form1->OnlineSDLGP2XTutorial2, "sdl-gp2x-tutorial.html", "SDL"},
    };
    const QString log = Form1->Memo1->toPlainText();
    // For each entry, the last recorded path must have that page's file name, be absolute, and
    // point to a file whose title contains the entry's word.
    for (const auto& tutorial : entries) {
        tutorial.entry->trigger();
        QVERIFY(!opener.Opened().empty());
        const std::filesystem::path page = opener.Opened().back();
        QCOMPARE(QString::fromStdU16String(page.filename().u16string()), QLatin1String(tutorial.page));
        QVERIFY2(page.is_absolute(), qPrintable(QString::fromStdU16String(page.u16string())));
        // The page the browser gets is there, and it is the page for that entry.
        const std::string html = test::ReadFileBytes(page);
        const auto titleStart = html.find("<title>");
        QVERIFY(titleStart != std::string::npos);
        // The substring runs from "<title>" up to "</title>". If the closing tag is missing, the
        // length wraps around and the rest of the file is taken.
        const std::string title = html.substr(titleStart, html.find("</title>") - titleStart);
        QVERIFY2(title.find(tutorial.title) != std::string::npos, title.c_str());
    }
    // Exactly one open per entry, and the log panel left untouched.
    QCOMPARE(opener.Opened().size(), std::size(entries));
    QCOMPARE(Form1->Memo1->toPlainText(), log);
    QVERIFY(answers.Unexpected().isEmpty());
}

void MainWindowTest::aTutorialThatCannotBeShownIsReported()
{
    // The opener fails with this reason. The report wraps it with the page path and adds a full
    // stop after the final letter, as failureReportText requires.
    RecordingDocumentOpener opener("No program is set to open files of this kind");
    const ScopedOverride<DocumentOpener> useOpener(opener);
    test::DialogAnswers answers;
    answers.PressOkOnMessageBox();
    Form1->OnlineCPPTutorial1->trigger();
    QVERIFY(answers.WaitUntilAnswered());
    // The failed open is tried once, not again.
    QCOMPARE(opener.Opened().size(), std::size_t{1});
    const QString page = QString::fromStdU16String(opener.Opened().front().u16string());
    QCOMPARE(answers.MessageBoxes().at(0).text, "The tutorial page \"" + page +
                                                     "\" could not be shown: No program is set to open files "
                                                     "of this kind.");
    QCOMPARE(answers.MessageBoxes().at(0).icon, QMessageBox::Critical);
    QVERIFY(Form1->isVisible());
}

#ifndef _WIN32
// The real opener: xdg-open from PATH, started so that it outlives us.
void MainWindowTest::tutorialsOpenThroughTheDesktopsOpener()
{
    TempFolder tools;
    const auto received = tools / "received";
    // The script writes its arguments to received.part and then moves that file to received. Once
    // received exists, the write is complete and the test never reads half a file.
    test::WriteFileBytes(tools / "xdg-open", "#!/bin/sh\nprintf '%s' \"$*\" > \"" + received.string() + ".part\" && /bin/mv \"" +
                                                 received.string() + ".part\" \"" + received.string() + "\"\n");
    // owner_all includes execute, so the script can be run as xdg-open.
    std::filesystem::permissions(tools / "xdg-open", std::filesystem::perms::owner_all);
    const QByteArray path = qgetenv("PATH");
    // qScopeGuard restores PATH however the case ends, including a failed check returning early.
    const auto restorePath = qScopeGuard([&path] { qputenv("PATH", path); });

    // PATH holds only the temporary folder, so the fake opener is the one found, and once it is
    // removed no opener is found at all.
    qputenv("PATH", QByteArray::fromStdString(tools.Path().string()));
    Form1->OnlineSDLGP2XTutorial2->trigger();
    QTRY_VERIFY(std::filesystem::exists(received));
    const std::string page = test::ReadFileBytes(received);
    QVERIFY2(page.ends_with("/sdl-gp2x-tutorial.html") && std::filesystem::is_regular_file(page), page.c_str());

    // No opener at all: the user is told what is missing.
    std::filesystem::remove(tools / "xdg-open");
    test::DialogAnswers answers;
    answers.PressOkOnMessageBox();
    Form1->OnlineSDLGP2XTutorial2->trigger();
    QVERIFY(answers.WaitUntilAnswered());
    // The message ends with ")", so no full stop is added, as in the "bracket" row of
    // failureReportText.
    QCOMPARE(answers.MessageBoxes().at(0).text,
             QString::fromStdString("The tutorial page \"" + page +
                                    "\" could not be shown: No program that opens documents was found (xdg-open, "
                                    "from the package xdg-utils)"));
}
#endif

void MainWindowTest::resizingChangesOnlyTheEditor()
{
    // Taller, shorter, then the designed 460. Every fixed part keeps its height and the editor
    // takes the rest; for example, 700 gives 700 − 33 − 8 − 81 − 19 = 559.
    for (int height : {700, 300, 460}) {
        Form1->resize(800, height);
        // bottom() is y + height − 1, so the bar reaches the window's last pixel row. QTRY waits
        // for the layout pass after the resize.
        QTRY_COMPARE(Form1->StatusBar1->geometry().bottom(), height - 1);
        QCOMPARE(Form1->ToolBar1->height(), 33);
        QCOMPARE(Form1->Bevel1->height(), 8);
        QCOMPARE(Form1->Memo1->height(), 81);
        QCOMPARE(Form1->StatusBar1->height(), 19);
        QCOMPARE(Form1->RichEdit1->height(), height - 33 - 8 - 81 - 19);
        QCOMPARE(Form1->Memo1->width(), 800);
    }
    Form1->resize(664, 460);
}

void MainWindowTest::failureReportText_data()
{
    // A full stop is added after a final letter or digit, but not after a quote, a full stop or a
    // bracket.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Failed to create key Kestrelwork" << "Failed to create key Kestrelwork.";
    QTest::newRow("digit") << "I/O error 32" << "I/O error 32.";
    QTest::newRow("quote") << "Invalid data type for 'PCInclude'" << "Invalid data type for 'PCInclude'";
    QTest::newRow("full stop") << "Already a sentence." << "Already a sentence.";
    QTest::newRow("bracket") << "Something (odd)" << "Something (odd)";
}

void MainWindowTest::failureReportText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    test::DialogAnswers answers;
    answers.PressOkOnMessageBox();
    // The message is taken as a std::string. Exactly one box must come up: an error box with only
    // OK and the window title as its caption.
    Application->ShowException(message.toStdString());
    QVERIFY(answers.AllAnswered());
    QCOMPARE(answers.MessageBoxes().size(), std::size_t{1});
    const test::MessageBoxSeen& box = answers.MessageBoxes().front();
    QCOMPARE(box.caption, QStringLiteral("Kestrelwork for GP2X"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QStringList({"OK"}));
    QCOMPARE(box.text, shown);
}

void MainWindowTest::handlerFailureEndsOnlyTheHandler()
{
    // A failing registry read in the reload after Compiler Options closes.
    registry_.PutValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Kestrelwork", "PCInclude", REG_DWORD_TYPE,
                          std::string("\x2a\0\0\0", 4));
    test::DialogAnswers answers;
    // The first window to come up, the dialog EnviromentOptions1 opens, is closed at once. The
    // failure box that follows gets OK.
    answers.Handle([](QWidget* window) { window->close(); });  // the Compiler Options dialog
    answers.PressOkOnMessageBox();
    Form1->EnviromentOptions1->trigger();
    QVERIFY(answers.WaitUntilAnswered());
    QCOMPARE(answers.MessageBoxes().at(0).text, QStringLiteral("Invalid data type for 'PCInclude'"));
    // The failure ends only that handler; the main window stays up.
    QVERIFY(Form1->isVisible());
    // A string-typed value is put back, so later reads of PCInclude no longer fail on its type.
    registry_.PutValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Kestrelwork", "PCInclude", REG_SZ_TYPE, std::string("\0", 1));
}

void MainWindowTest::exitClosesWithoutAQuestion()
{
    // Unsaved text in the editor: any question about unsaved changes would come up as a window
    // that Unexpected reports.
    Form1->RichEdit1->setPlainText(QStringLiteral("unsaved text"));
    test::DialogAnswers answers;
    bool ended = false;
    // A zero timer queues the trigger to run inside Application->Run's event loop.
    QTimer::singleShot(0, [] { Form1->ExitKestrelwork1->trigger(); });
    // After 5 seconds the loop is ended with exit code 7, so a hang fails the exit-code check
    // instead of blocking the run.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(7); });
    // ended is set when the main window's Closed signal fires.
    QObject::connect(Form1, &TForm::Closed, [&ended] { ended = true; });
    const int exitCode = Application->Run();
    QVERIFY(ended);
    // Code 0 tells a normal end apart from the timeout's 7.
    QCOMPARE(exitCode, 0);
    QVERIFY(!Form1->isVisible());
    QVERIFY(answers.Unexpected().isEmpty());
}

KW_WINDOW_TEST_MAIN(MainWindowTest)

#include "MainWindowTest.moc"
