/*
 * Builds the main window and holds the state other windows share: the toolchain settings, the
 * build script file and the path last chosen in the Open dialog. The constructor creates the parts
 * in a fixed order, stacks them in one vertical layout, sets the Tab order, connects the handlers
 * and registers FormCreate. FormCreate shows the splash first and creates the two options windows
 * only once it has closed, then loads the settings. The options entry reloads the settings after
 * its dialog returns, so a build reads what was last stored.
 */
#include "app/MainWindow.h"

#include "app/AboutWindow.h"
#include "app/SplashWindow.h"
#include "platform/qt/Application.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/Naming.h"
#include "platform/qt/Pictures.h"
#include "settings/CompilerOptionsDialog.h"
#include "settings/EditorOptionsDialog.h"

#include <QFontMetrics>
#include <QVBoxLayout>


namespace kw {

TForm1* Form1 = nullptr;
TToolchainSettings ToolchainSettings;
TTextFile BuildScriptFile;

void LoadToolchainSettings()
{
    LoadToolchainSettingsInto(ToolchainSettings);
}

const std::string& CurrentSourcePath()
{
    // Form1 must exist before this is called; the reference is to the dialog's own field, so it
    // reflects each later change of FileName and lives as long as the dialog does.
    return Form1->OpenDialog1->FileName;
}

namespace {

constexpr int ClientWidth = 664;
constexpr int ClientHeight = 460;

TMenuItem* MenuItem(TPopupMenu* menu, const char* name, const char* caption)
{
    // A caption of "-" is a separator line, as the menu designer writes it;
    // Qt draws a separator from an entry without text.
    const bool separator = std::string_view(caption) == "-";
    // Each item is appended, so the order of the calls is the menu's order from top to bottom.
    auto* item = Named(new TMenuItem(separator ? QString() : QString::fromLatin1(caption), menu), name);
    item->setSeparator(separator);
    menu->addAction(item);
    return item;
}

// The log panel asks for a fixed-pitch Tahoma with a 15-pixel cell.
QFont LogPanelFont()
{
    QFont font = VclFont(Tahoma);
    font.setFixedPitch(true);
    // The hint keeps the current strategy and steers font matching towards a typewriter face if no
    // fixed-pitch Tahoma is found.
    font.setStyleHint(QFont::TypeWriter, font.styleStrategy());
    // Tries sizes from 9 pixels up and stops at the first whose line height reaches 15: if 12
    // pixels gives 15, the loop ends at 12. If none does, the font stays at 15 pixels.
    for (int pixels = 9; pixels <= 15; ++pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).height() >= 15)
            break;
    }
    return font;
}

} // namespace

TForm1::TForm1()
    : TForm({TBorderStyle::bsSizeable, TBorderIcon::biSystemMenu | TBorderIcon::biMinimize | TBorderIcon::biMaximize,
             TPosition::poScreenCenterWhenFirstShown})
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromLatin1(ProgramTitle));
    setWindowIcon(ProgramIcon());
    setFont(VclFont(MsSansSerif));
    setAutoFillBackground(true);
    SetClientSize(ClientWidth, ClientHeight);

    // The order matters: CreateMainMenu hangs its menu on the tool bar's Image1, and
    // CreateEditorMenu fills PopupMenu1 from CreateMainMenu and hangs it on RichEdit1.
    CreateToolBar();
    CreateMainMenu();
    CreateEditorAndLog();
    // Created before CreateStatusPanels, which calls ShowBuildSource and so reads OpenDialog1's
    // FileName.
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    CreateEditorMenu();
    CreateStatusPanels();

    // No margins and no spacing, so the tool bar, log panel and status bar meet each other and the
    // window's edges.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(RichEdit1, 1);  // only the editor takes up a change of height
    layout->addWidget(Bevel1);
    layout->addWidget(Memo1);
    layout->addWidget(StatusBar1);

    // The Tab key runs through the two selectors, the log panel and the editor.
    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Memo1);
    setTabOrder(Memo1, RichEdit1);

    CreateMessageJump();
    ConnectHandlers();
    // FormCreate is not run from the constructor but registered to run as the form's create
    // handler.
    SetCreateHandler(&TForm1::FormCreate);
}

