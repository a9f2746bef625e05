// New, Open, Save, Cut, Copy, Paste and Delete and the editor's pop-up menu
// through the real main window and its real file dialogs, with the files
// read back byte for byte.

#include "app/AboutWindow.h"
#include "app/MainWindow.h"
#include "editor/SourceText.h"
#include "tests/support/MemoryRegistry.h"
#include "platform/qt/Application.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowTest.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>

#include <cerrno>
#include <cstring>
#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace kw;
using kw::test::ToQString;
using kw::test::DialogAnswers;
using kw::test::ReadFileBytes;
using kw::test::TempFolder;
using kw::test::WriteFileBytes;

namespace {

// Reads the editor as plain text, so every comparison below sees each paragraph break as a single
// '\n', whatever line ends the file on disk had.
QString EditorText()
{
    return Form1->RichEdit1->toPlainText();
}

#ifndef _WIN32
// While alive, file permissions are checked as an ordinary user's, so that
// a read-only file stops a write even when the tests run as root.
class ScopedOrdinaryUser {
public:
    // Acts only when the effective user is 0. The group is switched first because, once the
    // effective user is no longer 0, setegid would be refused. The && stops at the first failure.
    // So if setegid fails, seteuid is never tried, and active_ stays false.
    ScopedOrdinaryUser() : active_(::geteuid() == 0 && ::setegid(65534) == 0 && ::seteuid(65534) == 0) {}
    // Restores the user before the group, because only with effective user 0 can setegid(0)
    // succeed. Both results are deliberately discarded.
    ~ScopedOrdinaryUser()
    {
        if (active_) {
            [[maybe_unused]] const int user = ::seteuid(0);
            [[maybe_unused]] const int group = ::setegid(0);
        }
    }
    // Copying is deleted so that exactly one object owns the switch and restores it once.
    ScopedOrdinaryUser(const ScopedOrdinaryUser&) = delete;
    ScopedOrdinaryUser& operator=(const ScopedOrdinaryUser&) = delete;

private:
    // True only when both switches succeeded; the destructor restores the ids only then.
    bool active_;
};
#endif

// A small RTF document with a font table, a colour table whose entry 1 is pure red, one bold, one
// italic and one colour-1 word, and two paragraphs. Shown formatted, its text is "plain bold
// italic red\nsecond line", which the RTF slots compare against.
const char* const FormattedRtf =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}}{\\colortbl;\\red255\\green0\\blue0;}\n"
    "\\pard plain {\\b bold} {\\i italic} {\\cf1 red}\\par\n"
    "second line\\par\n}";

} // namespace

// Each slot drives the one shared main window through its tool-bar buttons, file dialogs and
// pop-up menu, then checks the editor, the clipboard and the bytes on disk. Dialog answers are
// queued in a DialogAnswers before the click that opens the dialog. They are consumed in the order
// the dialogs appear.
class FileCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cancelledDialogsChangeNothing();
    void rtfBeforeTheFirstSaveShowsFormattedAndSavesItsText();
    void savingBeforeAnyOpenLeavesTheSourceEmpty();
    void firstSaveSwitchesToPlainTextAndDropsFormatting();
    void rtfAfterASaveShowsAsMarkup();
    void openAThenSaveAsBKeepsTheSource();
    void dialogsStartFromTheirLastName();
    void aNameTooLongForTheDialogCountsAsCancelled();
    void lineEndsBecomeCrLf_data();
    void lineEndsBecomeCrLf();
    void bytesThatAreNotUtf8SurviveARoundTrip();
    void everyUtf8CharacterSurvivesARoundTrip_data();
    void everyUtf8CharacterSurvivesARoundTrip();
    void charactersQtTakesAsStructureStayOnTheirLine();
    void charactersQtTakesAsStructureSurviveCutAndPaste();
    void pastedRichContentSavesOnlyTheTextShown_data();
    void pastedRichContentSavesOnlyTheTextShown();
    void emptyEditorSavesAnEmptyFile();
    void failures();
    void editingCommands();
    void newAsksBeforeDiscardingChanges();
    void editorMenuEntries();
    void editorMenuOffersWhatCanAct();
    void pastedRichTextKeepsItsFormattingUntilSaved();

private:
    // Saves through the real Save button and dialog, typing the full path as the user would.
    void SaveAs(const std::filesystem::path& file);

    // In-memory registry that stands in for the system's for the whole run; useRegistry_ installs
    // it.
    MemoryRegistry registry_;
    // Held by pointer so that the override is made in initTestCase rather than at construction,
    // and is undone only when the test object is destroyed.
    std::unique_ptr<ScopedOverride<RegistryBackend>> useRegistry_;
    // Replaced in every init, so each slot starts with a new, empty folder. The previous one is
    // destroyed when the pointer is reassigned.
    std::unique_ptr<TempFolder> folder_;
};

void FileCommandsTest::initTestCase()
{
    // The registry override is installed before the program is started, so the start-up already
    // runs against registry_.
    useRegistry_ = std::make_unique<ScopedOverride<RegistryBackend>>(registry_);
    test::StartAsTheProgramDoes();
    // Shown once here; every slot works on this same window, which is why init resets its state.
    Form1->Show();
}

