/*
 * Builds the Compiler Options dialog from two constant tables, Pages and Presets, whose
 * pointers-to-members let construction, handler wiring and setting lookup walk the same
 * descriptions and store each widget in its own TForm2 field. The settings edits are matched to
 * ToolchainSettingTable by index, and FormCreate and the Save Config button hand them to the load
 * and save sequences. AutoConfig runs a toolchain search while SearchUnderWay marks the dialog as
 * searching, and hiding the dialog stops it. Preset check boxes add or remove their switches in
 * the switches edit's text, and the ticks are then recomputed from that text. SDL switches are
 * asked for lazily and cached per page.
 */
#include "settings/CompilerOptionsDialog.h"

#include "platform/core/AnsiPath.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/MessageBoxes.h"
#include "platform/qt/Naming.h"
#include "platform/qt/Pictures.h"
#include "platform/qt/Text.h"
#include "platform/qt/TimedProgramRunner.h"
#include "settings/FolderPicker.h"
#include "settings/SwitchPresets.h"
#include "settings/ToolchainPickDialog.h"
#include "settings/ToolchainSearch.h"

#include <QEvent>

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>

namespace kw {

TForm2* Form2 = nullptr;
// Overwritten by every folder button press, including with an empty string when the browse returns
// nothing.
std::string LastPickedFolder;

namespace {

constexpr int ClientWidth = 435;
constexpr int ClientHeight = 327;

// Where the rows of a page lie, and what is in them.
constexpr int LabelLeft = 8;
constexpr int LabelHeight = 13;
constexpr int EditLeft = 112;
constexpr int EditHeight = 21;
constexpr int ButtonLeft = 328;
constexpr int ButtonWidth = 89;
constexpr int ButtonHeight = 22;
constexpr int FirstRowTop = 8;
constexpr int RowSpacing = 24;
// Equal to ToolchainRowCount so that a ToolchainRow value indexes a page's rows directly.
constexpr std::size_t RowsPerPage = ToolchainRowCount;

constexpr int PathEditWidth = 209;
constexpr int SwitchesEditWidth = 305;

// One row of a page; a row without a folder button has nullptr in button, buttonName,
// buttonCaption, buttonAccessibleName and click, and CreatePage and ConnectHandlers test button
// alone.
struct RowDesign {
    TLabel* TForm2::*label;
    const char* labelName;
    const char* caption;
    TEdit* TForm2::*edit;
    const char* editName;
    int editWidth;
    const char* editAccessibleName;
    // The folder button, where the row has one; its caption may be blank.
    TSpeedButton* TForm2::*button;
    const char* buttonName;
    const char* buttonCaption;
    const char* buttonAccessibleName;
    void (TForm2::*click)(TObject*);
};

// One tab of the page control; the sheet, bevel and group box fields are filled in through these
// member pointers by CreatePage.
struct PageDesign {
    TTabSheet* TForm2::*sheet;
    const char* sheetName;
    const char* caption;
    TBevel* TForm2::*bevel;
    const char* bevelName;
    const char* bevelAccessibleName;
    TGroupBox* TForm2::*groupBox;
    const char* groupBoxName;
    const char* groupBoxAccessibleName;
    // In the order of ToolchainRow.
    RowDesign rows[RowsPerPage];
};

// In the order of ToolchainPage.
constexpr PageDesign Pages[ToolchainPageCount] = {
    {&TForm2::TabSheet1, "TabSheet1", "PC Compiler Options", &TForm2::Bevel1, "Bevel1", "PC page frame",
     &TForm2::GroupBox1, "GroupBox1", "PC preconfigured compiler switches",
     {
         {&TForm2::Label1, "Label1", "Compiler path:", &TForm2::Edit1, "Edit1", PathEditWidth, "PC compiler path",
          &TForm2::SpeedButton1, "SpeedButton1", "Set Compiler", "Set Compiler", &TForm2::SpeedButton1Click},
         {&TForm2::Label2, "Label2", "Compiler switches:", &TForm2::Edit2, "Edit2", SwitchesEditWidth,
          "PC compiler switches", nullptr, nullptr, nullptr, nullptr, nullptr},
         {&TForm2::Label3, "Label3", "Linker path:", &TForm2::Edit3, "Edit3", PathEditWidth, "PC linker path",
          &TForm2::SpeedButton2, "SpeedButton2", "Set Linker", "Set Linker", &TForm2::SpeedButton2Click},
         {&TForm2::Label4, "Label4", "Linker switches", &TForm2::Edit4, "Edit4", SwitchesEditWidth,
          "PC linker switches", nullptr, nullptr, nullptr, nullptr, nullptr},
         {&TForm2::Label5, "Label5", "INCLUDE path:", &TForm2::Edit5, "Edit5", PathEditWidth, "PC include path",
          &TForm2::SpeedButton3, "SpeedButton3", "Set Include Path", "Set Include Path",
          &TForm2::SpeedButton3Click},
         {&TForm2::Label6, "Label6", "LIB path:", &TForm2::Edit6, "Edit6", PathEditWidth, "PC library path",
          &TForm2::SpeedButton4, "SpeedButton4", "Set Lib Path", "Set Lib Path", &TForm2::SpeedButton4Click},
     }},
    {&TForm2::TabSheet2, "TabSheet2", "GP2X Compiler Options", &TForm2::Bevel2, "Bevel2", "GP2X page frame",
     &TForm2::GroupBox2, "GroupBox2", "GP2X preconfigured compiler switches",
     {
         {&TForm2::Label7, "Label7", "Compiler path:", &TForm2::Edit7, "Edit7", PathEditWidth, "GP2X compiler path",
          &TForm2::SpeedButton5, "SpeedButton5", "", "Set GP2X Compiler", &TForm2::SpeedButton5Click},
         {&TForm2::Label8, "Label8", "Compiler switches:", &TForm2::Edit8, "Edit8", SwitchesEditWidth,
          "GP2X compiler switches", nullptr, nullptr, nullptr, nullptr, nullptr},
         {&TForm2::Label9, "Label9", "Linker path:", &TForm2::Edit9, "Edit9", PathEditWidth, "GP2X linker path",
          &TForm2::SpeedButton6, "SpeedButton6", "", "Set GP2X Linker", &TForm2::SpeedButton6Click},
         {&TForm2::Label10, "Label10", "Linker switches:", &TForm2::Edit10, "Edit10", SwitchesEditWidth,
          "GP2X linker switches", nullptr, nullptr, nullptr, nullptr, nullptr},
         {&TForm2::Label11, "Label11", "INCLUDE path:", &TForm2::Edit11, "Edit11", PathEditWidth,
          "GP2X include path", &TForm2::SpeedButton7, "SpeedButton7", "", "Set GP2X Include Path",
          &TForm2::SpeedButton7Click},
         {&TForm2::Label12, "Label12", "LIB path:", &TForm2::Edit12, "Edit12", PathEditWidth, "GP2X library path",
          &TForm2::SpeedButton8, "SpeedButton8", "", "Set GP2X Lib Path", &TForm2::SpeedButton8Click},
     }},
};

// The preset boxes: two columns of three rows inside the 409 x 89 group box,
// below its caption.
struct PresetDesign {
    TCheckBox* TForm2::*box;
    const char* name;
    const char* caption;
    const char* accessibleName;
    const char* switches;  // nullptr: SDL's, as its configuration program answers
    // 0 for the PC page and 1 for GP2X, compared against the int page in CreatePresets and
    // TickPresets and mapped to ToolchainPage elsewhere.
    int page;
    // Relative to the group box: the SDL 2 box starts at x 208 and ends at 208 + 193 = 401, inside
    // the group box's 409 width.
    QRect place;
    void (TForm2::*click)(TObject*);
};

constexpr int PresetHeight = 17;
constexpr int HalfWidth = 193;
constexpr int FullWidth = 393;

// The position in this array is the index into PresetSwitches' result, so TogglePreset and
// TickPresets rely on Presets[i] matching switches[i].
constexpr PresetDesign Presets[] = {
    {&TForm2::CheckBox1, "CheckBox1", "All warnings (-Wall -Wextra)", "PC switches: all warnings", "-Wall -Wextra", 0,
     {8, 18, HalfWidth, PresetHeight}, &TForm2::CheckBox1Click},
    {&TForm2::CheckBox2, "CheckBox2", "Optimise (-O2)", "PC switches: optimise", "-O2", 0,
     {8, 40, HalfWidth, PresetHeight}, &TForm2::CheckBox2Click},
    {&TForm2::CheckBox3, "CheckBox3", "Debug information (-g)", "PC switches: debug information", "-g", 0,
     {8, 62, HalfWidth, PresetHeight}, &TForm2::CheckBox3Click},
    {&TForm2::CheckBox4, "CheckBox4", "SDL 2", "PC switches: SDL 2", nullptr, 0, {208, 18, HalfWidth, PresetHeight},
     &TForm2::CheckBox4Click},
    {&TForm2::CheckBox5, "CheckBox5", "Optimise for the ARM920T (-O2 -mcpu=arm920t)",
     "GP2X switches: optimise for the ARM920T", "-O2 -mcpu=arm920t", 1, {8, 18, FullWidth, PresetHeight},
     &TForm2::CheckBox5Click},
    {&TForm2::CheckBox6, "CheckBox6", "Link statically (-static)", "GP2X switches: link statically", "-static", 1,
     {8, 40, FullWidth, PresetHeight}, &TForm2::CheckBox6Click},
    {&TForm2::CheckBox7, "CheckBox7", "SDL (the toolchain's own sdl-config)", "GP2X switches: SDL", nullptr, 1,
     {8, 62, FullWidth, PresetHeight}, &TForm2::CheckBox7Click},
};

// Runs an action each time the watched window is hidden.
class HideHook : public QObject {
public:
    // Parented to the watched window, so the hook is destroyed along with it.
    HideHook(QWidget* watched, std::function<void()> action) : QObject(watched), action_(std::move(action))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Hide)
            GuardedDispatch(action_);
        // The event is never consumed, so the window still handles its own hide.
        return false;
    }

private:
    std::function<void()> action_;
};