void TForm1::CreateToolBar()
{
    ToolBar1 = Named(new TToolBar(this, 33, 21), "ToolBar1");
    // A gap is an empty tool button of the given width; the order of AddItem calls is the order
    // from left to right.
    auto separator = [this](const char* name, int width) {
        auto* gap = Named(new TToolButton(ToolBar1, width), name);
        ToolBar1->AddItem(gap, width);
        return gap;
    };
    auto button = [this](const char* name, const char* picture, const char* accessibleName) {
        auto* speedButton = Named(new TSpeedButton(ToolBar1), name, accessibleName);
        speedButton->SetGlyph(Picture(picture));
        ToolBar1->AddItem(speedButton, 23);
        return speedButton;
    };

    ToolButton5 = separator("ToolButton5", 8);
    Image1 = Named(new TImage(ToolBar1), "Image1", "Main menu");
    // The console picture carries the main menu, attached in CreateMainMenu.
    Image1->SetPicture(Picture("console"), true);
    ToolBar1->AddItem(Image1, 33);
    ToolButton4 = separator("ToolButton4", 8);
    SpeedButton1 = button("SpeedButton1", "new", "New");
    SpeedButton2 = button("SpeedButton2", "open", "Open");
    SpeedButton3 = button("SpeedButton3", "save", "Save");
    ToolButton1 = separator("ToolButton1", 8);
    SpeedButton4 = button("SpeedButton4", "cut", "Cut");
    SpeedButton5 = button("SpeedButton5", "copy", "Copy");
    SpeedButton6 = button("SpeedButton6", "paste", "Paste");
    SpeedButton7 = button("SpeedButton7", "delete", "Delete");
    ToolButton2 = separator("ToolButton2", 7);
    SpeedButton8 = button("SpeedButton8", "compile", "Compile");
    SpeedButton9 = button("SpeedButton9", "compile-run", "Compile and Run");
    ToolButton6 = separator("ToolButton6", 8);
    ComboBox1 = Named(new TComboBox(ToolBar1), "ComboBox1", "Target");
    // The item order fixes the indices BuildTarget returns: 0 for the PC release, 1 for the GP2X
    // release.
    ComboBox1->addItems({QStringLiteral("PC Release [ Testing ]"), QStringLiteral("GP2X Release [ Final ]")});
    ToolBar1->AddItem(ComboBox1, 145);
    ToolButton3 = separator("ToolButton3", 10);
    ComboBox2 = Named(new TComboBox(ToolBar1), "ComboBox2", "Language");
    // Likewise for BuildLanguage: 0 for C++, 1 for C.
    ComboBox2->addItems({QStringLiteral("Compilation CPP"), QStringLiteral("Compilation C")});
    ToolBar1->AddItem(ComboBox2, 106);
    ToolButton7 = separator("ToolButton7", 8);
}

void TForm1::CreateMainMenu()
{
    // Both menus are created here; PopupMenu1 is filled later by CreateEditorMenu.
    PopupMenu1 = Named(new TPopupMenu(this), "PopupMenu1", "Editor menu");
    PopupMenu2 = Named(new TPopupMenu(this), "PopupMenu2", "Main menu");
    EnviromentOptions1 = MenuItem(PopupMenu2, "EnviromentOptions1", "Enviroment Options");
    EditorOptions1 = MenuItem(PopupMenu2, "EditorOptions1", "Editor Options");
    ConfigureTools1 = MenuItem(PopupMenu2, "ConfigureTools1", "Configure Tools");
    N1 = MenuItem(PopupMenu2, "N1", "-");
    OnlineCPPTutorial1 = MenuItem(PopupMenu2, "OnlineCPPTutorial1", "Online C++ Basics");
    OnlineSDLGP2XTutorial1 = MenuItem(PopupMenu2, "OnlineSDLGP2XTutorial1", "Online C++/GP2X Tutorial");
    OnlineSDLGP2XTutorial2 = MenuItem(PopupMenu2, "OnlineSDLGP2XTutorial2", "Online SDL/GP2X Tutorial");
    About2 = MenuItem(PopupMenu2, "About2", "About");
    // Despite its name this item is a separator, since its caption is "-".
    About1 = MenuItem(PopupMenu2, "About1", "-");
    ExitKestrelwork1 = MenuItem(PopupMenu2, "ExitKestrelwork1", "Exit Kestrelwork");
    Image1->SetPopupMenu(PopupMenu2);
}

// What a right click in the text offers. No entry shows a shortcut key: the
// window defines none, and the editing control's own keys are the platform's.
void TForm1::CreateEditorMenu()
{
    Undo1 = MenuItem(PopupMenu1, "Undo1", "Undo");
    Redo1 = MenuItem(PopupMenu1, "Redo1", "Redo");
    N2 = MenuItem(PopupMenu1, "N2", "-");
    Cut1 = MenuItem(PopupMenu1, "Cut1", "Cut");
    Copy1 = MenuItem(PopupMenu1, "Copy1", "Copy");
    Paste1 = MenuItem(PopupMenu1, "Paste1", "Paste");
    Delete1 = MenuItem(PopupMenu1, "Delete1", "Delete");
    N3 = MenuItem(PopupMenu1, "N3", "-");
    SelectAll1 = MenuItem(PopupMenu1, "SelectAll1", "Select All");
    RichEdit1->SetPopupMenu(PopupMenu1);
}