void FileCommandsTest::init()
{
    folder_ = std::make_unique<TempFolder>();
    // Full permissions on the folder let files be created in it even while failures() runs with
    // ordinary-user rights.
    std::filesystem::permissions(folder_->Path(), std::filesystem::perms::all);
    // Every slot meets the editor as a fresh run of the program does: empty,
    // in rich-text mode, nothing opened or saved yet.
    Form1->RichEdit1->clear();
    Form1->RichEdit1->PlainText = false;
    // Emptying the dialogs' remembered names keeps one slot's last file from becoming the next
    // slot's starting name, which dialogsStartFromTheirLastName depends on.
    Form1->OpenDialog1->FileName.clear();
    Form1->SaveDialog1->FileName.clear();
}

void FileCommandsTest::SaveAs(const std::filesystem::path& file)
{
    // One queued answer: the next file dialog gets the path typed into its name field. AllAnswered
    // then fails the slot if no dialog ever asked for it.
    DialogAnswers answers;
    answers.TypeFileName(ToQString(file));
    Form1->SpeedButton3->click();
    QVERIFY(answers.AllAnswered());
}

void FileCommandsTest::cancelledDialogsChangeNothing()
{
    Form1->RichEdit1->setPlainText(QStringLiteral("kept"));
    DialogAnswers answers;
    answers.CancelFileDialog();
    answers.CancelFileDialog();
    Form1->SpeedButton2->click();
    Form1->SpeedButton3->click();
    QVERIFY(answers.AllAnswered());
    QCOMPARE(EditorText(), QStringLiteral("kept"));
    QVERIFY(CurrentSourcePath().empty());
    QVERIFY(!Form1->RichEdit1->PlainText);
    QVERIFY(std::filesystem::is_empty(folder_->Path()));
}

void FileCommandsTest::rtfBeforeTheFirstSaveShowsFormattedAndSavesItsText()
{
    const auto rtf = *folder_ / "notes.rtf";
    WriteFileBytes(rtf, FormattedRtf);
    test::OpenInEditor(rtf);
    QCOMPARE(EditorText(), QStringLiteral("plain bold italic red\nsecond line"));

    QTextDocument* document = Form1->RichEdit1->document();
    // charFormat reports the format of the character just before the cursor. The lambda therefore
    // sets the position one past the word's start. For "bold", which starts at 6 in "plain bold
    // italic red", position 7 reads the format of its 'b'.
    auto formatAt = [document](const QString& word) {
        QTextCursor found = document->find(word);
        QTextCursor inside(document);
        inside.setPosition(found.selectionStart() + 1);
        return inside.charFormat();
    };
    QVERIFY(formatAt("bold").fontWeight() >= QFont::Bold);
    QVERIFY(formatAt("italic").fontItalic());
    QCOMPARE(formatAt("red").foreground().color(), QColor(255, 0, 0));
    QVERIFY(formatAt("plain").fontWeight() < QFont::Bold);

    // Not yet saved: the switch happens at the first confirmed save.
    QVERIFY(!Form1->RichEdit1->PlainText);
}

void FileCommandsTest::savingBeforeAnyOpenLeavesTheSourceEmpty()
{
    // Also run in a process of its own (see CMakeLists.txt), where the empty
    // source is the program's own start state rather than the fixture's.
    QVERIFY(CurrentSourcePath().empty());
    QVERIFY(!Form1->RichEdit1->PlainText);
    Form1->RichEdit1->setPlainText(QStringLiteral("fresh"));
    const auto file = *folder_ / "fresh.c";
    SaveAs(file);
    QCOMPARE(ReadFileBytes(file), std::string("fresh"));
    QVERIFY(CurrentSourcePath().empty());
    QVERIFY(Form1->RichEdit1->PlainText);
}

void FileCommandsTest::firstSaveSwitchesToPlainTextAndDropsFormatting()
{
    const auto rtf = *folder_ / "notes.rtf";
    WriteFileBytes(rtf, FormattedRtf);
    test::OpenInEditor(rtf);
    QVERIFY(!Form1->RichEdit1->PlainText);
    const std::string sourceBefore = CurrentSourcePath();
    const auto copy = *folder_ / "notes.txt";
    SaveAs(copy);
    QCOMPARE(ReadFileBytes(copy), std::string("plain bold italic red\r\nsecond line"));
    QVERIFY(Form1->RichEdit1->PlainText);
    QCOMPARE(CurrentSourcePath(), sourceBefore);
}

void FileCommandsTest::rtfAfterASaveShowsAsMarkup()
{
    SaveAs(*folder_ / "first.c");
    QVERIFY(Form1->RichEdit1->PlainText);
    const auto rtf = *folder_ / "again.rtf";
    WriteFileBytes(rtf, FormattedRtf);
    test::OpenInEditor(rtf);
    QVERIFY(EditorText().startsWith(QStringLiteral("{\\rtf1\\ansi")));
    QVERIFY(EditorText().contains(QStringLiteral("{\\b bold}")));
}