const char* const AutoConfigCaption = "AutoConfig Module";
const char* const StopCaption = "Stop Searching";

// While a search runs: the dialog knows its runner, "AutoConfig Module"
// reads "Stop Searching", and the cursor says that work goes on while the
// dialog can still be used. Everything is put back at the end.
class SearchUnderWay {
public:
    // slot_ is bound to the form's search_, so Searching() and StopSearch see this runner only
    // while this object lives; the destructor also restores everything if the search throws.
    SearchUnderWay(TimedProgramRunner*& slot, TimedProgramRunner& runner, TSpeedButton* button, QWidget* window)
        : slot_(slot), button_(button), window_(window)
    {
        slot_ = &runner;
        button_->SetCaption(QLatin1String(StopCaption));
        window_->setCursor(Qt::BusyCursor);
    }
    ~SearchUnderWay()
    {
        slot_ = nullptr;
        button_->SetCaption(QLatin1String(AutoConfigCaption));
        window_->unsetCursor();
    }
    SearchUnderWay(const SearchUnderWay&) = delete;
    SearchUnderWay& operator=(const SearchUnderWay&) = delete;

private:
    TimedProgramRunner*& slot_;
    TSpeedButton* button_;
    QWidget* window_;
};

// A folder as the edits and the build script take it: bytes in the ANSI
// code page, with the system's own separators. The search has refused any
// folder that the code page cannot write.
std::string FolderText(const std::filesystem::path& folder)
{
    // The copy is needed because make_preferred changes its path in place; a folder AnsiFromPath
    // cannot convert becomes an empty string.
    return AnsiFromPath(std::filesystem::path(folder).make_preferred()).value_or(std::string());
}

