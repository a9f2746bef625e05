#pragma once
// TForm3, the Editor Options dialog: two pages, the first with two check
// boxes. CheckBox1 has no effect (GP2X builds always name their output
// ".gpe"); CheckBox2 makes builds show the compiler's messages in the log
// panel and is kept per user between runs.

#include "platform/qt/Components.h"
#include "platform/qt/Form.h"

namespace kw {

class TForm3 : public TForm {
public:
    TForm3();

    TPageControl* PageControl1;
    TTabSheet* TabSheet1;
    TBevel* Bevel1;
    TCheckBox* CheckBox1;
    TCheckBox* CheckBox2;
    TTabSheet* TabSheet2;
    TBevel* Bevel2;

    bool ShowCompilerMessages() const { return CheckBox2->isChecked(); }

private:
    void CreateEditorPage();
    void CreateOtherPage();
};

extern TForm3* Form3;

} // namespace kw