void FileCommandsTest::openAThenSaveAsBKeepsTheSource()
{
    const auto a = *folder_ / "a.c";
    const auto other = *folder_ / "elsewhere";
    std::filesystem::create_directory(other);
    WriteFileBytes(a, "int a;\r\n");
    test::OpenInEditor(a);
    QCOMPARE(std::filesystem::current_path(), folder_->Path());
    SaveAs(other / "b.c");
    QCOMPARE(EditorText(), QStringLiteral("int a;\n"));
    QCOMPARE(QString::fromStdString(CurrentSourcePath()), ToQString(a));
    QCOMPARE(std::filesystem::current_path(), other);
    QCOMPARE(ReadFileBytes(other / "b.c"), std::string("int a;\r\n"));
    // Saving over an existing file replaces it without a question.
    Form1->RichEdit1->setPlainText(QStringLiteral("int b;"));
    SaveAs(other / "b.c");
    QCOMPARE(ReadFileBytes(other / "b.c"), std::string("int b;"));
}

void FileCommandsTest::dialogsStartFromTheirLastName()
{
    const auto first = *folder_ / "first.c";
    WriteFileBytes(first, "x\n");
    test::OpenInEditor(first);
    SaveAs(*folder_ / "saved.c");

    // The two dialogs have different types, so both are cast to their common base to fit one
    // braced list.
    for (TFileDialog* dialog : {static_cast<TFileDialog*>(Form1->OpenDialog1), static_cast<TFileDialog*>(Form1->SaveDialog1)}) {
        QString shownFolder, shownName;
        DialogAnswers answers;
        // Records what the dialog shows, then rejects it, so Execute returns without choosing
        // anything. "fileNameEdit" is the object name of the name field in Qt's own widget-based
        // file dialog.
        answers.Handle([&](QWidget* window) {
            auto* fileDialog = qobject_cast<QFileDialog*>(window);
            shownFolder = QDir::toNativeSeparators(fileDialog->directory().absolutePath());
            shownName = fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            fileDialog->reject();
        });
        dialog->Execute();
        QVERIFY(answers.AllAnswered());
        const std::filesystem::path expected = dialog == Form1->OpenDialog1 ? first : *folder_ / "saved.c";
        QCOMPARE(shownFolder, ToQString(expected.parent_path()));
        QCOMPARE(shownName, ToQString(expected.filename()));
    }
}

void FileCommandsTest::aNameTooLongForTheDialogCountsAsCancelled()
{
    const std::string before = CurrentSourcePath();
    const QString text = EditorText();
    // 259 bytes fit the dialog's 260-byte buffer with its terminating zero; 260 do not.
    const std::string prefix = folder_->Path().string() + char(std::filesystem::path::preferred_separator);
    // Builds a path of exactly the given length in bytes: the folder, a separator, then 'n'
    // repeated to fill. With a 30-byte prefix, named(259) adds 229 'n's.
    const auto named = [&](std::size_t bytes) { return prefix + std::string(bytes - prefix.size(), 'n'); };
    const std::string fits = named(259);
    const std::string tooLong = named(260);
    WriteFileBytes(fits, "fits\n");
    WriteFileBytes(tooLong, "too long\n");

    // The over-long name behaves as a cancelled dialog, so neither the source path nor the editor
    // text may change. The 259-byte name then opens normally.
    test::OpenInEditor(tooLong);
    QCOMPARE(CurrentSourcePath(), before);
    QCOMPARE(EditorText(), text);
    test::OpenInEditor(fits);
    QCOMPARE(CurrentSourcePath(), fits);
    QCOMPARE(EditorText(), QStringLiteral("fits\n"));
}

void FileCommandsTest::lineEndsBecomeCrLf_data()
{
    // Four spellings of the same four lines: LF, lone CR, CR LF, and all three mixed. Each ends
    // with a line end.
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("LF") << QByteArray("one\ntwo\n\nfour\n");
    QTest::newRow("CR") << QByteArray("one\rtwo\r\rfour\r");
    QTest::newRow("CR LF") << QByteArray("one\r\ntwo\r\n\r\nfour\r\n");
    QTest::newRow("mixed") << QByteArray("one\ntwo\r\n\rfour\r");
}

void FileCommandsTest::lineEndsBecomeCrLf()
{
    QFETCH(QByteArray, bytes);
    const auto file = *folder_ / "lines.c";
    WriteFileBytes(file, bytes.toStdString());
    test::OpenInEditor(file);
    // Five blocks: "one", "two", the empty line, "four", and the empty block after the final line
    // end.
    QCOMPARE(Form1->RichEdit1->document()->blockCount(), 5);
    QCOMPARE(EditorText(), QStringLiteral("one\ntwo\n\nfour\n"));
    // Saving over the same file rewrites every line end as CR LF, whichever style it was read
    // with.
    SaveAs(file);
    QCOMPARE(ReadFileBytes(file), std::string("one\r\ntwo\r\n\r\nfour\r\n"));
}