constexpr QRect BevelGeometry{0, 0, 425, 249};
constexpr QRect GroupBoxGeometry{8, 152, 409, 89};
constexpr QRect PageControlGeometry{0, 0, 435, 281};
constexpr QRect AutoConfigGeometry{0, 288, 129, 33};
constexpr QRect SaveConfigGeometry{304, 288, 129, 33};

// "Compiler path:" gives "Compiler path"; a caption without a trailing colon, such as "Linker
// switches", comes back unchanged.
QString WithoutColon(const char* caption)
{
    QString text = QLatin1String(caption);
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

TSpeedButton* CaptionedButton(QWidget* parent, const char* name, const char* caption, const char* accessibleName)
{
    auto* button = Named(new TSpeedButton(parent), name, accessibleName);
    // The GP2X folder buttons have empty captions and keep whatever the button shows without one.
    if (*caption)
        button->SetCaption(QLatin1String(caption));
    return button;
}

const char* const FolderPromptText = "Select the Source Directory...";

const char* const NoPcSdlMessage =
    "SDL 2 did not answer: neither sdl2-config nor pkg-config sdl2 is on PATH and knows its switches. "
    "Install SDL 2's development files (on Debian: sudo apt install libsdl2-dev), then tick the box again.";
const char* const NoGp2xSdlMessage =
    "The GP2X toolchain has no SDL: no sdl-config answered in its compiler folder, or in the bin folder "
    "beside its INCLUDE path. Install SDL for the GP2X into the toolchain, then tick the box again.";

} // namespace