void TForm1::CreateEditorAndLog()
{
    RichEdit1 = Named(new TRichEdit(this), "RichEdit1", "Editor");
    Bevel1 = Named(new TBevel(this), "Bevel1");
    // Only the editor has no fixed height, so it alone grows and shrinks with the window.
    Bevel1->setFixedHeight(8);
    Memo1 = Named(new TMemo(this), "Memo1", "Log");
    Memo1->setReadOnly(true);
    Memo1->setFont(LogPanelFont());
    Memo1->setFixedHeight(81);
    // The log's background takes its palette's Midlight colour, which sets the read-only panel
    // apart from the editor.
    QPalette colours = Memo1->palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::Midlight));
    Memo1->setPalette(colours);
    StatusBar1 = Named(new TStatusBar(this), "StatusBar1");
    StatusBar1->setFixedHeight(19);
}

void TForm1::ConnectHandlers()
{
    ConnectHandler(SpeedButton2, &QToolButton::clicked, this, &TForm1::SpeedButton2Click);
    ConnectHandler(SpeedButton3, &QToolButton::clicked, this, &TForm1::SpeedButton3Click);
    ConnectHandler(SpeedButton4, &QToolButton::clicked, this, &TForm1::SpeedButton4Click);
    ConnectHandler(SpeedButton5, &QToolButton::clicked, this, &TForm1::SpeedButton5Click);
    ConnectHandler(SpeedButton6, &QToolButton::clicked, this, &TForm1::SpeedButton6Click);
    ConnectHandler(SpeedButton7, &QToolButton::clicked, this, &TForm1::SpeedButton7Click);
    ConnectHandler(SpeedButton8, &QToolButton::clicked, this, &TForm1::SpeedButton8Click);
    ConnectHandler(SpeedButton9, &QToolButton::clicked, this, &TForm1::SpeedButton9Click);
    ConnectHandler(EnviromentOptions1, &QAction::triggered, this, &TForm1::EnviromentOptions1Click);
    ConnectHandler(EditorOptions1, &QAction::triggered, this, &TForm1::EditorOptions1Click);
    ConnectHandler(About2, &QAction::triggered, this, &TForm1::About2Click);
    ConnectHandler(ExitKestrelwork1, &QAction::triggered, this, &TForm1::ExitKestrelwork1Click);
    ConnectHandler(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    // Runs PopupMenu1Popup each time before the editor menu appears, so its entries can be brought
    // up to date first.
    ConnectHandler(PopupMenu1, &QMenu::aboutToShow, this, &TForm1::PopupMenu1Popup);
    ConnectHandler(Undo1, &QAction::triggered, this, &TForm1::Undo1Click);
    ConnectHandler(Redo1, &QAction::triggered, this, &TForm1::Redo1Click);
    ConnectHandler(Cut1, &QAction::triggered, this, &TForm1::Cut1Click);
    ConnectHandler(Copy1, &QAction::triggered, this, &TForm1::Copy1Click);
    ConnectHandler(Paste1, &QAction::triggered, this, &TForm1::Paste1Click);
    ConnectHandler(Delete1, &QAction::triggered, this, &TForm1::Delete1Click);
    ConnectHandler(SelectAll1, &QAction::triggered, this, &TForm1::SelectAll1Click);
    // These two keep the caret and Modified panels of the status bar current as the editor
    // changes.
    ConnectHandler(RichEdit1, &QTextEdit::cursorPositionChanged, this, &TForm1::RichEdit1SelectionChange);
    ConnectHandler(RichEdit1, &TRichEdit::ModifiedChanged, this, &TForm1::RichEdit1Change);
    ConnectHandler(OnlineCPPTutorial1, &QAction::triggered, this, &TForm1::OnlineCPPTutorial1Click);
    ConnectHandler(OnlineSDLGP2XTutorial1, &QAction::triggered, this, &TForm1::OnlineSDLGP2XTutorial1Click);
    ConnectHandler(OnlineSDLGP2XTutorial2, &QAction::triggered, this, &TForm1::OnlineSDLGP2XTutorial2Click);
}

void TForm1::FormCreate(TObject*)
{
    // The splash is shown modally and closes itself on its timer's third tick, about two seconds
    // later; the options windows are created only after that.
    Application->CreateForm(Form5);
    Form5->ShowModal();
    Application->CreateForm(Form2);
    Application->CreateForm(Form3);
    // Loaded last, after the options windows exist.
    LoadToolchainSettings();
}

void TForm1::EnviromentOptions1Click(TObject*)
{
    Form2->ShowModal();
    // Reloaded however the dialog was closed, so the next build uses whatever the registry now
    // holds.
    LoadToolchainSettings();
}

void TForm1::EditorOptions1Click(TObject*)
{
    Form3->ShowModal();
}

void TForm1::About2Click(TObject*)
{
    // FormCreate does not create Form4, so it must be created elsewhere before this entry is used.
    Form4->ShowModal();
}

void TForm1::ExitKestrelwork1Click(TObject*)
{
    Close();
}

} // namespace kw