void FileCommandsTest::bytesThatAreNotUtf8SurviveARoundTrip()
{
    // Windows-1252 text, with a no-break space and the bytes 1252 leaves undefined.
    std::string bytes = "// Gr\xFC\xDF" "e \x80 \xA0 caf\xE9\r\nint x; /* \x81\x8D\x8F\x90\x9D */\r\n";
    const auto file = *folder_ / "legacy.c";
    // These bytes are not valid UTF-8, so the editor shows them as Windows-1252 text. Save As must
    // still write every original byte back, including the undefined ones and the existing CR LF
    // pairs.
    WriteFileBytes(file, bytes);
    test::OpenInEditor(file);
    QVERIFY(EditorText().startsWith(QStringLiteral("// Grüße € ")));
    SaveAs(*folder_ / "copy.c");
    QCOMPARE(ReadFileBytes(*folder_ / "copy.c"), bytes);

    // UTF-8 stays UTF-8.
    const std::string utf8 = "// Grüße — Ελληνικά\r\n";
    // The same file rewritten with valid UTF-8 is reopened and must be saved as UTF-8 again, not
    // re-encoded.
    WriteFileBytes(file, utf8);
    test::OpenInEditor(file);
    SaveAs(*folder_ / "copy.c");
    QCOMPARE(ReadFileBytes(*folder_ / "copy.c"), utf8);
}

void FileCommandsTest::everyUtf8CharacterSurvivesARoundTrip_data()
{
    // Characters that Qt's text document treats as structure, markers or invisible, each of which
    // must come back byte for byte.
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("line separator") << QByteArray("a\u2028b\r\n\u2028\r\n");
    QTest::newRow("paragraph separator") << QByteArray("a\u2029b\u2029");
    QTest::newRow("object replacement") << QByteArray("\uFFFC x \uFFFC");
    QTest::newRow("Qt's frame markers") << QByteArray("[\uFDD0|\uFDD1]\r\n\uFDD1\uFDD0");
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFint x;\r\n");
    QTest::newRow("no-break space, soft hyphen") << QByteArray("a\u00A0b\u00ADc");
    // The explicit length of 10 keeps the NUL and the '|' after it; without it, QByteArray would
    // stop at the NUL.
    QTest::newRow("controls and NUL") << QByteArray("\x01\x07\t\x0B\x0C\x1B\x7F|\0|", 10);
    QTest::newRow("noncharacters") << QByteArray("\uFFFE\uFFFF\U0010FFFF\uFDEF");
    QTest::newRow("astral and combining") << QByteArray("\U0001F600 e\u0301");
    QTest::newRow("direction and zero width") << QByteArray("\u202E\u2066x\u2069\u200B\u200D\uFEFF");
}

void FileCommandsTest::everyUtf8CharacterSurvivesARoundTrip()
{
    QFETCH(QByteArray, bytes);
    // Open then Save As to another name; the copy must equal the original bytes exactly, line ends
    // included.
    const auto file = *folder_ / "source.c";
    WriteFileBytes(file, bytes.toStdString());
    test::OpenInEditor(file);
    SaveAs(*folder_ / "copy.c");
    QCOMPARE(QByteArray::fromStdString(ReadFileBytes(*folder_ / "copy.c")), bytes);
}

// Files hold these characters only where the ANSI code page is UTF-8; in
// any other they are no characters of a file's (Windows-1252 would read
// their bytes as three letters each).
static bool FilesHoldEveryCharacter()
{
    // Compares the system's ANSI code page with UTF-8's; the two slots below skip when they
    // differ.
    return SystemAnsiCodePage() == CodePageUtf8;
}

void FileCommandsTest::charactersQtTakesAsStructureStayOnTheirLine()
{
    if (!FilesHoldEveryCharacter())
        QSKIP("this system's ANSI code page is not UTF-8: no file holds these characters");
    const auto file = *folder_ / "odd.c";
    // Eleven characters: the letters a to f, with one of U+2028, U+2029, U+FDD0, U+FDD1 and U+FFFC
    // between each pair.
    WriteFileBytes(file, "a\u2028b\u2029c\uFDD0d\uFDD1e\uFFFCf");
    test::OpenInEditor(file);
    TRichEdit* editor = Form1->RichEdit1;
    // None of the separators may split the text: it must stay one block.
    QCOMPARE(editor->document()->blockCount(), 1);
    // Lets the editor lay out the text before its line count and cursor rectangles are read.
    QApplication::processEvents();
    QCOMPARE(editor->document()->firstBlock().layout()->lineCount(), 1);
    // Each takes visible room on the line, where the user sees it.
    QTextCursor cursor(editor->document());
    // Position 2k+1 lies just after the k-th letter, and 2k+2 just after the special character
    // that follows it. For k = 0, positions 1 and 2 bracket U+2028. Each character must stay on
    // the same line and push the caret at least 8 pixels right.
    for (int letter = 0; letter < 5; ++letter) {
        cursor.setPosition(letter * 2 + 1);
        const QRect before = editor->cursorRect(cursor);
        cursor.setPosition(letter * 2 + 2);
        const QRect after = editor->cursorRect(cursor);
        QCOMPARE(after.top(), before.top());
        QVERIFY2(after.left() - before.left() >= 8, qPrintable(QString::number(letter)));
    }
}