// Widgets are made before ConnectHandlers runs, as it dereferences every member pointer in the
// tables.
TForm2::TForm2()
    : TForm({TBorderStyle::bsToolWindow, TBorderIcon::biSystemMenu, TPosition::poScreenCenter})
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Compiler Options"));
    setWindowIcon(ProgramIcon());
    setFont(VclFont(MsSansSerif));
    setAutoFillBackground(true);
    SetClientSize(ClientWidth, ClientHeight);

    PageControl1 = Named(new TPageControl(this), "PageControl1", "Compiler options pages");
    PageControl1->setGeometry(PageControlGeometry);
    for (std::size_t page = 0; page < ToolchainPageCount; ++page)
        CreatePage(static_cast<int>(page));
    // The dialog opens on the GP2X page.
    PageControl1->setCurrentWidget(TabSheet2);

    SpeedButton9 = CaptionedButton(this, "SpeedButton9", AutoConfigCaption, "AutoConfig Module");
    SpeedButton9->setGeometry(AutoConfigGeometry);
    SpeedButton10 = CaptionedButton(this, "SpeedButton10", "Save Config", "Save Config");
    SpeedButton10->setGeometry(SaveConfigGeometry);

    ConnectHandlers();
    // FormCreate, which fills the edits from stored settings, runs through this handler rather
    // than here.
    SetCreateHandler(&TForm2::FormCreate);
    // A search does not outlive the showing it was started in.
    new HideHook(this, [this] { StopSearch(); });
}

// Row tops are 8 + row * 24, so the sixth row (index 5) sits at 128 and the group box at 152 lies
// below it.
void TForm2::CreatePage(int page)
{
    const PageDesign& design = Pages[page];
    // The chained assignment stores the sheet in its TForm2 field and keeps a local for the
    // widgets below.
    TTabSheet* sheet = this->*design.sheet = Named(new TTabSheet(PageControl1), design.sheetName, design.caption);
    PageControl1->addTab(sheet, QLatin1String(design.caption));
    auto* bevel = this->*design.bevel = Named(new TBevel(sheet), design.bevelName, design.bevelAccessibleName);
    bevel->setGeometry(BevelGeometry);

    TEdit* previous = nullptr;
    for (std::size_t row = 0; row < RowsPerPage; ++row) {
        const RowDesign& line = design.rows[row];
        const int top = FirstRowTop + static_cast<int>(row) * RowSpacing;

        auto* edit = this->*line.edit = Named(new TEdit(sheet), line.editName, line.editAccessibleName);
        edit->setGeometry(EditLeft, top, line.editWidth, EditHeight);
        // The edits have no length limit of their own: a long value must
        // survive being shown and saved again.
        edit->setMaxLength(std::numeric_limits<int>::max());

        const QString caption = QLatin1String(line.caption);
        auto* label = this->*line.label = new TLabel(sheet, caption);
        label->setObjectName(QLatin1String(line.labelName));
        label->setAccessibleName(WithoutColon(line.caption));
        label->setBuddy(edit);
        // The label is as wide as its text needs, at the row's top.
        label->setGeometry(LabelLeft, top, label->sizeHint().width(), LabelHeight);

        if (line.button) {
            auto* button = this->*line.button =
                CaptionedButton(sheet, line.buttonName, line.buttonCaption, line.buttonAccessibleName);
            button->setGeometry(ButtonLeft, top, ButtonWidth, ButtonHeight);
        }
        // Tab order is chained through the edits only, in row order.
        if (previous)
            setTabOrder(previous, edit);
        previous = edit;
    }

    auto* groupBox = this->*design.groupBox = Named(new TGroupBox(QStringLiteral("Preconfigured compiler switches:"), sheet),
                                                    design.groupBoxName, design.groupBoxAccessibleName);
    groupBox->setGeometry(GroupBoxGeometry);
    // CreatePresets reads the group box field set just above.
    CreatePresets(page);
}

