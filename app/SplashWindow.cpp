#include "app/SplashWindow.h"

#include "platform/qt/Fonts.h"
#include "platform/qt/Naming.h"
#include "platform/qt/Pictures.h"
#include "platform/qt/WindowRegion.h"

namespace kw {

TForm5* Form5 = nullptr;
int SplashTickCount = 0;

namespace {
constexpr int ClientWidth = 465;
constexpr int ClientHeight = 122;
constexpr int CornerEllipse = 25;
} // namespace

TLabel* VersionLabel(QWidget* parent, QPoint place)
{
    auto* label = new TLabel(parent, QStringLiteral("ver: 0.01a [ build 18.09.2007 ]"));
    label->setFont(VclFont(MsSansSerif));
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, QColor(255, 255, 0));
    label->setPalette(colours);
    // The banner shows between the letters.
    label->setAutoFillBackground(false);
    label->move(place);
    label->adjustSize();
    return label;
}

TForm5::TForm5() : TForm({TBorderStyle::bsNone, {}, TPosition::poScreenCenter})
{
    setObjectName(QStringLiteral("Form5"));
    setFont(VclFont(MsSansSerif));
    setAutoFillBackground(true);
    // A splash takes no input, so it leaves the keyboard where it is. Under
    // Wine this also keeps it an unmanaged X window, which Wine hides at
    // once instead of waiting for a window manager that may not be there.
    setAttribute(Qt::WA_ShowWithoutActivating);
    SetClientSize(ClientWidth, ClientHeight);

    Image1 = Placed(new TImage(this), "Image1", QRect(0, 0, 465, 121));
    // Unscaled from its top-left corner: the banner's three rightmost columns fall outside.
    Image1->SetPicture(Picture("banner"), false);

    Label1 = Named(VersionLabel(this, QPoint(48, 80)), "Label1");

    Timer1 = Named(new TTimer(this), "Timer1");
    Timer1->setInterval(1000);
    ConnectHandler(Timer1, &QTimer::timeout, this, &TForm5::Timer1Timer);

    SetCreateHandler(&TForm5::FormCreate);
}

void TForm5::FormCreate(TObject*)
{
    SplashTickCount = 1;
    SetRoundRectWindowRegion(*this, width(), height(), CornerEllipse, CornerEllipse);
    Timer1->start();
}

void TForm5::Timer1Timer(TObject*)
{
    ++SplashTickCount;
    if (SplashTickCount == 3) {
        Timer1->stop();
        Close();
    }
}

} // namespace kw