void FileCommandsTest::charactersQtTakesAsStructureSurviveCutAndPaste()
{
    if (!FilesHoldEveryCharacter())
        QSKIP("this system's ANSI code page is not UTF-8: no file holds these characters");
    const std::string bytes = "x \u2028 \u2029 \uFDD0\uFDD1 \uFFFC\r\ny";
    const auto file = *folder_ / "odd.c";
    WriteFileBytes(file, bytes);
    test::OpenInEditor(file);
    TRichEdit* editor = Form1->RichEdit1;
    editor->selectAll();
    Form1->SpeedButton4->click();  // Cut
    // The cut text arrives on the clipboard with the CR LF turned into '\n', and the odd
    // characters unchanged.
    QCOMPARE(QApplication::clipboard()->text(), QString::fromUtf8("x \u2028 \u2029 \uFDD0\uFDD1 \uFFFC\ny"));
    QVERIFY(editor->document()->isEmpty());
    // Pastes the cut text back into the now empty editor, restoring the original text.
    Form1->SpeedButton6->click();  // Paste
    // Plain text from another program goes in the same way.
    QApplication::clipboard()->setText(QString::fromUtf8("\r\n\u2028\uFFFC"));
    // Pasted after the restored text; its CR LF counts as one line end, so it is saved as CR LF
    // again.
    Form1->SpeedButton6->click();
    SaveAs(*folder_ / "copy.c");
    QCOMPARE(ReadFileBytes(*folder_ / "copy.c"), bytes + "\r\n\u2028\uFFFC");
}

void FileCommandsTest::pastedRichContentSavesOnlyTheTextShown_data()
{
    // Each row pairs rich clipboard content with the exact bytes a save must produce from what the
    // editor shows.
    QTest::addColumn<QString>("html");
    QTest::addColumn<QByteArray>("saved");
    const QString picture = QStringLiteral(
        "<img src=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==\">");
    // Every table cell becomes its own line, and the empty last cell becomes an empty line.
    QTest::newRow("table") << QStringLiteral("<p>before</p><table><tr><td>1</td><td>2</td></tr>"
                                             "<tr><td>3</td><td></td></tr></table><p>after</p>")
                           << QByteArray("before\r\n1\r\n2\r\n3\r\n\r\nafter");
    // Qt keeps a paragraph before a table at the start and one after every
    // table, shown as empty lines; they are saved as such.
    QTest::newRow("table in a table") << QStringLiteral("<table><tr><td>out<table><tr><td>in</td></tr></table>"
                                                        "</td></tr></table>")
                                      << QByteArray("\r\nout\r\nin\r\n\r\n");
    // An inline picture contributes no characters to the saved file.
    QTest::newRow("picture") << QStringLiteral("a") + picture + QStringLiteral("b") << QByteArray("ab");
    QTest::newRow("line break") << QStringLiteral("one<br>two") << QByteArray("one\r\ntwo");
    // Saved in the ANSI code page: one byte in Windows-1252, two in UTF-8.
    QTest::newRow("no-break space") << QStringLiteral("a&nbsp;b")
                                    << QByteArray::fromStdString(EncodeSource("a\u00A0b", NewTextEncoding()));
    QTest::newRow("list") << QStringLiteral("<ul><li>x</li><li>y</li></ul>") << QByteArray("x\r\ny");
    QTest::newRow("rule") << QStringLiteral("<p>a</p><hr><p>b</p>") << QByteArray("a\r\n\r\nb");
}

void FileCommandsTest::pastedRichContentSavesOnlyTheTextShown()
{
    QFETCH(QString, html);
    QFETCH(QByteArray, saved);
    // The clipboard takes ownership of the QMimeData passed to setMimeData, so it is not deleted
    // here.
    auto* data = new QMimeData;
    data->setHtml(html);
    QApplication::clipboard()->setMimeData(data);
    // Pastes into the editor that init emptied, so the saved file holds only the pasted content.
    Form1->SpeedButton6->click();
    SaveAs(*folder_ / "pasted.c");
    QCOMPARE(QByteArray::fromStdString(ReadFileBytes(*folder_ / "pasted.c")), saved);
}

void FileCommandsTest::emptyEditorSavesAnEmptyFile()
{
    Form1->RichEdit1->clear();
    const auto file = *folder_ / "empty.c";
    // Existing content proves the save truncates the file rather than skipping the write.
    WriteFileBytes(file, "something\r\n");
    SaveAs(file);
    QVERIFY(std::filesystem::exists(file));
    // An empty editor still writes a file, of zero bytes.
    QCOMPARE(std::filesystem::file_size(file), std::uintmax_t{0});
}