void TForm2::CreatePresets(int page)
{
    // Only the presets whose page matches are created here, in the group box of that page.
    TGroupBox* groupBox = this->*Pages[page].groupBox;
    for (const PresetDesign& preset : Presets) {
        if (preset.page != page)
            continue;
        auto* box = this->*preset.box = Named(new TCheckBox(QLatin1String(preset.caption), groupBox), preset.name,
                                              preset.accessibleName);
        box->setGeometry(preset.place);
    }
}

void TForm2::ConnectHandlers()
{
    for (const PageDesign& page : Pages) {
        for (const RowDesign& row : page.rows) {
            // Rows without a button have no click handler to connect.
            if (row.button)
                ConnectHandler(this->*row.button, &QToolButton::clicked, this, row.click);
        }
    }
    ConnectHandler(SpeedButton9, &QToolButton::clicked, this, &TForm2::SpeedButton9Click);
    ConnectHandler(SpeedButton10, &QToolButton::clicked, this, &TForm2::SpeedButton10Click);
    for (const PresetDesign& preset : Presets)
        ConnectHandler(this->*preset.box, &QCheckBox::clicked, this, preset.click);
    // Typing in a switches edit, or TogglePreset setting its text, re-derives that page's ticks.
    ConnectHandler(Edit2, &QLineEdit::textChanged, this, &TForm2::Edit2Change);
    ConnectHandler(Edit8, &QLineEdit::textChanged, this, &TForm2::Edit8Change);
}

// Entry i is the edit for ToolchainSettingTable[i], the same index the load and save callbacks
// receive.
std::array<TEdit*, ToolchainSettingCount> TForm2::SettingEdits() const
{
    std::array<TEdit*, ToolchainSettingCount> edits{};
    for (std::size_t i = 0; i < edits.size(); ++i)
        edits[i] = SettingEdit(ToolchainSettingTable[i].page, ToolchainSettingTable[i].row);
    return edits;
}

TEdit* TForm2::SettingEdit(ToolchainPage page, ToolchainRow row) const
{
    return this->*Pages[static_cast<std::size_t>(page)].rows[static_cast<std::size_t>(row)].edit;
}

void TForm2::FormCreate(TObject*)
{
    const auto edits = SettingEdits();
    // The load sequence gives each stored value with its table index, and it goes into the
    // matching edit.
    RunToolchainLoadSequence([&edits](std::size_t i, const std::string& value) { edits[i]->SetText(value); });
}

void TForm2::PickFolderInto(TEdit* edit)
{
    // Every folder button asks the same, and never starts at the edit's folder.
    LastPickedFolder = BrowseForFolder(FolderPromptText, "");
    // An empty result leaves the edit holding what it held.
    if (!LastPickedFolder.empty())
        edit->SetText(LastPickedFolder);
}

void TForm2::SpeedButton1Click(TObject*) { PickFolderInto(Edit1); }
void TForm2::SpeedButton2Click(TObject*) { PickFolderInto(Edit3); }
void TForm2::SpeedButton3Click(TObject*) { PickFolderInto(Edit5); }
void TForm2::SpeedButton4Click(TObject*) { PickFolderInto(Edit6); }
void TForm2::SpeedButton5Click(TObject*) { PickFolderInto(Edit7); }
void TForm2::SpeedButton6Click(TObject*) { PickFolderInto(Edit9); }
void TForm2::SpeedButton7Click(TObject*) { PickFolderInto(Edit11); }
void TForm2::SpeedButton8Click(TObject*) { PickFolderInto(Edit12); }

