#pragma once
// TForm: the base of every window. Closing hides it and never destroys it;
// ShowModal runs a nested event loop until the form closes. Each window
// states its frame (border style and caption buttons) and where it is put
// when shown; the rules that turn these into what the window system shows
// live here and nowhere else.

#include "platform/qt/Dispatch.h"

#include <QFlags>
#include <QWidget>

#include <functional>

namespace kw {

enum class TBorderStyle {
    bsNone,        // no caption and no frame: a start-up splash
    bsSizeable,    // a full caption and a frame the user can drag to resize
    bsToolWindow,  // a small caption and a thin frame; the size is fixed
};

// The caption's buttons. The system menu brings the close button with it; a
// tool window never has minimise or maximise buttons.
enum class TBorderIcon {
    biSystemMenu = 0x1,
    biMinimize = 0x2,
    biMaximize = 0x4,
};
Q_DECLARE_FLAGS(TBorderIcons, TBorderIcon)
Q_DECLARE_OPERATORS_FOR_FLAGS(TBorderIcons)

enum class TPosition {
    poDesigned,                    // where the layout put it
    poScreenCenter,                // centred on the screen each time it is shown
    poScreenCenterWhenFirstShown,  // centred once, then left where the user puts it
};

struct TFrame {
    TBorderStyle BorderStyle = TBorderStyle::bsSizeable;
    TBorderIcons BorderIcons = TBorderIcon::biSystemMenu | TBorderIcon::biMinimize | TBorderIcon::biMaximize;
    TPosition Position = TPosition::poDesigned;
};

// The window flags that give a frame its look. Qt turns them into the
// window styles on Windows and into the window type and Motif hints that X11
// window managers read.
Qt::WindowFlags FrameFlags(TBorderStyle style, TBorderIcons icons);

class TForm : public QWidget {
    Q_OBJECT

public:
    explicit TForm(const TFrame& frame = {});

    // Shows the form modally for the whole application and returns when it closes.
    int ShowModal();
    void Show();
    void Close();

    // Sets the size of the client area, as the window layouts give it; a
    // form whose frame cannot be dragged keeps exactly that size.
    void SetClientSize(int width, int height);

    // Runs the creation handler, guarded. The application calls it once the
    // form's components exist.
    void RunCreateHandler();

signals:
    void Closed();

protected:
    // The creation handler, set by the derived form's constructor.
    template <class Form>
    void SetCreateHandler(void (Form::*handler)(TObject*))
    {
        auto* form = static_cast<Form*>(this);
        onCreate_ = [form, handler] { (form->*handler)(form); };
    }

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool AcceptsCloseFromOutside() const;
    bool CentresAtThisShowing() const;
    void CentreOnScreen();

    std::function<void()> onCreate_;
    TFrame frame_;
    bool shownBefore_ = false;
    // Set while the form's own Close runs.
    bool closingItself_ = false;
    // Set while a showing waits for the window system to frame the window.
    bool centringUntilFramed_ = false;
};

} // namespace kw