void FileCommandsTest::failures()
{
    // Covers two failures: opening a name that does not exist, and saving over a read-only file.
    // Each report must show the name literally. The plainText flag of the message box confirms its
    // markup is not rendered.
    Form1->RichEdit1->setPlainText(QStringLiteral("kept text"));
    // A typed name of a file that does not exist: the source names it all the
    // same. The report shows the name as it is, markup and all.
#ifdef _WIN32
    // Windows allows no angle brackets in a name; entities make markup too.
    const auto missing = *folder_ / "missing &lt;b&gt;x&amp;y.c";
    // A read-only file stops every writer there.
    const QString noSuchFile = test::ErrorReportEnd(ERROR_FILE_NOT_FOUND);
    const QString denied = test::ErrorReportEnd(ERROR_ACCESS_DENIED);
#else
    const auto missing = *folder_ / "missing <b>x&lt;y.c";
    const QString noSuchFile = test::ErrorReportEnd(ENOENT);
    const QString denied = test::ErrorReportEnd(EACCES);
#endif
    {
        DialogAnswers answers;
        answers.TypeFileName(ToQString(missing));
        answers.PressOkOnMessageBox();
        Form1->SpeedButton2->click();
        // One file dialog answered with the typed name, then one error message acknowledged.
        QVERIFY(answers.AllAnswered());
        QCOMPARE(answers.MessageBoxes().at(0).text,
                 QStringLiteral("Cannot open file \"%1\". %2").arg(ToQString(missing), noSuchFile));
        QVERIFY(answers.MessageBoxes().at(0).plainText);
    }
    QCOMPARE(QString::fromStdString(CurrentSourcePath()), ToQString(missing));
    // The failed open leaves the editor text as it was.
    QCOMPARE(EditorText(), QStringLiteral("kept text"));

    // Saving over a read-only file.
#ifdef _WIN32
    const auto locked = *folder_ / "locked&lt;i&gt;.c";
#else
    const auto locked = *folder_ / "locked&lt;<i>.c";
#endif
    WriteFileBytes(locked, "old\r\n");
    // Read-only for owner, group and others.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);
    {
#ifdef _WIN32
        if (!test::ReadOnlyStopsWriters(folder_->Path()))
            QSKIP("run as the Unix root, Wine writes read-only files");
#else
        // Alive for the rest of this block, so the save below runs without root's right to write
        // any file. faccessat with AT_EACCESS checks with the effective ids: if the file is still
        // writable, the case cannot be shown, and the slot skips.
        ScopedOrdinaryUser ordinary;
        if (::faccessat(AT_FDCWD, locked.c_str(), W_OK, AT_EACCESS) == 0)
            QSKIP("cannot act as an ordinary user here");
#endif
        DialogAnswers answers;
        answers.TypeFileName(ToQString(locked));
        answers.PressOkOnMessageBox();
        Form1->SpeedButton3->click();
        QVERIFY(answers.AllAnswered());
        QCOMPARE(answers.MessageBoxes().at(0).text,
                 QStringLiteral("Cannot create file \"%1\". %2").arg(ToQString(locked), denied));
        QVERIFY(answers.MessageBoxes().at(0).plainText);
    }
    // The refused save leaves the old bytes untouched.
    QCOMPARE(ReadFileBytes(locked), std::string("old\r\n"));
    // The editor is still in plain-text mode afterwards, even though this save failed.
    QVERIFY(Form1->RichEdit1->PlainText);
}

void FileCommandsTest::editingCommands()
{
    TRichEdit* editor = Form1->RichEdit1;
    QClipboard* clipboard = QApplication::clipboard();
    editor->setPlainText(QStringLiteral("alpha beta gamma"));
    clipboard->setText(QStringLiteral("CLIP"));

    // With nothing selected, Cut, Copy and Delete change nothing; Paste inserts at the caret.
    QTextCursor caret = editor->textCursor();
    // Position 6 is just before "beta". Cut (4), Copy (5) and Delete (7) with no selection must
    // leave both the text and the clipboard alone.
    caret.setPosition(6);
    editor->setTextCursor(caret);
    for (TSpeedButton* button : {Form1->SpeedButton4, Form1->SpeedButton5, Form1->SpeedButton7})
        button->click();
    QCOMPARE(editor->toPlainText(), QStringLiteral("alpha beta gamma"));
    QCOMPARE(clipboard->text(), QStringLiteral("CLIP"));
    // Paste inserts "CLIP" at position 6: "alpha " + "CLIP" + "beta gamma".
    Form1->SpeedButton6->click();
    QCOMPARE(editor->toPlainText(), QStringLiteral("alpha CLIPbeta gamma"));

    auto select = [editor](int from, int to) {
        QTextCursor selection = editor->textCursor();
        selection.setPosition(from);
        selection.setPosition(to, QTextCursor::KeepAnchor);
        editor->setTextCursor(selection);
    };
    select(0, 5);
    Form1->SpeedButton5->click();  // Copy
    QCOMPARE(clipboard->text(), QStringLiteral("alpha"));
    // In "alpha CLIPbeta gamma", positions 6 to 10 are "CLIP", so deleting them gives back "alpha
    // beta gamma".
    select(6, 10);
    Form1->SpeedButton7->click();  // Delete leaves the clipboard alone
    QCOMPARE(editor->toPlainText(), QStringLiteral("alpha beta gamma"));
    QCOMPARE(clipboard->text(), QStringLiteral("alpha"));

    // With the focus in the log panel, Cut still cuts the editor's selection.
    select(11, 16);
    // Focus moves to the log panel first, to show that the tool-bar commands act on the editor
    // regardless of focus.
    Form1->Memo1->setFocus();
    Form1->SpeedButton4->click();
    QCOMPARE(editor->toPlainText(), QStringLiteral("alpha beta "));
    QCOMPARE(clipboard->text(), QStringLiteral("gamma"));
    select(0, 5);
    // Positions 0 to 5 are "alpha"; pasting "gamma" over them gives "gamma beta ".
    Form1->SpeedButton6->click();  // Paste replaces the selection
    QCOMPARE(editor->toPlainText(), QStringLiteral("gamma beta "));
    // The selection is only highlighted while the editor has the focus.
    const QPalette colours = editor->palette();
    // An inactive highlight in the same colour as the inactive background leaves an unfocused
    // selection with no visible highlight.
    QCOMPARE(colours.color(QPalette::Inactive, QPalette::Highlight), colours.color(QPalette::Inactive, QPalette::Base));
}