void TForm2::SpeedButton9Click(TObject*)
{
    // While a search runs, this is its Stop button: a press never starts a second one.
    if (Searching()) {
        StopSearch();
        return;
    }
    // Any page other than TabSheet1 counts as GP2X.
    AutoConfig(PageControl1->currentWidget() == TabSheet1 ? ToolchainPage::PC : ToolchainPage::GP2X);
}

void TForm2::StopSearch()
{
    // search_ is null when no search is under way, so a hide then does nothing.
    if (search_)
        search_->Stop();
}

// The runner is local and search_ points to it only inside the inner block, so after the search
// search_ is null again.
void TForm2::AutoConfig(ToolchainPage page)
{
    const ToolchainTarget target = page == ToolchainPage::PC ? ToolchainTarget::PC : ToolchainTarget::GP2X;
    TimedProgramRunner runner;
    ToolchainSearchResult result;
    {
        // The runner waits for each candidate in the event loop, so the
        // dialog stays usable; Stop ends the candidate running now.
        const SearchUnderWay searching(search_, runner, SpeedButton9, this);
        result = SearchToolchains(target, runner);
    }
    // A stopped search shows nothing and changes nothing.
    if (runner.Stopped())
        return;
    if (result.found.empty()) {
        ShowMessage(NoToolchainMessage(target, result));
        return;
    }
    // With a single result, or when OffersAChoice says no, the first toolchain found is used;
    // cancelling the pick leaves everything unchanged.
    std::size_t chosen = 0;
    if (OffersAChoice(result)) {
        const std::optional<std::size_t> picked = PickToolchain(this, result.found);
        if (!picked)
            return;
        chosen = *picked;
    }
    // Wrappers and links are made before any edit changes: when wrappers
    // cannot be written, the failure is reported and the edits keep what they held.
    const FilledFolders filled = FoldersToFillIn(result.found.at(chosen));
    // The compiler folder is always written; the INCLUDE and LIB folders only when found, so an
    // empty one keeps the edit's old value.
    SettingEdit(page, ToolchainRow::Compiler)->SetText(FolderText(filled.compiler));
    if (!filled.include.empty())
        SettingEdit(page, ToolchainRow::Include)->SetText(FolderText(filled.include));
    if (!filled.lib.empty())
        SettingEdit(page, ToolchainRow::Lib)->SetText(FolderText(filled.lib));
    const std::string warning = BlankFolderWarning(filled);
    if (!warning.empty())
        ShowMessage(warning);
}

void TForm2::SpeedButton10Click(TObject*)
{
    const auto edits = SettingEdits();
    // The save sequence asks for each value by table index and reads it from the matching edit.
    RunToolchainSaveSequence([&edits](std::size_t i) { return edits[i]->Text(); });
}

// One entry per Presets element; an SDL preset gives the cached answer, or an empty string when
// none has been cached for its page.
std::vector<std::string> TForm2::PresetSwitches() const
{
    std::vector<std::string> switches;
    for (const PresetDesign& preset : Presets) {
        // Page 0 uses the PC cache, any other page the GP2X one.
        const std::optional<SdlAnswer>& sdl = preset.page == 0 ? pcSdl_ : gp2xSdl_;
        switches.push_back(preset.switches ? preset.switches : sdl ? sdl->switches : std::string());
    }
    return switches;
}

