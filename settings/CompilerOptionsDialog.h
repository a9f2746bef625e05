#pragma once
// TForm2, the Compiler Options dialog: the twelve toolchain settings on two
// pages, filled from the registry once, when the dialog is created, and
// written back by "Save Config". Folder buttons fill an edit with a folder
// picked in the folder browser. "AutoConfig Module" finds a toolchain for the
// page shown and fills its folders in; while it searches, the dialog stays
// usable and the same button, captioned "Stop Searching", stops the search.
// The check boxes of each page's group box add or remove well-known
// switches in that page's switches edit.

#include "platform/qt/Components.h"
#include "platform/qt/Form.h"
#include "settings/ToolchainSettings.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kw {

class TimedProgramRunner;

class TForm2 : public TForm {
public:
    TForm2();

    TPageControl* PageControl1;
    TTabSheet* TabSheet1;
    TTabSheet* TabSheet2;
    TBevel* Bevel1;
    TBevel* Bevel2;
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4;
    TLabel* Label5;
    TLabel* Label6;
    TLabel* Label7;
    TLabel* Label8;
    TLabel* Label9;
    TLabel* Label10;
    TLabel* Label11;
    TLabel* Label12;
    TEdit* Edit1;
    TEdit* Edit2;
    TEdit* Edit3;
    TEdit* Edit4;
    TEdit* Edit5;
    TEdit* Edit6;
    TEdit* Edit7;
    TEdit* Edit8;
    TEdit* Edit9;
    TEdit* Edit10;
    TEdit* Edit11;
    TEdit* Edit12;
    TSpeedButton* SpeedButton1;
    TSpeedButton* SpeedButton2;
    TSpeedButton* SpeedButton3;
    TSpeedButton* SpeedButton4;
    TSpeedButton* SpeedButton5;
    TSpeedButton* SpeedButton6;
    TSpeedButton* SpeedButton7;
    TSpeedButton* SpeedButton8;
    TSpeedButton* SpeedButton9;
    TSpeedButton* SpeedButton10;
    TGroupBox* GroupBox1;
    TGroupBox* GroupBox2;
    // The preset switches: CheckBox1 to CheckBox4 on the PC page, CheckBox5
    // to CheckBox7 on the GP2X page. The SDL boxes (CheckBox4, CheckBox7)
    // ask SDL's configuration program for their switches when first ticked,
    // never before: that program may take its time.
    TCheckBox* CheckBox1;
    TCheckBox* CheckBox2;
    TCheckBox* CheckBox3;
    TCheckBox* CheckBox4;
    TCheckBox* CheckBox5;
    TCheckBox* CheckBox6;
    TCheckBox* CheckBox7;

    void FormCreate(TObject* Sender);
    void SpeedButton1Click(TObject* Sender);
    void SpeedButton2Click(TObject* Sender);
    void SpeedButton3Click(TObject* Sender);
    void SpeedButton4Click(TObject* Sender);
    void SpeedButton5Click(TObject* Sender);
    void SpeedButton6Click(TObject* Sender);
    void SpeedButton7Click(TObject* Sender);
    void SpeedButton8Click(TObject* Sender);
    void SpeedButton9Click(TObject* Sender);
    void SpeedButton10Click(TObject* Sender);
    void CheckBox1Click(TObject* Sender);
    void CheckBox2Click(TObject* Sender);
    void CheckBox3Click(TObject* Sender);
    void CheckBox4Click(TObject* Sender);
    void CheckBox5Click(TObject* Sender);
    void CheckBox6Click(TObject* Sender);
    void CheckBox7Click(TObject* Sender);
    void Edit2Change(TObject* Sender);
    void Edit8Change(TObject* Sender);

    // Edit1 to Edit12, in the order of the toolchain settings table.
    std::array<TEdit*, ToolchainSettingCount> SettingEdits() const;

    // The switches each preset box stands for, in the order of the boxes;
    // an SDL box's are empty until its SDL has answered.
    std::vector<std::string> PresetSwitches() const;

    // Whether "AutoConfig Module" is searching now.
    bool Searching() const { return search_ != nullptr; }

private:
    void CreatePage(int page);
    void CreatePresets(int page);
    void ConnectHandlers();
    void PickFolderInto(TEdit* edit);
    TEdit* SettingEdit(ToolchainPage page, ToolchainRow row) const;
    void AutoConfig(ToolchainPage page);
    void StopSearch();
    void TogglePreset(TCheckBox* box);
    void TickPresets(TEdit* edit);
    // The SDL switches of `page`, asked now when they are not known yet.
    const std::string& AskSdlSwitches(ToolchainPage page);

    // SDL's answer, and for the GP2X the toolchain folders it was asked for.
    struct SdlAnswer {
        std::string switches;
        std::string askedFor;
    };
    std::optional<SdlAnswer> pcSdl_;
    std::optional<SdlAnswer> gp2xSdl_;
    TimedProgramRunner* search_ = nullptr;  // the search under way
};

extern TForm2* Form2;

// The result of the latest folder pick of any folder button; "" after a cancel.
extern std::string LastPickedFolder;

} // namespace kw