void FileCommandsTest::newAsksBeforeDiscardingChanges()
{
    TRichEdit* editor = Form1->RichEdit1;
    const auto opened = *folder_ / "opened.c";
    WriteFileBytes(opened, "int main() { return 0; }\r\n");
    // SpeedButton1 is New. Whether it asks first depends on whether the text changed since it was
    // last opened or saved.
    test::OpenInEditor(opened);
    const std::string source = CurrentSourcePath();

    // Text as it was opened: New empties it without a question.
    {
        DialogAnswers answers;
        // No answers are queued, so any dialog that appears is reported by Unexpected.
        Form1->SpeedButton1->click();
        QVERIFY(answers.Unexpected().isEmpty());
        QVERIFY(EditorText().isEmpty());
    }

    // Typed text: New asks, and No leaves everything as it was.
    editor->setFocus();
    // Typing into the emptied editor marks it as changed, so the next New must ask.
    QTest::keyClicks(editor, "typed");
    {
        DialogAnswers answers;
        answers.PressOnMessageBox(QMessageBox::No);
        Form1->SpeedButton1->click();
        QVERIFY(answers.AllAnswered());
        const test::MessageBoxSeen& box = answers.MessageBoxes().at(0);
        QCOMPARE(box.caption, QStringLiteral("Kestrelwork for GP2X"));
        QCOMPARE(box.icon, QMessageBox::Question);
        QCOMPARE(box.buttons, QStringList({"Yes", "No"}));
        QVERIFY(box.plainText);
        QCOMPARE(EditorText(), QStringLiteral("typed"));
        // Answering No keeps the text and its undo history too.
        QVERIFY(editor->document()->isUndoAvailable());
    }

    // Yes: empty, with nothing to undo or redo, and still the same file to
    // build and the same text mode.
    {
        DialogAnswers answers;
        answers.PressOnMessageBox(QMessageBox::Yes);
        Form1->SpeedButton1->click();
        QVERIFY(answers.AllAnswered());
        QVERIFY(EditorText().isEmpty());
        QVERIFY(!editor->document()->isUndoAvailable());
        QVERIFY(!editor->document()->isRedoAvailable());
        // Yes empties the editor and its undo stack, but keeps the source path and the rich-text
        // mode. Only a save changes those.
        QCOMPARE(CurrentSourcePath(), source);
        QVERIFY(!editor->PlainText);
    }

    // Saved text is settled: New asks nothing.
    QTest::keyClicks(editor, "kept on disk");
    // After this save, the text counts as settled, so New empties the editor without asking, and
    // the file on disk keeps the text.
    SaveAs(*folder_ / "kept.c");
    {
        DialogAnswers answers;
        Form1->SpeedButton1->click();
        QVERIFY(answers.Unexpected().isEmpty());
        QVERIFY(EditorText().isEmpty());
    }
    QCOMPARE(ReadFileBytes(*folder_ / "kept.c"), std::string("kept on disk"));
}

namespace {

// Opens the editor's pop-up menu as a right click at the caret does.
QMenu* OpenEditorMenu()
{
    TRichEdit* editor = Form1->RichEdit1;
    // The event carries both the viewport-local point and its global screen position, as a real
    // right click does.
    const QPoint at = editor->cursorRect().center();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, editor->viewport()->mapToGlobal(at));
    QApplication::sendEvent(editor->viewport(), &rightClick);
    QMenu* menu = Form1->PopupMenu1;
    // The menu is shown through the event, so the code waits until it becomes visible; if it never
    // does, it returns null.
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
        return nullptr;
    return menu;
}

// Which entries the menu offers, by caption, as the user sees it open.
QStringList OfferedEntries()
{
    QMenu* menu = OpenEditorMenu();
    // A placeholder entry makes a menu that never opened fail the caller's comparison, instead of
    // passing as an empty list.
    if (!menu)
        return {QStringLiteral("(the menu did not open)")};
    QStringList offered;
    for (QAction* entry : menu->actions()) {
        // Only enabled, non-separator entries count as offered.
        if (!entry->isSeparator() && entry->isEnabled())
            offered << entry->text();
    }
    menu->close();
    return offered;
}

// Chooses an entry with the mouse in the open menu.
bool Choose(QAction* entry)
{
    QMenu* menu = OpenEditorMenu();
    // A disabled entry returns false, so the caller's QVERIFY fails rather than a click landing on
    // nothing.
    if (!menu || !entry->isEnabled())
        return false;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    // Succeeds once the click has closed the menu, which happens after the chosen entry has run.
    return QTest::qWaitFor([menu] { return !menu->isVisible(); });
}

// Selects from one position to another, leaving the caret at the second.
void Select(int from, int to)
{
    QTextCursor selection = Form1->RichEdit1->textCursor();
    selection.setPosition(from);
    selection.setPosition(to, QTextCursor::KeepAnchor);
    Form1->RichEdit1->setTextCursor(selection);
}

} // namespace