// The cache is keyed by askedFor: the PC key is always empty, so the PC is asked once unless the
// answer was empty; the GP2X key is the compiler folder, a newline and the INCLUDE folder, so
// changing either asks again.
const std::string& TForm2::AskSdlSwitches(ToolchainPage page)
{
    const bool pc = page == ToolchainPage::PC;
    std::optional<SdlAnswer>& sdl = pc ? pcSdl_ : gp2xSdl_;
    // The GP2X's SDL belongs to the toolchain its folders name now.
    const std::string askedFor = pc ? std::string() : Edit7->Text() + '\n' + Edit11->Text();
    // An SDL that did not answer is asked again: it may have been installed since.
    if (!sdl || sdl->askedFor != askedFor || sdl->switches.empty()) {
        TimedProgramRunner runner;
        const ToolchainTarget target = pc ? ToolchainTarget::PC : ToolchainTarget::GP2X;
        // A failed ask caches an empty string, which the next call treats as not answered.
        sdl = SdlAnswer{kw::SdlSwitches(target, pc ? std::filesystem::path() : PathFromAnsi(Edit7->Text()),
                                        pc ? std::filesystem::path() : PathFromAnsi(Edit11->Text()), runner)
                            .value_or(std::string()),
                        askedFor};
        (pc ? CheckBox4 : CheckBox7)->setToolTip(ToQString(sdl->switches));
    }
    // The reference points into the member cache and changes when the cache is reassigned.
    return sdl->switches;
}

// The edit shows exactly what "Save Config" stores, so a box edits the
// text itself, in place, and the text decides which boxes are ticked.
void TForm2::TogglePreset(TCheckBox* box)
{
    // box is always one of the Presets' check boxes, as only their click handlers call this, so
    // the search finds it.
    const auto preset = std::find_if(std::begin(Presets), std::end(Presets),
                                     [this, box](const PresetDesign& design) { return this->*design.box == box; });
    const auto index = static_cast<std::size_t>(preset - std::begin(Presets));
    const ToolchainPage page = preset->page == 0 ? ToolchainPage::PC : ToolchainPage::GP2X;
    TEdit* edit = SettingEdit(page, ToolchainRow::CSwitches);
    // Only SDL presets being ticked ask; unticking uses whatever answer is cached.
    if (!preset->switches && box->isChecked()) {
        // SDL's switches are asked for when they are first needed; the box
        // waits meanwhile, the rest of the dialog does not.
        box->setEnabled(false);
        const std::string& sdl = AskSdlSwitches(page);
        box->setEnabled(true);
        // Without an answer the box is unticked and the edit left untouched.
        if (sdl.empty()) {
            box->setChecked(false);
            ShowMessage(page == ToolchainPage::PC ? NoPcSdlMessage : NoGp2xSdlMessage);
            return;
        }
    }
    const std::string switches = PresetSwitches().at(index);
    // An SDL box unticked before any answer has empty switches, so the text is left as it is.
    if (!switches.empty())
        edit->SetText(box->isChecked() ? WithSwitches(edit->Text(), switches) : WithoutSwitches(edit->Text(), switches));
    // The ticks of every box on the page are then recomputed from the new text, not only this one.
    TickPresets(edit);
}

void TForm2::TickPresets(TEdit* edit)
{
    // Any edit other than Edit2 is taken as the GP2X page.
    const int page = edit == Edit2 ? 0 : 1;
    const auto switches = PresetSwitches();
    const std::string text = edit->Text();
    for (std::size_t i = 0; i < switches.size(); ++i) {
        if (Presets[i].page == page)
            (this->*Presets[i].box)->setChecked(!switches[i].empty() && HoldsSwitches(text, switches[i]));
    }
}

void TForm2::CheckBox1Click(TObject*) { TogglePreset(CheckBox1); }
void TForm2::CheckBox2Click(TObject*) { TogglePreset(CheckBox2); }
void TForm2::CheckBox3Click(TObject*) { TogglePreset(CheckBox3); }
void TForm2::CheckBox4Click(TObject*) { TogglePreset(CheckBox4); }
void TForm2::CheckBox5Click(TObject*) { TogglePreset(CheckBox5); }
void TForm2::CheckBox6Click(TObject*) { TogglePreset(CheckBox6); }
void TForm2::CheckBox7Click(TObject*) { TogglePreset(CheckBox7); }
void TForm2::Edit2Change(TObject*) { TickPresets(Edit2); }
void TForm2::Edit8Change(TObject*) { TickPresets(Edit8); }

} // namespace kw