void FileCommandsTest::editorMenuEntries()
{
    QStringList captions;
    // Entries are listed in menu order, and separators show as empty captions. No entry may carry
    // a shortcut, an icon or a check mark.
    for (QAction* entry : Form1->PopupMenu1->actions()) {
        captions << entry->text();
        QVERIFY(entry->shortcut().isEmpty());
        QVERIFY(entry->icon().isNull());
        QVERIFY(!entry->isCheckable());
    }
    QCOMPARE(captions, QStringList({"Undo", "Redo", "", "Cut", "Copy", "Paste", "Delete", "", "Select All"}));
    QVERIFY(Form1->N2->isSeparator() && Form1->N3->isSeparator());

    // It opens where the right click was.
    TRichEdit* editor = Form1->RichEdit1;
    const QPoint at(20, 10);
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, editor->viewport()->mapToGlobal(at));
    QApplication::sendEvent(editor->viewport(), &rightClick);
    QTRY_VERIFY(Form1->PopupMenu1->isVisible());
    // The menu's top-left corner must sit exactly at the clicked point on screen.
    QCOMPARE(Form1->PopupMenu1->pos(), editor->viewport()->mapToGlobal(at));
    Form1->PopupMenu1->close();
}

void FileCommandsTest::editorMenuOffersWhatCanAct()
{
    TRichEdit* editor = Form1->RichEdit1;
    QClipboard* clipboard = QApplication::clipboard();
    // Starts from an empty editor and an empty clipboard, so the menu offers nothing at all.
    editor->StartEmpty();
    clipboard->clear();
    editor->setFocus();

    // An empty text and an empty clipboard: nothing to act on.
    QCOMPARE(OfferedEntries(), QStringList());

    QTest::keyClicks(editor, "abc");
    // After typing, only Undo and Select All can act. One Undo removes all three typed letters,
    // after which only Redo is offered.
    QCOMPARE(OfferedEntries(), QStringList({"Undo", "Select All"}));
    QVERIFY(Choose(Form1->Undo1));
    QCOMPARE(EditorText(), QString());
    QCOMPARE(OfferedEntries(), QStringList({"Redo"}));
    QVERIFY(Choose(Form1->Redo1));
    QCOMPARE(EditorText(), QStringLiteral("abc"));

    QVERIFY(Choose(Form1->SelectAll1));
    QCOMPARE(editor->textCursor().selectedText(), QStringLiteral("abc"));
    // With a selection, Cut, Copy and Delete join. Paste stays hidden until the clipboard holds
    // something.
    QCOMPARE(OfferedEntries(), QStringList({"Undo", "Cut", "Copy", "Delete", "Select All"}));
    QVERIFY(Choose(Form1->Copy1));
    QCOMPARE(clipboard->text(), QStringLiteral("abc"));

    // Cut, Paste and Delete do what the tool bar's buttons do.
    Select(1, 2);
    QVERIFY(Choose(Form1->Cut1));
    QCOMPARE(EditorText(), QStringLiteral("ac"));
    QCOMPARE(clipboard->text(), QStringLiteral("b"));
    QCOMPARE(OfferedEntries(), QStringList({"Undo", "Paste", "Select All"}));
    QVERIFY(Choose(Form1->Paste1));
    QCOMPARE(EditorText(), QStringLiteral("abc"));
    // Deleting "a" leaves "bc" and keeps "b" on the clipboard.
    Select(0, 1);
    QVERIFY(Choose(Form1->Delete1));
    QCOMPARE(EditorText(), QStringLiteral("bc"));
    QCOMPARE(clipboard->text(), QStringLiteral("b"));
    // Without a selection, Delete is not offered at all.
    QVERIFY(!OfferedEntries().contains(QStringLiteral("Delete")));
}

void FileCommandsTest::pastedRichTextKeepsItsFormattingUntilSaved()
{
    TRichEdit* editor = Form1->RichEdit1;
    editor->clear();
    // Two pastes in a row: HTML, then RTF. Each keeps its own formatting in the editor while it is
    // still in rich-text mode.
    auto* html = new QMimeData;
    html->setHtml(QStringLiteral("<b>strong</b> words"));
    QApplication::clipboard()->setMimeData(html);
    Form1->SpeedButton6->click();

    auto* rtf = new QMimeData;
    rtf->setData(QStringLiteral("text/rtf"), QByteArray("{\\rtf1 {\\i slanted}}"));
    QApplication::clipboard()->setMimeData(rtf);
    Form1->SpeedButton6->click();
    // The RTF is inserted at the caret, right after "strong words", which is 12 characters long.
    QCOMPARE(editor->toPlainText(), QStringLiteral("strong wordsslanted"));

    auto formatAt = [editor](int position) {
        QTextCursor cursor(editor->document());
        cursor.setPosition(position);
        return cursor.charFormat();
    };
    // Position 2 reads the 't' of "strong", which must be bold. Position 15 reads the 'a' at index
    // 14, inside "slanted", which must be italic.
    QVERIFY(formatAt(2).fontWeight() >= QFont::Bold);
    QVERIFY(formatAt(15).fontItalic());

    const auto file = *folder_ / "pasted.c";
    SaveAs(file);
    // The save keeps only the characters, with no bold or italic markup in the file.
    QCOMPARE(ReadFileBytes(file), std::string("strong wordsslanted"));
}

KW_WINDOW_TEST_MAIN(FileCommandsTest)

#include "FileCommandsTest.moc"
